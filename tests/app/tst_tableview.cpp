/*
 * Tests the keyword table inside the main window: highlighting by mouse and keys, ticking,
 * deleting, copying, removing duplicates, sorting by header and menu, filtered views, column
 * widths, status eliding and dropped files. The helpers at the top drive the table the way a user
 * does. clickRow and openMenuOn aim at the centre of a cell, counted in the view's own row order,
 * and chooseFromMenu clicks an action once its menu is on screen. window() builds a fresh window
 * with rows k1, k2, … captioned 1, 2, …, shows it and focuses the table. Message boxes are
 * answered by MessageAnswerer or ButtonAnswerer objects that record the texts shown, and cleanup
 * clears the modal hook.
 */
#include "ArgRecorder.h"
#include "ModalScript.h"
#include "TestBytes.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/KeywordTableView.h"
#include "app/Look.h"
#include "app/MainWindow.h"
#include "app/RecoveryKeeper.h"
#include "app/SortHeader.h"
#include "dialogs/FileChooser.h"
#include "dialogs/MessageBox.h"
#include "table/KeywordTableModel.h"
#include "web/ProgramFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace zanthe;
using namespace zanthe::test;

namespace {

// Each caption is the row count at the time of appending plus one, so an empty table's first
// keyword gets "1"; all cells after the keyword stay empty.
void addKeywords(MainWindow& w, const QByteArrayList& keywords)
{
    for (const QByteArray& k : keywords)
        parts(w).model()->appendRow(QByteArray::number(parts(w).model()->count() + 1),
                                    {k, {}, {}, {}, {}});
}

// A copy of what highlightedRows reports. Under a filter these are positions in the whole table,
// not view rows: filteredView expects {1, 3, 5} for the three even rows of six.
QList<int> highlighted(const MainWindow& w)
{
    QList<int> out;
    for (int row : parts(w).table()->highlightedRows())
        out << row;
    return out;
}

QPoint cellCentre(const MainWindow& w, int row, int column = KeywordTableModel::Keywords)
{
    // Uses the view's own model, so row follows the view's order after any filter or sort.
    return parts(w).table()->visualRect(parts(w).table()->model()->index(row, column)).center();
}

void clickRow(MainWindow& w, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(parts(w).table()->viewport(), button, modifiers, cellCentre(w, row));
}

// Right-clicks a row the way a mouse does: press, release, then the menu event.
QMenu* openMenuOn(MainWindow& w, int row)
{
    // The press and release highlight as a right-click would; QTest clicks send no context menu
    // event, so one is sent by hand afterwards.
    clickRow(w, row, Qt::NoModifier, Qt::RightButton);
    const QPoint at = cellCentre(w, row);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                            parts(w).table()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(parts(w).table()->viewport(), &event);
    // The table keeps one menu object, refilled for the row the event names.
    return parts(w).table()->m_contextMenu;
}

void chooseFromMenu(QMenu* menu, QAction* action)
{
    // actionGeometry is only meaningful for a shown menu, so the click waits until the menu is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
}

// Drags the right edge of a header section by dx, as a mouse does.
void dragSectionEdge(QHeaderView* header, int section, int dx)
{
    // The last pixel of the section, where the header offers its resize grip; a section drawn from
    // 300 with width 104 gives an edge at 403.
    const int edge = header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
    const QPoint from(edge, header->height() / 2);
    const QPoint to = from + QPoint(dx, 0);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // The move is sent directly so that it carries the held left button, which the drag needs
    // between press and release.
    QMouseEvent move(QEvent::MouseMove, to, header->viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, to);
}

int columnsWidth(const MainWindow& w)
{
    int sum = 0;
    // Sums every model column, to compare against the viewport's width.
    for (int c = 0; c < parts(w).model()->columnCount(); ++c)
        sum += parts(w).table()->columnWidth(c);
    return sum;
}

// A table of many rows that counts how often a cell is asked about.
class CountingRows final : public QAbstractTableModel {
public:
    // 200000 rows × 4 columns is 800000 cells, far above the bound the paint test allows.
    int rowCount(const QModelIndex& = {}) const override { return 200000; }
    int columnCount(const QModelIndex& = {}) const override { return 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // data and flags both count, and both are const, hence the mutable counter.
        ++asked;
        // The row number as display text, nothing for other roles.
        return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        ++asked;
        return QAbstractTableModel::flags(index);
    }
    mutable qint64 asked = 0;
};

} // namespace

class TestKeywordTableView final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;

    MainWindow& window(int rows = 5)
    {
        m_window = std::make_unique<MainWindow>();
        // k1 … kN come from an immediately invoked lambda; rows = 0 leaves the table empty.
        addKeywords(*m_window, [rows] {
            QByteArrayList k;
            for (int i = 1; i <= rows; ++i)
                k << "k" + QByteArray::number(i);
            return k;
        }());
        m_window->show();
        // qFatal ends the whole run, since no later check means anything without a shown window.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("window not shown");
        // The table gets focus, as it would after a user clicks in it, before any key is sent.
        parts(*m_window).table()->setFocus();
        return *m_window;
    }

