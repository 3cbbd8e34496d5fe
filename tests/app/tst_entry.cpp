/*
 * Tests the keyword table side of the main window: setting the main keyword, adding keywords by
 * hand or from a list file, importing results files, sorting by header clicks and saving results.
 * Dialogs and message boxes are answered by ModalScript or ButtonAnswerer, which also record the
 * texts shown. The file chooser is replaced through setFileChooserHook, and cleanup clears the
 * hook after every test. Rows are put in directly through the model or addRows and read back with
 * column(). initTestCase points the program folder at an empty temporary folder so that no
 * branding file changes the window.
 */
#include "DialogWidgets.h"
#include "ModalScript.h"
#include "NonRegularFiles.h"
#include "TestBytes.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/MainWindow.h"
#include "dialogs/AddKeywordsDialog.h"
#include "dialogs/FileChooser.h"
#include "dialogs/MainKeywordDialog.h"
#include "dialogs/MessageBox.h"
#include "table/ByteText.h"
#include "table/KeywordTableModel.h"
#include "web/ProgramFolder.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace zanthe;
using namespace zanthe::test;

namespace {

// The header line every CSV export starts with: each name quoted, and the line ending in CR LF.
const QByteArray Header = "\"No\",\"Keywords\",\"Searches\",\"Google\",\"Yahoo\",\"Msn\"\r\n";

// Column 0 is the row's caption (the No column); any other column reads texts[col - 1], so column
// 1 is Keywords.
QByteArrayList column(const MainWindow& w, int col)
{
    QByteArrayList out;
    for (const KeywordRow& r : parts(w).model()->rows())
        out << (col == 0 ? r.caption : r.texts[size_t(col - 1)]);
    return out;
}

// Types any text, letters beyond ASCII included, as key presses.
void typeText(QWidget* widget, const QString& text)
{
    // Each character goes as its own key event carrying its text, so characters with no key code,
    // such as é, still reach the edit.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void clickHeader(MainWindow& w, int section)
{
    QHeaderView* h = parts(w).table()->horizontalHeader();
    // x is the middle of the section in viewport coordinates, y the middle of the header, so the
    // click lands on that section whatever the scroll position.
    const int x = h->sectionViewportPosition(section) + h->sectionSize(section) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
}

// Answers the Add Keywords dialog: types into its boxes and presses Enter
// in the box that was filled.
ModalScript::Script addKeywords(const QString& keyword, const QString& list)
{
    // Captures by value: the script runs after this function has returned.
    return [=](QDialog* d) {
        auto* dialog = qobject_cast<AddKeywordsDialog*>(d);
        QVERIFY(dialog);
        QTest::keyClicks(widgets(*dialog).keywordEdit(), keyword);
        QTest::keyClicks(widgets(*dialog).listEdit(), list);
        // Enter goes to the list box whenever a list was typed, otherwise to the keyword box.
        QTest::keyClick(list.isEmpty() ? widgets(*dialog).keywordEdit()
                                       : widgets(*dialog).listEdit(),
                        Qt::Key_Return);
    };
}

} // namespace

class TestEntry final : public QObject {
    Q_OBJECT
    QTemporaryDir m_programDir; // no branding files here
    // Holds the list and results files the tests write and read back.
    QTemporaryDir m_dir;

private slots:
    // An empty program folder keeps the window at its default look for every test here.
    void initTestCase() { setProgramFolder(m_programDir.path()); }
    // A test that hooks the chooser leaves the hook set, so it is cleared before the next test.
    void cleanup() { setFileChooserHook({}); }

    // --- Main Keyword -----------------------------------------------------

    void mainKeyword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QByteArray>("keyword");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("mainStatus");
        // The panel reads "Main Keyword: " followed by the keyword; confirming clears the status
        // text.
        QTest::newRow("golf clubs")
            << "golf clubs" << true << QByteArray("golf clubs") << "Main Keyword: golf clubs"
            << "";
        // One space is a valid keyword, so the panel shows two spaces after the colon.
        QTest::newRow("one space") << " " << true << QByteArray(" ") << "Main Keyword:  "
                                   << "";
        // Typed text beyond ASCII is stored as UTF-8 bytes.
        QTest::newRow("not ASCII")
            << "café" << true << QByteArray("caf\xc3\xa9") << "Main Keyword: café"
            << "";
        // Cancelling after typing keeps the old keyword, the panel text and the "Done" status.
        QTest::newRow("cancelled after typing")
            << "soccer" << false << QByteArray("old") << "Main Keyword: old"
            << "Done";
    }

