// Gather Keywords without a window: several autocomplete sources over
// loopback servers, their union, the expansion's depth and bound, the
// placeholders and a source that fails while another answers.
#include "LoopbackHttp.h"
#include "TestSupport.h"

#include "research/SuggestionRun.h"
#include "table/KeywordTableModel.h"
#include "web/HttpSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

using namespace zanthe;
using namespace zanthe::test;

namespace {

using Answers = QMap<QByteArray, QByteArrayList>; // query: phrases

QByteArray queryOf(const httplib::Request& req, const char* key)
{
    return QByteArray::fromStdString(req.get_param_value(key));
}

// ["query", ["phrase", ...]]
LoopbackHttp::Handler openSearch(const Answers& answers)
{
    // The answers map is captured by value, so the handler outlives the caller's temporary map. A
    // query with no entry still gets its echo and an empty phrase list, so the body is always a
    // two-element array.
    return [answers](const httplib::Request& req, httplib::Response& res) {
        const QByteArray query = queryOf(req, "q");
        QJsonArray phrases;
        for (const QByteArray& p : answers.value(query))
            phrases << QString::fromUtf8(p);
        const QJsonArray body{QString::fromUtf8(query), phrases};
        res.set_content(QJsonDocument(body).toJson().toStdString(), "application/json");
    };
}

// [{"phrase": ...}, ...], asked with ?query=
LoopbackHttp::Handler phraseObjects(const Answers& answers)
{
    // Reads the query from ?query=, matching the key duckAt sets. A query with no entry gets an
    // empty array.
    return [answers](const httplib::Request& req, httplib::Response& res) {
        QJsonArray body;
        for (const QByteArray& p : answers.value(queryOf(req, "query")))
            body << QJsonObject{{"phrase", QString::fromUtf8(p)}};
        res.set_content(QJsonDocument(body).toJson().toStdString(), "application/json");
    };
}

// Builds a named Json source shaped to phraseObjects: the query goes in ?query= and each phrase is
// read from the "phrase" field of each array element. The url may carry {lang} and {country},
// which unionOfSources shows being filled from the service settings.
SuggestSource duckAt(const QByteArray& url)
{
    SuggestSource duck;
    duck.name = "Duck";
    duck.url = url;
    duck.format = SuggestFormat::Json;
    duck.key = "query";
    duck.path = "[].phrase";
    return duck;
}

// firstPlanned stays -1 when the queue never reports progress.
struct Ran {
    SuggestionRun::Outcome outcome;
    int firstPlanned = -1;
};

// Both spies are attached before start(), so a finished signal sent during start() itself is still
// caught, and the wait only runs if none came yet. An end count other than one is only logged, so
// the comparisons that follow report the mismatch. firstPlanned is argument 1 of the first
// progressed signal, which these tests read as the planned request count, or -1 if no progress was
// reported.
Ran runToEnd(SuggestionRun& run)
{
    QSignalSpy ended(&run, &SuggestionRun::finished);
    QSignalSpy progress(&run.queue(), &RequestQueue::progressed);
    run.start();
    if (ended.isEmpty())
        ended.wait(20000);
    if (ended.size() != 1)
        qWarning("the run did not end once (%lld ends)", qlonglong(ended.size()));
    return {run.outcome(), progress.isEmpty() ? -1 : progress.first().at(1).toInt()};
}

// Reads every row, including rows that existed before the run, in table order.
QByteArrayList keywords(const KeywordTableModel& table)
{
    QByteArrayList out;
    for (int r = 0; r < table.count(); ++r)
        out << table.text(r, KeywordTableModel::KeywordText);
    return out;
}

// Counts by prefix, so each source's requests are counted together whatever query suffix follows,
// such as "+a".
int countStarting(const QByteArrayList& targets, const QByteArray& prefix)
{
    return int(std::count_if(targets.begin(), targets.end(),
                             [&prefix](const QByteArray& t) { return t.startsWith(prefix); }));
}

} // namespace

