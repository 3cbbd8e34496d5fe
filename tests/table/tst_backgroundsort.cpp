// Sorting on a thread of its own: the same order as the sort in place, the
// table free to change meanwhile, and a stop that leaves the order as it was.
#include "TestSupport.h"

#include "table/BackgroundSort.h"
#include "table/Sorting.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace zanthe;

namespace {

// Keywords of several scripts and counts with grouping, gaps and junk, so
// that every path of the sort (rank keys, ICU keys, the merge) is taken.
void fill(KeywordTableModel& table, int rows)
{
    static const QByteArrayList words = {"golf", "Golf", "café",  "über", "zebra", "ähre",
                                         "ёлка", "東京", "apple", "a b",  "-x",    "10"};
    QRandomGenerator random(7);
    RowStore store(table.columns().textCount());
    std::vector<QByteArrayView> texts(size_t(table.columns().textCount()));
    for (int i = 0; i < rows; ++i) {
        const QByteArray keyword = words[random.bounded(words.size())] + ' ' +
                                   words[random.bounded(words.size())] + ' ' +
                                   QByteArray::number(random.bounded(1000));
        const int pick = random.bounded(4);
        const QByteArray count = pick == 0   ? QByteArray()
                                 : pick == 1 ? QByteArray("1,") + QByteArray::number(100 + i % 900)
                                             : QByteArray::number(random.bounded(100000));
        texts[0] = keyword;
        texts[2] = count;
        store.append(QByteArray::number(i + 1), texts, i % 3 == 0);
    }
    table.appendRows(std::move(store));
}

QByteArrayList captions(const KeywordTableModel& table)
{
    QByteArrayList out;
    for (const KeywordRow& r : table.rows())
        out << r.caption;
    return out;
}

// Hears which way the table told of a reorder.
struct OrderListener final : TableChangeListener {
    int sorts = 0;
    int replaced = 0;
    void rowsAppended(const RowStore&, int) override {}
    void textWritten(int, int, QByteArrayView) override {}
    void captionWritten(int, QByteArrayView) override {}
    void linksWritten(int, int, QByteArrayView) override {}
    void checksSet(const std::vector<int>&, bool) override {}
    void allChecksSet(bool) override {}
    void checkedRowsRemoved() override {}
    void rowsRemoved(const std::vector<int>&) override {}
    void sorted(int, bool) override { ++sorts; }
    void rowsReplaced() override { ++replaced; }
};

} // namespace

