/*
 * Tests for KeywordTableModel, each built on a fresh model with rows added through appendRow or
 * appendRows. They cover the six columns and how a row's caption, five byte texts and check mark
 * show through data(). They also check how counts are regrouped for a locale, and how ticks,
 * keyword tips, cell notes and marks, and row identities follow rows through applyOrder, removeAt,
 * removeChecked, clear and replaceRows. A randomised run compares the model's store with a plain
 * vector of KeywordRow after every step. Most tests attach a QAbstractItemModelTester so that
 * every signal the model sends is also checked for consistency with the model's shape.
 */
#include "TableTexts.h"
#include "TestSupport.h"

#include "table/KeywordTableModel.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <numeric>

using zanthe::KeywordTableModel;
using zanthe::test::captions;

namespace {
// Builds the five texts of a row with only the first one, the keyword, filled; the other four are
// empty byte arrays.
std::vector<QByteArray> keywordOnly(const QByteArray& keyword)
{
    return {keyword, {}, {}, {}, {}};
}
} // namespace

// Each private slot is one Qt Test function; a slot ending in _data fills the table of rows that
// the slot of the same name runs once per row, reading them with QFETCH.
class TestKeywordTable final : public QObject {
    Q_OBJECT
private slots:
    void columnsAndHeaders()
    {
        KeywordTableModel m;
        // The tester watches every signal from m and turns any inconsistency between signals and
        // row or column counts into a test failure, for as long as it lives.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(m.columnCount(), 6);
        QStringList headers;
        for (int c = 0; c < m.columnCount(); ++c)
            headers << m.headerData(c, Qt::Horizontal).toString();
        // Only the last four headers name the columns of the three engines; No shows the caption
        // and Keywords the first text.
        QCOMPARE(headers, QStringList({"No", "Keywords", "Searches", "Google", "Yahoo", "Msn"}));
    }

    void rowsKeepTheirBytesAndShowThem()
    {
        KeywordTableModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The length is given because the literal holds a NUL; without it the QByteArray would
        // stop at "a".
        const QByteArray odd("a\0b\xff\xfe", 5);
        // Texts are given in text order: keyword, searches, then the three engine texts, so
        // "3,450,000,000" becomes the GoogleText.
        m.appendRow("1", {odd, "1,200", "3,450,000,000", "", "x"});
        QCOMPARE(m.text(0, KeywordTableModel::KeywordText), odd);
        // text() gives the stored bytes, not a regrouped display string.
        QCOMPARE(m.text(0, KeywordTableModel::GoogleText), QByteArray("3,450,000,000"));
        // Not UTF-8, so it is shown byte for byte as Latin-1, NUL included.
        QCOMPARE(m.data(m.index(0, KeywordTableModel::Keywords)).toString(),
                 QString::fromLatin1(odd));
        // These bytes are valid UTF-8, so unlike the row above they are decoded and shown as
        // "café".
        m.appendRow("2", keywordOnly("caf\xc3\xa9"));
        QCOMPARE(m.data(m.index(1, KeywordTableModel::Keywords)).toString(), QString("café"));
        // Every row has all five texts; unfilled ones are empty.
        QCOMPARE(m.data(m.index(1, KeywordTableModel::Msn)).toString(), QString());
        // The No column shows the caption passed to appendRow, here "2".
        QCOMPARE(m.data(m.index(1, KeywordTableModel::No)).toString(), QString("2"));
    }