// Each slot builds its own loopback server, table and session, so no state carries between slots
// or data rows.
class TestSuggestionRun final : public QObject {
    Q_OBJECT
private slots:
    // [Suggest] (OpenSearch) and [Suggest Duck] (json) are each asked 27
    // times; the table gets the union in the order found, one row per phrase
    // whatever its case and blanks, and the tooltip names who gave it.
    void unionOfSources()
    {
        LoopbackHttp server;
        // Phrases differ from Duck's only in case and blanks, so the union test can show rows
        // being merged.
        server.on("/os", openSearch({{"golf", {"golf clubs", "Golf Balls"}},
                                     {"golf a", {"golf apparel"}}}));
        server.on("/duck", phraseObjects({{"golf", {"golf  balls", "golf tees"}},
                                          {"golf a", {"GOLF APPAREL", "golf clubs"}},
                                          {"golf z", {"golf tees"}}}));
        KeywordTableModel table;
        // The run does not match against this row, so Duck's later "golf tees" gets a row of its
        // own (row 3), and row 0 gets no tip.
        table.appendRow("1", {"golf tees", "", "", "", ""}); // before the run: not looked at
        SuggestionRun::Settings settings;
        settings.serviceBase = server.base() + "/os";
        settings.service.format = SuggestFormat::OpenSearch;
        settings.service.language = "de";
        settings.service.country = "AT";
        // The placeholders take the language and country from the service, and the query key
        // follows them, as the expected targets show.
        settings.service.namedSources = {duckAt(server.base() + "/duck?hl={lang}&gl={country}")};
        settings.seed = "golf";
        SuggestionRun run(table, std::make_shared<HttpSession>(), settings);
        const Ran ran = runToEnd(run);

        QCOMPARE(ran.outcome.end, RequestQueue::End::Done);
        QCOMPARE(ran.outcome.status, QByteArray(RunCompletedText));
        // 54 is 27 queries times the two sources.
        QCOMPARE(ran.firstPlanned, 54);
        const QByteArrayList targets = server.targets();
        QCOMPARE(targets.size(), 54);
        QCOMPARE(countStarting(targets, "/os?q=golf"), 27);
        QCOMPARE(countStarting(targets, "/duck?hl=de&gl=AT&query=golf"), 27);
        // Sources take turns per query: both are asked "golf" before either is asked "golf a".
        QCOMPARE(targets.mid(0, 4),
                 (QByteArrayList{"/os?q=golf", "/duck?hl=de&gl=AT&query=golf", "/os?q=golf+a",
                                 "/duck?hl=de&gl=AT&query=golf+a"}));
        // Trace: Suggest's "golf" answer adds clubs and Balls. Duck's "golf  balls" folds into
        // "Golf Balls" and keeps the first spelling, while Duck's "golf tees" becomes row 3. For
        // "golf a", Suggest adds apparel, and Duck's "GOLF APPAREL" and "golf clubs" only add Duck
        // to their tips. Duck's "golf z" answer also lands on row 3.
        QCOMPARE(keywords(table), (QByteArrayList{"golf tees", "golf clubs", "Golf Balls",
                                                  "golf tees", "golf apparel"}));
        const QStringList tips{table.keywordTip(1), table.keywordTip(2), table.keywordTip(3),
                               table.keywordTip(4)};
        QCOMPARE(tips, (QStringList{"Sources: Suggest, Duck", "Sources: Suggest, Duck",
                                    "Sources: Duck", "Sources: Suggest, Duck"}));
        // The Keywords column's tooltip role gives the same text as keywordTip.
        QCOMPARE(table.data(table.index(3, KeywordTableModel::Keywords), Qt::ToolTipRole),
                 QVariant("Sources: Duck"));
        QVERIFY(table.keywordTip(0).isEmpty());
        // A tip is no fault: the keyword cell is not drawn muted.
        QVERIFY(
            table.data(table.index(1, KeywordTableModel::Keywords), KeywordTableModel::CellNoteRole)
                .toString()
                .isEmpty());
    }

