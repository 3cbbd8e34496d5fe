// Gather Volumes without a window: batches asked of a loopback volume
// service, what lands in which row, and answers that must not be believed.
#include "TestSupport.h"
#include "VolumeServer.h"

#include "research/JsonPath.h"
#include "research/ServicesConfig.h"
#include "research/VolumeRun.h"
#include "table/KeywordTableModel.h"
#include "util/IniFile.h"
#include "util/Secrets.h"
#include "web/HttpSession.h"

#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace zanthe;
using namespace zanthe::test;

namespace {

// services.ini's reading of `ini`, the key set in the environment.
ServicesConfig servicesOf(const QByteArray& ini)
{
    // The key variable is set only while the ini text is read and is unset straight after, so no
    // later test finds it in the environment.
    qputenv(VolumeServer::KeyVariable, VolumeServer::Key);
    const ServicesRead read = servicesFromIni(IniFile::parse(ini), "services.ini");
    qunsetenv(VolumeServer::KeyVariable);
    // Problems are printed, not failed on; a malformed section then shows up as a later comparison
    // failure with these lines explaining it.
    if (!read.problems.isEmpty())
        qWarning("%s", qPrintable(read.problems.join('\n')));
    return read.services;
}

// The texts vector is sized from the table's current columns, so setColumns has to come before the
// first addRow; the caption is the next count, 1 for the first row.
void addRow(KeywordTableModel& table, const QByteArray& keyword, const QByteArray& searches = {})
{
    std::vector<QByteArray> texts(size_t(table.columns().textCount()));
    texts[KeywordTableModel::KeywordText] = keyword;
    texts[KeywordTableModel::SearchesText] = searches;
    table.appendRow(QByteArray::number(table.count() + 1), texts);
}

// The spy is attached before start so an end signalled within start is caught; the wait of up to
// 20 s happens only if no end has come yet, and a count other than one is warned about while the
// outcome is still returned.
VolumeRun::Outcome runToEnd(VolumeRun& run)
{
    QSignalSpy ended(&run, &VolumeRun::finished);
    run.start();
    if (ended.isEmpty())
        ended.wait(20000);
    if (ended.size() != 1)
        qWarning("the run did not end once (%lld ends)", qlonglong(ended.size()));
    return run.outcome();
}

// A linear search by keyword text, returning -1 when absent; rows are looked up this way because
// the table is reordered during a run.
int rowOf(const KeywordTableModel& table, const QByteArray& keyword)
{
    for (int row = 0; row < table.count(); ++row)
        if (table.text(row, KeywordTableModel::KeywordText) == keyword)
            return row;
    return -1;
}

// A section for an answer served as it stands at `url`.
QByteArray fixedAnswerSection(const QByteArray& url)
{
    // Items sit at tasks[0].result with keyword, search_volume and cpc fields; the hostile answers
    // wrap their lists in this same shape.
    return "[Volume Fixed]\nURL=" + url +
           "\nBody={keywords}\nItemsPath=tasks[0].result\nKeywordPath=keyword\n"
           "VolumePath=search_volume\nCpcPath=cpc\n";
}

} // namespace

