// The command line's arguments and its progress lines, without a process.
#include "TestSupport.h"

#include "cli/CliArguments.h"
#include "cli/CliProgress.h"

#include <QTest>

using namespace zanthe;

class TestCliArguments final : public QObject {
    Q_OBJECT
private slots:
    // Good lines and what each sets; the errors go through the real binary
    // (tst_clirun.cpp), where their exit status is checked too.
    void goodLines_data()
    {
        // Each row gives the arguments and every field they should set; the remaining columns are
        // compared one by one against the parsed options in goodLines.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("seed");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("services");
        QTest::addColumn<QString>("flags"); // b broad, r resume, q quiet

        // The command column holds ints because the data table is typed per column, so goodLines
        // converts o.command with int() before comparing.
        const int counts = int(CliOptions::Command::Counts);
        const int suggest = int(CliOptions::Command::Suggest);
        // The smallest good line: a command and a file. No --out leaves out empty, which the rows
        // below show is the same as writing to stdout.
        QTest::newRow("counts to stdout")
            << QStringList{"counts", "list.txt"} << counts << "list.txt" << QByteArray() << ""
            << ""
            << "";
        // Options may come before or after the file name and take their value as the next
        // argument; "-q" is the short form of --quiet.
        QTest::newRow("every option, values apart")
            << QStringList{"counts",   "--broad",    "list.txt", "--out", "r.csv",
                           "--resume", "--services", "s.ini",    "-q"}
            << counts << "list.txt" << QByteArray() << "r.csv"
            << "s.ini"
            << "brq";
        // Only the first '=' splits an option from its value, so "--out=r=1.csv" sets out to
        // "r=1.csv".
        QTest::newRow("values after =")
            << QStringList{"counts", "list.txt", "--out=r=1.csv", "--services=s.ini", "--quiet"}
            << counts << "list.txt" << QByteArray() << "r=1.csv"
            << "s.ini"
            << "q";
        // After "--" every argument is taken as a name, so "-list.txt" becomes the input rather
        // than an unknown option.
        QTest::newRow("-- before a name that starts with -")
            << QStringList{"counts", "--out", "r.csv", "--", "-list.txt"} << counts << "-list.txt"
            << QByteArray() << "r.csv"
            << ""
            << "";
        // "--out -" gives the same empty out as giving no --out at all.
        QTest::newRow("--out - is stdout") << QStringList{"counts", "list.txt", "--out", "-"}
                                           << counts << "list.txt" << QByteArray() << ""
                                           << ""
                                           << "";
        // For suggest the seed is kept as UTF-8 bytes and input stays empty; non-ASCII bytes must
        // come back unchanged after the trip through QString.
        QTest::newRow("suggest seed in UTF-8")
            << QStringList{"suggest", QString::fromUtf8("golf gr\xc3\xbcn"), "--out", "s.csv"}
            << suggest << "" << QByteArray("golf gr\xc3\xbcn") << "s.csv"
            << ""
            << "";
    }
    void goodLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, command);
        QFETCH(QString, input);
        QFETCH(QByteArray, seed);
        QFETCH(QString, out);
        QFETCH(QString, services);
        QFETCH(QString, flags);
        // On failure parse.error names the fault and is printed by QVERIFY2.
        const CliParse parse = parseCliArguments(arguments);
        QVERIFY2(parse.ok(), qPrintable(parse.error));
        const CliOptions& o = parse.options;
        QCOMPARE(int(o.command), command);
        QCOMPARE(o.input, input);
        QCOMPARE(o.seed, seed);
        QCOMPARE(o.out, out);
        QCOMPARE(o.services, services);
        // Each flag is checked both ways: a letter missing from flags requires the option to be
        // false.
        QCOMPARE(o.broad, flags.contains('b'));
        QCOMPARE(o.resume, flags.contains('r'));
        QCOMPARE(o.quiet, flags.contains('q'));
    }

    // --help and --version answer even on a line that is otherwise wrong.
    void helpAndVersionWin()
    {
        // "frobnicate" is not a command and "--colour" is not an option, yet each line still
        // parses as ok with help or version set.
        QVERIFY(parseCliArguments({"frobnicate", "--help"}).options.help);
        QVERIFY(parseCliArguments({"frobnicate", "--help"}).ok());
        QVERIFY(parseCliArguments({"--colour", "--version"}).options.version);
        QVERIFY(parseCliArguments({"--colour", "--version"}).ok());
    }
};