    // Depth 2 asks each phrase of the first level once more, never past
    // MaxRequests; the bound is the planned size from the start.
    void depthAndBound_data()
    {
        QTest::addColumn<int>("expand");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("maxRequests");
        QTest::addColumn<int>("planned");
        QTest::addColumn<QByteArrayList>("secondLevel"); // asked after the first
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("rows");
        // The second-level queries, in the order their phrases were first found. "golf" is missing
        // because it was the seed.
        const QByteArrayList all{"/s?q=golf+clubs", "/s?q=golf+balls", "/s?q=golf+apparel"};
        // Depth 1 makes 27 requests and finds 4 rows: clubs, balls, "golf" itself and apparel.
        QTest::newRow("depth 1") << int(SuggestExpand::Letters) << 1 << 300 << 27
                                 << QByteArrayList{} << 27 << 4;
        // 30 is 27 plus one request each for clubs, balls and apparel. "golf clubs pro" is the
        // fifth row. Planned reports the bound of 300, not 30.
        QTest::newRow("depth 2") << int(SuggestExpand::Letters) << 2 << 300 << 300 << all << 30
                                 << 5;
        // A bound of 28 leaves room for only "golf clubs" at the second level, which still yields
        // "golf clubs pro".
        QTest::newRow("depth 2, bound inside the second level")
            << int(SuggestExpand::Letters) << 2 << 28 << 28 << all.mid(0, 1) << 28 << 5;
        // Ten requests still reach "golf i", so apparel is found, but none are left for the second
        // level.
        QTest::newRow("bound inside the first level")
            << int(SuggestExpand::Letters) << 2 << 10 << 10 << QByteArrayList{} << 10 << 4;
        QTest::newRow("depth 1, bound")
            << int(SuggestExpand::Letters) << 1 << 5 << 5 << QByteArrayList{} << 5 << 3;
        // Without expansion only the seed is asked, and its three phrases become the rows.
        QTest::newRow("seed alone")
            << int(SuggestExpand::None) << 1 << 300 << 1 << QByteArrayList{} << 1 << 3;
    }
    void depthAndBound()
    {
        QFETCH(int, expand);
        QFETCH(int, depth);
        QFETCH(int, maxRequests);
        QFETCH(int, planned);
        QFETCH(QByteArrayList, secondLevel);
        QFETCH(int, requests);
        QFETCH(int, rows);
        LoopbackHttp server;
        // "golf" itself comes back as a phrase: it was asked already.
        server.on("/s", openSearch({{"golf", {"golf clubs", "golf balls", "golf"}},
                                    {"golf i", {"golf apparel"}},
                                    {"golf clubs", {"golf clubs pro", "golf balls"}}}));
        KeywordTableModel table;
        SuggestionRun::Settings settings;
        settings.serviceBase = server.base() + "/s";
        settings.service.format = SuggestFormat::OpenSearch;
        settings.service.expand = SuggestExpand(expand);
        settings.service.depth = depth;
        settings.service.maxRequests = maxRequests;
        settings.seed = "golf";
        SuggestionRun run(table, std::make_shared<HttpSession>(), settings);
        const Ran ran = runToEnd(run);

        QCOMPARE(ran.outcome.end, RequestQueue::End::Done);
        QCOMPARE(ran.firstPlanned, planned);
        const QByteArrayList targets = server.targets();
        QCOMPARE(targets.size(), requests);
        // The second-level requests must be the last ones in order, so none of them were sent
        // before the first level ended.
        const qsizetype firstLevel = targets.size() - secondLevel.size();
        QCOMPARE(targets.mid(firstLevel), secondLevel);
        QCOMPARE(table.count(), rows);
        // The queue's done count must equal the hits the server saw.
        QCOMPARE(run.queue().done(), requests);
    }