    void mainKeyword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(QByteArray, keyword);
        QFETCH(QString, panel);
        QFETCH(QString, mainStatus);
        MainWindow w;
        // Known starting values for keyword, panel and status, so a cancel can be told apart from
        // a change.
        w.setMainKeyword("old");
        parts(w).mainKeywordText()->setText("Main Keyword: old");
        w.setStatusText("Done");
        QString startText = "?";
        // startText begins as "?", so the compare below fails if the script never ran.
        ModalScript script({[&](QDialog* d) {
            auto* dialog = qobject_cast<MainKeywordDialog*>(d);
            QVERIFY(dialog);
            startText = widgets(*dialog).keywordEdit()->text(); // fresh, not the current keyword
            typeText(widgets(*dialog).keywordEdit(), typed);
            if (confirm)
                QTest::keyClick(widgets(*dialog).keywordEdit(), Qt::Key_Return);
            else
                QTest::mouseClick(widgets(*dialog).cancelButton(), Qt::LeftButton);
        }});
        QTest::mouseClick(parts(w).mainKeywordButton(), Qt::LeftButton);
        QCOMPARE(script.dialogsShown, 1);
        QCOMPARE(startText, QString());
        QCOMPARE(w.mainKeyword(), keyword);
        QCOMPARE(parts(w).mainKeywordText()->text(), panel);
        QCOMPARE(parts(w).statusText()->text(), mainStatus);
        QVERIFY(script.messages.isEmpty());
        QCOMPARE(parts(w).model()->count(), 0); // the main keyword is no row
    }

    // --- Add Keywords -----------------------------------------------------

    void addOneKeyword()
    {
        MainWindow w;
        parts(w).model()->appendRow("1", {"a", {}, {}, {}, {}});
        parts(w).model()->appendRow("3", {"b", {}, {}, {}, {}});
        parts(w).model()->appendRow("5", {"c", {}, {}, {}, {}});
        // The keyword box gets "golf, soccer" and the list stays empty, so Enter lands in the
        // keyword box.
        ModalScript script({addKeywords("golf, soccer", "")});
        QTest::mouseClick(parts(w).addKeywordsButton(), Qt::LeftButton);
        // Three rows before it, so number 4; the text is one keyword as typed.
        QCOMPARE(column(w, 0), QByteArrayList({"1", "3", "5", "4"}));
        const KeywordRow& added = parts(w).model()->row(3);
        // The comma does not split the text; all four count cells are empty.
        QVERIFY((added.texts == std::vector<QByteArray>{"golf, soccer", {}, {}, {}, {}}));
        QVERIFY(!added.checked);
        // The count text is rewritten as "N items listed" for the new total.
        QCOMPARE(parts(w).itemCountText()->text(), QString("4 items listed"));
    }

    void addNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("both boxes empty") << false;
        QTest::newRow("cancelled after typing") << true;
    }

    void addNothing()
    {
        QFETCH(bool, cancel);
        MainWindow w;
        addRows(w, 2);
        // A custom count text shows whether the window touched it: an empty or cancelled dialog
        // must leave it and the rows alone.
        w.setItemCountText("Total: 2");
        ModalScript script({[&](QDialog* d) {
            auto* dialog = qobject_cast<AddKeywordsDialog*>(d);
            QVERIFY(dialog);
            if (cancel) {
                QTest::keyClicks(widgets(*dialog).keywordEdit(), "golf");
                QTest::mouseClick(widgets(*dialog).cancelButton(), Qt::LeftButton);
            } else {
                // OK with both boxes empty.
                QTest::mouseClick(widgets(*dialog).okButton(), Qt::LeftButton);
            }
        }});
        QTest::mouseClick(parts(w).addKeywordsButton(), Qt::LeftButton);
        QCOMPARE(column(w, 1), QByteArrayList({"k1", "k2"}));
        QCOMPARE(parts(w).itemCountText()->text(), QString("Total: 2"));
        QVERIFY(script.messages.isEmpty());
    }

    void importThroughTheDialog()
    {
        const QString list = m_dir.filePath("three.txt");
        writeFile(list, "golf\r\nsoccer\r\ngolf clubs\r\n");
        MainWindow w;
        addRows(w, 10);
        // The dialog's own check comes first: a missing file keeps it open.
        ModalScript script({[&](QDialog* d) {
            auto* dialog = qobject_cast<AddKeywordsDialog*>(d);
            QVERIFY(dialog);
            // No file exists under this name, so the dialog shows its message and stays open for a
            // second try.
            QTest::keyClicks(widgets(*dialog).listEdit(), list + ".gone");
            QTest::keyClick(widgets(*dialog).listEdit(), Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            widgets(*dialog).listEdit()->clear();
            QTest::keyClicks(widgets(*dialog).listEdit(), list);
            QTest::keyClick(widgets(*dialog).listEdit(), Qt::Key_Return);
        }});
        QTest::mouseClick(parts(w).addKeywordsButton(), Qt::LeftButton);
        // The table held rows: the default answer adds the list after them.
        QCOMPARE(script.messages,
                 QStringList({"Please select a valid file.",
                              "The table holds 10 keywords. Add the list after them? "
                              "(No replaces them.)"}));
        // After the ten rows from addRows, the imported rows take the numbers 11, 12 and 13.
        QCOMPARE(column(w, 0).mid(9), QByteArrayList({"10", "11", "12", "13"}));
        QCOMPARE(column(w, 1).mid(9), QByteArrayList({"k10", "golf", "soccer", "golf clubs"}));
        // Count columns 2 to 5 of the three imported rows are empty.
        for (int c = 2; c <= 5; ++c)
            QCOMPARE(column(w, c).mid(10), QByteArrayList({"", "", ""}));
        QCOMPARE(parts(w).itemCountText()->text(), QString("Total: 13"));
    }

    // Rows before the import, the list, the answer to "Add the list after
    // them?" (none asked on an empty table) and the table after.
    void importKeywordList_data()
    {
        QTest::addColumn<int>("rowsBefore");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QByteArrayList>("numbers");
        QTest::addColumn<QByteArrayList>("keywords");
        // Default stands for pressing Enter on the question, which adds the list after the rows.
        const auto Default = ButtonAnswerer::Default;
        QTest::newRow("into an empty table, no question")
            << 0 << QByteArray("golf\nsoccer\ngolf clubs") << QMessageBox::NoButton
            << QByteArrayList{"1", "2", "3"} << QByteArrayList{"golf", "soccer", "golf clubs"};
        // A lone CR ends a line, and the empty line between two CRs becomes a row with an empty
        // keyword; the final CR adds no row.
        QTest::newRow("Enter adds after the rows")
            << 2 << QByteArray("golf\r\rsoccer\r") << Default
            << QByteArrayList{"1", "2", "3", "4", "5"}
            << QByteArrayList{"k1", "k2", "golf", "", "soccer"};
        QTest::newRow("Yes adds after the rows")
            << 1 << QByteArray("golf") << QMessageBox::Yes << QByteArrayList{"1", "2"}
            << QByteArrayList{"k1", "golf"};
        // No drops the two old rows, yet the numbering goes on from 3.
        QTest::newRow("No replaces, numbers go on")
            << 2 << QByteArray("golf\r\rsoccer\r") << QMessageBox::No
            << QByteArrayList{"3", "4", "5"} << QByteArrayList{"golf", "", "soccer"};
        QTest::newRow("Cancel changes nothing")
            << 2 << QByteArray("golf\n") << QMessageBox::Cancel << QByteArrayList{"1", "2"}
            << QByteArrayList{"k1", "k2"};
        // An empty file answered with No empties the table; answered with Yes it leaves the table
        // as it was.
        QTest::newRow("empty file replacing")
            << 4 << QByteArray() << QMessageBox::No << QByteArrayList{} << QByteArrayList{};
        // UTF-16 lists in either byte order, told apart by their first two bytes, come in as UTF-8
        // keywords.
        QTest::newRow("UTF-16 LE list, as Notepad saves it")
            << 0 << QByteArray("\xff\xfeg\0\xe9\0\r\0\n\0t\0e\0e\0", 16) << QMessageBox::NoButton
            << QByteArrayList{"1", "2"} << QByteArrayList{"g\xc3\xa9", "tee"};
        QTest::newRow("UTF-16 BE list")
            << 0 << QByteArray("\xfe\xff\0g\0\xe9", 6) << QMessageBox::NoButton
            << QByteArrayList{"1"} << QByteArrayList{"g\xc3\xa9"};
        // A leading UTF-8 mark is not kept in the first keyword.
        QTest::newRow("UTF-8 mark dropped")
            << 0 << QByteArray("\xef\xbb\xbfgolf\n") << QMessageBox::NoButton << QByteArrayList{"1"}
            << QByteArrayList{"golf"};
        QTest::newRow("empty file added") << 2 << QByteArray() << QMessageBox::Yes
                                          << QByteArrayList{"1", "2"} << QByteArrayList{"k1", "k2"};
    }

    void importKeywordList()
    {
        QFETCH(int, rowsBefore);
        QFETCH(QByteArray, bytes);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QByteArrayList, numbers);
        QFETCH(QByteArrayList, keywords);
        const QString path = m_dir.filePath("list.txt");
        writeFile(path, bytes);
        MainWindow w;
        addRows(w, rowsBefore);
        const QString countBefore = parts(w).itemCountText()->text();
        // The single answer goes to the question; the recorded texts show whether a question was
        // asked at all.
        ButtonAnswerer answers{answer}; // unused on an empty table
        w.importKeywordList(path);
        QCOMPARE(column(w, 0), numbers);
        QCOMPARE(column(w, 1), keywords);
        for (const KeywordRow& r : parts(w).model()->rows()) {
            QVERIFY(!r.checked);
            // Whether imported or kept, no row here ends up checked or with a Google count.
            QCOMPARE(r.texts[KeywordTableModel::GoogleText], QByteArray());
        }
        QCOMPARE(answers.unexpected, 0);
        if (rowsBefore == 0) {
            QVERIFY(answers.texts.isEmpty());
        } else {
            QCOMPARE(answers.texts, QStringList{QString("The table holds %1 keywords. Add the list "
                                                        "after them? (No replaces them.)")
                                                    .arg(rowsBefore)});
        }
        // Any answer but Cancel rewrites the count text as "Total: " and the new row count.
        QCOMPARE(parts(w).itemCountText()->text(),
                 answer == QMessageBox::Cancel ? countBefore
                                               : "Total: " + QString::number(numbers.size()));
    }

    // A list line holding a NUL refuses the list, naming the line, and the
    // table stays as it was: nothing after the NUL is dropped in silence.
    void importRefusesNul()
    {
        const QString path = m_dir.filePath("nul.txt");
        writeFile(path, QByteArray("golf\r\nsoc") + '\0' + "cer\r\nx");
        MainWindow w;
        addRows(w, 1);
        const QString countBefore = parts(w).itemCountText()->text();
        ModalScript script;
        w.importKeywordList(path);
        // The message names both the path and the line.
        QCOMPARE(script.messages,
                 QStringList{QString("The keyword list %1 could not be read: line 2 holds a NUL "
                                     "byte")
                                 .arg(path)});
        QCOMPARE(column(w, 1), QByteArrayList{"k1"});
        QCOMPARE(parts(w).itemCountText()->text(), countBefore);
    }

    // A failure at any step of an import (no memory here) leaves the rows,
    // their check marks and the item-count text as they were, and says so.
    void importFailureKeepsTheTable_data()
    {
        // The answer goes to the question, or to the message when the
        // failure comes before the question.
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        // Read fails before any question, so the only answer is Ok to the message; RowsBuilt fails
        // after the question was answered Yes or No.
        QTest::newRow("reading") << int(MainWindow::ImportStep::Read) << QMessageBox::Ok;
        QTest::newRow("rows built, adding")
            << int(MainWindow::ImportStep::RowsBuilt) << QMessageBox::Yes;
        QTest::newRow("rows built, replacing")
            << int(MainWindow::ImportStep::RowsBuilt) << QMessageBox::No;
    }
    void importFailureKeepsTheTable()
    {
        QFETCH(int, failAt);
        QFETCH(QMessageBox::StandardButton, answer);
        const QString path = m_dir.filePath("big.txt");
        writeFile(path, "golf\nsoccer\n");
        MainWindow w;
        addRows(w, 3);
        // A check mark, a Google count and a custom count text, so any partial change to the rows
        // would show.
        parts(w).model()->setChecked(1, true);
        parts(w).model()->setText(0, KeywordTableModel::GoogleText, "1,234");
        w.setItemCountText("3 items listed");
        // Copies of the rows taken before the import, compared field by field afterwards.
        std::vector<KeywordRow> before;
        for (const KeywordRow& row : parts(w).model()->rows())
            before.push_back(row);
        // The hook is called at each step of the import; throwing bad_alloc at the chosen step
        // stands for running out of memory there.
        w.setImportStepHook([failAt](MainWindow::ImportStep step) {
            if (int(step) == failAt)
                throw std::bad_alloc();
        });
        // After a question, the second answer, Ok, goes to the memory message.
        ButtonAnswerer answers{answer, QMessageBox::Ok};
        w.importKeywordList(path);
        QCOMPARE(parts(w).model()->count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(parts(w).model()->row(i).caption, before[size_t(i)].caption);
            QCOMPARE(parts(w).model()->row(i).texts, before[size_t(i)].texts);
            QCOMPARE(parts(w).model()->row(i).checked, before[size_t(i)].checked);
        }
        QCOMPARE(parts(w).itemCountText()->text(), QString("3 items listed"));
        QCOMPARE(answers.unexpected, 0);
        QVERIFY(!answers.texts.isEmpty());
        QCOMPARE(answers.texts.last(), "The keyword list " + path +
                                           " is too large to import: there is not enough "
                                           "memory. Your table is unchanged.");
    }

    // A list line over 1 MiB is refused with its line named; the table
    // stays as it was.
    void overlongLineKeepsTheTable()
    {
        const QString path = m_dir.filePath("long.txt");
        writeFile(path, "golf\n" + QByteArray((1 << 20) + 1, 'k') + "\nsoccer\n");
        MainWindow w;
        addRows(w, 2);
        ButtonAnswerer answers{QMessageBox::Ok};
        w.importKeywordList(path);
        QCOMPARE(answers.texts, QStringList{"The keyword list " + path +
                                            " could not be read: line 2 is longer than 1 MiB"});
        QCOMPARE(column(w, 1), QByteArrayList({"k1", "k2"}));
    }

    // A keyword far too long for any column (from a results file or a
    // restored copy): the cell paints its start, the tooltip holds it
    // whole, and the view paints without running out of memory.
    void longKeywordIsPaintedInPart()
    {
        MainWindow w;
        // 32 << 20 is 32 MiB of 'k', followed by a two-byte character.
        const QByteArray huge = QByteArray(32 << 20, 'k') + "\xc3\xa9";
        parts(w).model()->appendRow("1", {huge, {}, {}, {}, {}});
        parts(w).model()->appendRow("2", {QByteArray(4095, 'x') + "\xc3\xa9", {}, {}, {}, {}});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A grab that is not null means the view painted the huge cell at all.
        QVERIFY(!parts(w).table()->viewport()->grab().isNull());
        const QModelIndex cell = parts(w).model()->index(0, KeywordTableModel::Keywords);
        const QString shown = cell.data(Qt::DisplayRole).toString();
        // The shown text is cut to MaxShownCellBytes characters, plus the ellipsis U+2026.
        QCOMPARE(shown.size(), KeywordTableModel::MaxShownCellBytes + 1);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // fromUser turns the tooltip back into bytes, which must equal the whole keyword.
        QCOMPARE(fromUser(cell.data(Qt::ToolTipRole).toString()), huge);
        // Cut at a character's start, never inside one.
        const QString second =
            parts(w).model()->index(1, KeywordTableModel::Keywords).data().toString();
        QCOMPARE(second, QString(4095, 'x') + QChar(0x2026));
        // The tooltip keeps the full text, including the last character that the cell leaves out.
        QCOMPARE(parts(w).model()->index(1, KeywordTableModel::Keywords).data(Qt::ToolTipRole),
                 QVariant(QString(4095, 'x') + QChar(0xe9)));
    }

    void loadNoSuchFile()
    {
        MainWindow w;
        addRows(w, 2);
        ModalScript script;
        // A missing file, a folder and an empty path all return without a message and without
        // touching the rows.
        w.importKeywordList(m_dir.filePath("missing.txt"));
        w.importKeywordList(m_dir.path()); // a folder is no file
        w.importKeywordList({});
        QCOMPARE(column(w, 1), QByteArrayList({"k1", "k2"}));
        QCOMPARE(parts(w).itemCountText()->text(), QString("0 item listed"));
        QVERIFY(script.messages.isEmpty());
    }

    void unreadableFileKeepsTheTable()
    {
        // Opens, then fails on read: the unmapped first page of this process.
        const QString path = "/proc/self/mem";
        // Skipped where /proc is absent.
        if (!QFile::exists(path))
            QSKIP("no /proc/self/mem here");
        MainWindow w;
        addRows(w, 3);
        w.setItemCountText("3 items listed");
        ModalScript script;
        w.importKeywordList(path);
        QCOMPARE(column(w, 1), QByteArrayList({"k1", "k2", "k3"}));
        QCOMPARE(parts(w).itemCountText()->text(), QString("3 items listed"));
        QCOMPARE(script.messages.size(), 1);
        QVERIFY2(script.messages[0].contains(path), qPrintable(script.messages[0]));
        // Reading the same file here gives the error string Qt reports for it, and the message
        // must include that string.
        QFile probe(path);
        probe.open(QIODevice::ReadOnly);
        probe.readAll();
        QVERIFY2(script.messages[0].contains(probe.errorString()), qPrintable(script.messages[0]));
        // The failure is reported with the Information kind.
        QCOMPARE(parts(w).messages()->history().last().kind, MessageBox::Kind::Information);
    }

    // --- Sorting ----------------------------------------------------------

    void headerClicks()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Before the first click nothing is sorted and the direction starts ascending.
        QCOMPARE(parts(w).tableActions()->sortColumn(), -1);
        QVERIFY(parts(w).tableActions()->sortAscending());
        // An empty table: the state changes all the same.
        clickHeader(w, KeywordTableModel::Yahoo);
        QCOMPARE(parts(w).tableActions()->sortColumn(), int(KeywordTableModel::Yahoo));
        QVERIFY(parts(w).tableActions()->sortAscending());

        // Searches hold "1,200", "", "950" and "abc"; Google holds "5", "3,450,000,000", "7" and
        // "1.200". So the Google step below ranks 3,450,000,000, then 7, then 5, with "1.200"
        // last.
        parts(w).model()->appendRow("1", {"golf", "1,200", "5", {}, {}});
        parts(w).model()->appendRow("2", {"Apple", "", "3,450,000,000", {}, {}});
        parts(w).model()->appendRow("10", {"apple", "950", "7", {}, {}});
        parts(w).model()->appendRow("4", {"banana", "abc", "1.200", {}, {}});
        parts(w).model()->setChecked(1, true);

        const auto step = [&](int section, bool ascending, const QByteArrayList& numbers) {
            clickHeader(w, section);
            QCOMPARE(parts(w).tableActions()->sortColumn(), section);
            QCOMPARE(parts(w).tableActions()->sortAscending(), ascending);
            QCOMPARE(column(w, 0), numbers);
        };
        // Ascending by Searches, the empty and "abc" cells come before 950 and 1,200, which
        // compare as numbers. Rows 2 and 4 stay in the same order in both directions, so rows that
        // rank equal keep their order.
        step(KeywordTableModel::Searches, true, {"2", "4", "10", "1"});
        step(KeywordTableModel::Searches, false, {"1", "10", "2", "4"});
        step(KeywordTableModel::Searches, true, {"2", "4", "10", "1"});
        step(KeywordTableModel::Searches, false, {"1", "10", "2", "4"});
        // Another header keeps the direction last used.
        step(KeywordTableModel::Google, false, {"2", "10", "1", "4"});
        // Captions compare as numbers: descending gives 10, 4, 2, 1, where text order would put 10
        // before 4.
        step(KeywordTableModel::No, false, {"10", "4", "2", "1"});
        step(KeywordTableModel::No, true, {"1", "2", "4", "10"});
        // Keywords ignore letter case; Apple and apple keep their order.
        step(KeywordTableModel::Keywords, true, {"2", "10", "4", "1"});
        // Descending gives golf, banana, then Apple still before apple: equal keys keep the order
        // of the previous sort instead of being reversed.
        step(KeywordTableModel::Keywords, false, {"1", "4", "2", "10"});
        // The check mark moved with its row; Qt's own sorting stays off.
        for (const KeywordRow& r : parts(w).model()->rows())
            QCOMPARE(r.checked, r.caption == "2");
        QVERIFY(!parts(w).table()->isSortingEnabled());
        // The arrow shows the column and direction of the last sort.
        QVERIFY(parts(w).table()->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(parts(w).table()->horizontalHeader()->sortIndicatorSection(),
                 int(KeywordTableModel::Keywords));
        QCOMPARE(parts(w).table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

        // During a count run a header click sorts as at any other time.
        parts(w).runs()->beginRun(MainWindow::Run::Counts);
        // From the order 1, 4, 2, 10 a click on Searches sorts descending, the direction last
        // used: 1,200, then 950, then the tied 4 and 2 in their current order.
        step(KeywordTableModel::Searches, false, {"1", "10", "4", "2"});
        parts(w).runs()->endRun();
        QCOMPARE(parts(w).table()->horizontalHeader()->sortIndicatorSection(),
                 int(KeywordTableModel::Searches));
        QCOMPARE(parts(w).table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // A million rows sort on a thread of their own (how long it takes is
    // measured by bench/): the window says so, a newer click replaces the
    // sort going, the order lands, and Esc stops a sort with the order and
    // the arrow left as they were.
    void aMillionRows()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // i * 7919 % 1,000,003 spreads keywords and counts over the rows; e.g. i = 1 gives 7919.
        std::vector<KeywordRow> rows(1'000'000);
        for (size_t i = 0; i < rows.size(); ++i) {
            const qint64 scrambled = qint64(i) * 7919 % 1'000'003;
            rows[i].caption = QByteArray::number(qulonglong(i + 1));
            rows[i].texts[0] = "keyword phrase " + QByteArray::number(scrambled);
            rows[i].texts[1] = QLocale::c().toString(scrambled * 1000).toLatin1(); // commas
        }
        parts(w).model()->appendRows(std::move(rows));
        const QLocale before;
        // With the US English default the status shows 1,000,000 with commas; the guard restores
        // the previous default even when a check fails.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

        const QString status = parts(w).statusText()->text();
        KeywordTableActions* actions = parts(w).tableActions();
        clickHeader(w, KeywordTableModel::Searches);
        // The first click starts a sort on its own thread, and the status names the row count and
        // the column.
        QVERIFY(actions->isSorting());
        QCOMPARE(parts(w).statusText()->text(),
                 QString("Sorting 1,000,000 rows by Searches (Esc stops)..."));
        // A second click replaces the running Searches sort with a Keywords sort; once it lands,
        // the status goes back to what it was.
        clickHeader(w, KeywordTableModel::Keywords);
        QTRY_VERIFY_WITH_TIMEOUT(!actions->isSorting(), 60000);
        QCOMPARE(parts(w).statusText()->text(), status);
        const auto firstKeywords = [&] {
            QByteArrayList out;
            for (int p = 0; p < 3; ++p)
                out << parts(w).model()->row(p).texts[0];
            return out;
        };
        // Keywords compare as text, so "keyword phrase 10" comes before "keyword phrase 2".
        const QByteArrayList ascending{"keyword phrase 0", "keyword phrase 1", "keyword phrase 10"};
        QCOMPARE(firstKeywords(), ascending);

        clickHeader(w, KeywordTableModel::Keywords); // descending, stopped at once
        QCOMPARE(parts(w).table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QTest::keyClick(parts(w).table(), Qt::Key_Escape);
        QVERIFY(!w.stopRequested()); // no run was asked to stop
        // After Esc: the stop message, the ascending order kept, and the arrow and direction back
        // to ascending.
        QTRY_VERIFY_WITH_TIMEOUT(!actions->isSorting(), 60000);
        QCOMPARE(parts(w).statusText()->text(),
                 QString("The sort was stopped: the table keeps its order."));
        QCOMPARE(firstKeywords(), ascending);
        QVERIFY(actions->sortAscending());
        QCOMPARE(parts(w).table()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    // --- Export -----------------------------------------------------------

    void exportEmptyTable()
    {
        MainWindow w;
        int chooserCalls = 0;
        // Counts chooser calls, since an empty table must stop before the chooser opens.
        setFileChooserHook([&](const FileRequest&) {
            ++chooserCalls;
            return QString();
        });
        ModalScript script;
        QTest::mouseClick(parts(w).saveResultsButton(), Qt::LeftButton);
        QCOMPARE(script.messages, QStringList{"You don't have any data to save."});
        QCOMPARE(chooserCalls, 0);
    }

    void exportSortedTable()
    {
        QTemporaryDir dir;
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        parts(w).model()->appendRow("1", {"golf clubs", "1,234", {}, {}, {}});
        parts(w).model()->appendRow("2",
                                    {"the \"best\" golf", "56,000", "3,450,000,000", "12", "x"});
        parts(w).model()->appendRow("7", {"caf\xe9", "950", {}, {}, {}});
        // Two clicks on Searches: first ascending, then descending.
        clickHeader(w, KeywordTableModel::Searches);
        clickHeader(w, KeywordTableModel::Searches); // descending

        QList<FileRequest> requests;
        setFileChooserHook([&](const FileRequest& r) {
            requests << r;
            // The name has no extension, so the saved file gets ".csv".
            return dir.filePath("results");
        });
        ModalScript script;
        QTest::mouseClick(parts(w).saveResultsButton(), Qt::LeftButton);
        const QString saved = dir.filePath("results.csv");
        // Rows are saved in the shown order (56,000, 1,234, 950), every field quoted, inner quotes
        // doubled, and the non-ASCII byte of row 7 written unchanged.
        QCOMPARE(fileBytes(saved),
                 Header +
                     "\"2\",\"the \"\"best\"\" golf\",\"56,000\",\"3,450,000,000\",\"12\",\"x\"\r\n"
                     "\"1\",\"golf clubs\",\"1,234\",\"\",\"\",\"\"\r\n"
                     "\"7\",\"caf\xe9\",\"950\",\"\",\"\",\"\"\r\n");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].mode, FileRequest::Mode::Save);
        QCOMPARE(requests[0].title, QString("Save file"));
        // Three forms are offered, with plain CSV selected first.
        QCOMPARE(requests[0].filter,
                 QString("CSV (*.csv);;CSV for Excel (*.csv);;Tab-separated text (*.tsv *.txt)"));
        QCOMPARE(requests[0].selectedFilter, QString("CSV (*.csv)"));
        // Documents, or the home folder where there is no Documents folder.
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(QDir(requests[0].directory),
                 QDir(QFileInfo(documents).isDir() ? documents : QDir::homePath()));
        // The suggested name is "keywords " followed by today's ISO date.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(requests[0].fileName, "keywords " + today + ".csv");
        QCOMPARE(parts(w).statusText()->text(), QString("Saved 3 rows to results.csv"));

        // The next save opens in the folder saved to last, named after the
        // main keyword, and replaces the file without a question.
        parts(w).model()->clear();
        parts(w).model()->appendRow("1", {"golf", {}, {}, {}, {}});
        // Characters a file name cannot hold go away: "golf/clubs: \"pro\"" gives the name "golf
        // clubs pro".
        w.setMainKeyword("golf/clubs: \"pro\"");
        QTest::mouseClick(parts(w).saveResultsButton(), Qt::LeftButton);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(QDir(requests[1].directory), QDir(dir.path()));
        QCOMPARE(requests[1].fileName, "golf clubs pro " + today + ".csv");
        // The same file is overwritten without a question, and the status uses the singular "row".
        QCOMPARE(fileBytes(saved), Header + "\"1\",\"golf\",\"\",\"\",\"\",\"\"\r\n");
        QCOMPARE(parts(w).statusText()->text(), QString("Saved 1 row to results.csv"));
        QVERIFY(script.messages.isEmpty());
        // No second file or stray copy is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"results.csv"});
    }

    // Each form suggests its own name; picking another form in the real
    // chooser puts that form's ending on the name shown.
    void chooserNameFollowsTheForm()
    {
        MainWindow w;
        addRows(w, 1);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QStringList shown;
        // Drives the real QFileDialog through its child widgets for the name and the file type.
        ModalScript script({[&](QDialog* d) {
            auto* chooser = qobject_cast<QFileDialog*>(d);
            QVERIFY(chooser);
            auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
            auto* forms = chooser->findChild<QComboBox*>("fileTypeCombo");
            QVERIFY(name && forms);
            shown << name->text();
            // Down twice steps through CSV, CSV for Excel and Tab-separated; Up twice returns to
            // CSV. The name shown is recorded after each step.
            for (int i = 0; i < 2; ++i) {
                QTest::keyClick(forms, Qt::Key_Down);
                shown << name->text();
            }
            QTest::keyClick(forms, Qt::Key_Up);
            QTest::keyClick(forms, Qt::Key_Up);
            shown << name->text();
            d->reject();
        }});
        // Rejecting the chooser makes exportResults return false.
        QVERIFY(!w.exportResults());
        const QString stem = "keywords " + today;
        QCOMPARE(shown,
                 (QStringList{stem + ".csv", stem + " (Excel).csv", stem + ".tsv", stem + ".csv"}));
    }

    // Every form Save Results offers reads back into a fresh window, rows,
    // numbers and counts in their columns, and saves again byte for byte.
    void resultsRoundTrip_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Plain CSV keeps the cell bytes and the digit grouping as they are.
        QTest::newRow("CSV")
            << "CSV (*.csv)"
            << "r.csv"
            << Header +
                   "\"3\",\"golf, \"\"pro\"\" caf\xc3\xa9\",\"1,234\",\"69,762\",\"\",\"5\"\r\n"
                   "\"12\",\"two\nlines\tand tab\",\"\",\"\",\"7\",\"\"\r\n"
                   "\"4\",\"na\xefve\",\"\",\"\",\"\",\"\"\r\n";
        // CSV for Excel starts with the UTF-8 mark, drops digit grouping (1,234 becomes 1234) and
        // writes the third keyword's Latin-1 byte as UTF-8.
        QTest::newRow("CSV for Excel")
            << "CSV for Excel (*.csv)"
            << "r.csv"
            << "\xef\xbb\xbf" + Header +
                   "\"3\",\"golf, \"\"pro\"\" caf\xc3\xa9\",\"1234\",\"69762\",\"\",\"5\"\r\n"
                   "\"12\",\"two\nlines\tand tab\",\"\",\"\",\"7\",\"\"\r\n"
                   "\"4\",\"na\xc3\xafve\",\"\",\"\",\"\",\"\"\r\n";
        // In tab-separated text the header and plain fields stay unquoted, "1,234" included;
        // fields holding a quote, tab or line break are quoted, with inner quotes doubled.
        QTest::newRow("tab-separated")
            << "Tab-separated text (*.tsv *.txt)"
            << "r.tsv"
            << QByteArray("No\tKeywords\tSearches\tGoogle\tYahoo\tMsn\r\n"
                          "3\t\"golf, \"\"pro\"\" caf\xc3\xa9\"\t1,234\t69,762\t\t5\r\n"
                          "12\t\"two\nlines\tand tab\"\t\t\t7\t\r\n"
                          "4\tna\xefve\t\t\t\t\r\n");
    }
    void resultsRoundTrip()
    {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString first = dir.filePath(name);
        const QString second = dir.filePath("again-" + name);
        ModalScript script;
        {
            MainWindow w;
            parts(w).model()->appendRow("3",
                                        {"golf, \"pro\" caf\xc3\xa9", "1,234", "69,762", {}, "5"});
            parts(w).model()->appendRow("12", {"two\nlines\tand tab", {}, {}, "7", {}});
            parts(w).model()->appendRow("4", {"na\xefve", {}, {}, {}, {}}); // Latin-1
            // The hook sets the form as if it were picked in the chooser, then returns the path.
            setFileChooserHook([&](FileRequest& r) {
                r.selectedFilter = filter;
                return first;
            });
            QVERIFY(w.exportResults());
            QCOMPARE(fileBytes(first), bytes);
        }
        // A fresh window reads the file back, and its old status text must be replaced.
        MainWindow fresh;
        fresh.setStatusText("Saved 9 rows to old.csv");
        fresh.importKeywordList(first);
        QCOMPARE(parts(fresh).model()->count(), 3);
        QCOMPARE(parts(fresh).statusText()->text(), "Read 3 rows from " + name);
        QCOMPARE(column(fresh, 0), (QByteArrayList{"3", "12", "4"}));
        QCOMPARE(parts(fresh).itemCountText()->text(), QString("Total: 3"));
        setFileChooserHook([&](FileRequest& r) {
            r.selectedFilter = filter;
            return second;
        });
        // Saving the imported rows in the same form must give the same bytes again.
        QVERIFY(fresh.exportResults());
        QCOMPARE(fileBytes(second), bytes);
        QVERIFY(script.messages.isEmpty());
    }

    // A damaged results file imports nothing, says which line and why, and
    // leaves the table as it was.
    void damagedResultsFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("a field missing")
            << Header + "\"1\",\"a\",\"\",\"\",\"\",\"\"\r\n\"2\",\"b\",\"\",\"\",\"\"\r\n"
            << "line 3: it has 5 fields where 6 are expected";
        QTest::newRow("a quote left open")
            << Header + "\"1\",\"a\",\"\",\"\",\"\",\"\"\r\n\"2\",\"b,\"\"c\r\n"
            << "line 3: a quoted field is not closed";
        QTest::newRow("a number that is not one") << Header + "\"x\",\"a\",\"\",\"\",\"\",\"\"\r\n"
                                                  << "line 2: its number \"x\" is not a number";
        QTest::newRow("a count that is not one")
            << Header + "\"1\",\"a\",\"\",\"12.03.2024 x\",\"\",\"\"\r\n"
            << "line 2: its Google count \"12.03.2024 x\" is not a number";
        QTest::newRow("a line break inside quotes counts")
            << Header + "\"1\",\"a\nb\",\"\",\"\",\"\",\"\"\n\"2\",\"c\"\n"
            << "line 4: it has 2 fields where 6 are expected";
    }
    void damagedResultsFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        const QString path = m_dir.filePath("damaged.csv");
        writeFile(path, bytes);
        MainWindow w;
        addRows(w, 2);
        // The check mark on the second row must survive the refused import.
        parts(w).model()->setChecked(1, true);
        ModalScript script;
        w.importKeywordList(path);
        QCOMPARE(script.messages.size(), 1);
        QCOMPARE(script.messages[0], "The results file " + path + " could not be read: " + why +
                                         ". Your table is unchanged.");
        QCOMPARE(column(w, 1), (QByteArrayList{"k1", "k2"}));
        QVERIFY(parts(w).model()->isChecked(1));
    }

    void exportExtensionRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "results"
                                      << "results.csv";
        // Any name that does not end in .csv, in any letter case, gets .csv added: "results.txt"
        // becomes "results.txt.csv", while "results.CSV" stays as it is.
        QTest::newRow("other extension") << "results.txt"
                                         << "results.txt.csv";
        QTest::newRow("upper case") << "results.CSV"
                                    << "results.CSV";
        QTest::newRow("mixed case") << "results.cSv"
                                    << "results.cSv";
        QTest::newRow("csv inside") << "results.csv.bak"
                                    << "results.csv.bak.csv";
    }

    void exportExtensionRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        MainWindow w;
        addRows(w, 1);
        setFileChooserHook([&](const FileRequest&) { return dir.filePath(typed); });
        ModalScript script;
        w.exportResults();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
        // One row: exactly two lines, each ending in CR LF.
        QCOMPARE(fileBytes(dir.filePath(saved)), Header + "\"1\",\"k1\",\"\",\"\",\"\",\"\"\r\n");
    }

    void exportCancelled()
    {
        QTemporaryDir dir;
        MainWindow w;
        addRows(w, 1);
        setFileChooserHook([](const FileRequest&) { return QString(); });
        ModalScript script;
        w.exportResults();
        QVERIFY(script.messages.isEmpty());
        // Cancelling writes nothing into the program folder.
        QVERIFY(QDir(programFolder()).entryList({"*.csv"}, QDir::Files).isEmpty());
    }

    void exportIntoFolderThatCannotBeWritten()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("plain-file"), "x");
        // The parent is a regular file: fails for root too.
        const QString target = dir.filePath("plain-file/results.csv");
        MainWindow w;
        addRows(w, 2);
        setFileChooserHook([&](const FileRequest&) { return target; });
        ModalScript script;
        w.exportResults();
        QCOMPARE(script.messages.size(), 1);
        QVERIFY2(script.messages[0].contains(target), qPrintable(script.messages[0]));
        // The message carries the system's own error text for the failed save.
        QVERIFY2(script.messages[0].contains("Not a directory"), qPrintable(script.messages[0]));
        // Nothing new appears beside the plain file, and that file still holds "x".
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"plain-file"});
        QCOMPARE(fileBytes(dir.filePath("plain-file")), QByteArray("x"));
    }

    // Save Results writes only a regular file or a new name: a FIFO, a
    // device or a folder chosen as the target is refused in the one message
    // box, naming what it is, and stays what it was; the table is as it was.
    void exportOnlyToFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("FIFO") << int(test::Special::Fifo) << "it is a named pipe (FIFO)";
        QTest::newRow("device") << int(test::Special::Device) << "it is a device";
        QTest::newRow("link to a device") << int(test::Special::LinkToDevice) << "it is a device";
        QTest::newRow("folder") << int(test::Special::Folder) << "it is a folder";
    }
    void exportOnlyToFiles()
    {
        QFETCH(int, kind);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString target =
            test::makeSpecial(QDir(dir.path()), "results.csv", test::Special(kind));
        // makeSpecial returns an empty path when the node cannot be made here.
        if (target.isEmpty())
            QSKIP("this node cannot be made here (a device node needs root)");
        // The node type is recorded before the save and must be the same afterwards.
        const unsigned type = test::nodeType(target);
        MainWindow w;
        addRows(w, 2);
        const QByteArrayList before = column(w, 1);
        const QString statusBefore = parts(w).statusText()->text();
        setFileChooserHook([&](const FileRequest&) { return target; });
        ModalScript script;
        QVERIFY(!w.exportResults());
        QCOMPARE(script.messages.size(), 1);
        QVERIFY2(script.messages[0].startsWith(
                     QString("The file %1 could not be saved: %2").arg(target, says)),
                 qPrintable(script.messages[0]));
        QCOMPARE(test::nodeType(target), type);
        QCOMPARE(column(w, 1), before);
        QCOMPARE(parts(w).statusText()->text(), statusBefore);
    }
};

ZANTHE_TEST(TestEntry)
#include "tst_entry.moc"
