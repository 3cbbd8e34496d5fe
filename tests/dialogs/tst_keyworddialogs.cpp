/*
 * Drives the main-keyword and add-keywords dialogs through layout, tab order, accessible names,
 * and typed or clicked input, then checks the result code, the messages recorded by ModalScript
 * and whether the dialog stayed open. Each ModalScript lambda runs against the dialog while
 * execModal runs it, and the test compares its results after that call returns. The file chooser
 * is covered two ways: once through setFileChooserHook, which cleanup clears after every test, and
 * once through a real QFileDialog in open and save modes. All tests share the temporary folder and
 * the one-line keyword file written in initTestCase.
 */
#include "DialogWidgets.h"
#include "ModalScript.h"
#include "TestSupport.h"

#include "dialogs/AddKeywordsDialog.h"
#include "dialogs/FileChooser.h"
#include "dialogs/MainKeywordDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SearchTypeDialog.h"
#include "dialogs/SecurityImageDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zanthe;
using namespace zanthe::test;

namespace {

// The three ways a user can submit entry; each data row names one, so the same input is checked
// through every path.
enum class Finish { EnterInFirstBox, EnterInSecondBox, ClickOk };

// Each case uses only its own widget: second may be nullptr when how is never EnterInSecondBox, as
// in the main-keyword rows.
void finish(Finish how, QLineEdit* first, QLineEdit* second, QPushButton* ok)
{
    switch (how) {
    case Finish::EnterInFirstBox:
        QTest::keyClick(first, Qt::Key_Return);
        break;
    case Finish::EnterInSecondBox:
        // Using Key_Enter here and Key_Return in the first box means both keys are covered across
        // the rows.
        QTest::keyClick(second, Qt::Key_Enter); // the keypad key works the same
        break;
    case Finish::ClickOk:
        QTest::mouseClick(ok, Qt::LeftButton);
        break;
    }
}

// The widgets reached from `first` by pressing Tab, by object name.
QStringList tabChain(QWidget* first, int count)
{
    // The start widget's name comes first. With count one more than the number of focusable
    // controls, the last name shows that Tab wraps back to the start.
    QStringList names;
    QWidget* w = first;
    for (int i = 0; i < count; ++i) {
        names << w->objectName();
        w = w->nextInFocusChain();
        // Skips labels and any widget without Tab focus, so only controls a user can Tab to are
        // listed.
        while (w->focusPolicy() == Qt::NoFocus || !(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
    }
    return names;
}

} // namespace

// Registers Finish as a metatype so it can be a data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Finish)

class TestKeywordDialogs final : public QObject {
    Q_OBJECT
    QWidget m_owner; // stands in for the main window that owns m_messages
    // The member initializer runs after m_owner is built because m_owner is declared first.
    // m_owner then deletes the box when the test object goes away.
    MessageBox* m_messages = new MessageBox(&m_owner);
    // The folder and everything written into it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_listFile;

private slots:
    void initTestCase()
    {
        m_listFile = m_dir.filePath("keywords.txt");
        QFile f(m_listFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("golf\r\n");
    }

    // Clears the hook after each test. The browse lambda captures locals by reference, and they no
    // longer exist once that test returns.
    void cleanup() { setFileChooserHook({}); }

    void mainKeywordLayout()
    {
        MainKeywordDialog d(m_messages);
        d.show();
        // Waits until the window is exposed, so the focus widget and geometry are those of a shown
        // dialog.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.objectName(), QString("frmMainKeyword"));
        QCOMPARE(d.windowTitle(), QString("Main Keyword"));
        QCOMPARE(d.size(), QSize(309, 109));
        // The title bar offers neither minimise/maximise nor a context-help button.
        QVERIFY(
            !(d.windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)));
        QCOMPARE(widgets(d).keywordLabel()->text(),
                 QString("Please type the main keyword(s) Eg: golf, soccer:"));
        QCOMPARE(widgets(d).keywordLabel()->pos(), QPoint(13, 13));
        QCOMPARE(widgets(d).keywordLabel()->width(), 292);
        QCOMPARE(widgets(d).keywordEdit()->geometry(), QRect(13, 37, 280, 15));
        QCOMPARE(widgets(d).keywordEdit()->text(), QString());
        QCOMPARE(widgets(d).okButton()->geometry(), QRect(68, 67, 82, 21));
        QCOMPARE(widgets(d).okButton()->text(), QString("Ok"));
        QCOMPARE(widgets(d).cancelButton()->geometry(), QRect(157, 67, 82, 21));
        QCOMPARE(widgets(d).cancelButton()->text(), QString("Cancel"));
        // The keyword field has focus when the dialog opens, before any Tab.
        QCOMPARE(d.focusWidget(), widgets(d).keywordEdit());
        // Three controls and a count of 4, so the last entry shows Tab wrapping back to the field.
        QCOMPARE(tabChain(widgets(d).keywordEdit(), 4),
                 QStringList({"edtMainKeyword", "btnOk", "btnCancel", "edtMainKeyword"}));
    }

    // A screen reader can name every field and button of each dialog.
    void accessibleNames_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("controls");
        // The count covers only buttons and line edits: for example, one field plus Ok and Cancel
        // gives 3, and two fields plus Browse, Ok and Cancel give 5.
        QTest::newRow("main keyword") << "frmMainKeyword" << 3;
        QTest::newRow("add keywords") << "frmAddKeywords" << 5;
        QTest::newRow("search type") << "frmSelSearch" << 4;
        QTest::newRow("security image") << "frmCaptcha" << 4;
    }
    void accessibleNames()
    {
        QFETCH(QString, dialog);
        QFETCH(int, controls);
        std::unique_ptr<QDialog> d;
        if (dialog == "frmMainKeyword")
            d = std::make_unique<MainKeywordDialog>(m_messages);
        else if (dialog == "frmAddKeywords")
            d = std::make_unique<AddKeywordsDialog>(m_messages);
        else if (dialog == "frmSelSearch")
            d = std::make_unique<SearchTypeDialog>();
        else
            d = std::make_unique<SecurityImageDialog>(m_messages, "http://127.0.0.1:9/");
        QCOMPARE(d->objectName(), dialog);
        int seen = 0;
        // findChildren searches recursively, and only buttons and line edits are counted.
        for (const QWidget* c : d->findChildren<QWidget*>()) {
            if (!qobject_cast<const QAbstractButton*>(c) && !qobject_cast<const QLineEdit*>(c))
                continue;
            ++seen;
            // On failure, the message names the widget that lacks a name.
            QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
        }
        // Checks that the count is exact, so a control left out of the search, or an extra one,
        // also fails.
        QCOMPARE(seen, controls);
    }

    void mainKeyword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Finish>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        const QStringList missing{"Please add a Main Keyword."};
        QTest::newRow("typed, Enter") << "golf clubs" << Finish::EnterInFirstBox << 1 << none;
        QTest::newRow("typed, Ok") << "golf clubs" << Finish::ClickOk << 1 << none;
        // A lone space is accepted: the check looks for any text, not for text after trimming.
        QTest::newRow("one space is enough") << " " << Finish::EnterInFirstBox << 1 << none;
        // Empty input gives result 0, one message, and a dialog that stays open after the key
        // press.
        QTest::newRow("empty, Enter") << "" << Finish::EnterInFirstBox << 0 << missing;
        QTest::newRow("empty, Ok") << "" << Finish::ClickOk << 0 << missing;
    }