    // A phrase over 1 KiB is no keyword, from either kind of answer: it is
    // left out and counted in the run's end line. Bytes count, not
    // characters; a phrase of exactly 1 KiB stays.
    void longPhrases_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("opensearch") << int(SuggestFormat::OpenSearch);
        QTest::newRow("json") << int(SuggestFormat::Json);
    }
    void longPhrases()
    {
        QFETCH(int, format);
        // Each repeated unit is two bytes, so "fits" is MaxPhraseBytes bytes but half as many
        // characters. "over" is one byte longer, so counting characters would wrongly keep it.
        const QByteArray fits = QByteArray("\xc3\xbc").repeated(MaxPhraseBytes / 2);
        const QByteArray over = QByteArray("\xc3\xbc").repeated(MaxPhraseBytes / 2) + 'x';
        // 4 << 20 is 4,194,304 bytes. It is skipped and counted like "over", which gives the 2 in
        // the status.
        const QByteArray huge(4 << 20, 'h');
        const Answers answers{{"golf", {"golf one", over, fits, huge}}};
        LoopbackHttp server;
        const bool json = SuggestFormat(format) == SuggestFormat::Json;
        server.on("/s", json ? phraseObjects(answers) : openSearch(answers));
        KeywordTableModel table;
        SuggestionRun::Settings settings;
        settings.serviceBase = server.base() + "/s";
        settings.service.format = SuggestFormat(format);
        // Key and path are set for both formats. Each loopback handler reads only the parameter
        // its format uses.
        settings.service.key = json ? "query" : "q";
        settings.service.path = "[].phrase";
        settings.service.expand = SuggestExpand::None;
        settings.seed = "golf";
        SuggestionRun run(table, std::make_shared<HttpSession>(), settings);
        const Ran ran = runToEnd(run);

        QCOMPARE(ran.outcome.end, RequestQueue::End::Done);
        QCOMPARE(keywords(table), (QByteArrayList{"golf one", fits}));
        QCOMPARE(ran.outcome.status,
                 QByteArray(RunCompletedText) + " Phrases longer than 1 KiB skipped: 2.");
        // "golf one" was read, so the run is not reported as having read nothing.
        QVERIFY(!ran.outcome.nothingRead);
    }

    // With several sources one that fails is dropped after its first failed
    // request and named at the end; the others' phrases all arrive. An
    // answer of another shape costs only that answer.
    void failingSource_data()
    {
        QTest::addColumn<QByteArray>("duckFault");
        QTest::addColumn<int>("duckRequests");
        QTest::addColumn<QByteArray>("statusStart");
        // A 404 costs one request, and then Duck is no longer asked.
        QTest::newRow("not found")
            << QByteArray("404") << 1 << QByteArray("Not asked further after a failure: Duck: ");
        // Nothing reaches the loopback server, because Duck points at a port nobody listens on.
        QTest::newRow("refused") << QByteArray("refused") << 0
                                 << QByteArray("Not asked further after a failure: Duck: ");
        // With one retry, the 500 is asked twice before Duck is dropped.
        QTest::newRow("5xx, retried")
            << QByteArray("500") << 2 << QByteArray("Not asked further after a failure: Duck: ");
        // Non-list answers do not drop the source. All 27 queries are asked, and each skipped
        // query is named in the status.
        QTest::newRow("not suggestions")
            << QByteArray("html") << 27
            << QByteArray("Skipped answers that are not suggestion lists: Duck for \"golf\", "
                          "\"golf a\", ");
    }
    void failingSource()
    {
        QFETCH(QByteArray, duckFault);
        QFETCH(int, duckRequests);
        QFETCH(QByteArray, statusStart);
        LoopbackHttp server;
        server.on("/os", openSearch({{"golf", {"golf clubs"}}, {"golf z", {"golf zebra"}}}));
        QByteArray duckUrl = server.base() + "/duck";
        if (duckFault == "refused") {
            // The listener lives only inside this block, so its port is free again when the run
            // connects and the connection is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            duckUrl = "http://127.0.0.1:" + QByteArray::number(closed.serverPort()) + "/duck";
        } else if (duckFault == "html") {
            server.page("/duck", "<html>busy</html>");
        } else {
            // An empty body with the row's status code.
            server.page("/duck", "", duckFault.toInt());
        }
        KeywordTableModel table;
        SuggestionRun::Settings settings;
        settings.serviceBase = server.base() + "/os";
        settings.service.format = SuggestFormat::OpenSearch;
        settings.service.namedSources = {duckAt(duckUrl)};
        settings.seed = "golf";
        settings.pacing.retries = 1;
        settings.pacing.retryDelayMs = 20;
        SuggestionRun run(table, std::make_shared<HttpSession>(), settings);
        const Ran ran = runToEnd(run);

        QCOMPARE(ran.outcome.end, RequestQueue::End::Done);
        QVERIFY2(ran.outcome.status.startsWith(statusStart), ran.outcome.status.constData());
        // Duck's fault costs none of Suggest's phrases, and all 27 Suggest requests are still
        // made.
        QCOMPARE(keywords(table), (QByteArrayList{"golf clubs", "golf zebra"}));
        QCOMPARE(countStarting(server.targets(), "/os?"), 27);
        QCOMPARE(countStarting(server.targets(), "/duck?"), duckRequests);
        // Even after Duck is dropped, the done count ends equal to the planned count.
        QCOMPARE(run.queue().done(), run.queue().planned());
    }
};

ZANTHE_TEST(TestSuggestionRun)
#include "tst_suggestionrun.moc"
