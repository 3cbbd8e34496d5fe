#pragma once

#include "dialogs/DialogResult.h"

#include <QByteArray>
#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zanthe {

class MessageBox;

// The Add Keywords dialog: one typed keyword, or the name of a keyword list
// file, never both. Closes with ResultOk when its input is usable.
class AddKeywordsDialog final : public QDialog {
    Q_OBJECT
public:
    using enum DialogResult;

    // Messages go through the main window's message box.
    explicit AddKeywordsDialog(MessageBox* messages, QWidget* parent = nullptr);

    // What was given after ResultOk: the typed keyword(s) as bytes, or else
    // the list file's name (both empty: nothing to add).
    QByteArray keywords() const;
    QString listFile() const;

public slots:
    void confirm();
    void browseForList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keywordKeyPressed(QKeyEvent* key);
    bool listKeyPressed(QKeyEvent* key);

    MessageBox* m_messages;
    QLabel* m_keywordLabel = nullptr;
    QLineEdit* m_keywordEdit = nullptr;
    QLabel* m_listLabel = nullptr;
    QLineEdit* m_listEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace zanthe