    // A count shows in the grouping of the language the window speaks; a
    // text that is no plain count shows as it is, and the bytes stay.
    void countsInTheWindowsGrouping_data()
    {
        // cell is stored in three count texts, locale is set on the model, and shown is what each
        // of those cells must then display.
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        // The comma-grouped text is parsed as a number and regrouped for the locale, so "1,811" in
        // German shows as "1.811".
        QTest::newRow("grouped, English") << QByteArray("1,811") << english << "1,811";
        QTest::newRow("grouped, German") << QByteArray("1,811") << german << "1.811";
        QTest::newRow("billions, German")
            << QByteArray("3,450,000,000") << german << "3.450.000.000";
        // Ungrouped digits are grouped too: 69762 in German gives "69.762".
        QTest::newRow("plain digits, German") << QByteArray("69762") << german << "69.762";
        QTest::newRow("plain digits, English") << QByteArray("69762") << english << "69,762";
        QTest::newRow("small") << QByteArray("5") << german << "5";
        QTest::newRow("zero") << QByteArray("0") << german << "0";
        QTest::newRow("empty") << QByteArray() << german << "";
        // In the rows below, the text does not pass as a plain count and is shown unchanged. That
        // covers dots, groups of two, a first group of four, a leading zero, words, a trailing
        // comma and a count of 19 digits.
        QTest::newRow("dots stay") << QByteArray("1.200") << english << "1.200";
        QTest::newRow("groups of two stay") << QByteArray("12,34") << german << "12,34";
        QTest::newRow("long first group stays") << QByteArray("1234,567") << german << "1234,567";
        QTest::newRow("leading zero stays") << QByteArray("0123") << german << "0123";
        QTest::newRow("words stay") << QByteArray("about 1,200") << german << "about 1,200";
        QTest::newRow("trailing comma stays") << QByteArray("1,200,") << german << "1,200,";
        QTest::newRow("19 digits stay")
            << QByteArray("1234567890123456789") << german << "1234567890123456789";
    }
    void countsInTheWindowsGrouping()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);
        KeywordTableModel m;
        // The keyword "1,811" looks like a count and the caption "1200" like a number, so the test
        // can show that neither is regrouped; the Yahoo text stays empty.
        m.appendRow("1200", {"1,811", cell, cell, {}, cell});
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        // The spy is set up first so it counts only the signals this locale change sends.
        m.setCountLocale(locale);
        // English is the grouping until told; another one repaints.
        QCOMPARE(changed.size(), locale.language() == QLocale::English ? 0 : 1);
        for (const int column :
             {KeywordTableModel::Searches, KeywordTableModel::Google, KeywordTableModel::Msn})
            QCOMPARE(m.data(m.index(0, column)).toString(), shown);
        // The keyword and the number are no counts; editing and the bytes
        // see the text itself.
        QCOMPARE(m.data(m.index(0, KeywordTableModel::Keywords)).toString(), QString("1,811"));
        QCOMPARE(m.data(m.index(0, KeywordTableModel::No)).toString(), QString("1200"));
        // The edit role returns the stored text as Latin-1, without grouping, so an editor sees
        // the bytes as they are.
        QCOMPARE(m.data(m.index(0, KeywordTableModel::Searches), Qt::EditRole).toString(),
                 QString::fromLatin1(cell));
        QCOMPARE(m.text(0, KeywordTableModel::SearchesText), cell);
    }

    void checkMarksAndEditing()
    {
        KeywordTableModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.appendRow("1", keywordOnly("golf"));
        const QModelIndex no = m.index(0, KeywordTableModel::No);
        // Only the No column can be ticked and edited; the Keywords column is read-only.
        QVERIFY(m.flags(no) & Qt::ItemIsUserCheckable);
        QVERIFY(m.flags(no) & Qt::ItemIsEditable);
        QVERIFY(!(m.flags(m.index(0, KeywordTableModel::Keywords)) & Qt::ItemIsEditable));
        QCOMPARE(m.data(no, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Ticking goes through setData with CheckStateRole, the same path a view's checkbox takes.
        QVERIFY(m.setData(no, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(m.isChecked(0));
        // The number can be overwritten with any text; nothing checks it.
        QVERIFY(m.setData(no, QString("abc"), Qt::EditRole));
        // The edited text is stored as the row's caption bytes.
        QCOMPARE(m.row(0).caption, QByteArray("abc"));
        // setData on a non-editable column returns false rather than changing anything.
        QVERIFY(!m.setData(m.index(0, KeywordTableModel::Keywords), QString("x"), Qt::EditRole));
    }

    void removeChecked_data()
    {
        // checkedPositions are 0-based rows to tick and remaining are the captions left after
        // removeChecked. For example, {1, 3} removes captions 2 and 4, leaving 1, 3 and 5.
        QTest::addColumn<QList<int>>("checkedPositions");
        QTest::addColumn<QByteArrayList>("remaining");
        QTest::newRow("rows 2 and 4") << QList<int>{1, 3} << QByteArrayList{"1", "3", "5"};
        QTest::newRow("none") << QList<int>{} << QByteArrayList{"1", "2", "3", "4", "5"};
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << QByteArrayList{};
        // Ticks {0, 1, 4} form two runs, one at each end; removing them leaves captions 3 and 4.
        QTest::newRow("runs at both ends") << QList<int>{0, 1, 4} << QByteArrayList{"3", "4"};
    }
    void removeChecked()
    {
        QFETCH(QList<int>, checkedPositions);
        QFETCH(QByteArrayList, remaining);
        KeywordTableModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 1; i <= 5; ++i)
            m.appendRow(QByteArray::number(i), keywordOnly("k" + QByteArray::number(i)));
        for (int p : checkedPositions)
            m.setChecked(p, true);
        // removeChecked returns how many rows it removed.
        QCOMPARE(m.removeChecked(), int(checkedPositions.size()));
        QCOMPARE(captions(m), remaining);
        for (const auto& r : m.rows()) {
            QVERIFY(!r.checked);
            // Keywords are "k" plus the caption, so this checks that each remaining keyword still
            // belongs to its own caption.
            QCOMPARE(r.texts[0], "k" + r.caption); // texts stayed with their row
        }
    }

    // Ticking many rows, the whole table or a scattered few, is one change
    // to the views: one dataChanged from the first row to the last.
    void manyTicksAreOneChange_data()
    {
        // positions are the rows handed to one setChecked call; first and last are the rows the
        // single dataChanged must span.
        QTest::addColumn<std::vector<int>>("positions");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        std::vector<int> all(1000);
        for (int i = 0; i < 1000; ++i)
            all[size_t(i)] = i;
        QTest::newRow("every row") << all << 0 << 999;
        // Rows 3 to 700 are the span; the repeated 3 is ticked once, so four rows end up ticked.
        QTest::newRow("scattered, unordered, repeated")
            << std::vector<int>{700, 3, 450, 3, 12} << 3 << 700;
        QTest::newRow("one") << std::vector<int>{5} << 5 << 5;
    }
    void manyTicksAreOneChange()
    {
        QFETCH(std::vector<int>, positions);
        QFETCH(int, first);
        QFETCH(int, last);
        KeywordTableModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 1; i <= 1000; ++i)
            m.appendRow(QByteArray::number(i), keywordOnly("k"));
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        // One bulk call with the whole list, not one setChecked per row; it must yield exactly one
        // dataChanged.
        m.setChecked(positions, true);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), first);
        QCOMPARE(changed[0][1].toModelIndex().row(), last);
        // The signal names only CheckStateRole, so views need to repaint check marks but not
        // reread texts.
        QCOMPARE(changed[0][2].value<QList<int>>(), QList<int>{Qt::CheckStateRole});
        int ticked = 0;
        for (int i = 0; i < m.count(); ++i)
            ticked += m.isChecked(i) ? 1 : 0;
        // Sorting and removing duplicates gives the number of distinct positions, which must equal
        // the number of ticked rows.
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        QCOMPARE(ticked, int(positions.size()));
        // Position 1000 is one past the last of the 1000 rows, so the call throws
        // std::out_of_range.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.setChecked(std::vector<int>{0, 1000}, true));
    }

    void selectAllClearAndOrder()
    {
        KeywordTableModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // With no rows, setAllChecked leaves the table empty and must not send signals the tester
        // would reject.
        m.setAllChecked(true); // empty table: nothing happens
        QCOMPARE(m.count(), 0);
        for (int i = 1; i <= 3; ++i)
            m.appendRow(QByteArray::number(i), keywordOnly("k" + QByteArray::number(i)));
        m.setAllChecked(true);
        // setAllChecked ticks only the rows present when it is called; a row added later starts
        // unticked.
        m.appendRow("4", keywordOnly("k4")); // added after Select All: unchecked
        QVERIFY(m.isChecked(0) && m.isChecked(2) && !m.isChecked(3));
        m.setChecked(1, false);
        // Reordering keeps number, texts and check mark together.
        m.applyOrder({3, 1, 0, 2});
        QCOMPARE(captions(m), QByteArrayList({"4", "2", "1", "3"}));
        // Text 0 is the keyword, and k4 now sits in row 0.
        QCOMPARE(m.text(0, 0), QByteArray("k4"));
        QVERIFY(!m.isChecked(0) && !m.isChecked(1) && m.isChecked(2) && m.isChecked(3));
        m.setAllChecked(false);
        for (int i = 0; i < m.count(); ++i)
            QVERIFY(!m.isChecked(i));
        m.clear();
        QCOMPARE(m.count(), 0);
    }

    // A keyword tip is the keyword cell's tooltip, kept apart from the count
    // cells' notes (the cell is not drawn muted); both move with their row
    // and go with it.
    void keywordTipsMoveWithRows()
    {
        // No tester is attached here; the test looks only at tips, notes and their positions.
        KeywordTableModel m;
        for (int i = 1; i <= 3; ++i)
            m.appendRow(QByteArray::number(i), keywordOnly("k" + QByteArray::number(i)));
        m.setKeywordTip(0, "Sources: A");
        m.setKeywordTip(2, "Sources: A, B");
        // A note on a count cell, set on the same row as a tip, to show the two are kept apart.
        m.setCellNote(2, KeywordTableModel::MsnText, "no count");
        const auto tip = [&m](int row) {
            return m.data(m.index(row, KeywordTableModel::Keywords), Qt::ToolTipRole).toString();
        };
        QCOMPARE(tip(2), QString("Sources: A, B"));
        // The keyword tip does not appear in CellNoteRole for the keyword cell, so the cell is not
        // drawn as a noted one.
        QVERIFY(m.data(m.index(2, KeywordTableModel::Keywords), KeywordTableModel::CellNoteRole)
                    .toString()
                    .isEmpty());
        // The rows are reversed: old row 2, with tip "A, B" and the note, is now row 0, and old
        // row 0 is row 2.
        m.applyOrder({2, 1, 0});
        QCOMPARE(tip(0), QString("Sources: A, B"));
        QCOMPARE(m.cellNote(0, KeywordTableModel::MsnText), QString("no count"));
        QCOMPARE(tip(1), QString());
        QCOMPARE(tip(2), QString("Sources: A"));
        // Removing row 0 drops its tip and note together. Old row 1, with no tip, becomes row 0,
        // and old row 0 becomes row 1.
        m.removeAt(0);
        QCOMPARE(m.keywordTip(0), QString());
        QCOMPARE(m.keywordTip(1), QString("Sources: A"));
        QCOMPARE(m.cellNote(1, KeywordTableModel::MsnText), QString());
    }

    // A row's identity follows it through sorts, deletions and rows appended
    // after a sort; a gone row's identity finds nothing, and no identity is
    // given twice, not even after Delete All or rows put in place of all.
    void rowIdentity()
    {
        KeywordTableModel m;
        // The caption and the keyword of each row are the same letter, so positionOf below can
        // find the id by letter.
        for (const QByteArray k : {"a", "b", "c", "d"})
            m.appendRow(k, keywordOnly(k));
        std::vector<zanthe::RowId> ids;
        for (int row = 0; row < m.count(); ++row)
            ids.push_back(m.rowId(row));
        const auto positionOf = [&](const QByteArray& keyword) {
            // Maps a keyword's letter to the id taken for it before any change: 'a' is index 0,
            // 'd' is index 3.
            return m.positionOf(ids[size_t(keyword[0] - 'a')]);
        };
        // The rows are now d b a c, so a is at 2 and d at 0.
        m.applyOrder({3, 1, 0, 2}); // d b a c
        QCOMPARE(positionOf("a"), 2);
        QCOMPARE(positionOf("d"), 0);
        // The rows become d a c; b's id now resolves to NoPosition and c moves to 2.
        m.removeAt(1); // b
        QCOMPARE(positionOf("b"), zanthe::RowStore::NoPosition);
        QCOMPARE(positionOf("c"), 2);
        // A row added after a sort gets an id that resolves to its position at the end, here 3.
        m.appendRow("e", keywordOnly("e"));
        QCOMPARE(m.positionOf(m.rowId(3)), 3);
        m.setChecked(0, true); // d
        // Removing the ticked d leaves a c e, so e's id now points at position 2.
        m.removeChecked();
        QCOMPARE(positionOf("a"), 0);
        QCOMPARE(positionOf("c"), 1);
        QCOMPARE(m.text(m.positionOf(m.rowId(2)), KeywordTableModel::KeywordText), "e");

        // given gathers every id handed out so far, including e's, so that later ids can be
        // checked against all of them.
        QSet<zanthe::RowId> given(ids.begin(), ids.end());
        given << m.rowId(2);
        // After clear, a new row must still get an id never given before.
        m.clear();
        m.appendRow("f", keywordOnly("f"));
        QVERIFY(!given.contains(m.rowId(0)));
        given << m.rowId(0);
        zanthe::RowStore other;
        other.append(zanthe::KeywordRow{"g", keywordOnly("g"), false});
        // replaceRows puts a whole other store in place of every row, and the row it brings in
        // gets a fresh id too.
        m.replaceRows(other);
        QVERIFY(!given.contains(m.rowId(0)));
        for (const zanthe::RowId gone : given)
            QCOMPARE(m.positionOf(gone), zanthe::RowStore::NoPosition);
    }

    // Cells marked in one go (a run's cells it never reached) show the note
    // like a cell's own, move with their rows through a sort, a removal and
    // ticked rows deleted, and lose it when a text is written; a cell's own
    // note shows in its place.
    void markedCellsMoveWithRows()
    {
        KeywordTableModel m;
        for (int i = 1; i <= 4; ++i)
            m.appendRow(QByteArray::number(i), keywordOnly("k" + QByteArray::number(i)));
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        // Each count text has its own bit in a row's mask, so a mask can mark several cells of one
        // row at once.
        const quint8 google = 1u << KeywordTableModel::GoogleText;
        const quint8 msn = 1u << KeywordTableModel::MsnText;
        // One mask per row: row 1 (k2) gets the Google and Msn cells, row 3 (k4) gets Google, and
        // all get the same note in a single dataChanged.
        m.markCells({0, google | msn, 0, google}, "not asked");
        QCOMPARE(changed.size(), 1);
        // A cell's own note replaces the mark on k4's Google cell, so it reads "failed" instead of
        // "not asked".
        m.setCellNote(3, KeywordTableModel::GoogleText, "failed");
        const auto notes = [&m] {
            QStringList all;
            for (int r = 0; r < m.count(); ++r)
                for (int t : {KeywordTableModel::GoogleText, KeywordTableModel::MsnText})
                    all << QString::fromUtf8(m.row(r).texts[0]) + ":" + m.cellNote(r, t);
            return all;
        };
        QCOMPARE(notes(), (QStringList{"k1:", "k1:", "k2:not asked", "k2:not asked",
                                       "k3:", "k3:", "k4:failed", "k4:"}));
        QCOMPARE(m.data(m.index(1, KeywordTableModel::Msn), Qt::ToolTipRole).toString(),
                 QString("not asked"));
        // The rows become k2, k4, k1, k3, and the notes go with them.
        m.applyOrder({1, 3, 0, 2});
        QCOMPARE(notes(), (QStringList{"k2:not asked", "k2:not asked", "k4:failed",
                                       "k4:", "k1:", "k1:", "k3:", "k3:"}));
        // Writing a text removes the mark on that cell, so k2's Msn note goes while its Google
        // note stays.
        m.setText(0, KeywordTableModel::MsnText, "5");
        // removeAt(2) drops k1, leaving k2, k4, k3; ticking row 1 then deletes k4.
        m.removeAt(2);
        m.setChecked(1, true);
        QCOMPARE(m.removeChecked(), 1);
        QCOMPARE(notes(), (QStringList{"k2:not asked", "k2:", "k3:", "k3:"}));
        m.clear();
        // After clear, a new row in position 0 does not pick up a mark left behind by an old one.
        m.appendRow("1", keywordOnly("k5"));
        QCOMPARE(m.cellNote(0, KeywordTableModel::GoogleText), QString());
    }

    void storageKeepsEveryCellThroughEdits_data()
    {
        QTest::addColumn<int>("seed");
        QTest::newRow("seed 1") << 1;
        QTest::newRow("seed 7") << 7;
        QTest::newRow("seed 42") << 42;
    }
    void storageKeepsEveryCellThroughEdits()
    {
        // The column store against plain rows, through appends, edits that
        // grow, shrink and empty texts (enough to make the store compact
        // itself), odd captions, deletions and reorderings.
        QFETCH(int, seed);
        // A fixed seed makes each row of data replay the same sequence of steps, so a failure can
        // be reproduced.
        QRandomGenerator random{quint32(seed)};
        KeywordTableModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::vector<zanthe::KeywordRow> expected;
        const QByteArrayList captionsToTry{"1",
                                           "0",
                                           "-7",
                                           "012",
                                           "+3",
                                           "1,200",
                                           "abc",
                                           "",
                                           "-0",
                                           "9223372036854775807",
                                           "-9223372036854775808",
                                           "99999999999999999999"};
        const auto someText = [&] {
            // One time in three the text is empty; otherwise it is 1 to 299 copies of one random
            // letter.
            const int size = int(random.bounded(0, 3)) == 0 ? 0 : int(random.bounded(1, 300));
            QByteArray t(size, 'a' + char(random.bounded(26)));
            // A NUL inside longer texts checks that lengths, not terminators, decide where a text
            // ends.
            if (size > 2)
                t[1] = '\0';
            return t;
        };
        const auto compareAll = [&] {
            QCOMPARE(m.count(), int(expected.size()));
            for (int i = 0; i < m.count(); ++i) {
                const zanthe::KeywordRow r = m.row(i);
                QCOMPARE(r.caption, expected[size_t(i)].caption);
                for (size_t t = 0; t < 5; ++t)
                    QCOMPARE(r.texts[t], expected[size_t(i)].texts[t]);
                QCOMPARE(r.checked, expected[size_t(i)].checked);
            }
        };
        for (int step = 0; step < 400; ++step) {
            const int n = m.count();
            // With no rows, the only possible step is an append; otherwise each of the seven
            // actions is equally likely.
            const int action = n == 0 ? 0 : int(random.bounded(7));
            if (action == 0) {
                zanthe::KeywordRow r{captionsToTry[random.bounded(int(captionsToTry.size()))],
                                     {someText(), someText(), {}, someText(), {}},
                                     false};
                m.appendRow(r.caption, r.texts);
                expected.push_back(r);
            } else if (action <= 2) {
                const int at = int(random.bounded(n));
                const int text = int(random.bounded(5));
                const QByteArray t = someText();
                m.setText(at, text, t);
                expected[size_t(at)].texts[size_t(text)] = t;
            } else if (action == 3) {
                const int at = int(random.bounded(n));
                const QByteArray c = captionsToTry[random.bounded(int(captionsToTry.size()))];
                m.setCaption(at, c);
                expected[size_t(at)].caption = c;
            } else if (action == 4) {
                const int at = int(random.bounded(n));
                m.setChecked(at, true);
                expected[size_t(at)].checked = true;
                // Only one tick in four is followed by a delete, so ticked rows pile up and are
                // removed several at a time.
                if (random.bounded(4) == 0) {
                    m.removeChecked();
                    std::erase_if(expected, [](const auto& r) { return r.checked; });
                }
            } else if (action == 5) {
                std::vector<int> order(static_cast<size_t>(n));
                std::iota(order.begin(), order.end(), 0);
                std::shuffle(order.begin(), order.end(), random);
                m.applyOrder(order);
                std::vector<zanthe::KeywordRow> moved;
                for (int old : order)
                    moved.push_back(expected[size_t(old)]);
                // moved[i] is expected[order[i]], the same reading of an order that applyOrder
                // uses.
                expected = moved;
            } else {
                const int at = int(random.bounded(n));
                m.removeAt(at);
                expected.erase(expected.begin() + at);
            }
            compareAll();
            // A failing QCOMPARE inside compareAll returns only from the lambda, so the loop
            // checks for failure itself and stops.
            if (QTest::currentTestFailed())
                return;
        }
        // Appending a block to a filled table keeps both.
        zanthe::KeywordTableModel more;
        // The second model is filled from a copy of the expected rows, so its rows() can be
        // appended to m as a block.
        more.appendRows(std::vector<zanthe::KeywordRow>(expected.begin(), expected.end()));
        m.appendRows(more.rows());
        // The expected rows are copied first, because inserting a vector's own range into itself
        // is undefined.
        const std::vector<zanthe::KeywordRow> before = expected;
        expected.insert(expected.end(), before.begin(), before.end());
        compareAll();
    }

    void itemCountTexts()
    {
        // The start-up text and itemsListedText(0) are checked as different strings, and the count
        // is never made singular; the test pins these exact bytes.
        QCOMPARE(QByteArray(zanthe::InitialItemCountText), QByteArray("0 item listed"));
        QCOMPARE(zanthe::itemsListedText(0), QByteArray("0 items listed"));
        QCOMPARE(zanthe::itemsListedText(1), QByteArray("1 items listed"));
        QCOMPARE(zanthe::totalText(5), QByteArray("Total: 5"));
    }

    void aMillionRows()
    {
        KeywordTableModel m;
        // Default rows have empty texts and no tick; only the caption and the keyword are filled.
        std::vector<zanthe::KeywordRow> rows(1'000'000);
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].caption = QByteArray::number(qulonglong(i + 1));
            rows[i].texts[0] = "keyword " + rows[i].caption;
        }
        // A million rows are handed over in one appendRows call.
        m.appendRows(std::move(rows));
        QCOMPARE(m.count(), 1'000'000);
        // Column 1 is Keywords, so the last row shows its keyword with the caption 1000000.
        QCOMPARE(m.data(m.index(999'999, 1)).toString(), QString("keyword 1000000"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this .cpp file
// rather than a header.
ZANTHE_TEST(TestKeywordTable)
#include "tst_keywordtable.moc"
