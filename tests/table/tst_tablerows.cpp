#include "TableTexts.h"
#include "TestSupport.h"

#include "table/KeywordTableModel.h"
#include "table/TableRows.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <numeric>

using namespace zanthe;
using zanthe::test::checkedCaptions;

namespace {
KeywordTableModel* tableOf(const QByteArrayList& keywords, QObject* parent)
{
    auto* m = new KeywordTableModel(parent);
    int n = 0;
    for (const QByteArray& k : keywords)
        m->appendRow(QByteArray::number(++n), {k, {}, {}, {}, {}});
    return m;
}
} // namespace

class TestTableRows final : public QObject {
    Q_OBJECT
private slots:
    // The first row of each keyword stays; letter case and blanks around
    // the keyword do not make another keyword.
    void duplicates_data()
    {
        QTest::addColumn<QByteArrayList>("keywords");
        QTest::addColumn<std::vector<int>>("expected");
        QTest::newRow("none") << QByteArrayList{"golf", "tennis"} << std::vector<int>{};
        QTest::newRow("exact repeats")
            << QByteArrayList{"golf", "tennis", "golf", "golf"} << std::vector<int>{2, 3};
        QTest::newRow("case and blanks")
            << QByteArrayList{" Golf Clubs", "golf clubs\t", "GOLF CLUBS  ", "golf  clubs"}
            << std::vector<int>{1, 2};
        QTest::newRow("non-ASCII case")
            << QByteArrayList{"Ärger", "ärger", "\xc4rger"} << std::vector<int>{1, 2};
        QTest::newRow("empty keywords") << QByteArrayList{"", "  ", "a"} << std::vector<int>{1};
        QTest::newRow("empty table") << QByteArrayList{} << std::vector<int>{};
    }
    void duplicates()
    {
        QFETCH(QByteArrayList, keywords);
        QFETCH(std::vector<int>, expected);
        KeywordTableModel* m = tableOf(keywords, this);
        QCOMPARE(duplicateKeywordPositions(m->rows()), expected);
    }

    // Few rows go one by one, many in one rebuild; either way the others keep
    // their order, numbers and check marks, and bad positions are ignored.
    void removeRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<std::vector<int>>("positions");
        QTest::newRow("few, unordered, repeated, out of range")
            << 6 << std::vector<int>{4, 1, 4, -1, 6};
        std::vector<int> many;
        for (int i = 0; i < 300; i += 3)
            many.push_back(i);
        QTest::newRow("many") << 300 << many;
        QTest::newRow("all") << 100 << [] {
            std::vector<int> all(100);
            std::iota(all.begin(), all.end(), 0);
            return all;
        }();
        QTest::newRow("none") << 3 << std::vector<int>{};
    }
    void removeRows()
    {
        QFETCH(int, rows);
        QFETCH(std::vector<int>, positions);
        KeywordTableModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < rows; ++i) {
            m.appendRow(QByteArray::number(i + 1), {"k" + QByteArray::number(i), {}, {}, {}, {}});
            m.setChecked(i, i % 2 == 0);
        }
        QByteArrayList expected;
        int removable = 0;
        for (int i = 0; i < rows; ++i) {
            if (std::find(positions.begin(), positions.end(), i) != positions.end())
                ++removable;
            else
                expected << QByteArray::number(i + 1) + (i % 2 == 0 ? "*" : "");
        }
        QCOMPARE(removeRowsAt(m, positions), removable);
        QCOMPARE(checkedCaptions(m), expected);
    }

    // Header line first, rows in table order whatever order they were
    // picked in, cells as shown; a tab or line break in a cell stays in it.
    void tabSeparated()
    {
        KeywordTableModel m;
        m.appendRow("1", {"golf clubs", "1,200", "33", "", "9"});
        m.appendRow("2", {"tab\there", "", "", "", ""});
        m.appendRow("3", {"two\r\nlines", "5", "", "", ""});
        m.appendRow("4", {"caf\xe9", "", "", "", ""}); // Latin-1, shown as such
        // Formulas go to the spreadsheet guarded, as Save Results writes them.
        m.appendRow("5", {"=1+1", "", "", "", ""});
        m.appendRow("6", {"\t@x", "", "", "", ""});
        QCOMPARE(rowsAsTabSeparated(m, {3, 0, 5, 2, 1, 4, 0}),
                 QString("No\tKeywords\tSearches\tGoogle\tYahoo\tMsn\n"
                         "1\tgolf clubs\t1,200\t33\t\t9\n"
                         "2\ttab here\t\t\t\t\n"
                         "3\ttwo  lines\t5\t\t\t\n"
                         "4\tcafé\t\t\t\t\n"
                         "5\t'=1+1\t\t\t\t\n"
                         "6\t' @x\t\t\t\t\n"));
        QCOMPARE(rowsAsTabSeparated(m, {}),
                 QString("No\tKeywords\tSearches\tGoogle\tYahoo\tMsn\n"));
    }

    // Numbers line up on the right, keywords on the left, header and cells.
    void alignment()
    {
        KeywordTableModel* m = tableOf({"golf"}, this);
        for (int c = 0; c < m->columnCount(); ++c) {
            const int horizontal =
                c == KeywordTableModel::Keywords ? Qt::AlignLeft : Qt::AlignRight;
            QCOMPARE(m->data(m->index(0, c), Qt::TextAlignmentRole).toInt(),
                     horizontal | Qt::AlignVCenter);
            QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                     horizontal | Qt::AlignVCenter);
        }
    }
};

ZANTHE_TEST(TestTableRows)
#include "tst_tablerows.moc"
