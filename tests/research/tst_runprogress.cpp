/*
 * Tests runProgressText and runTitle. runProgressText shows the rows done out of all rows and,
 * once some but not all are done, the time left at the pace so far. runTitle puts that text before
 * the window name.
 */
#include "TestSupport.h"

#include "research/RunProgress.h"

#include <QTest>

using namespace zanthe;

class TestRunProgress final : public QObject {
    Q_OBJECT
private slots:
    // The rest of the rows at the pace of the rows done.
    void progressText_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("expected");
        // With nothing done there is no pace yet, so only the fraction shows.
        QTest::newRow("nothing done yet") << 0 << 2160 << qint64(5000) << "0/2160";
        // 8.4 s / 12 rows = 0.7 s per row, and 2148 rows left × 0.7 s = 1503.6 s, about 25 min.
        QTest::newRow("12 rows in 8.4 s")
            << 12 << 2160 << qint64(8400) << "12/2160 · about 25 min left";
        // 30.5 s per row with 3 rows left gives 91.5 s, about 1.5 min, which rounds to 2 min.
        QTest::newRow("rounds to the nearest minute")
            << 1 << 4 << qint64(30500) << "1/4 · about 2 min left";
        // 1 s per row with 1 row left gives 1 s, under a minute.
        QTest::newRow("under a minute")
            << 3 << 4 << qint64(3000) << "3/4 · less than a minute left";
        QTest::newRow("just a minute") << 1 << 2 << qint64(60000) << "1/2 · about 1 min left";
        // 7.5 s per row × 990 rows = 7425 s, about 123.75 min, rounded to 124 and shown as 2 h 4
        // min.
        QTest::newRow("hours") << 10 << 1000 << qint64(75000) << "10/1000 · about 2 h 4 min left";
        // Once every row is done no estimate is shown.
        QTest::newRow("all done") << 2160 << 2160 << qint64(600000) << "2160/2160";
        // 0 of 0 rows gives just the fraction.
        QTest::newRow("empty table") << 0 << 0 << qint64(0) << "0/0";
        // No elapsed time means no time per row, which is reported as under a minute.
        QTest::newRow("rows done in no time")
            << 5 << 10 << qint64(0) << "5/10 · less than a minute left";
    }
    void progressText()
    {
        QFETCH(int, done);
        QFETCH(int, count);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, expected);
        QCOMPARE(runProgressText(done, count, elapsedMs), expected);
    }

    void title()
    {
        // The progress text and the name are joined by a blank, an en dash and a blank.
        QCOMPARE(runTitle("12/2160 · about 25 min left", "Keyword Zanthe"),
                 QString("12/2160 · about 25 min left – Keyword Zanthe"));
    }
};

ZANTHE_TEST(TestRunProgress)
#include "tst_runprogress.moc"
