// Gather Data without a window: the count run over loopback engines, its pace
// per host, its retries, its failures and what it leaves in the table.
#include "SearchEngineServer.h"
#include "TableTexts.h"
#include "TestSupport.h"

#include "research/CountRun.h"
#include "research/RequestQueue.h"
#include "research/ServicesConfig.h"
#include "table/KeywordTableModel.h"
#include "util/FileBytes.h"
#include "util/Secrets.h"
#include "util/TextLines.h"
#include "web/HttpSession.h"
#include "web/ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>

using namespace zanthe;
using namespace zanthe::test;

// Both types are declared to the meta-type system so they can be QTest data columns, as
// retried_data and the row-list slots use them.
Q_DECLARE_METATYPE(zanthe::test::LoopbackHttp::Handler)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Appends a row whose caption is its 1-based number and whose cells are the keyword, "searches n"
// and three count texts; the default counts are not numbers, so a test can tell a written cell
// from one the run left alone.
void addRow(KeywordTableModel& items, const QByteArray& keyword,
            std::array<QByteArray, 3> counts = {"old g", "old y", "old m"})
{
    const QByteArray n = QByteArray::number(items.count() + 1);
    items.appendRow(n, {keyword, "searches " + n, counts[0], counts[1], counts[2]});
}

// Runs to the end (or the test's limit) and returns the outcome.
CountRun::Outcome runToEnd(CountRun& run, int limitMs = 20000)
{
    // The spy exists before start, so an end signalled inside start itself is still caught; only
    // when none has come yet does it wait up to limitMs.
    QSignalSpy ended(&run, &CountRun::finished);
    run.start();
    if (ended.isEmpty())
        ended.wait(limitMs);
    // Ending zero or two times is only warned about; the outcome is returned anyway so the
    // caller's compares show what went wrong.
    if (ended.size() != 1)
        qWarning("the run did not end once (%lld ends)", qlonglong(ended.size()));
    return run.outcome();
}

// Time from request a to request b as the server saw them arrive, in milliseconds; negative if b
// came first.
qint64 msBetween(const LoopbackHttp::Seen& a, const LoopbackHttp::Seen& b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b.at - a.at).count();
}

// A 100 ms retry delay keeps retried requests short in tests; every other pacing value keeps its
// default.
CountRun::Settings settingsFor(const SearchEngines& engines)
{
    CountRun::Settings settings;
    settings.engines = engines;
    settings.pacing.retryDelayMs = 100;
    return settings;
}

// Rows a (one count missing), b (all counted) and c (none), and a server
// that answers every engine for all three.
void fillPartlyCounted(SearchEngineServer& server, KeywordTableModel& items)
{
    // %22 is a URL-encoded double quote, so these are the quoted, precise forms of a, b and c.
    // Each engine answers 10, 20 or 30 for every row, so a written value shows which engine wrote
    // it.
    for (const QByteArray v : {"%22a%22", "%22b%22", "%22c%22"}) {
        server.count(SearchEngineServer::Google, v, "10");
        server.count(SearchEngineServer::Yahoo, v, "20");
        server.count(SearchEngineServer::Msn, v, "30");
    }
    // Row a lacks its third count, b has all three and c has none: the mix that the onlyMissing
    // and rowsGiven slots plan from.
    addRow(items, "a", {"1", "2", ""});
    addRow(items, "b", {"4", "5", "6"});
    addRow(items, "c", {"", "", ""});
}

} // namespace