    void mainKeyword()
    {
        QFETCH(QString, typed);
        QFETCH(Finish, how);
        QFETCH(int, result);
        QFETCH(QStringList, messages);
        MainKeywordDialog d(m_messages);
        bool stayedOpen = false;
        // Runs while d is modal. stayedOpen is read right after the finishing action, so it tells
        // whether that action alone closed the dialog.
        ModalScript script({[&](QDialog*) {
            QTest::keyClicks(widgets(d).keywordEdit(), typed);
            finish(how, widgets(d).keywordEdit(), nullptr, widgets(d).okButton());
            stayedOpen = d.isVisible();
        }});
        // 1 is the accepted result; rows with a message expect 0.
        QCOMPARE(execModal(&d), result);
        QCOMPARE(script.messages, messages);
        // The dialog closes exactly when it accepts.
        QCOMPARE(stayedOpen, result != 1);
        // Validation leaves the typed text untouched, including the single space.
        QCOMPARE(widgets(d).keywordEdit()->text(), typed);
    }

    void mainKeywordCancel()
    {
        MainKeywordDialog d(m_messages);
        ModalScript script({[&](QDialog*) {
            QTest::keyClicks(widgets(d).keywordEdit(), "golf");
            QTest::mouseClick(widgets(d).cancelButton(), Qt::LeftButton);
        }});
        // Cancel returns its own code without validating, so a typed keyword gives no message.
        QCOMPARE(execModal(&d), MainKeywordDialog::ResultCancel);
        QVERIFY(script.messages.isEmpty());
    }