class TestCliProgress final : public QObject {
    Q_OBJECT
private slots:
    void line_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("line");
        // With nothing done there is no pace to report, so the line shows only the counts and the
        // percentage.
        QTest::newRow("nothing done yet") << 0 << 2000 << qint64(5000) << "0/2000 rows (0%)";
        // 120 rows in 8 min is 15 rows/min and 6%; the 1880 rows left at 15 a minute take about
        // 125 min, shown as "2 h 5 min".
        QTest::newRow("hours left") << 120 << 2000 << qint64(8 * 60000)
                                    << "120/2000 rows (6%) · 15 rows/min · about 2 h "
                                       "5 min left";
        // 3 rows in one minute shows as "3.0" where 15 showed with no decimal; the 7 rows left at
        // 3 a minute take about 2.3 min, shown as "about 2 min".
        QTest::newRow("slow pace keeps a decimal")
            << 3 << 10 << qint64(60000) << "3/10 rows (30%) · 3.0 rows/min · about 2 min left";
        // 10 rows in one second is 600 rows/min; with nothing left the estimate is dropped.
        QTest::newRow("done: no time left") << 10 << 10 << qint64(1000)
                                            << "10/10 rows (100%) · "
                                               "600 rows/min";
        // An empty job counts as 100% done and shows no pace.
        QTest::newRow("nothing to do") << 0 << 0 << qint64(10) << "0/0 rows (100%)";
    }
    void line()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, line);
        // The unit passed in ("rows") is the word printed after the counts.
        QCOMPARE(cliProgressLine(done, total, elapsedMs, QStringLiteral("rows")), line);
    }

    // Off a terminal: a line at the start and each time another 5% is done,
    // however the updates come; messages on lines of their own.
    void linesEveryFivePercent_data()
    {
        // stride is how far done moves between updates; starts lists the expected beginning of
        // each line, in order.
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("stride");
        QTest::addColumn<QStringList>("starts");
        // 5% of 40 is 2 rows, so rows 0, 2, ... 40 each print a line: 21 lines.
        QTest::newRow("row by row, 40 rows")
            << 40 << 1
            << QStringList{"0/40",  "2/40",  "4/40",  "6/40",  "8/40",  "10/40", "12/40",
                           "14/40", "16/40", "18/40", "20/40", "22/40", "24/40", "26/40",
                           "28/40", "30/40", "32/40", "34/40", "36/40", "38/40", "40/40"};
        // Each row here is 25%, so every update crosses a step and prints.
        QTest::newRow("each row more than 5%")
            << 4 << 1 << QStringList{"0/4", "1/4", "2/4", "3/4", "4/4"};
        // Each jump of 130 is 13%, more than two 5% steps, yet each update prints one line, not
        // one per step crossed; the last line is 1000/1000.
        QTest::newRow("jumps over steps: one line each")
            << 1000 << 130
            << QStringList{"0/1000",   "130/1000", "260/1000", "390/1000", "520/1000",
                           "650/1000", "780/1000", "910/1000", "1000/1000"};
    }
    void linesEveryFivePercent()
    {
        QFETCH(int, total);
        QFETCH(int, stride);
        QFETCH(QStringList, starts);
        QByteArray written;
        // The output callback collects the bytes instead of a stream, so the test reads exactly
        // what a terminal or a pipe would get.
        CliProgress progress(CliProgress::Mode::Lines, QStringLiteral("rows"),
                             [&](const QByteArray& bytes) { written += bytes; });
        // Updates go from 0 in steps of stride while below total; the closing update with total is
        // made separately so it always happens.
        for (int done = 0; done < total; done += stride)
            progress.update(done, total);
        progress.update(total, total);
        progress.message(QStringLiteral("a wait"));
        progress.finish();
        QStringList lines = QString::fromUtf8(written).split('\n');
        // Splitting output that ends in '\n' leaves an empty last element, which shows the last
        // line was ended.
        QCOMPARE(lines.takeLast(), QString()); // every line ended
        QCOMPARE(lines.takeLast(), QString("a wait"));
        QCOMPARE(lines.size(), starts.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].startsWith(starts[i] + " rows"), qPrintable(lines[i]));
    }

    // On a terminal: one line redrawn in place, a message above it, the line
    // ended once; quiet: only what must be said.
    void terminalAndQuiet()
    {
        QByteArray terminal;
        // Terminal mode starts every redraw with "\r\x1b[K", the carriage return and the ANSI
        // erase-to-end-of-line sequence, so the same line is overwritten.
        CliProgress live(CliProgress::Mode::Terminal, QStringLiteral("rows"),
                         [&](const QByteArray& bytes) { terminal += bytes; });
        live.update(0, 2);
        live.message(QStringLiteral("a wait"));
        live.update(2, 2);
        live.finish();
        // The first draw is not preceded by a newline.
        QVERIFY(!terminal.contains("\n0/2") && terminal.startsWith("\r\x1b[K0/2 rows"));
        // The message erases the progress line, takes a line of its own, and then the progress
        // line is redrawn below it.
        QVERIFY(terminal.contains("\r\x1b[Ka wait\n\r\x1b[K0/2 rows"));
        // The segment after the last '\r' is the final redraw: it must show 2/2 at 100% and end
        // with the newline that finish writes.
        const QByteArray last = terminal.mid(terminal.lastIndexOf('\r'));
        QVERIFY2(last.startsWith("\r\x1b[K2/2 rows (100%)") && last.endsWith('\n'),
                 last.constData());
        // Only two newlines in all: the message's and finish's.
        QCOMPARE(terminal.count('\n'), 2);

        QByteArray quiet;
        // In quiet mode updates and plain messages write nothing; only the message passed true as
        // its second argument is written.
        CliProgress silent(CliProgress::Mode::Quiet, QStringLiteral("rows"),
                           [&](const QByteArray& bytes) { quiet += bytes; });
        silent.update(1, 2);
        silent.message(QStringLiteral("a wait"));
        silent.message(QStringLiteral("a failure"), true);
        silent.finish();
        QCOMPARE(quiet, QByteArray("a failure\n"));
    }
};

ZANTHE_TEST(TestCliArguments)
ZANTHE_TEST(TestCliProgress)

#include "tst_clioptions.moc"