class TestBackgroundSort final : public QObject {
    Q_OBJECT
private slots:
    void sameOrderAsInPlace_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::newRow("keywords ascending") << int(KeywordTableModel::Keywords) << true;
        QTest::newRow("keywords descending") << int(KeywordTableModel::Keywords) << false;
        QTest::newRow("counts ascending") << int(KeywordTableModel::Google) << true;
        QTest::newRow("No descending") << int(KeywordTableModel::No) << false;
    }
    void sameOrderAsInPlace()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        KeywordTableModel inPlace, background;
        fill(inPlace, 20000);
        fill(background, 20000);
        QAbstractItemModelTester tester(&background,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        OrderListener listener;
        background.setChangeListener(&listener);
        sortTable(inPlace, column, ascending);

        BackgroundSort sort(&background);
        QSignalSpy finished(&sort, &BackgroundSort::finished);
        QVERIFY(sort.start(column, ascending));
        QVERIFY(sort.isRunning());
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(captions(background), captions(inPlace));
        QCOMPARE(listener.sorts, 1); // nothing changed meanwhile: a sort to replay
        QCOMPARE(listener.replaced, 0);
        QVERIFY(!sort.start(background.columns().count(), true)); // no such column
    }

    // Rows written, added and deleted while the order is being found: each
    // row is still there once, every change stays, and the listener is told
    // of new rows rather than of a sort that would come out otherwise.
    void tableChangesMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("count written") << "write";
        QTest::newRow("rows added") << "append";
        QTest::newRow("rows deleted") << "delete";
        QTest::newRow("sorted in place meanwhile") << "sort";
    }
    void tableChangesMeanwhile()
    {
        QFETCH(QString, change);
        KeywordTableModel table;
        fill(table, 5000);
        OrderListener listener;
        table.setChangeListener(&listener);
        BackgroundSort sort(&table);
        QSignalSpy finished(&sort, &BackgroundSort::finished);
        QVERIFY(sort.start(KeywordTableModel::Keywords, true));
        // The order is applied from the event loop, so all of this comes first.
        const RowId written = table.rowId(10);
        QSet<QByteArray> expected;
        for (const KeywordRow& r : table.rows())
            expected.insert(r.caption);
        if (change == "write") {
            table.setText(10, KeywordTableModel::GoogleText, "777");
        } else if (change == "append") {
            table.appendRow("new1", {"aaa first", {}, {}, {}, {}});
            table.appendRow("new2", {"zzz", {}, {}, {}, {}});
            expected << "new1"
                     << "new2";
        } else if (change == "delete") {
            for (const int position : {4999, 100, 0})
                expected.remove(table.row(position).caption);
            table.removeAt(std::vector<int>{0, 100, 4999});
        } else {
            sortTable(table, KeywordTableModel::Google, false);
        }
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.first().first().toBool());
        const QByteArrayList after = captions(table);
        QCOMPARE(after.size(), expected.size());
        QCOMPARE(QSet<QByteArray>(after.begin(), after.end()), expected);
        if (change == "write")
            QCOMPARE(table.text(table.positionOf(written), KeywordTableModel::GoogleText),
                     QByteArray("777"));
        if (change == "append") // added after the copy was taken: at the end
            QCOMPARE(after.mid(after.size() - 2), (QByteArrayList{"new1", "new2"}));
        // The rows taken from the copy are in keyword order.
        const KeywordCollation collation;
        const int sorted = table.count() - (change == "append" ? 2 : 0);
        for (int p = 1; p < sorted; ++p)
            QVERIFY(collation.compare(table.text(p - 1, 0), table.text(p, 0)) <= 0);
        QCOMPARE(listener.sorts, change == "sort" ? 1 : 0); // only the one in place
        QCOMPARE(listener.replaced, 1);
    }

    // Stopped, or dropped for a newer sort: the table keeps the order it
    // had until an order is applied, and only the newest one is.
    void stopKeepsTheOrder()
    {
        KeywordTableModel table;
        fill(table, 20000);
        const QByteArrayList before = captions(table);
        BackgroundSort sort(&table);
        QSignalSpy finished(&sort, &BackgroundSort::finished);
        QVERIFY(sort.start(KeywordTableModel::Keywords, true));
        sort.stop();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(captions(table), before);

        QVERIFY(sort.start(KeywordTableModel::Keywords, true));
        QVERIFY(sort.start(KeywordTableModel::No, false)); // the first is dropped
        QVERIFY(finished.wait(20000));
        QTest::qWait(50); // a dropped sort never reports
        QCOMPARE(finished.size(), 2);
        QVERIFY(finished.last().first().toBool());
        QCOMPARE(captions(table).first(), QByteArray("20000"));
    }

    // The order functions themselves give up at once when asked to stop.
    void stoppedOrderIsEmpty_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("keywords") << int(KeywordTableModel::Keywords);
        QTest::newRow("counts") << int(KeywordTableModel::Searches);
    }
    void stoppedOrderIsEmpty()
    {
        QFETCH(int, column);
        KeywordTableModel table;
        fill(table, 1000);
        JobControl control;
        const KeywordCollation keywords;
        QCOMPARE(sortOrder(table.rows(), column, table.columns().at(column).sort, true, keywords,
                           &control)
                     .size(),
                 size_t(1000));
        QCOMPARE(control.done(), control.total());
        control.requestStop();
        QVERIFY(sortOrder(table.rows(), column, table.columns().at(column).sort, true, keywords,
                          &control)
                    .empty());
    }
};

ZANTHE_TEST(TestBackgroundSort)
#include "tst_backgroundsort.moc"
