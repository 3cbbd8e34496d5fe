// The rows the view shows: every row passed through, or those a predicate
// takes, tried in slices; the table's changes followed either way.
#include "TestSupport.h"

#include "table/ShownRows.h"
#include "table/Sorting.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace zanthe;

namespace {

void addRows(KeywordTableModel& table, const QByteArrayList& keywords)
{
    for (const QByteArray& k : keywords)
        table.appendRow(QByteArray::number(table.count() + 1), {k, {}, {}, {}, {}});
}

// Rows whose keyword holds `part`.
ShownRows::Predicate holding(const QByteArray& part)
{
    return [part](const RowStore& rows, int position) {
        return rows.text(position, KeywordTableModel::KeywordText).contains(part);
    };
}

QByteArrayList shownKeywords(const ShownRows& shown)
{
    QByteArrayList out;
    for (int row = 0; row < shown.rowCount(); ++row)
        out << shown.index(row, KeywordTableModel::Keywords).data().toString().toUtf8();
    return out;
}

} // namespace

class TestShownRows final : public QObject {
    Q_OBJECT
private slots:
    // Every change of the table, with and without a filter, under the model
    // tester: rows appended, written, sorted, removed, replaced.
    void followsTheTable_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::newRow("every row") << false;
        QTest::newRow("filtered") << true;
    }
    void followsTheTable()
    {
        QFETCH(bool, filtered);
        KeywordTableModel table;
        ShownRows shown(&table);
        QAbstractItemModelTester tester(&shown,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        addRows(table, {"golf ball", "tennis", "golf club", "polo"});
        if (filtered)
            shown.setFilter(holding("o"));
        const QByteArrayList all{"golf ball", "tennis", "golf club", "polo"};
        const QByteArrayList withO{"golf ball", "golf club", "polo"};
        QCOMPARE(shownKeywords(shown), filtered ? withO : all);
        QVERIFY(shown.isComplete());

        // A highlighted row stays highlighted through a sort without a filter.
        const QPersistentModelIndex held = shown.index(filtered ? 1 : 2, KeywordTableModel::No);
        sortTable(table, KeywordTableModel::Keywords, false);
        QCOMPARE(shownKeywords(shown),
                 filtered ? (QByteArrayList{"polo", "golf club", "golf ball"})
                          : (QByteArrayList{"tennis", "polo", "golf club", "golf ball"}));
        if (!filtered)
            QCOMPARE(held.row(), 2);

        // A count written into a shown row is shown there.
        QSignalSpy changed(&shown, &QAbstractItemModel::dataChanged);
        table.setText(table.count() - 1, KeywordTableModel::GoogleText, "77");
        QCOMPARE(changed.size(), 1);
        const int last = shown.rowCount() - 1;
        QCOMPARE(shown.index(last, KeywordTableModel::Google).data().toString(), QString("77"));
        QCOMPARE(shown.positionAt(last), table.count() - 1);
        QCOMPARE(shown.shownRowOf(table.count() - 1), last);

        table.appendRow("5", {"water polo", {}, {}, {}, {}});
        table.appendRow("6", {"chess", {}, {}, {}, {}});
        QCOMPARE(shownKeywords(shown).last(), filtered ? QByteArray("water polo") : "chess");
        table.removeAt(0); // tennis, never shown with the filter
        QCOMPARE(shown.rowCount(), filtered ? 4 : 5);
        table.clear();
        QCOMPARE(shown.rowCount(), 0);
        shown.setFilter({});
        QVERIFY(!shown.isFiltered());
    }

    // Which table positions a filter shows, and which it does not.
    void positions()
    {
        KeywordTableModel table;
        addRows(table, {"a1", "b1", "a2", "b2", "a3"});
        ShownRows shown(&table);
        shown.setFilter(holding("a"));
        QCOMPARE(shown.shownPositions(), (std::vector<int>{0, 2, 4}));
        QCOMPARE(shown.shownRowOf(1), -1);
        QCOMPARE(shown.shownRowOf(4), 2);
        QCOMPARE(shown.mapFromSource(table.index(3, 1)), QModelIndex());
        shown.setFilter(holding("nothing"));
        QCOMPARE(shown.rowCount(), 0);
        QVERIFY(!shown.hasChildren());
        QCOMPARE(shown.headerData(KeywordTableModel::Google, Qt::Horizontal).toString(),
                 QString("Google"));
        shown.setFilter({});
        QCOMPARE(shown.shownPositions(), (std::vector<int>{0, 1, 2, 3, 4}));
    }

    // A million rows: the first screen is there after one slice, the rest
    // comes from the event loop, and a newer filter stops the older one.
    void aMillionRowsInSlices()
    {
        KeywordTableModel table;
        std::vector<KeywordRow> rows(1'000'000);
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].caption = QByteArray::number(qulonglong(i + 1));
            rows[i].texts[0] = "keyword " + rows[i].caption;
        }
        table.appendRows(std::move(rows));
        ShownRows shown(&table);
        QSignalSpy complete(&shown, &ShownRows::filterComplete);
        int calls = 0;
        // A predicate slow enough that the rows cannot all be tried in one slice.
        shown.setFilter([&calls](const RowStore& r, int position) {
            ++calls;
            QThread::usleep(position % 1000 == 0 ? 100 : 0);
            return r.text(position, 0).endsWith('7');
        });
        QVERIFY(!shown.isComplete());
        QVERIFY(shown.rowCount() >= 30); // a screenful
        const int firstCalls = calls;
        QVERIFY(firstCalls < 1'000'000);
        shown.setFilter(holding("99999"));
        QTRY_VERIFY_WITH_TIMEOUT(shown.isComplete(), 30000);
        QCOMPARE(calls, firstCalls); // the superseded filter tried no more rows
        QCOMPARE(complete.size(), 1);
        QCOMPARE(shown.rowCount(), 19); // 99999, 199999 ... 999999 and 999990-999998
    }
};

ZANTHE_TEST(TestShownRows)
#include "tst_shownrows.moc"
