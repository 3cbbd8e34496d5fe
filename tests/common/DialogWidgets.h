/*
 * Gives tests typed access to the widgets inside four of the program's dialogs. Each subclass maps
 * accessor names onto the objectNames its dialog's widgets carry, and the overloaded widgets()
 * picks the subclass from the dialog's static type. Every accessor looks the child up again on
 * each call, so nothing is cached between calls.
 */
#pragma once

#include "dialogs/AddKeywordsDialog.h"
#include "dialogs/ImageView.h"
#include "dialogs/MainKeywordDialog.h"
#include "dialogs/SearchTypeDialog.h"
#include "dialogs/SecurityImageDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zanthe::test {

// A dialog's widgets as a test reaches them: by their objectNames, the way
// WindowParts reaches the main window's. A widget that is not there fails
// the test at once.
class DialogWidgets {
public:
    // Only a reference is kept, so the dialog must outlive this object and every copy of it.
    explicit DialogWidgets(const QDialog& dialog)
        : m_dialog(dialog)
    {}

    QPushButton* okButton() const { return part<QPushButton>("btnOk"); }
    QPushButton* cancelButton() const { return part<QPushButton>("btnCancel"); }

protected:
    template <typename Part> Part* part(const char* name) const
    {
        // findChild searches all descendants by default, so widgets nested in layouts or frames
        // are found too.
        auto* found = m_dialog.findChild<Part*>(QLatin1String(name));
        // qFatal aborts the whole test process, not just the current test function.
        if (!found)
            qFatal("the dialog %s has no %s named %s", qPrintable(m_dialog.objectName()),
                   Part::staticMetaObject.className(), name);
        return found;
    }

private:
    const QDialog& m_dialog;
};

class MainKeywordWidgets final : public DialogWidgets {
public:
    using DialogWidgets::DialogWidgets;
    // Lookups are scoped to one dialog, so the same objectName in two dialogs, such as
    // bsSkinStdLabel1, never clashes.
    QLabel* keywordLabel() const { return part<QLabel>("bsSkinStdLabel1"); }
    QLineEdit* keywordEdit() const { return part<QLineEdit>("edtMainKeyword"); }
};

class AddKeywordsWidgets final : public DialogWidgets {
public:
    using DialogWidgets::DialogWidgets;
    QLabel* keywordLabel() const { return part<QLabel>("bsSkinStdLabel1"); }
    QLineEdit* keywordEdit() const { return part<QLineEdit>("edtAddKeyword"); }
    QLabel* listLabel() const { return part<QLabel>("bsSkinStdLabel2"); }
    QLineEdit* listEdit() const { return part<QLineEdit>("edtList"); }
    QPushButton* browseButton() const { return part<QPushButton>("btnBrowse"); }
};

class SearchTypeWidgets final : public DialogWidgets {
public:
    using DialogWidgets::DialogWidgets;
    QCheckBox* preciseBox() const { return part<QCheckBox>("bsSkinCheckRadioBox1"); }
    QCheckBox* broadBox() const { return part<QCheckBox>("bsSkinCheckRadioBox2"); }
};

class SecurityImageWidgets final : public DialogWidgets {
public:
    using DialogWidgets::DialogWidgets;
    QLabel* promptLabel() const { return part<QLabel>("bsSkinStdLabel2"); }
    ImageView* imageView() const { return part<ImageView>("EmbeddedWB1"); }
    QLineEdit* answerEdit() const { return part<QLineEdit>("edtPassword"); }
    QPushButton* refreshButton() const { return part<QPushButton>("bsSkinButton1"); }
};

// The returned object refers to d, so use it only while that dialog exists.
inline MainKeywordWidgets widgets(const MainKeywordDialog& d)
{
    return MainKeywordWidgets(d);
}
inline AddKeywordsWidgets widgets(const AddKeywordsDialog& d)
{
    return AddKeywordsWidgets(d);
}
inline SearchTypeWidgets widgets(const SearchTypeDialog& d)
{
    return SearchTypeWidgets(d);
}
inline SecurityImageWidgets widgets(const SecurityImageDialog& d)
{
    return SecurityImageWidgets(d);
}

} // namespace zanthe::test