class TestCountRun final : public QObject {
    Q_OBJECT
private slots:
    // Every engine for every row; a page without markers leaves its cell
    // empty, with a note, and the end says so.
    void wholeRun_data()
    {
        QTest::addColumn<bool>("broad");
        QTest::newRow("precise") << false;
        QTest::newRow("broad") << true;
    }
    void wholeRun()
    {
        QFETCH(bool, broad);
        // Precise search wraps the keyword in encoded quotes; broad search sends it bare.
        const QByteArray q = broad ? "" : "%22";
        SearchEngineServer server;
        // "c++ & co" goes out with + as %2B, & as %26 and the blank as +.
        const QByteArrayList values = {q + "golf+clubs" + q, q + "tennis" + q,
                                       q + "c%2B%2B+%26+co" + q};
        server.count(SearchEngineServer::Google, values[0], "1,000");
        server.count(SearchEngineServer::Yahoo, values[0], "2,000");
        server.count(SearchEngineServer::Msn, values[0], "3,000");
        // The second keyword gets no count for the third engine, so that page lacks the markers.
        server.count(SearchEngineServer::Google, values[1], "11");
        server.count(SearchEngineServer::Yahoo, values[1], "22");
        server.count(SearchEngineServer::Google, values[2], "7");
        server.count(SearchEngineServer::Yahoo, values[2], "8");
        server.count(SearchEngineServer::Msn, values[2], "9");

        KeywordTableModel items;
        addRow(items, "golf clubs");
        addRow(items, "tennis");
        addRow(items, "c++ & co");
        // Only row 1 is checked before the run; the end of the slot shows the run changes no check
        // state.
        items.setChecked(1, true);
        CountRun::Settings settings = settingsFor(server.engines());
        settings.broadSearch = broad;
        CountRun run(items, std::make_shared<HttpSession>(), settings);
        const CountRun::Outcome outcome = runToEnd(run);

        QByteArrayList expectedTargets;
        for (const QByteArray& v : values)
            expectedTargets << "/google/search?q=" + v << "/yahoo/search?p=" + v
                            << "/msn/results.aspx?q=" + v;
        // All three engines share one loopback host here, so the requests go one after another:
        // row by row, and within a row in engine order.
        QCOMPARE(server.http.targets(), expectedTargets);
        QCOMPARE(engineTexts(items, 0), (QByteArrayList{"1,000", "2,000", "3,000"}));
        QCOMPARE(engineTexts(items, 1), (QByteArrayList{"11", "22", ""}));
        QCOMPARE(engineTexts(items, 2), (QByteArrayList{"7", "8", "9"}));
        // The missing count leaves its text cell empty with this note, and the count column shows
        // the same note as its tooltip.
        QCOMPARE(items.cellNote(1, KeywordTableModel::MsnText),
                 QString("No count on the page: the markers were not found"));
        QCOMPARE(items.data(items.index(1, KeywordTableModel::Msn), Qt::ToolTipRole).toString(),
                 items.cellNote(1, KeywordTableModel::MsnText));
        QVERIFY(items.cellNote(0, KeywordTableModel::MsnText).isEmpty());
        QCOMPARE(outcome.end, RequestQueue::End::Done);
        // The status counts, per engine, the pages that showed no count; one page of three brings
        // no further hint.
        QCOMPARE(outcome.status, QByteArray("Msn showed no count on 1 of 3 pages."));
        // Nothing else of a row is touched.
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(items.row(r).caption, QByteArray::number(r + 1));
            QCOMPARE(items.text(r, KeywordTableModel::SearchesText),
                     "searches " + QByteArray::number(r + 1));
        }
        QVERIFY(!items.isChecked(0) && items.isChecked(1) && !items.isChecked(2));
    }

    // An engine whose every page lacks its markers is named with a hint.
    void pageChanged()
    {
        SearchEngineServer server;
        KeywordTableModel items;
        addRow(items, "a");
        addRow(items, "b");
        server.count(SearchEngineServer::Google, "%22a%22", "1");
        server.count(SearchEngineServer::Google, "%22b%22", "2");
        server.count(SearchEngineServer::Yahoo, "%22a%22", "3");
        server.count(SearchEngineServer::Yahoo, "%22b%22", "4");
        CountRun run(items, std::make_shared<HttpSession>(), settingsFor(server.engines()));
        // Here every page of the third engine lacks its markers, 2 of 2, so the status adds the
        // hint that its page may have changed.
        QCOMPARE(runToEnd(run).status,
                 QByteArray("Msn showed no count on 2 of 2 pages; its page may have changed (see "
                            "docs/services.md)."));
    }

    // Every page of a run lands in test.html whole, one after the other, and
    // reaches the run as page text; a reader that keeps a page keeps it as
    // it was while the next ones arrive in the same memory.
    void pagesKeptByAReader()
    {
        QTemporaryDir folder;
        // The program folder is the scratch folder, so test.html is written where the slot can
        // list it.
        setProgramFolder(folder.path());
        LoopbackHttp server;
        // Bodies with \r\n and a lone \r show that the run gets toPageText of a body, while
        // test.html keeps the raw bytes.
        const QByteArrayList bodies = {"first\npage", QByteArray(5000, 'x') + "\r\nlong\rpage\n",
                                       "third", QByteArray(300, 'y')};
        for (int i = 0; i < bodies.size(); ++i)
            server.page("/p" + QByteArray::number(i), bodies[i]);
        // The queue is used directly, each request tagged with its index, which the answered
        // handler reads to tell odd pages from even ones.
        RequestQueue queue(std::make_shared<HttpSession>(), {});
        for (int i = 0; i < bodies.size(); ++i)
            queue.add(server.base() + "/p" + QByteArray::number(i), i);
        QByteArrayList pages;
        QList<QStringList> filesSeen;
        connect(&queue, &RequestQueue::answered, this,
                [&](const RequestQueue::Request& request, const QByteArray& page) {
                    // Odd pages are copied, so the next page may take their
                    // memory; even ones are kept as they came.
                    pages << (request.tag % 2 ? QByteArray(page.constData(), page.size()) : page);
                    // The folder listing taken at each answer records which scratch files exist
                    // while the next page may already be downloading.
                    filesSeen << QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
                });
        QSignalSpy ended(&queue, &RequestQueue::finished);
        queue.start();
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.first().first().value<RequestQueue::End>(), RequestQueue::End::Done);
        QCOMPARE(pages.size(), bodies.size());
        for (int i = 0; i < bodies.size(); ++i)
            QCOMPARE(pages[i], toPageText(bodies[i]));
        // test.html ends up holding the last raw body, so each page replaces the one before.
        QCOMPARE(readFileBytes(folder.filePath("test.html")).bytes, bodies.last());
        // Beside it, while a page is told, at most the next page under way;
        // nothing once the run is over.
        for (const QStringList& files : filesSeen) {
            QVERIFY2(files.contains("test.html"), qPrintable(files.join(' ')));
            QVERIFY2(files.size() <= 2, qPrintable(files.join(' ')));
            for (const QString& file : files)
                QVERIFY2(file == "test.html" || file.startsWith("test.html.part"),
                         qPrintable(file));
        }
        // Once the queue has finished only test.html is left; no part file stays behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"test.html"});
    }

    // A json engine from services.ini, its key in the environment: the key
    // reaches the server in the address and a header, the counts land in
    // its column, an answer without one notes why, and test.html (here a
    // page that echoes the address) holds no key.
    void jsonEngineWithSecret()
    {
        QTemporaryDir folder;
        setProgramFolder(folder.path());
        // The guard resets the program folder and forgets read secrets even when a compare returns
        // early.
        const auto restore = qScopeGuard([] {
            setProgramFolder({});
            Secrets::forgetAll();
        });
        // The key is read from ZT_COUNT_KEY, which the services.ini entries below name as
        // ${ZT_COUNT_KEY}.
        const QByteArray secret = "Zk-5ecret-991";
        qputenv("ZT_COUNT_KEY", secret);
        LoopbackHttp server;
        // The answer depends on q: a numeric total, a total as text with a comma, an object
        // without the total, and for any other keyword a page that is not JSON and echoes the
        // requested target.
        server.on("/api/search", [](const httplib::Request& req, httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            const std::string body = q == "num" ? R"({"searchInformation": {"totalResults": 1234}})"
                                     : q == "text"
                                         ? R"({"searchInformation": {"totalResults": "5,678"}})"
                                     : q == "none" ? R"({"searchInformation": {}})"
                                                   : "<html>You asked " + req.target + "</html>";
            res.set_content(body, "application/json");
        });
        // Quote is empty, so keywords go out unquoted, and the key is substituted both in Query
        // and in the Header line.
        const ServicesRead read =
            servicesFromIni(IniFile::parse("[Engine Api]\nURL=" + server.base() +
                                           "/api\nQuery=/search?key=${ZT_COUNT_KEY}&q=\nQuote=\n"
                                           "Format=json\nCountPath=searchInformation.totalResults\n"
                                           "Header=X-Api-Key: ${ZT_COUNT_KEY}\n"),
                            "services.ini");
        QCOMPARE(read.problems, QStringList());
        KeywordTableModel items;
        // The table's columns follow the engines read, so the new engine gets its own column.
        items.setColumns(columnsFor(read.services.engines));
        // Each row holds the keyword and five empty cells.
        for (const QByteArray keyword : {"num", "text", "none", "echo"})
            items.appendRow(QByteArray::number(items.count() + 1), {keyword, {}, {}, {}, {}, {}});
        // Only the loopback engine is asked.
        CountRun run(items, std::make_shared<HttpSession>(),
                     settingsFor({read.services.engines.back()}));
        const CountRun::Outcome outcome = runToEnd(run);
        QCOMPARE(outcome.end, RequestQueue::End::Done);

        const QList<LoopbackHttp::Seen> seen = server.requests();
        // There is one request per row, each carrying the key in its target and in X-Api-Key.
        QCOMPARE(seen.size(), 4);
        for (const LoopbackHttp::Seen& request : seen) {
            QVERIFY2(request.target.startsWith("/api/search?key=" + secret + "&q="),
                     request.target.constData());
            QCOMPARE(request.header("X-Api-Key"), secret);
        }
        // columnOf minus one gives the index that text and cellNote take here.
        const int api = items.columns().columnOf("Api") - 1;
        // A JSON number is written as its digits and a JSON string as it stands, comma included.
        QCOMPARE(items.text(0, api), QByteArray("1234"));
        QCOMPARE(items.text(1, api), QByteArray("5,678"));
        QCOMPARE(items.text(2, api), QByteArray());
        // A missing value names the path that was looked at; an answer that is not JSON gets a
        // note starting "not JSON (".
        QCOMPARE(items.cellNote(2, api), QString("No count in the answer: nothing at "
                                                 "\"searchInformation.totalResults\""));
        QVERIFY2(items.cellNote(3, api).startsWith("No count in the answer: not JSON ("),
                 qPrintable(items.cellNote(3, api)));
        // Two of the four answers gave no count: "none" and the echo.
        QCOMPARE(outcome.status, QByteArray("Api showed no count on 2 of 4 pages."));
        const QByteArray scratch = readFileBytes(folder.filePath("test.html")).bytes;
        // The echoed target in test.html has the key masked as ***, so the secret is not written
        // to disk.
        QCOMPARE(scratch, QByteArray("<html>You asked /api/search?key=***&q=echo</html>"));
    }

    // Engines of services.ini that keep result links: a json one at
    // LinksPath and one with link markers, each within its Links; a later
    // answer without links takes the row's old ones away.
    void linksFromServices()
    {
        LoopbackHttp server;
        // /api returns total 42 and five links for any keyword but "none", which gets an empty
        // items list.
        server.on("/api", [](const httplib::Request& req, httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            std::string items;
            for (int n = 0; n < (q == "none" ? 0 : 5); ++n)
                items += std::string(n ? "," : "") + R"({"link": "https://www.)" + q + ".com/" +
                         std::to_string(n) + "\"}";
            res.set_content(R"({"total": 42, "items": [)" + items + "]}", "application/json");
        });
        // /page puts 9 between <i> and </i> after <p>, and links to the same site twice: once with
        // http and a trailing slash, once with https and without it.
        server.on("/page", [](const httplib::Request& req, httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            res.set_content("<p><i>9</i> results<a class=r href=\"http://" + q +
                                ".org/\">x</a><a class=r href=\"https://" + q + ".org\">",
                            "text/html");
        });
        // Api reads links at LinksPath and keeps at most Links=3; Page finds links between
        // LinkStart and LinkEnd.
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[Engine Api]\nURL=" + server.base() +
                           "\nQuery=/api?q=\nQuote=\n"
                           "Format=json\nCountPath=total\nLinksPath=items[].link\nLinks=3\n"
                           "[Engine Page]\nURL=" +
                           server.base() +
                           "\nQuery=/page?q=\nQuote=\n"
                           "LeadIn=<p>\nBefore=<i>\nAfter=</i>\n"
                           "LinkStart=<a class=r href=\"\nLinkEnd=\"\n"),
            "services.ini");
        QCOMPARE(read.problems, QStringList());
        // The two engines from services.ini are the last two of the list read.
        const SearchEngines engines(read.services.engines.end() - 2, read.services.engines.end());
        KeywordTableModel items;
        items.setColumns(columnsFor(engines));
        items.appendRow("1", {"golf", {}, {}, {}});
        items.appendRow("2", {"none", {}, {}, {}});
        const int api = items.columns().columnOf("Api") - 1;
        const int page = items.columns().columnOf("Page") - 1;
        // An old link on row 1 shows that an answer without links clears what the row had.
        items.setLinks(1, api, {"http://old.com"});
        CountRun run(items, std::make_shared<HttpSession>(), settingsFor(engines));
        QCOMPARE(runToEnd(run).end, RequestQueue::End::Done);

        QCOMPARE(items.text(0, api), QByteArray("42"));
        // Of the five links answered, the first three are kept, in order.
        QCOMPARE(items.links(0, api),
                 (QByteArrayList{"https://www.golf.com/0", "https://www.golf.com/1",
                                 "https://www.golf.com/2"}));
        QCOMPARE(items.links(1, api), QByteArrayList());
        QCOMPARE(items.text(0, page), QByteArray("9"));
        QCOMPARE(items.links(0, page), QByteArrayList{"http://golf.org/"}); // one result twice
        // The row "none" still gets a Page link, as /page answers with links for every keyword.
        QCOMPARE(items.links(1, page), QByteArrayList{"http://none.org/"});
    }

    // Three engines on three hosts: each host sees at least the delay
    // between two of its requests, and the hosts are asked side by side.
    void pacedPerHost()
    {
        // Three servers give three hosts; each engine of searchEngines() is pointed at its own
        // server.
        SearchEngineServer google, yahoo, msn;
        SearchEngines engines = searchEngines();
        engines[0].url = google.engines()[0].url;
        engines[1].url = yahoo.engines()[1].url;
        engines[2].url = msn.engines()[2].url;
        KeywordTableModel items;
        const QByteArrayList keywords{"a", "b", "c", "d"};
        for (const QByteArray& k : keywords) {
            addRow(items, k);
            google.count(SearchEngineServer::Google, "%22" + k + "%22", "1");
            yahoo.count(SearchEngineServer::Yahoo, "%22" + k + "%22", "2");
            msn.count(SearchEngineServer::Msn, "%22" + k + "%22", "3");
        }
        CountRun::Settings settings = settingsFor(engines);
        // At least 300 ms must pass between two requests to one host.
        settings.pacing.delayMs = 300;
        CountRun run(items, std::make_shared<HttpSession>(), settings);
        QList<qint64> pauses;
        // Every pause the queue announces is collected so its length can be checked at the end.
        connect(&run.queue(), &RequestQueue::pausing, this, [&](qint64 ms) { pauses << ms; });
        // This status text marks a run in which every count came.
        QCOMPARE(runToEnd(run).status, QByteArray("Process completed sucessfull!"));

        for (int row = 0; row < items.count(); ++row)
            QCOMPARE(engineTexts(items, row), (QByteArrayList{"1", "2", "3"}));
        const QList<const SearchEngineServer*> servers{&google, &yahoo, &msn};
        for (const SearchEngineServer* server : servers) {
            const QList<LoopbackHttp::Seen> seen = server->http.requests();
            QCOMPARE(seen.size(), keywords.size());
            // Each host's consecutive requests arrive at least the 300 ms delay apart.
            for (qsizetype i = 1; i < seen.size(); ++i)
                QVERIFY2(msBetween(seen[i - 1], seen[i]) >= 300,
                         qPrintable(QString::number(msBetween(seen[i - 1], seen[i]))));
        }
        // Side by side: every host's first request came before any host's
        // second (one after another, the third host would wait two pauses).
        for (const SearchEngineServer* a : servers)
            for (const SearchEngineServer* b : servers)
                QVERIFY(a->http.requests()[0].at < b->http.requests()[1].at);
        QVERIFY(!pauses.isEmpty());
        // Each announced pause lies between 0 and the 300 ms delay.
        QVERIFY(std::all_of(pauses.begin(), pauses.end(),
                            [](qint64 ms) { return ms >= 0 && ms <= 300; }));
    }

    // A failure worth asking again is asked again, after the server's wish
    // or the retry delay; the run then ends with every count right.
    void retried_data()
    {
        // first is the failing answer served before the good page; atLeastMs is the least gap
        // between the failure and its repeat; waitText is the expected waiting text, or empty
        // where it is not checked.
        QTest::addColumn<LoopbackHttp::Handler>("first");
        QTest::addColumn<qint64>("atLeastMs");
        QTest::addColumn<QString>("waitText");
        // Builds a handler that answers with code and, when retryAfter is not empty, a Retry-After
        // header.
        const auto status = [](int code, QByteArray retryAfter) {
            return LoopbackHttp::Handler([=](const httplib::Request&, httplib::Response& res) {
                res.status = code;
                if (!retryAfter.isEmpty())
                    res.set_header("Retry-After", retryAfter.toStdString());
            });
        };
        // A Retry-After of 1 second must hold the repeat back at least 1000 ms.
        QTest::newRow("429 Retry-After seconds")
            << status(429, "1") << qint64(1000)
            << QString("Yahoo asked to wait 1 s (429 Too Many Requests)\u2026");
        // Two seconds ahead when sent: at least one whole second of it is left
        // when read.
        QTest::newRow("429 Retry-After date")
            << LoopbackHttp::Handler([](const httplib::Request&, httplib::Response& res) {
                   res.status = 429;
                   const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(2);
                   // The date is written in the C locale, so day and month names come out in
                   // English, in the HTTP date form ending " GMT".
                   res.set_header("Retry-After",
                                  QLocale::c()
                                      .toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
                                      .append(QStringLiteral(" GMT"))
                                      .toStdString());
               })
            << qint64(1000) << QString();
        // Without Retry-After, the repeat waits the 100 ms retry delay of settingsFor.
        QTest::newRow("503 without Retry-After")
            << status(503, {}) << qint64(100)
            << QString("Yahoo asked to wait 1 s (503 Service Unavailable)\u2026");
        // A 500 is retried too, with a text saying the engine failed rather than asked to wait.
        QTest::newRow("500") << status(500, {}) << qint64(100)
                             << QString("Yahoo failed (The server answered 500 Internal Server "
                                        "Error); asking again in 1 s\u2026");
        // A body cut short is retried after the retry delay; its wait text is not checked.
        QTest::newRow("body cut short")
            << LoopbackHttp::Handler(cutBody) << qint64(100) << QString();
    }
    void retried()
    {
        QFETCH(LoopbackHttp::Handler, first);
        QFETCH(qint64, atLeastMs);
        QFETCH(QString, waitText);
        SearchEngineServer server;
        server.count(SearchEngineServer::Google, "%22a%22", "1");
        // The second engine's page for "a" comes only after that cell's first answer from the
        // failing handler.
        server.handler(SearchEngineServer::Yahoo, "%22a%22",
                       failingFirst(1, first, yahooPage("2")));
        server.count(SearchEngineServer::Msn, "%22a%22", "3");
        KeywordTableModel items;
        addRow(items, "a");
        CountRun run(items, std::make_shared<HttpSession>(), settingsFor(server.engines()));
        QStringList waits;
        connect(&run, &CountRun::waiting, this, [&](const QString& text) { waits << text; });
        QCOMPARE(runToEnd(run).status, QByteArray("Process completed sucessfull!"));
        QCOMPARE(engineTexts(items, 0), (QByteArrayList{"1", "2", "3"}));

        const QList<LoopbackHttp::Seen> seen = server.http.requests();
        // There are four requests: the first engine, the second engine twice and the third engine;
        // the repeat has the same target as the failed request.
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[1].target, seen[2].target);
        QVERIFY2(msBetween(seen[1], seen[2]) >= atLeastMs,
                 qPrintable(QString::number(msBetween(seen[1], seen[2]))));
        // One waiting signal is sent per repeat.
        QCOMPARE(waits.size(), 1);
        if (!waitText.isEmpty())
            QCOMPARE(waits.front(), waitText);
        // A cell whose repeat brought a count keeps no note from the failure.
        QVERIFY(items.cellNote(0, KeywordTableModel::YahooText).isEmpty());
    }

    // Tries spent, or a failure no try would change: the run ends there,
    // keeps what it had, notes the cell and says where and why.
    void triesSpent_data()
    {
        // status is what the failing cell answers, asked how often it is requested in all, and
        // failure the end text with %1 where the host and port go.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("failure");
        // A 429 is tried three times in all before the run gives up, while a 404 is not retried
        // and is asked once.
        QTest::newRow("429 three times")
            << 429 << 3
            << QString("Gather Data stopped at row 2 of 3: %1 failed (The server answered 429 Too "
                       "Many Requests; asked 3 times). 1 of the rows have all their counts; "
                       "Gather Data again asks only the rest.");
        QTest::newRow("404 once") << 404 << 1
                                  << QString("Gather Data stopped at row 2 of 3: %1 failed (The "
                                             "server answered 404 Not Found; asked once). 1 of "
                                             "the rows have all their counts; Gather Data again "
                                             "asks only the rest.");
    }
    void triesSpent()
    {
        QFETCH(int, status);
        QFETCH(int, asked);
        QFETCH(QString, failure);
        SearchEngineServer server;
        for (const QByteArray v : {"%22a%22", "%22b%22", "%22c%22"}) {
            server.count(SearchEngineServer::Google, v, "1");
            server.count(SearchEngineServer::Yahoo, v, "2");
            server.count(SearchEngineServer::Msn, v, "3");
        }
        // The second engine always fails for row b; Retry-After 0 keeps the tries from waiting.
        server.handler(SearchEngineServer::Yahoo, "%22b%22",
                       [status](const httplib::Request&, httplib::Response& res) {
                           res.status = status;
                           res.set_header("Retry-After", "0");
                       });
        KeywordTableModel items;
        for (const QByteArray k : {"a", "b", "c"})
            addRow(items, k, {"", "", ""});
        CountRun run(items, std::make_shared<HttpSession>(), settingsFor(server.engines()));
        const CountRun::Outcome outcome = runToEnd(run);

        QCOMPARE(outcome.end, RequestQueue::End::Failed);
        // The status is the general connection message; where the run stopped and why is in
        // outcome.failure.
        QCOMPARE(outcome.status,
                 QByteArray("Connection error, check if you are connected and url exists."));
        // The host text is the loopback address, a colon and the port taken from the server's base
        // address.
        const QByteArray host = "127.0.0.1:" + server.http.base().split(':').last();
        QCOMPARE(outcome.failure, failure.arg(QString::fromLatin1(host)));
        QCOMPARE(engineTexts(items, 0), (QByteArrayList{"1", "2", "3"}));
        // Row b keeps the first engine's count; the run stops at the failed cell and asks nothing
        // after it.
        QCOMPARE(engineTexts(items, 1), (QByteArrayList{"1", "", ""}));
        QCOMPARE(engineTexts(items, 2), (QByteArrayList{"", "", ""}));
        QVERIFY(items.cellNote(1, KeywordTableModel::YahooText)
                    .startsWith(QString("The server answered %1").arg(status)));
        // The cells the run never got to say so; those it answered do not.
        const QString notAsked("Not asked: the run ended before this row");
        for (const int text : {KeywordTableModel::GoogleText, KeywordTableModel::YahooText,
                               KeywordTableModel::MsnText})
            QCOMPARE(items.cellNote(2, text), notAsked);
        // On row b, the failed cell holds the server's answer as its note, the third engine's cell
        // the not-asked note, and the first engine's cell none.
        QCOMPARE(items.cellNote(1, KeywordTableModel::MsnText), notAsked);
        QVERIFY(items.cellNote(1, KeywordTableModel::GoogleText).isEmpty());
        QVERIFY(items.cellNote(0, KeywordTableModel::YahooText).isEmpty());
        int yahooAsks = 0;
        for (const QByteArray& target : server.http.targets())
            yahooAsks += target == "/yahoo/search?p=%22b%22" ? 1 : 0;
        QCOMPARE(yahooAsks, asked);
        // An empty rows list means every row; b and c lack counts, so 2, matching "1 of the rows
        // have all their counts".
        QCOMPARE(CountRun::rowsMissingCounts(items, {}), 2);
    }

    // Only the missing cells, of the rows asked for.
    void onlyMissing_data()
    {
        QTest::addColumn<std::vector<int>>("rows");
        QTest::addColumn<QByteArrayList>("targets");
        // Over every row, only a's third cell and all of c are asked; b is complete and skipped.
        QTest::newRow("every row")
            << std::vector<int>{}
            << QByteArrayList{"/msn/results.aspx?q=%22a%22", "/google/search?q=%22c%22",
                              "/yahoo/search?p=%22c%22", "/msn/results.aspx?q=%22c%22"};
        // Rows 1 and 2 are b, which is complete, and c, so only c is asked.
        QTest::newRow("highlighted rows")
            << std::vector<int>{1, 2}
            << QByteArrayList{"/google/search?q=%22c%22", "/yahoo/search?p=%22c%22",
                              "/msn/results.aspx?q=%22c%22"};
    }
    void onlyMissing()
    {
        QFETCH(std::vector<int>, rows);
        QFETCH(QByteArrayList, targets);
        SearchEngineServer server;
        KeywordTableModel items;
        fillPartlyCounted(server, items);
        // Rows missing counts are a and c over the whole table, and only c among rows 1 and 2.
        QCOMPARE(CountRun::rowsMissingCounts(items, rows), rows.empty() ? 2 : 1);
        // anyCount holds because a and b already have counts.
        QVERIFY(CountRun::anyCount(items, rows));
        CountRun::Settings settings = settingsFor(server.engines());
        settings.rows = rows;
        settings.onlyMissing = true;
        CountRun run(items, std::make_shared<HttpSession>(), settings);
        runToEnd(run);
        QCOMPARE(server.http.targets(), targets);
        // a's third cell gets 30 only when row 0 is among the rows asked.
        QCOMPARE(engineTexts(items, 0), (QByteArrayList{"1", "2", rows.empty() ? "30" : ""}));
        // b keeps its old counts, since it is never asked.
        QCOMPARE(engineTexts(items, 1), (QByteArrayList{"4", "5", "6"}));
        QCOMPARE(engineTexts(items, 2), (QByteArrayList{"10", "20", "30"}));
    }

    // Stop ends the run at once during a pause or a server's wait: the
    // next request never goes out.
    void stopWhileWaiting_data()
    {
        QTest::addColumn<bool>("retryAfter");
        QTest::newRow("pace pause") << false;
        QTest::newRow("Retry-After wait") << true;
    }
    void stopWhileWaiting()
    {
        QFETCH(bool, retryAfter);
        SearchEngineServer server;
        for (const QByteArray v : {"%22a%22", "%22b%22"})
            server.count(SearchEngineServer::Google, v, "1");
        // For "a" the first engine either answers a count, so the 30 s pace delay makes the queue
        // pause before "b", or answers 429 with Retry-After 30, so the run waits.
        server.handler(SearchEngineServer::Google, "%22a%22",
                       [&](const httplib::Request&, httplib::Response& res) {
                           if (!retryAfter) {
                               res.set_content(googlePage("1").toStdString(), "text/html");
                               return;
                           }
                           res.status = 429;
                           res.set_header("Retry-After", "30");
                       });
        KeywordTableModel items;
        addRow(items, "a");
        addRow(items, "b");
        CountRun::Settings settings = settingsFor(server.engines());
        // In each row only one of the two waits is long, so the slot knows which one the stop cuts
        // short.
        settings.pacing.delayMs = retryAfter ? 0 : 30000;
        CountRun run(items, std::make_shared<HttpSession>(), settings);
        QSignalSpy ended(&run, &CountRun::finished);
        QSignalSpy paused(&run.queue(), &RequestQueue::pausing);
        QSignalSpy waited(&run, &CountRun::waiting);
        run.start();
        // Waits until the queue has announced a pause or the run a wait, whichever this row
        // brings.
        QTRY_VERIFY_WITH_TIMEOUT(!paused.isEmpty() || !waited.isEmpty(), 10000);
        // These are the requests seen so far; none may follow the stop.
        const qsizetype asked = server.http.requests().size();
        run.stop();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(run.outcome().end, RequestQueue::End::Stopped);
        QCOMPARE(run.outcome().status, QByteArray("Process aborted!"));
        // Row b, never asked, carries the not-asked note after the stop.
        QCOMPARE(items.cellNote(1, KeywordTableModel::GoogleText),
                 QString("Not asked: the run ended before this row"));
        // 300 ms later there is still no new request and no second finished signal.
        QTest::qWait(300);
        QCOMPARE(server.http.requests().size(), asked);
        QCOMPARE(ended.size(), 1);
    }

    // Each host reads its next cell as it is about to ask it: the rows
    // given, in their order, each once and only within the table; with
    // onlyMissing only the cells without a count. Progress counts the same
    // rows and requests from the start.
    void rowsGiven_data()
    {
        // Each entry in asked is a keyword letter followed by g, y or m for the engine;
        // rowsPlanned counts the rows that have something to ask.
        QTest::addColumn<std::vector<int>>("rows");
        QTest::addColumn<bool>("onlyMissing");
        QTest::addColumn<QByteArrayList>("asked"); // keyword and engine, in order
        QTest::addColumn<int>("rowsPlanned");
        QTest::newRow("every row")
            << std::vector<int>{} << false
            << QByteArrayList{"ag", "ay", "am", "bg", "by", "bm", "cg", "cy", "cm"} << 3;
        // The repeat of 2 and the rows 9 and -1 outside the table are dropped, leaving c then a,
        // so 2 rows are planned.
        QTest::newRow("in their order, a repeat and rows past the table")
            << std::vector<int>{2, 0, 2, 9, -1} << false
            << QByteArrayList{"cg", "cy", "cm", "ag", "ay", "am"} << 2;
        // With onlyMissing, c is asked in full, b is complete and skipped, and a is asked only for
        // its third count: 2 rows and 4 requests.
        QTest::newRow("only missing, in their order")
            << std::vector<int>{2, 1, 0} << true << QByteArrayList{"cg", "cy", "cm", "am"} << 2;
    }
    void rowsGiven()
    {
        QFETCH(std::vector<int>, rows);
        QFETCH(bool, onlyMissing);
        QFETCH(QByteArrayList, asked);
        QFETCH(int, rowsPlanned);
        SearchEngineServer server;
        KeywordTableModel items;
        fillPartlyCounted(server, items);
        CountRun::Settings settings = settingsFor(server.engines());
        settings.rows = rows;
        settings.onlyMissing = onlyMissing;
        CountRun run(items, std::make_shared<HttpSession>(), settings);
        QSignalSpy rowsProgress(&run, &CountRun::rowsProgressed);
        QSignalSpy requestProgress(&run.queue(), &RequestQueue::progressed);
        QCOMPARE(runToEnd(run).end, RequestQueue::End::Done);

        const QByteArrayList paths{"/google/search?q=", "/yahoo/search?p=", "/msn/results.aspx?q="};
        QByteArrayList expected;
        for (const QByteArray& cell : asked)
            expected << paths[QByteArray("gym").indexOf(cell[1])] + "%22" + cell[0] + "%22";
        QCOMPARE(server.http.targets(), expected);
        // Row progress starts at 0 of rowsPlanned, ends at rowsPlanned of rowsPlanned and steps
        // once per finished row, so it is signalled rowsPlanned + 1 times.
        QCOMPARE(rowsProgress.first(), (QVariantList{0, rowsPlanned}));
        QCOMPARE(rowsProgress.last(), (QVariantList{rowsPlanned, rowsPlanned}));
        QCOMPARE(rowsProgress.size(), rowsPlanned + 1);
        const int requests = int(asked.size());
        // Request progress likewise runs from 0 to the number of requests asked.
        QCOMPARE(requestProgress.first(), (QVariantList{0, requests}));
        QCOMPARE(requestProgress.last(), (QVariantList{requests, requests}));
        // No cell anywhere gets a note, neither the cells asked nor the ones left out.
        for (int row = 0; row < items.count(); ++row)
            for (const int text : {KeywordTableModel::GoogleText, KeywordTableModel::YahooText,
                                   KeywordTableModel::MsnText})
                QVERIFY(items.cellNote(row, text).isEmpty());
    }

    // Rows sorted and deleted while the run goes on: each answer lands in
    // its row wherever it is now, a deleted row is asked no more, and a stop
    // notes the cells of the rows that stayed.
    void rowsMoveDuringRun_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("to the end") << false;
        QTest::newRow("stopped") << true;
    }
    void rowsMoveDuringRun()
    {
        QFETCH(bool, stopped);
        SearchEngineServer server;
        KeywordTableModel items;
        // Row "a" is counted 11, 12, 13; "b" 21, 22, 23 and so on.
        for (const char k : {'a', 'b', 'c', 'd'}) {
            const QByteArray value = QByteArray("%22") + k + "%22";
            const QByteArray tens = QByteArray::number(k - 'a' + 1);
            server.count(SearchEngineServer::Google, value, tens + "1");
            server.count(SearchEngineServer::Yahoo, value, tens + "2");
            server.count(SearchEngineServer::Msn, value, tens + "3");
            addRow(items, QByteArray(1, k), {"", "", ""});
        }
        CountRun run(items, std::make_shared<HttpSession>(), settingsFor(server.engines()));
        int answers = 0;
        // Counts the model's data changes; after the first one the rows are reordered and one is
        // removed.
        connect(&items, &QAbstractItemModel::dataChanged, this, [&] {
            if (++answers != 1)
                return;
            // As a user's click would: from the event loop, after this answer.
            QTimer::singleShot(0, this, [&] {
                items.applyOrder({3, 2, 1, 0}); // d c b a
                items.removeAt(2);              // b
            });
        });
        // With stopped set, the run is stopped at the sixth change; the checks below expect c
        // counted and d not yet asked by then.
        if (stopped)
            connect(&run.queue(), &RequestQueue::answered, this, [&] {
                if (answers == 6)
                    run.stop();
            });
        const CountRun::Outcome outcome = runToEnd(run);
        QCOMPARE(outcome.end, stopped ? RequestQueue::End::Stopped : RequestQueue::End::Done);
        QCOMPARE(items.count(), 3);
        const QByteArrayList expected{"d", "c", "a"};
        for (int row = 0; row < 3; ++row)
            QCOMPARE(items.text(row, KeywordTableModel::KeywordText), expected[row]);
        // Row a, now at index 2, has its counts, and row c at index 1 has its own, so answers
        // follow their row wherever it moved.
        QCOMPARE(engineTexts(items, 2), (QByteArrayList{"11", "12", "13"}));
        QCOMPARE(engineTexts(items, 1), (QByteArrayList{"31", "32", "33"}));
        // b was removed after a's first answer, before its turn came, so it is never asked.
        QVERIFY(!server.http.targets().contains("/google/search?q=%22b%22"));
        if (stopped) {
            // After the stop, row d keeps empty counts and the not-asked note, while c, which was
            // answered, has none.
            QCOMPARE(engineTexts(items, 0), (QByteArrayList{"", "", ""}));
            QCOMPARE(items.cellNote(0, KeywordTableModel::YahooText),
                     QString("Not asked: the run ended before this row"));
            QVERIFY(items.cellNote(1, KeywordTableModel::YahooText).isEmpty());
        } else {
            QCOMPARE(engineTexts(items, 0), (QByteArrayList{"41", "42", "43"}));
            // There are 9 requests: three each for a, c and d.
            QCOMPARE(server.http.targets().size(), 9);
        }
    }

    // A request asked again goes before the host's next cell, the host
    // pausing for it; no cell is skipped or asked twice.
    void retriedBeforeTheNextRow()
    {
        SearchEngineServer server;
        for (const QByteArray v : {"%22a%22", "%22b%22"}) {
            server.count(SearchEngineServer::Google, v, "1");
            server.count(SearchEngineServer::Msn, v, "3");
        }
        server.count(SearchEngineServer::Yahoo, "%22b%22", "2");
        // The second engine fails twice with 503 for "a" before giving its page.
        server.handler(
            SearchEngineServer::Yahoo, "%22a%22",
            failingFirst(
                2, [](const httplib::Request&, httplib::Response& res) { res.status = 503; },
                yahooPage("2")));
        KeywordTableModel items;
        addRow(items, "a");
        addRow(items, "b");
        CountRun run(items, std::make_shared<HttpSession>(), settingsFor(server.engines()));
        QSignalSpy rowsProgress(&run, &CountRun::rowsProgressed);
        QCOMPARE(runToEnd(run).end, RequestQueue::End::Done);
        // Both repeats come right after the failure, before a's third engine and before row b;
        // beyond them every cell is asked once.
        QCOMPARE(server.http.targets(),
                 (QByteArrayList{"/google/search?q=%22a%22", "/yahoo/search?p=%22a%22",
                                 "/yahoo/search?p=%22a%22", "/yahoo/search?p=%22a%22",
                                 "/msn/results.aspx?q=%22a%22", "/google/search?q=%22b%22",
                                 "/yahoo/search?p=%22b%22", "/msn/results.aspx?q=%22b%22"}));
        for (int row = 0; row < 2; ++row)
            QCOMPARE(engineTexts(items, row), (QByteArrayList{"1", "2", "3"}));
        // Both rows are finished.
        QCOMPARE(rowsProgress.last(), (QVariantList{2, 2}));
        // done counts the 6 cells answered, not the 8 requests sent.
        QCOMPARE(run.queue().done(), 6);
    }

    // A stop leaves the note on the cells the run planned and never
    // answered, whether asked or not yet read from the rows; cells it was
    // not to ask keep theirs.
    void stopNotesPlannedCells()
    {
        SearchEngineServer server;
        // Only a's third cell has an answer on the server; with onlyMissing, the plan is that cell
        // and b's second one.
        server.count(SearchEngineServer::Msn, "%22a%22", "30");
        KeywordTableModel items;
        addRow(items, "a", {"1", "2", ""});
        addRow(items, "b", {"4", "", "6"});
        addRow(items, "c", {"7", "8", "9"});
        CountRun::Settings settings = settingsFor(server.engines());
        settings.onlyMissing = true;
        // The 30 s delay makes the queue pause after a's answer and before b's cell.
        settings.pacing.delayMs = 30000;
        CountRun run(items, std::make_shared<HttpSession>(), settings);
        QSignalSpy paused(&run.queue(), &RequestQueue::pausing);
        QSignalSpy ended(&run, &CountRun::finished);
        run.start();
        // Stops at the first pause, with b's cell planned but not yet read from the rows.
        QVERIFY(paused.wait(10000));
        run.stop();
        QTRY_COMPARE(ended.size(), 1);
        // a's answer is written before the stop.
        QCOMPARE(engineTexts(items, 0), (QByteArrayList{"1", "2", "30"}));
        const QString notAsked("Not asked: the run ended before this row");
        // Only b's planned, unanswered cell gets the note; cells never planned, such as c's or the
        // counted ones, keep no note.
        QCOMPARE(items.cellNote(1, KeywordTableModel::YahooText), notAsked);
        for (const int row : {0, 1, 2})
            for (const int text : {KeywordTableModel::GoogleText, KeywordTableModel::YahooText,
                                   KeywordTableModel::MsnText})
                if (row != 1 || text != KeywordTableModel::YahooText)
                    QVERIFY2(items.cellNote(row, text).isEmpty(),
                             qPrintable(QString("row %1 text %2").arg(row).arg(text)));
    }

    // A run over many rows builds a request only as its host is about to
    // send it: when each request starts, the queue holds no more than the
    // hosts' PerHost each.
    void requestsBuiltAsSent_data()
    {
        QTest::addColumn<int>("perHost");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("three per host") << 3;
    }
    void requestsBuiltAsSent()
    {
        QFETCH(int, perHost);
        SearchEngineServer google, yahoo, msn;
        SearchEngines engines = searchEngines();
        engines[0].url = google.engines()[0].url;
        engines[1].url = yahoo.engines()[1].url;
        engines[2].url = msn.engines()[2].url;
        KeywordTableModel items;
        // 40 rows give 120 requests, far more than the queue may hold at once.
        constexpr int Rows = 40;
        for (int i = 0; i < Rows; ++i)
            addRow(items, "k" + QByteArray::number(i), {"", "", ""});
        CountRun::Settings settings = settingsFor(engines);
        settings.pacing.perHost = perHost;
        CountRun run(items, std::make_shared<HttpSession>(), settings);
        int mostHeld = 0;
        int started = 0;
        // At every request start, the slot records how many requests the queue holds.
        connect(&run.queue(), &RequestQueue::requestStarted, this, [&] {
            ++started;
            mostHeld = std::max(mostHeld, run.queue().held());
        });
        QCOMPARE(runToEnd(run).end, RequestQueue::End::Done);
        // Every cell is asked exactly once: three engines times 40 rows.
        QCOMPARE(started, 3 * Rows);
        // The largest hold stays between 1 and three hosts times perHost, so requests are built
        // just before sending.
        QVERIFY2(mostHeld >= 1 && mostHeld <= 3 * perHost, qPrintable(QString::number(mostHeld)));
        for (const SearchEngineServer* server : {&google, &yahoo, &msn})
            QCOMPARE(server->http.requests().size(), Rows);
        // Nothing is held once the run has ended.
        QCOMPARE(run.queue().held(), 0);
    }

    // A feed that yields fewer requests than it said: the run still ends,
    // its plan shrunk to what was asked.
    void feedRunsDry()
    {
        LoopbackHttp server;
        server.page("/p", "a page");
        RequestQueue queue(std::make_shared<HttpSession>(), {});
        // No scratch copy is kept, so no test.html is written and no program folder is needed.
        queue.setKeepsScratchCopy(false);
        int yielded = 0;
        const QByteArray host = RequestQueue::hostOf(server.base());
        // The feed promises 5 requests for the host but yields two and then nothing.
        queue.addFeed(host, 5, [&]() -> std::optional<RequestQueue::Request> {
            if (yielded == 2)
                return std::nullopt;
            return RequestQueue::Request{server.base() + "/p", yielded++};
        });
        // planned counts the promised 5 before the start.
        QCOMPARE(queue.planned(), 5);
        QSignalSpy progress(&queue, &RequestQueue::progressed);
        QSignalSpy ended(&queue, &RequestQueue::finished);
        queue.start();
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.first().first().value<RequestQueue::End>(), RequestQueue::End::Done);
        QCOMPARE(server.requests().size(), 2);
        // Progress ends at 2 of 2, and planned drops to 2, the number actually asked.
        QCOMPARE(progress.last(), (QVariantList{2, 2}));
        QCOMPARE(queue.planned(), 2);
    }
};

ZANTHE_TEST(TestCountRun)
#include "tst_countrun.moc"