class TestVolumeRun final : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a key read by one test is not held for the next.
    void cleanup() { Secrets::forgetAll(); }

    // BatchSize keywords a request, the key in the header and the body, the
    // keywords a well-formed JSON array; each answer lands in its row though
    // the table is sorted between batches, matched by its exact bytes or
    // else its letter case; a keyword the answer leaves out gets a note.
    void batchesFillTheirRows_data()
    {
        QTest::addColumn<bool>("upperCase");
        QTest::newRow("keywords given back as asked") << false;
        QTest::newRow("keywords given back in capitals") << true;
    }
    void batchesFillTheirRows()
    {
        QFETCH(bool, upperCase);
        VolumeServer server(
            {{"golf clubs", 100}, {"say \"hi\"", 200}, {"gr\xc3\xbcn", 300}, {"squash", 400}});
        server.upperCase = upperCase;
        // The batches seen below hold at most two keywords each.
        const ServicesConfig services = servicesOf(server.section(2));
        KeywordTableModel table;
        table.setColumns(columnsFor(services));
        addRow(table, "golf clubs");
        addRow(table, "say \"hi\"");
        // A row that already has searches is left out of the run, which leaves 5 of the 6 rows to
        // ask.
        addRow(table, "counted", "5"); // has its searches: not asked
        addRow(table, "tennis");       // the service does not know it
        addRow(table, "gr\xc3\xbcn");
        addRow(table, "squash");

        VolumeRun::Settings settings = VolumeRun::settingsFrom(services);
        settings.pacing.delayMs = 100; // room for the sort between two batches
        const VolumeRun::Plan plan = VolumeRun::plan(table, settings);
        // Five keywords in batches of at most two make 2 + 2 + 1, so 3 requests.
        QCOMPARE(plan.keywords, 5);
        QCOMPARE(plan.requests, 3);
        // Counts are grouped by the given locale, so 1234 is written "1,234" in US English.
        QCOMPARE(VolumeRun::questionText(VolumeRun::QuestionText, "Stand-in", {1234, 13},
                                         QLocale(QLocale::English, QLocale::UnitedStates)),
                 QString("Ask Stand-in for the volume of 1,234 keywords in 13 requests?"));

        VolumeRun run(table, std::make_shared<HttpSession>(), settings);
        // After the first two rows are done, the reversal is queued on the event loop; the 100 ms
        // delay lets it land before the next batch. Order {5,...,0} moves squash from the last row
        // to row 0, which is checked below.
        connect(&run, &VolumeRun::rowsProgressed, this, [&](int done) {
            if (done == 2) // as a click would: from the event loop
                QTimer::singleShot(0, this, [&] { table.applyOrder({5, 4, 3, 2, 1, 0}); });
        });
        const VolumeRun::Outcome outcome = runToEnd(run);
        QCOMPARE(outcome.end, RequestQueue::End::Done);
        QCOMPARE(server.refused.load(), 0);
        // The batches keep the order the rows had when the run started, although the table was
        // reversed in between.
        QCOMPARE(server.batches(),
                 (QList<QByteArrayList>{
                     {"golf clubs", "say \"hi\""}, {"tennis", "gr\xc3\xbcn"}, {"squash"}}));
        const QList<LoopbackHttp::Seen> seen = server.http.requests();
        // The keywords go as a JSON array, the inner quotes of say "hi" escaped with backslashes.
        QVERIFY(seen[0].body.contains("[\"golf clubs\",\"say \\\"hi\\\"\"]"));
        QCOMPARE(seen[0].header("content-type"), QByteArray("application/json"));
        QCOMPARE(table.text(0, KeywordTableModel::KeywordText), QByteArray("squash"));

        // Text indices here run one behind the view column numbers that columnOf returns.
        const int cpc = table.columns().columnOf("CPC") - 1;
        const int competition = table.columns().columnOf("Competition") - 1;
        const QList<std::pair<QByteArray, QByteArray>> volumes{{"golf clubs", "100"},
                                                               {"say \"hi\"", "200"},
                                                               {"gr\xc3\xbcn", "300"},
                                                               {"squash", "400"}};
        for (const auto& [keyword, volume] : volumes) {
            const int row = rowOf(table, keyword);
            QCOMPARE(table.text(row, KeywordTableModel::SearchesText), volume);
            // The server gives a CPC of the volume divided by 100, so a volume of 100 gives "1".
            QCOMPARE(table.text(row, cpc), QByteArray::number(volume.toInt() / 100));
            QCOMPARE(table.text(row, competition), QByteArray("LOW"));
            QVERIFY(table.cellNote(row, KeywordTableModel::SearchesText).isEmpty());
        }
        const int tennis = rowOf(table, "tennis");
        QCOMPARE(table.text(tennis, KeywordTableModel::SearchesText), QByteArray());
        QCOMPARE(table.cellNote(tennis, KeywordTableModel::SearchesText),
                 QString("No volume: the answer of Stand-in does not hold this keyword"));
        QCOMPARE(table.text(rowOf(table, "counted"), KeywordTableModel::SearchesText),
                 QByteArray("5"));
        // Only tennis is missing from the answers, so 1 of the 5 keywords asked has no volume.
        QCOMPARE(outcome.status, QByteArray("Stand-in gave no volume for 1 of 5 keywords."));
    }

    // An answer that is not what the paths describe is refused with its
    // reason in the notes, and nothing of it lands in a cell.
    void hostileAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("alphaSearches");
        QTest::addColumn<QString>("alphaNote"); // text it holds
        QTest::addColumn<QString>("notice");    // text the run's status holds
        // Places a list at tasks[0].result, the ItemsPath of fixedAnswerSection.
        const auto items = [](const QByteArray& list) {
            return "{\"tasks\": [{\"result\": " + list + "}]}";
        };
        const QString missing = "does not hold this keyword";
        // An answer refused as a whole leaves both rows without a volume, hence 2 of 2.
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << QByteArray() << "not JSON"
                                  << "no volume for 2 of 2";
        QTest::newRow("nested too deeply")
            << QByteArray(5000, '[') + QByteArray(5000, ']') << QByteArray() << "nested too deeply"
            << "no volume for 2 of 2";
        // The spaces alone fill MaxJsonAnswerBytes, so the whole answer is over the limit.
        QTest::newRow("too large")
            << items("[]") + QByteArray(MaxJsonAnswerBytes, ' ') << QByteArray() << "too large"
            << "no volume for 2 of 2";
        QTest::newRow("no list") << items("{\"keyword\": \"alpha\", \"search_volume\": 1}")
                                 << QByteArray() << "no list at \"tasks[0].result\""
                                 << "no volume for 2 of 2";
        // The item with keyword 5 and the bare 7 are both refused, 2 items; alpha then has no
        // match and gets the missing note.
        QTest::newRow("a keyword that is no text")
            << items("[{\"keyword\": 5, \"search_volume\": 1}, 7]") << QByteArray() << missing
            << "2 items of its answers were refused";
        QTest::newRow("a keyword not asked")
            << items("[{\"keyword\": \"gamma\", \"search_volume\": 7}]") << QByteArray() << missing
            << "1 items of its answers were refused";
        // ALPHA matches alpha by letter case and is a second answer for the same row; the first,
        // 7, is kept and the second is refused.
        QTest::newRow("a keyword twice")
            << items("[{\"keyword\": \"alpha\", \"search_volume\": 7},\n"
                     "                         {\"keyword\": \"ALPHA\", \"search_volume\": 8}]")
            << QByteArray("7") << QString() << "1 items of its answers were refused";
        QTest::newRow("a volume that is no number")
            << items("[{\"keyword\": \"alpha\", \"search_volume\": \"lots\"}]") << QByteArray()
            << "no number at \"search_volume\""
            << "no volume for 2 of 2";
        // A negative volume is refused with the same reason as one that is not a number.
        QTest::newRow("a negative volume")
            << items("[{\"keyword\": \"alpha\", \"search_volume\": -3}]") << QByteArray()
            << "no number at \"search_volume\""
            << "no volume for 2 of 2";
        // A bad CPC refuses only the CPC: the volume 9 lands, the CPC cell stays empty with its
        // own note, and only beta lacks a volume, 1 of 2.
        QTest::newRow("a CPC that is no figure")
            << items("[{\"keyword\": \"alpha\", \"search_volume\": 9, \"cpc\": {\"a\": 1}}]")
            << QByteArray("9") << QString() << "no volume for 1 of 2";
    }
    void hostileAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, alphaSearches);
        QFETCH(QString, alphaNote);
        QFETCH(QString, notice);
        LoopbackHttp http;
        http.page("/v", answer);
        const ServicesConfig services = servicesOf(fixedAnswerSection(http.base() + "/v"));
        KeywordTableModel table;
        table.setColumns(columnsFor(services));
        addRow(table, "alpha");
        addRow(table, "beta");
        VolumeRun run(table, std::make_shared<HttpSession>(), VolumeRun::settingsFrom(services));
        const VolumeRun::Outcome outcome = runToEnd(run);
        QCOMPARE(outcome.end, RequestQueue::End::Done);
        QCOMPARE(table.text(0, KeywordTableModel::SearchesText), alphaSearches);
        const QString note = table.cellNote(0, KeywordTableModel::SearchesText);
        // An empty expected note means the cell must have no note; otherwise the note need only
        // contain the text.
        QVERIFY2(alphaNote.isEmpty() ? note.isEmpty() : note.contains(alphaNote), qPrintable(note));
        QVERIFY2(QString::fromUtf8(outcome.status).contains(notice), outcome.status.constData());
        // No answer here names beta, so in every row it stays empty and carries a note.
        QCOMPARE(table.text(1, KeywordTableModel::SearchesText), QByteArray());
        QVERIFY(!table.cellNote(1, KeywordTableModel::SearchesText).isEmpty());
        const int cpc = table.columns().columnOf("CPC") - 1;
        QCOMPARE(table.text(0, cpc), QByteArray());
        if (QTest::currentDataTag() == QByteArray("a CPC that is no figure"))
            QCOMPARE(table.cellNote(0, cpc),
                     QString("No volume in the answer: no figure at \"cpc\""));
    }

    // A GET names the batch in its address: each keyword query-encoded (its
    // own comma too), joined by commas; no body goes with it.
    void getNamesTheBatchInTheAddress()
    {
        LoopbackHttp http;
        http.page("/v", "[{\"k\": \"a,b\", \"v\": 10}, {\"k\": \"c d\", \"v\": 20}]");
        const ServicesConfig services =
            servicesOf("[Volume Get]\nMethod=GET\nURL=" + http.base() +
                       "/v?kw={keywords}&loc={country}\nCountry=us\nItemsPath=[]\n"
                       "KeywordPath=k\nVolumePath=v\n");
        KeywordTableModel table;
        table.setColumns(columnsFor(services));
        // The paths name no CPC and no competition, so no columns are added for them.
        QCOMPARE(table.columns(), ColumnSet()); // no CPC, no Competition
        addRow(table, "a,b");
        addRow(table, "c d");
        VolumeRun run(table, std::make_shared<HttpSession>(), VolumeRun::settingsFrom(services));
        QCOMPARE(runToEnd(run).end, RequestQueue::End::Done);
        const QList<LoopbackHttp::Seen> seen = http.requests();
        // Both keywords fit in one request.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, QByteArray("GET"));
        // The comma inside "a,b" is escaped as %2C and the blank in "c d" becomes "+", while the
        // comma between keywords is left bare; {country} takes the Country value, us.
        QCOMPARE(seen[0].target, QByteArray("/v?kw=a%2Cb,c+d&loc=us"));
        QCOMPARE(seen[0].body, QByteArray());
        QCOMPARE(table.text(0, KeywordTableModel::SearchesText), QByteArray("10"));
        QCOMPARE(table.text(1, KeywordTableModel::SearchesText), QByteArray("20"));
    }
};

ZANTHE_TEST(TestVolumeRun)
#include "tst_volumerun.moc"