    void addKeywordsLayout()
    {
        AddKeywordsDialog d(m_messages);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.objectName(), QString("frmAddKeywords"));
        QCOMPARE(d.windowTitle(), QString("Enter Keyword(s)"));
        // A fixed size, together with the label and field geometry below.
        QCOMPARE(d.size(), QSize(426, 147));
        QVERIFY(
            !(d.windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)));
        QCOMPARE(widgets(d).keywordLabel()->text(),
                 QString("Please type keyword(s) Eg: golf, soccer:"));
        QCOMPARE(widgets(d).keywordLabel()->pos(), QPoint(9, 13));
        QCOMPARE(widgets(d).keywordLabel()->width(), 239);
        QCOMPARE(widgets(d).listLabel()->text(),
                 QString("Or add a file with a keyword list (one group of keywords per line):"));
        QCOMPARE(widgets(d).listLabel()->pos(), QPoint(9, 59));
        QCOMPARE(widgets(d).listLabel()->width(), 378);
        QCOMPARE(widgets(d).keywordEdit()->geometry(), QRect(9, 33, 326, 15));
        QCOMPARE(widgets(d).listEdit()->geometry(), QRect(9, 78, 326, 15));
        QCOMPARE(widgets(d).browseButton()->geometry(), QRect(344, 77, 63, 21));
        QCOMPARE(widgets(d).browseButton()->text(), QString("Browse"));
        QCOMPARE(widgets(d).okButton()->geometry(), QRect(102, 107, 82, 21));
        QCOMPARE(widgets(d).okButton()->text(), QString("Ok"));
        QCOMPARE(widgets(d).cancelButton()->geometry(), QRect(190, 107, 82, 21));
        QCOMPARE(widgets(d).cancelButton()->text(), QString("Cancel"));
        QVERIFY(widgets(d).keywordEdit()->text().isEmpty() &&
                widgets(d).listEdit()->text().isEmpty());
        QCOMPARE(d.focusWidget(), widgets(d).keywordEdit());
        // Five controls plus the wrap back to the keyword field gives a count of 6.
        QCOMPARE(tabChain(widgets(d).keywordEdit(), 6),
                 QStringList({"edtAddKeyword", "edtList", "btnBrowse", "btnOk", "btnCancel",
                              "edtAddKeyword"}));
    }

    // By keyboard alone: one Tab from the keyword field reaches the file
    // field, so a name with blanks is typed there, and Enter adds it.
    void addKeywordsByKeyboard()
    {
        // The name contains a space and is typed key by key, so the list field must accept it as
        // it is.
        const QString list = m_dir.filePath("my keywords.txt");
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("golf\n");
        f.close();
        AddKeywordsDialog d(m_messages);
        ModalScript script({[&](QDialog*) {
            // Focus starts on the keyword field, as addKeywordsLayout checks, so one Tab lands in
            // the list field and the lines after it type into that field.
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(d.focusWidget(), list);
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        }});
        // Accepted with the keyword field empty, and the list field holding the full path with its
        // space.
        QCOMPARE(execModal(&d), int(AddKeywordsDialog::ResultOk));
        QVERIFY(script.messages.isEmpty());
        QVERIFY(widgets(d).keywordEdit()->text().isEmpty());
        QCOMPARE(widgets(d).listEdit()->text(), list);
    }

    void addKeywords_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("list"); // "<file>", "<folder>" or "<missing>" stand for paths
        QTest::addColumn<Finish>("how");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        // When both fields are filled, this message is the only one shown, even if the file is
        // missing.
        const QStringList both{"Please select only one way to add keywords."};
        const QStringList invalid{"Please select a valid file."};
        QTest::newRow("keyword, Enter") << "golf, soccer"
                                        << "" << Finish::EnterInFirstBox << none;
        QTest::newRow("keyword, Ok") << "golf"
                                     << "" << Finish::ClickOk << none;
        QTest::newRow("file, Enter") << ""
                                     << "<file>" << Finish::EnterInSecondBox << none;
        QTest::newRow("file, Ok") << ""
                                  << "<file>" << Finish::ClickOk << none;
        // Nothing in either field is accepted with no message.
        QTest::newRow("both empty") << ""
                                    << "" << Finish::ClickOk << none;
        QTest::newRow("both, file exists") << "golf"
                                           << "<file>" << Finish::ClickOk << both;
        QTest::newRow("both, no such file") << "golf"
                                            << "<missing>" << Finish::EnterInSecondBox << both;
        QTest::newRow("no such file") << ""
                                      << "<missing>" << Finish::ClickOk << invalid;
        QTest::newRow("folder is no file") << ""
                                           << "<folder>" << Finish::EnterInSecondBox << invalid;
        // Enter in the keyword field still validates the list field.
        QTest::newRow("Enter in keyword box checks the file box")
            << ""
            << "<missing>" << Finish::EnterInFirstBox << invalid;
    }

    void addKeywords()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, list);
        QFETCH(Finish, how);
        QFETCH(QStringList, messages);
        // QString::replace returns the string itself, so the calls chain on the same string.
        // missing.txt is never created, and the folder path names a directory rather than a file.
        list.replace("<file>", m_listFile)
            .replace("<folder>", m_dir.path())
            .replace("<missing>", m_dir.filePath("missing.txt"));
        AddKeywordsDialog d(m_messages);
        bool stayedOpen = false;
        ModalScript script({[&](QDialog*) {
            QTest::keyClicks(widgets(d).keywordEdit(), keyword);
            QTest::keyClicks(widgets(d).listEdit(), list);
            finish(how, widgets(d).keywordEdit(), widgets(d).listEdit(), widgets(d).okButton());
            stayedOpen = d.isVisible();
        }});
        // Read into a variable because it is compared only after the messages have been checked.
        const int result = execModal(&d);
        QCOMPARE(script.messages, messages);
        // Any message means the dialog stayed open, and no message means the action closed it.
        QCOMPARE(stayedOpen, !messages.isEmpty());
        // Accepted rows return ResultOk, and refused rows end with 0.
        QCOMPARE(result, messages.isEmpty() ? AddKeywordsDialog::ResultOk : 0);
        // Nothing in the boxes is changed by the checks.
        QCOMPARE(widgets(d).keywordEdit()->text(), keyword);
        QCOMPARE(widgets(d).listEdit()->text(), list);
    }

    void browse()
    {
        // The hook records each request and returns answer, which it reads by reference, so
        // clearing answer later changes what the second click gets back.
        QList<FileRequest> requests;
        QString answer = m_listFile;
        setFileChooserHook([&](const FileRequest& r) {
            requests << r;
            return answer;
        });
        AddKeywordsDialog d(m_messages);
        // With the hook set, no real chooser opens; the click returns after the hook has run.
        QTest::mouseClick(widgets(d).browseButton(), Qt::LeftButton);
        QCOMPARE(widgets(d).listEdit()->text(), m_listFile);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].mode, FileRequest::Mode::Open);
        QCOMPARE(requests[0].title, QString("Open file"));
        QCOMPARE(requests[0].filter, QString("Text files (*.txt)"));

        // An empty reply means the chooser was cancelled.
        answer.clear(); // cancelled: the box keeps its text
        QTest::mouseClick(widgets(d).browseButton(), Qt::LeftButton);
        QCOMPARE(widgets(d).listEdit()->text(), m_listFile);
        QVERIFY(d.isHidden()); // no check before "Ok"
    }

    // No hook is set here, because cleanup cleared it, so a real QFileDialog is created and
    // reaches the ModalScript lambda.
    void realOpenChooser()
    {
        QString title;
        QStringList filters;
        // Starts at AnyFile, so the ExistingFile check fails if the lambda never ran.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        ModalScript script({[&](QDialog* d) {
            auto* chooser = qobject_cast<QFileDialog*>(d);
            QVERIFY(chooser);
            title = chooser->windowTitle();
            filters = chooser->nameFilters();
            mode = chooser->fileMode();
            // Selecting the file and then accepting does what picking it and pressing Open would
            // do.
            chooser->selectFile(m_listFile);
            d->accept(); // QFileDialog::accept, through the public base
        }});
        AddKeywordsDialog d(m_messages);
        // Called directly rather than through a button click.
        d.browseForList();
        QCOMPARE(title, QString("Open file"));
        QCOMPARE(filters, QStringList{"Text files (*.txt)"});
        QCOMPARE(mode, QFileDialog::ExistingFile); // one existing file only
        // The path comes back in native form, with backslashes on Windows.
        QCOMPARE(widgets(d).listEdit()->text(), QDir::toNativeSeparators(m_listFile));
    }

    void realSaveChooser()
    {
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        // Starts true, and mode starts at AcceptOpen, so both checks below fail if the lambda
        // never ran.
        bool asksBeforeReplacing = true;
        QStringList preselected;
        const QString target = m_dir.filePath("new results.txt");
        ModalScript script({[&](QDialog* d) {
            auto* chooser = qobject_cast<QFileDialog*>(d);
            QVERIFY(chooser);
            mode = chooser->acceptMode();
            asksBeforeReplacing = !chooser->testOption(QFileDialog::DontConfirmOverwrite);
            preselected = chooser->selectedFiles();
            chooser->selectFile(target);
            d->accept(); // QFileDialog::accept, through the public base
        }});
        FileRequest request;
        request.mode = FileRequest::Mode::Save;
        request.title = "Save file";
        request.filter = "CSV files (*.csv)";
        request.directory = m_dir.path();
        // Preselected in the chooser inside request.directory, as the check on preselected shows.
        request.fileName = "last.csv";
        // The name comes back as typed: the extension rule is the caller's.
        QCOMPARE(chooseFile(nullptr, request), QDir::toNativeSeparators(target));
        QCOMPARE(mode, QFileDialog::AcceptSave);
        // The chooser itself does not ask before overwriting an existing file.
        QVERIFY(!asksBeforeReplacing);
        QCOMPARE(preselected, QStringList{m_dir.filePath("last.csv")});
    }

    // A name typed into the save chooser comes back as typed, quotes and
    // all (the chooser alone would read quotes as a list of names).
    void saveNameKeepsQuotes_data()
    {
        QTest::addColumn<QString>("typed");
        // An embedded quote, a quoted word, and a control case with no quotes.
        QTest::newRow("double quote inside") << "quo\"te's.csv";
        QTest::newRow("quoted whole") << "\"golf\" clubs.csv";
        QTest::newRow("no quote") << "plain.csv";
    }
    void saveNameKeepsQuotes()
    {
        QFETCH(QString, typed);
        ModalScript script({[&](QDialog* d) {
            // Finds the chooser's name field by object name; the QVERIFY fails the row if that
            // field is not there.
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(edit);
            edit->setText(typed);
            d->accept(); // QFileDialog::accept, as the Save button does
        }});
        FileRequest request;
        request.mode = FileRequest::Mode::Save;
        request.title = "Save file";
        request.filter = "CSV files (*.csv)";
        request.directory = m_dir.path();
        request.fileName = "last.csv";
        // The typed name joined to request.directory, in native form.
        QCOMPARE(chooseFile(nullptr, request), QDir::toNativeSeparators(m_dir.filePath(typed)));
    }

    // A name longer than a file name may be (in bytes, as the file system
    // counts) keeps the chooser open with a message that says so; one that
    // fits is taken.
    void saveNameTooLong_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        // 296 letters plus ".csv" is 300 single-byte characters.
        QTest::newRow("300 bytes") << QString(296, 'k') + ".csv" << true;
        // 256 bytes in 130 characters: the chooser alone counts characters.
        QTest::newRow("two-byte letters") << QString(126, QChar(0xfc)) + ".csv" << true;
        // 251 + 4 = 255 bytes, exactly the limit, so this name is accepted.
        QTest::newRow("255 bytes") << QString(251, 'k') + ".csv" << false;
    }
    void saveNameTooLong()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        bool stillOpen = false;
        ModalScript script({[&](QDialog* d) {
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(edit);
            edit->setText(typed);
            d->accept(); // QFileDialog::accept, as the Save button does
            // Read right after accept: a refused name leaves the chooser visible.
            stillOpen = d->isVisible();
        }});
        FileRequest request;
        request.mode = FileRequest::Mode::Save;
        request.title = "Save file";
        request.filter = "CSV files (*.csv)";
        request.directory = m_dir.path();
        // No file name is preselected here, so the typed name is the only one.
        const QString chosen = chooseFile(nullptr, request);
        QCOMPARE(stillOpen, refused);
        if (refused) {
            // A refused name yields an empty result and exactly one message.
            QCOMPARE(chosen, QString());
            QCOMPARE(script.messages.size(), 1);
            // startsWith allows for text after this sentence; the byte count is the UTF-8 length,
            // for example 256 for the two-byte row.
            QVERIFY2(script.messages[0].startsWith(
                         QString("The name is too long for the file system: it has %1 bytes, and "
                                 "a file name here holds at most 255.")
                             .arg(typed.toUtf8().size())),
                     qPrintable(script.messages[0]));
        } else {
            QCOMPARE(chosen, QDir::toNativeSeparators(m_dir.filePath(typed)));
            QVERIFY(script.messages.isEmpty());
        }
    }
};

ZANTHE_TEST(TestKeywordDialogs)
#include "tst_keyworddialogs.moc"