private slots:
    // A header click selects its column and Ctrl+A every cell; painting the
    // header then asks about the cells on screen, not about every row.
    void headerPaintAfterSelectingAll()
    {
        // A plain QTableView with the SortHeader, apart from the main window, so only the header's
        // painting is measured.
        CountingRows rows;
        QTableView view;
        view.setHorizontalHeader(new SortHeader(&view));
        view.setModel(&rows);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.selectAll();
        // Reset after selecting, so only the cells the header grab asks about are counted.
        rows.asked = 0;
        view.horizontalHeader()->grab();
        // Fewer than 1000 calls means the header asked about visible cells, not all 800000.
        QVERIFY2(rows.asked < 1000, qPrintable(QString::number(rows.asked)));
        // A single selected column is checked the same way, counted from zero again.
        view.selectColumn(1);
        rows.asked = 0;
        view.horizontalHeader()->grab();
        QVERIFY2(rows.asked < 1000, qPrintable(QString::number(rows.asked)));
    }

    // One temporary folder serves every test in the class.
    void initTestCase() { setProgramFolder(m_dir.path()); }
    void cleanup()
    {
        m_window.reset();
        setModalHook({});
    }

    // Mouse and keys highlight rows the way a table program does.
    void selection_data()
    {
        // Each step is a word and, where needed, a row: "click N", "shift-click N", "ctrl-click
        // N", "ctrl+a", "shift+down".
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("click") << QStringList{"click 1", "click 3"} << QList<int>{3};
        QTest::newRow("shift-click")
            << QStringList{"click 1", "shift-click 3"} << QList<int>{1, 2, 3};
        QTest::newRow("ctrl-click")
            << QStringList{"click 0", "ctrl-click 2", "ctrl-click 4"} << QList<int>{0, 2, 4};
        // A second ctrl-click on row 0 takes it out of the highlight again.
        QTest::newRow("ctrl-click off again")
            << QStringList{"click 0", "ctrl-click 2", "ctrl-click 0"} << QList<int>{2};
        // Ctrl+A takes all five rows whatever the highlight was before.
        QTest::newRow("ctrl+a") << QStringList{"click 2", "ctrl+a"} << QList<int>{0, 1, 2, 3, 4};
        // From row 1, two Shift+Down presses extend the highlight to rows 2 and 3.
        QTest::newRow("shift+arrows")
            << QStringList{"click 1", "shift+down", "shift+down"} << QList<int>{1, 2, 3};
    }
    void selection()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, expected);
        MainWindow& w = window();
        for (const QString& step : steps) {
            const QStringList words = step.split(' ');
            if (words[0] == "click")
                clickRow(w, words[1].toInt());
            else if (words[0] == "shift-click")
                clickRow(w, words[1].toInt(), Qt::ShiftModifier);
            else if (words[0] == "ctrl-click")
                clickRow(w, words[1].toInt(), Qt::ControlModifier);
            else if (words[0] == "ctrl+a")
                QTest::keyClick(parts(w).table(), Qt::Key_A, Qt::ControlModifier);
            else if (words[0] == "shift+down")
                QTest::keyClick(parts(w).table(), Qt::Key_Down, Qt::ShiftModifier);
        }
        QCOMPARE(highlighted(w), expected);
    }

    // Space ticks the highlighted rows, or unticks them when all are ticked.
    void spaceTicks()
    {
        MainWindow& w = window();
        // Row 1 (caption 2) starts ticked, so the highlighted rows are mixed: one ticked, one not.
        parts(w).model()->setChecked(1, true);
        clickRow(w, 1);
        clickRow(w, 3, Qt::ControlModifier);
        // Not every highlighted row was ticked, so Space ticks both; checkedCaptions marks a
        // ticked row with '*'.
        QTest::keyClick(parts(w).table(), Qt::Key_Space);
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"1", "2*", "3", "4*", "5"}));
        // Now all highlighted rows are ticked, so Space unticks both.
        QTest::keyClick(parts(w).table(), Qt::Key_Space);
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"1", "2", "3", "4", "5"}));
        // Ticking leaves the highlight as it was.
        QCOMPARE(highlighted(w), (QList<int>{1, 3}));
    }

    // Delete asks, naming how many, and deletes only on OK.
    void deleteKey_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QByteArrayList>("remaining");
        // Rows 1 and 3 (captions 2 and 4) go; the tick stays with caption 5, now at a lower
        // position.
        QTest::newRow("two, ok") << QList<int>{1, 3} << true << "Delete the 2 highlighted keywords?"
                                 << QByteArrayList{"1", "3", "5*"};
        QTest::newRow("two, cancel")
            << QList<int>{1, 3} << false << "Delete the 2 highlighted keywords?"
            << QByteArrayList{"1", "2", "3", "4", "5*"};
        // One row gives the singular "keyword"; caption 5 itself is deleted.
        QTest::newRow("one, ok") << QList<int>{4} << true << "Delete the 1 highlighted keyword?"
                                 << QByteArrayList{"1", "2", "3", "4"};
    }
    void deleteKey()
    {
        QFETCH(QList<int>, rows);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        QFETCH(QByteArrayList, remaining);
        MainWindow& w = window();
        // A tick at position 4 shows which row the tick follows after deleting.
        parts(w).model()->setChecked(4, true);
        // A text the window would not write itself, so if "Total: 5" remains, the count label was
        // not rewritten.
        w.setItemCountText("Total: 5");
        for (int row : rows)
            clickRow(w, row, Qt::ControlModifier);
        // Answers the confirmation with answer and records the texts it was shown.
        MessageAnswerer answers{answer};
        QTest::keyClick(parts(w).table(), Qt::Key_Delete);
        QCOMPARE(answers.texts, QStringList{question});
        QCOMPARE(answers.unexpected, 0);
        QCOMPARE(checkedCaptions(w), remaining);
        QCOMPARE(parts(w).itemCountText()->text(),
                 answer ? QString("%1 items listed").arg(remaining.size()) : QString("Total: 5"));
    }

    // With a filter every action works on the rows shown: Ctrl+A and Ctrl+C,
    // Space, Delete, the tick buttons and Delete Checked; a hidden row is never
    // touched. Save Results asks whether to save the rows shown or all.
    void filteredView_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("saveAnswer");
        QTest::addColumn<QByteArray>("saved"); // the keywords, one per line
        QTest::addColumn<bool>("markedSaved");
        // Yes saves only the rows shown and leaves the table marked unsaved; No saves every row
        // and clears the mark.
        QTest::newRow("the rows shown") << QMessageBox::Yes << QByteArray("k2 k6") << false;
        QTest::newRow("all rows") << QMessageBox::No << QByteArray("k1 k2 k3 k5 k6") << true;
    }
    void filteredView()
    {
        QFETCH(QMessageBox::StandardButton, saveAnswer);
        QFETCH(QByteArray, saved);
        QFETCH(bool, markedSaved);
        MainWindow& w = window(6);
        KeywordTableModel& model = *parts(w).model();
        model.setChecked(0, true); // k1, hidden below
        // Even keywords only: k2, k4, k6.
        parts(w).table()->setRowFilter([](const RowStore& rows, int position) {
            // back() is the last byte, a digit whose character code has the digit's parity because
            // '0' is even: k2 passes, k3 does not.
            return rows.text(position, KeywordTableModel::KeywordText).back() % 2 == 0;
        });
        // The view holds k2, k4 and k6.
        QCOMPARE(parts(w).table()->model()->rowCount(), 3);

        QTest::keyClick(parts(w).table(), Qt::Key_A, Qt::ControlModifier);
        // View rows 0, 1 and 2 come back as table positions 1, 3 and 5.
        QCOMPARE(highlighted(w), (QList<int>{1, 3, 5}));
        QTest::keyClick(parts(w).table(), Qt::Key_C, Qt::ControlModifier);
        // The header plus the shown rows only, tab-separated, with empty cells kept.
        QCOMPARE(QApplication::clipboard()->text(),
                 QString("No\tKeywords\tSearches\tGoogle\tYahoo\tMsn\n"
                         "2\tk2\t\t\t\t\n4\tk4\t\t\t\t\n6\tk6\t\t\t\t\n"));
        // View row 1 is k4; the hidden ticked k1 stays ticked.
        clickRow(w, 1); // k4
        QTest::keyClick(parts(w).table(), Qt::Key_Space);
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"1*", "2", "3", "4*", "5", "6"}));
        {
            MessageAnswerer answers{true};
            QTest::keyClick(parts(w).table(), Qt::Key_Delete); // k4
            QCOMPARE(answers.texts, QStringList{"Delete the 1 highlighted keyword?"});
        }
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"1*", "2", "3", "5", "6"}));
        // k2 and k6 remain in the view.
        QCOMPARE(parts(w).table()->model()->rowCount(), 2);

        QTest::mouseClick(parts(w).selectAllButton(), Qt::LeftButton); // ticks the rows shown
        // Shown rows k2 and k6 are ticked; k1 was already ticked.
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"1*", "2*", "3", "5", "6*"}));
        QTest::mouseClick(parts(w).clearSelectionButton(), Qt::LeftButton);
        // Only shown rows are unticked; hidden k1 keeps its tick.
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"1*", "2", "3", "5", "6"}));
        // After k4 was deleted, position 4 holds k6.
        model.setChecked(4, true); // 6
        {
            MessageAnswerer answers{true};
            // Only shown ticked rows are deleted: k6 goes, hidden ticked k1 stays.
            QTest::mouseClick(parts(w).deleteCheckedButton(), Qt::LeftButton);
        }
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"1*", "2", "3", "5"}));
        // The appended k6 passes the filter, so the view has k2 and the new k6.
        model.appendRow("6", {"k6", {}, {}, {}, {}});
        QCOMPARE(parts(w).table()->model()->rowCount(), 2); // a new row shown when taken

        const QString path = m_dir.filePath("filtered.csv");
        // The chooser hook returns the path at once, so no file dialog appears.
        setFileChooserHook([&](const FileRequest&) { return path; });
        ButtonAnswerer answers{saveAnswer};
        QTest::mouseClick(parts(w).saveResultsButton(), Qt::LeftButton);
        setFileChooserHook({});
        // 2 of 5: the table holds k1, k2, k3, k5 and k6.
        QCOMPARE(answers.texts,
                 QStringList{"The table shows 2 of its 5 rows. Save only the rows shown? (No "
                             "saves all rows.)"});
        QByteArrayList keywords;
        const QByteArrayList lines = fileBytes(path).split('\n');
        // Skips the header line and the empty piece after the final newline; field 1 with its
        // quotes cut off is the keyword.
        for (const QByteArray& line : lines.mid(1, lines.size() - 2))
            keywords << line.split(',').at(1).mid(1).chopped(1);
        QCOMPARE(keywords.join(' '), saved);
        // Only saving every row clears the unsaved mark.
        QCOMPARE(!w.recoveryKeeper()->hasUnsavedChanges(), markedSaved);
    }

    // "Save only the rows shown" with none shown writes the header alone, never
    // every row, and the table stays unsaved.
    void savingNoRowShown()
    {
        MainWindow& w = window(3);
        // A filter that rejects every row.
        parts(w).table()->setRowFilter([](const RowStore&, int) { return false; });
        const QString path = m_dir.filePath("none-shown.csv");
        setFileChooserHook([&](const FileRequest&) { return path; });
        ButtonAnswerer answers{QMessageBox::Yes};
        QTest::mouseClick(parts(w).saveResultsButton(), Qt::LeftButton);
        setFileChooserHook({});
        QCOMPARE(answers.texts.size(), 1);
        // Only the header, each name quoted, ending in CRLF.
        QCOMPARE(fileBytes(path),
                 QByteArray("\"No\",\"Keywords\",\"Searches\",\"Google\",\"Yahoo\",\"Msn\"\r\n"));
        // A partial save, even an empty one, leaves the table unsaved.
        QVERIFY(w.recoveryKeeper()->hasUnsavedChanges());
    }

    // Highlighting, ticking, copying and deleting every row of a big table
    // (how long it takes is measured by bench/, zanthe-window-bench).
    void bigTable()
    {
        MainWindow& w = window(0);
        const int rows = 300000;
        // 300000 rows whose keywords cycle through k0 to k999: 1000 distinct keywords and 299000
        // duplicates.
        std::vector<KeywordRow> many(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i)
            many[static_cast<size_t>(i)] = {QByteArray::number(i + 1),
                                            {"k" + QByteArray::number(i % 1000)}};
        // All rows are moved in with one appendRows call.
        parts(w).model()->appendRows(std::move(many));
        clickRow(w, 1);
        QTest::keyClick(parts(w).table(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(parts(w).table(), Qt::Key_Space);
        // Ctrl+A reached the very last row, which Space then ticked.
        QCOMPARE(parts(w).model()->row(rows - 1).checked, true);
        QTest::keyClick(parts(w).table(), Qt::Key_C, Qt::ControlModifier);
        // One header line plus one line per row, each ending in a newline: 300001.
        QCOMPARE(QApplication::clipboard()->text().count('\n'), rows + 1);
        {
            // Two answers: one for the confirmation and one for the report after removal.
            MessageAnswerer answers{true, true};
            QMenu* menu = openMenuOn(w, 0);
            chooseFromMenu(menu, parts(w).table()->m_removeDuplicatesAction);
            QCOMPARE(answers.texts.last(), QString("299000 duplicate keywords removed."));
        }
        // The first row of each of the 1000 keywords remains.
        QCOMPARE(parts(w).model()->count(), 1000);
        QTest::keyClick(parts(w).table(), Qt::Key_A, Qt::ControlModifier);
        MessageAnswerer answers{true};
        // With everything highlighted, Delete empties the table after the confirmation.
        QTest::keyClick(parts(w).table(), Qt::Key_Delete);
        QCOMPARE(parts(w).model()->count(), 0);
    }

    // While a run addresses rows by position, nothing deletes them.
    void noDeletingDuringARun()
    {
        MainWindow& w = window();
        // A second k1 gives removeDuplicateKeywords something it could remove: 6 rows in all.
        addKeywords(w, {"k1"});
        QTest::keyClick(parts(w).table(), Qt::Key_A, Qt::ControlModifier);
        MessageAnswerer answers{true, true};
        // beginRun marks a run active without sending any request.
        parts(w).runs()->beginRun(MainWindow::Run::Counts);
        // With all rows highlighted, Delete must neither ask nor delete while the run lasts.
        QTest::keyClick(parts(w).table(), Qt::Key_Delete);
        QMenu* menu = openMenuOn(w, 0);
        QVERIFY(!parts(w).table()->m_deleteAction->isEnabled());
        QVERIFY(!parts(w).table()->m_removeDuplicatesAction->isEnabled());
        // Ticking moves no rows, so it stays available during a run.
        QVERIFY(parts(w).table()->m_tickAction->isEnabled());
        menu->hide();
        // Called directly as well: with a run active it must ask nothing and remove nothing.
        parts(w).table()->removeDuplicateKeywords();
        parts(w).runs()->endRun();
        QCOMPARE(answers.texts, QStringList());
        // All six rows, the duplicate k1 included, survive the run.
        QCOMPARE(parts(w).model()->count(), 6);
    }

    // Ctrl+C and the menu's Copy put the highlighted rows on the clipboard,
    // header first, in table order, as the cells show them.
    void copy_data()
    {
        QTest::addColumn<bool>("throughMenu");
        QTest::newRow("ctrl+c") << false;
        QTest::newRow("menu") << true;
    }
    void copy()
    {
        QFETCH(bool, throughMenu);
        MainWindow& w = window(0);
        // After the caption come keyword, searches and the three engine cells.
        parts(w).model()->appendRow("1", {"golf clubs", "1,200", "33", "", "9"});
        parts(w).model()->appendRow("2", {"tennis", "5", "", "", ""});
        // Quotes and UTF-8 bytes that must reach the clipboard as they are, unescaped.
        parts(w).model()->appendRow("3", {"caf\xc3\xa9 \"noir\"", "", "7", "8", ""});
        QApplication::clipboard()->clear();
        // Row 2 is highlighted before row 0, yet the output follows table order.
        clickRow(w, 2);
        clickRow(w, 0, Qt::ControlModifier);
        if (throughMenu) {
            QMenu* menu = openMenuOn(w, 0);
            chooseFromMenu(menu, parts(w).table()->m_copyAction);
        } else {
            QTest::keyClick(parts(w).table(), Qt::Key_C, Qt::ControlModifier);
        }
        QCOMPARE(QApplication::clipboard()->text(),
                 QString("No\tKeywords\tSearches\tGoogle\tYahoo\tMsn\n"
                         "1\tgolf clubs\t1,200\t33\t\t9\n"
                         "3\tcafé \"noir\"\t\t7\t8\t\n"));
    }

    // The menu holds the table's commands; Tick and Untick act on the
    // highlighted rows.
    void contextMenu()
    {
        MainWindow& w = window();
        // Rows 1 and 2 (captions 2 and 3) become highlighted.
        clickRow(w, 1);
        clickRow(w, 2, Qt::ShiftModifier);
        QMenu* menu = openMenuOn(w, 2);
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        QCOMPARE(texts,
                 (QStringList{"Copy highlighted rows", "Tick highlighted rows",
                              "Untick highlighted rows", "Delete highlighted rows",
                              "Remove duplicate keywords…", "Gather Data for the highlighted rows",
                              "Gather Volumes for the highlighted rows", "Sort by",
                              "Search Google for this keyword", "Search Yahoo for this keyword",
                              "Search MSN for this keyword"}));
        // A right-click inside the highlight keeps it.
        QCOMPARE(highlighted(w), (QList<int>{1, 2}));
        // Ticks both highlighted rows: captions 2 and 3.
        chooseFromMenu(menu, parts(w).table()->m_tickAction);
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"1", "2*", "3*", "4", "5"}));
        // Only row 2 (caption 3) is highlighted now, so Untick leaves caption 2 ticked.
        clickRow(w, 2);
        chooseFromMenu(openMenuOn(w, 2), parts(w).table()->m_untickAction);
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"1", "2*", "3", "4", "5"}));
        // A right-click outside the highlight moves it there.
        openMenuOn(w, 4)->hide();
        QCOMPARE(highlighted(w), (QList<int>{4}));
        MessageAnswerer answers{true};
        // Deletes caption 5, the only highlighted row, after the singular question.
        chooseFromMenu(openMenuOn(w, 4), parts(w).table()->m_deleteAction);
        QCOMPARE(answers.texts, QStringList{"Delete the 1 highlighted keyword?"});
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"1", "2*", "3", "4"}));
    }

    // The first row of each keyword stays; the user is asked first and told
    // how many went.
    void removeDuplicates_data()
    {
        QTest::addColumn<QByteArrayList>("keywords");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QByteArrayList>("remaining");
        // golf, "Golf " and " GOLF" are one keyword once case and surrounding blanks are ignored;
        // tennis appears twice and polo once. Captions 2, 4 and 5 are the later copies: 3
        // duplicates.
        const QByteArrayList keywords{"golf", "Golf ", "tennis", " GOLF", "tennis", "polo"};
        QTest::newRow("ok") << keywords << true
                            << QStringList{"Remove 3 duplicate keywords? The first row of each "
                                           "keyword stays.",
                                           "3 duplicate keywords removed."}
                            << QByteArrayList{"1", "3", "6"};
        QTest::newRow("cancel") << keywords << false
                                << QStringList{"Remove 3 duplicate keywords? The first row of "
                                               "each keyword stays."}
                                << QByteArrayList{"1", "2", "3", "4", "5", "6"};
        // Without duplicates only an information message shows and nothing is removed.
        QTest::newRow("none") << QByteArrayList{"a", "b"} << true
                              << QStringList{"There are no duplicate keywords."}
                              << QByteArrayList{"1", "2"};
    }
    void removeDuplicates()
    {
        QFETCH(QByteArrayList, keywords);
        QFETCH(bool, answer);
        QFETCH(QStringList, messages);
        QFETCH(QByteArrayList, remaining);
        MainWindow& w = window(0);
        addKeywords(w, keywords);
        // answer goes to the question; true to the message that may follow it.
        MessageAnswerer answers{answer, true};
        QMenu* menu = openMenuOn(w, 0);
        chooseFromMenu(menu, parts(w).table()->m_removeDuplicatesAction);
        QCOMPARE(answers.texts, messages);
        QCOMPARE(checkedCaptions(w), remaining);
        // window(0) shows "0 item listed" and addKeywords leaves it; only a removal rewrites it,
        // e.g. "3 items listed".
        QCOMPARE(parts(w).itemCountText()->text(),
                 answer && messages.size() == 2 ? QString("%1 items listed").arg(remaining.size())
                                                : QString("0 item listed"));
    }

    // The engine's results page for the row clicked opens in the browser,
    // the keyword encoded as the count run encodes it.
    void searchForKeyword_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("broad");
        QTest::addColumn<QString>("address");
        // For "golf clubs & bags", spaces become '+' and '&' becomes %26; a precise search wraps
        // the phrase in %22, a broad one does not.
        QTest::newRow("google") << 0 << false
                                << "http://127.0.0.1:9/g/search?q=%22golf+clubs+%26+bags%22";
        QTest::newRow("yahoo broad")
            << 1 << true << "http://127.0.0.1:9/y/search?p=golf+clubs+%26+bags";
        QTest::newRow("msn") << 2 << false
                             << "http://127.0.0.1:9/m/results.aspx?q=%22golf+clubs+%26+bags%22";
    }
    void searchForKeyword()
    {
        QFETCH(int, engine);
        QFETCH(bool, broad);
        QFETCH(QString, address);
        QTemporaryDir tools;
        // ArgRecorder records the arguments of a program it places in the tools folder; BROWSER
        // names that program for this test, and the guard restores the old value.
        const ArgRecorder browser(tools.path(), "browser");
        const QByteArray oldBrowser = qgetenv("BROWSER");
        qputenv("BROWSER", browser.path().toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("BROWSER", oldBrowser); });

        MainWindow& w = window(0);
        addKeywords(w, {"tennis", "golf clubs & bags"});
        // Each engine gets its own path on the local address, so the recorded address tells the
        // engines apart.
        SearchEngines engines = searchEngines();
        engines[0].url = "http://127.0.0.1:9/g";
        engines[1].url = "http://127.0.0.1:9/y";
        engines[2].url = "http://127.0.0.1:9/m";
        w.setEngines(engines);
        // Broad or precise decides whether the keyword is quoted.
        WindowParts::setBroadSearch(w, broad);
        // Highlights row 0, "tennis".
        clickRow(w, 0);
        // The row under the pointer counts, not the highlight.
        const QPoint at = cellCentre(w, 1);
        // The menu opens over row 1 with no click, so the highlight stays on tennis.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                parts(w).table()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(parts(w).table()->viewport(), &event);
        chooseFromMenu(parts(w).table()->m_contextMenu,
                       parts(w).table()->m_searchActions.at(engine));
        // Waits for the recorder to report the arguments it was started with.
        QCOMPARE(browser.waitForArguments(), QStringList{address});
    }

    // The arrow shows on the column sorted by, pointing the way it sorted.
    void sortArrow()
    {
        MainWindow& w = window();
        QHeaderView* header = parts(w).table()->horizontalHeader();
        QVERIFY(header->isSortIndicatorShown());
        // -1: no column sorted yet.
        QCOMPARE(header->sortIndicatorSection(), -1);
        const auto click = [&](int section) {
            // 10 px inside a section's left edge, clear of the resize grip at its right.
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, Qt::NoModifier,
                QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
        };
        click(KeywordTableModel::Google);
        QCOMPARE(header->sortIndicatorSection(), int(KeywordTableModel::Google));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        click(KeywordTableModel::Google);
        // A second click on the same column reverses the order.
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        click(KeywordTableModel::Keywords);
        QCOMPARE(header->sortIndicatorSection(), int(KeywordTableModel::Keywords));
        // Switching to another column keeps the descending order of the last sort.
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Descending by keyword puts k5 first and k1 last.
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"5", "4", "3", "2", "1"}));
    }

    // With the program's own look the arrow is painted in the sorted
    // section and in no other, pointing up for smallest first and down for
    // largest first.
    void sortArrowIsPainted_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("pointsUp");
        QTest::newRow("ascending") << 1 << true;
        QTest::newRow("descending") << 2 << false;
    }
    void sortArrowIsPainted()
    {
        QFETCH(int, clicks);
        QFETCH(bool, pointsUp);
        // The guard puts back the plain look even if a check fails.
        applyStyleSheet(builtInStyleSheet());
        const auto plain = qScopeGuard([] { applyStyleSheet({}); });
        MainWindow& w = window();
        for (int i = 0; i < clicks; ++i)
            parts(w).tableActions()->sortByColumn(KeywordTableModel::Google);
        QCOMPARE(parts(w).tableActions()->sortAscending(), pointsUp);
        QHeaderView* header = parts(w).table()->horizontalHeader();
        const QImage picture = header->grab().toImage();
        // The arrow's width on each pixel row of a section, top to bottom.
        const auto arrowRows = [&](int section) {
            QList<int> widths;
            const int left = header->sectionViewportPosition(section);
            for (int y = 0; y < picture.height(); ++y) {
                int n = 0;
                // Counts pixels of the arrow's colour in each pixel row of the section; rows with
                // none are skipped.
                for (int x = left; x < left + header->sectionSize(section); ++x)
                    n += picture.pixelColor(x, y) == QColor("#2f4f7a");
                if (n > 0)
                    widths << n;
            }
            return widths;
        };
        const QList<int> arrow = arrowRows(KeywordTableModel::Google);
        // At least three rows, so the first and last widths show a shape.
        QVERIFY(arrow.size() >= 3);
        // Pointing up means narrow at the top and wide at the bottom; pointing down is the
        // reverse.
        QVERIFY2(pointsUp ? arrow.first() < arrow.last() : arrow.first() > arrow.last(),
                 qPrintable(QString("rows %1 … %2").arg(arrow.first()).arg(arrow.last())));
        // Sections that are not sorted show no arrow pixels.
        QVERIFY(arrowRows(KeywordTableModel::Yahoo).isEmpty());
        QVERIFY(arrowRows(KeywordTableModel::Keywords).isEmpty());
    }

    // Sorting without a mouse: the Menu key opens the table's menu, whose
    // "Sort by" lists the columns; an item sorts as a click on its header.
    void sortFromTheMenu()
    {
        MainWindow& w = window(0);
        // b, c and a get captions 1, 2 and 3.
        addKeywords(w, {"b", "c", "a"});
        KeywordTableView* table = parts(w).table();
        // The menu event the platform makes of the Menu key.
        const auto menuKey = [table] {
            // A keyboard reason with a zero position, as the Menu key gives.
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(),
                                  table->mapToGlobal(QPoint()));
            QApplication::sendEvent(table, &key);
        };
        menuKey();
        QMenu* menu = table->m_contextMenu;
        // The menu may only appear after the event returns, hence the retrying check.
        QTRY_VERIFY(menu->isVisible());
        // "Sort by" is enabled while the table has rows.
        QVERIFY(table->m_sortMenu->menuAction()->isEnabled());
        QStringList columns;
        for (QAction* a : table->m_sortMenu->actions())
            columns << a->text();
        QCOMPARE(columns, (QStringList{"No", "Keywords", "Searches", "Google", "Yahoo", "Msn"}));
        // Up from the top reaches the last items; Right opens "Sort by" on
        // its first column; Down, Enter picks Keywords.
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // Up moves through the menu and wraps past the top; at most 20 presses, so the loop ends
        // even if the item is never reached.
        for (int i = 0; i < 20 && menu->activeAction() != table->m_sortMenu->menuAction(); ++i)
            QTest::keyClick(menu, Qt::Key_Up);
        QTest::keyClick(menu, Qt::Key_Right);
        QVERIFY(QTest::qWaitForWindowExposed(table->m_sortMenu));
        // Right opens the submenu with its first column, No, active.
        QCOMPARE(table->m_sortMenu->activeAction(), table->m_sortActions.at(0));
        QTest::keyClick(table->m_sortMenu, Qt::Key_Down);
        QTest::keyClick(table->m_sortMenu, Qt::Key_Return);
        // Ascending by keyword: a (3), b (1), c (2).
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"3", "1", "2"}));
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(),
                 int(KeywordTableModel::Keywords));
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        // Again: the other way, as a second click.
        table->m_sortActions.at(KeywordTableModel::Keywords)->trigger();
        // The second trigger sorts descending: c (2), b (1), a (3).
        QCOMPARE(checkedCaptions(w), (QByteArrayList{"2", "1", "3"}));
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // The menu is hidden so it does not outlast the test.
        menu->hide();
    }

    // Every number shows whole, the largest at the bottom included.
    void numberColumnFits_data()
    {
        QTest::addColumn<int>("rows");
        // Captions of 4 and 6 digits at the bottom of the table.
        QTest::newRow("4 digits") << 2160;
        QTest::newRow("6 digits") << 100000;
    }
    void numberColumnFits()
    {
        QFETCH(int, rows);
        MainWindow& w = window(0);
        std::vector<KeywordRow> many(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i)
            many[static_cast<size_t>(i)].caption = QByteArray::number(i + 1);
        parts(w).model()->appendRows(std::move(many));
        // Scrolling and handling events lays out the last rows, with the widest captions, in
        // sight.
        parts(w).table()->scrollToBottom();
        QCoreApplication::processEvents();
        // What Qt's own view asks for the rows in sight, the last ones.
        const int needed = static_cast<const QAbstractItemView*>(parts(w).table())
                               ->sizeHintForColumn(KeywordTableModel::No);
        const int width = parts(w).table()->columnWidth(KeywordTableModel::No);
        QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
        // Still the whole window's width, no more.
        QCOMPARE(columnsWidth(w), parts(w).table()->viewport()->width());
    }

    // The Keywords column takes the spare width; every column still
    // resizes by hand, and a hand-set Keywords width holds when the window
    // shrinks.
    void keywordsTakeSpareWidth()
    {
        MainWindow& w = window();
        QCOMPARE(columnsWidth(w), parts(w).table()->viewport()->width());
        const int keywords = parts(w).table()->columnWidth(KeywordTableModel::Keywords);
        // The window grows by 200 px.
        w.resize(w.width() + 200, w.height());
        QTRY_COMPARE(columnsWidth(w), parts(w).table()->viewport()->width());
        // All 200 px go to the Keywords column.
        QCOMPARE(parts(w).table()->columnWidth(KeywordTableModel::Keywords), keywords + 200);

        QHeaderView* header = parts(w).table()->horizontalHeader();
        // Dragging the Google column's edge 30 px to the right leaves it 134 wide.
        dragSectionEdge(header, KeywordTableModel::Google, 30);
        QCOMPARE(parts(w).table()->columnWidth(KeywordTableModel::Google), 134);
        dragSectionEdge(header, KeywordTableModel::Keywords, -40);
        const int handSet = parts(w).table()->columnWidth(KeywordTableModel::Keywords);
        // Keywords is narrowed by hand by 40 px from its widened width.
        QCOMPARE(handSet, keywords + 200 - 40);
        w.resize(w.minimumWidth(), w.height()); // the smallest the window goes
        // Waits until the table has been laid out at the window's minimum width.
        QTRY_COMPARE(parts(w).table()->width(), w.minimumWidth());
        // Both hand-set widths hold as the window shrinks.
        QCOMPARE(parts(w).table()->columnWidth(KeywordTableModel::Keywords), handSet);
        QCOMPARE(parts(w).table()->columnWidth(KeywordTableModel::Google), 134);
    }

    // Too long for its panel, the status shows elided in the middle and
    // whole in the tooltip; a tooltip someone else set stays.
    void statusEliding()
    {
        MainWindow& w = window(0);
        // 300 x's make the text far wider than the panel.
        const QByteArray longText =
            "Getting URL: http://127.0.0.1:9/search?q=%22" + QByteArray(300, 'x') + "%22...";
        w.setStatusText(longText);
        const QString shown = parts(w).statusText()->text();
        // The shown text carries the elision mark.
        QVERIFY(shown.contains(QChar(0x2026)));
        // Both ends of the text are kept, so the cut is in the middle.
        QVERIFY(shown.startsWith("Getting URL: http"));
        QVERIFY(shown.endsWith("%22..."));
        // The elided text fits the panel's contents rectangle.
        QVERIFY(parts(w).statusText()->fontMetrics().horizontalAdvance(shown) <=
                parts(w).statusText()->contentsRect().width());
        // The full text is kept in the tooltip and by fullStatusText.
        QCOMPARE(parts(w).statusText()->toolTip(), QString(longText));
        QCOMPARE(w.fullStatusText(), QString(longText));

        w.setStatusText("Process completed sucessfull!");
        QCOMPARE(parts(w).statusText()->text(), QString("Process completed sucessfull!"));
        // A text that fits leaves no tooltip behind.
        QCOMPARE(parts(w).statusText()->toolTip(), QString());

        // Wider, the whole text fits and the tooltip goes.
        w.setStatusText(QByteArray(90, 'y'));
        // 90 y's do not fit the starting width.
        QVERIFY(parts(w).statusText()->text() != QString(90, 'y'));
        w.resize(1400, w.height());
        // Waits for the relayout after the resize before checking.
        QTRY_COMPARE(parts(w).statusText()->text(), QString(90, 'y'));
        QCOMPARE(parts(w).statusText()->toolTip(), QString());

        // A reason put on the panel after the text is not eliding's to change.
        w.resize(833, w.height());
        w.setStatusText(longText);
        // The tooltip is set after the long text, at a width of 833.
        parts(w).statusText()->setToolTip("http://127.0.0.1:9/ Connection refused");
        w.resize(900, w.height());
        QTRY_COMPARE(parts(w).statusBar()->width(), 900);
        // After widening and a new text, the tooltip set from outside remains.
        w.setStatusText("Connection error, check if you are connected and url exists.");
        QCOMPARE(parts(w).statusText()->toolTip(),
                 QString("http://127.0.0.1:9/ Connection refused"));

        // Set before the window shows, the text is elided once it does.
        MainWindow later;
        later.setStatusText(longText);
        // While not shown, the panel holds the whole text.
        QCOMPARE(parts(later).statusText()->text(), QString(longText));
        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later));
        // Showing the window elides the text and fills the tooltip.
        QVERIFY(parts(later).statusText()->text().contains(QChar(0x2026)));
        QCOMPARE(parts(later).statusText()->toolTip(), QString(longText));
    }

    // A text file dropped on the window is imported as a list file; anything
    // else is refused and changes nothing.
    void drop_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("text file") << "list.txt" << true;
        QTest::newRow("text file without extension") << "keywords" << true;
        QTest::newRow("picture") << "picture.png" << false;
        QTest::newRow("folder") << "folder" << false;
        // A '+' joins two file names; a "run:" prefix means a run is active during the drop.
        QTest::newRow("two files") << "list.txt+keywords" << false;
        QTest::newRow("web address") << "http://127.0.0.1:9/list.txt" << false;
        QTest::newRow("plain text") << "text" << false;
        QTest::newRow("during a run") << "run:list.txt" << false;
    }
    void drop()
    {
        QFETCH(QString, what);
        QFETCH(bool, accepted);
        QTemporaryDir files;
        const QDir dir(files.path());
        // CRLF and LF line ends each give three keywords.
        writeFile(dir.filePath("list.txt"), "golf\r\ntennis\r\npolo\r\n");
        writeFile(dir.filePath("keywords"), "golf\ntennis\npolo\n");
        // Bytes that are not text, under a picture's name.
        writeFile(dir.filePath("picture.png"),
                  QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + QByteArray(64, '\0'));
        QVERIFY(dir.mkdir("folder"));

        MainWindow& w = window(0);
        // The test deletes data at the end; the events only point to it.
        auto* data = new QMimeData;
        const bool duringRun = what.startsWith("run:");
        // Drops the "run:" prefix, leaving the name to drop.
        if (duringRun)
            what = what.mid(4);
        if (what == "text")
            data->setText("golf\ntennis");
        else if (what.startsWith("http"))
            data->setUrls({QUrl(what)});
        else {
            QList<QUrl> urls;
            for (const QString& name : what.split('+'))
                urls << QUrl::fromLocalFile(dir.filePath(name));
            data->setUrls(urls);
        }
        if (duringRun)
            parts(w).runs()->beginRun(MainWindow::Run::Counts);
        // The events go to the window, so the table's centre is mapped into window coordinates.
        const QPoint at = parts(w).table()->mapTo(&w, parts(w).table()->rect().center());
        // A file manager offers a move too: the window always takes a copy,
        // so the list stays where it was.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        // A refused drop is turned away already at drag enter.
        QCOMPARE(enter.isAccepted(), accepted);
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(&w, &dropped);
        if (accepted) {
            // Both events end with a copy, though a move was also offered.
            QCOMPARE(enter.dropAction(), Qt::CopyAction);
            QCOMPARE(dropped.dropAction(), Qt::CopyAction);
        }
        if (duringRun)
            parts(w).runs()->endRun();
        QCOMPARE(dropped.isAccepted(), accepted);
        // A retrying check allows an import that finishes after the event returns; a refused drop
        // gets 50 ms to show nothing arrives late.
        if (accepted)
            QTRY_COMPARE(parts(w).model()->count(), 3);
        else
            QTest::qWait(50);
        QCOMPARE(parts(w).model()->count(), accepted ? 3 : 0);
        // An import sets the label to "Total: 3"; a refused drop leaves "0 item listed".
        QCOMPARE(parts(w).itemCountText()->text(),
                 accepted ? QString("Total: 3") : QString("0 item listed"));
        delete data;
    }
};

ZANTHE_TEST(TestKeywordTableView)
#include "tst_tableview.moc"
