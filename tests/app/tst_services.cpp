/*
 * Tests how the main window takes its search services from services.ini and from settings given in
 * code. It covers which file is read, how an unusable file is reported, and how counts, request
 * pacing, Stop, proxy and user agent reach local test servers. It also covers how suggestion
 * sources fill the table. Each test gets a fresh temporary folder, made the program folder in
 * init, and writes services.ini there with writeServices before calling window(), because the
 * window is inspected right after it is built and shown. The local servers log every request
 * target, so tests compare the exact addresses sent. A Dialogs object, while alive, answers the
 * search-type dialog and counts any other dialog.
 */
#include "DialogWidgets.h"
#include "SearchEngineServer.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/MainWindow.h"
#include "dialogs/ImageView.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SearchTypeDialog.h"
#include "research/RequestQueue.h"
#include "research/ServicesConfig.h"
#include "table/KeywordTableModel.h"
#include "web/ProgramFolder.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QTimer>
#include <sys/stat.h>

using namespace zanthe;
using namespace zanthe::test;

namespace {

// The Select Search Type dialog answers "precise"; any other dialog (a
// security image, say) is counted and cancelled.
struct Dialogs {
    // How many dialogs other than the search-type dialog reached the hook; tests expect 0 to show
    // that no security image was asked for during the run.
    int others = 0;
    Dialogs()
    {
        // The hook is installed for the object's lifetime and removed in the destructor, so a
        // Dialogs must outlive every run its test starts.
        setModalHook([this](QDialog* d) {
            if (auto* s = qobject_cast<SearchTypeDialog*>(d)) {
                // Both boxes are set explicitly, so the choice is precise whatever the dialog
                // preselects; the expected targets then carry quoted queries such as
                // %22golf+clubs%22.
                widgets(*s).preciseBox()->setChecked(true);
                widgets(*s).broadBox()->setChecked(false);
                QTest::mouseClick(widgets(*s).okButton(), Qt::LeftButton);
                return;
            }
            ++others;
            // Rejecting lets the run go on instead of blocking on a modal dialog that nothing
            // would answer.
            d->reject();
        });
    }
    ~Dialogs() { setModalHook({}); }
};

// The results-count markup of today's engines, as the demo service serves it.
QByteArray countSpanPage(const QByteArray& count)
{
    // The count sits inside the sb_count span between "About " and " results", the same markers
    // countsFromFile writes as LeadIn, Before and After.
    return "<html><body><div id=\"b_tween\"><span class=\"sb_count\">About " + count +
           " results</span></div>\n<ol id=\"b_results\"></ol></body></html>\n";
}

} // namespace

class TestServices final : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Replaced by each window() call and reset in cleanup before the program folder is cleared.
    std::unique_ptr<MainWindow> m_window;

    void writeServices(const QByteArray& text)
    {
        // The file goes into the current test's temporary program folder under the name the
        // program looks for there.
        QFile file(m_dir->filePath(ServicesFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    MainWindow& window()
    {
        // A new window is built on each call, so services.ini must be written before it; status
        // checks then read what construction and showing left on the status line.
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        return *m_window;
    }

private slots:
    void init()
    {
        // A new folder per test, so no services file from an earlier test can be found.
        m_dir = std::make_unique<QTemporaryDir>();
        setProgramFolder(m_dir->path());
    }
    void cleanup()
    {
        // The window goes first, while the program folder it was built with is still set.
        m_window.reset();
        setProgramFolder({});
    }

    // The user's own file comes before the one beside the program; a file
    // named on the command line before both, and one missing is said.
    void servicesFileOrder_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("statusStart");
        // With no named file the expected path is under the XDG config folder, though a services
        // file also sits beside the program; %1 is later filled with the temporary folder in
        // native separators.
        QTest::newRow("the user's own") << QString() << "Services read from %1/config/";
        QTest::newRow("named") << "named.ini"
                               << "Services read from %1/named.ini";
        // Only this row leaves the named file uncreated, so the status must name the missing path
        // instead of falling back silently.
        QTest::newRow("named, missing") << "missing.ini"
                                        << "The services file %1/missing.ini does not exist";
    }

    void servicesFileOrder()
    {
        QFETCH(QString, named);
        QFETCH(QString, statusStart);
        // The old value is kept so the scope guard can put it back even when a check fails
        // partway.
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir->filePath("config").toUtf8());
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_CONFIG_HOME", oldConfig);
            MainWindow::setNamedServicesFile({});
        });
        // The same text goes to every location, so only the path quoted in the status tells which
        // file was read.
        writeServices("[Requests]\nDelayMs=1\n");
        QVERIFY(QDir(m_dir->path()).mkpath("config/keyword-zanthe"));
        // The user's own copy lives under the redirected config folder, in the program's own
        // subfolder.
        QVERIFY(QFile::copy(m_dir->filePath(ServicesFileName),
                            m_dir->filePath("config/keyword-zanthe/services.ini")));
        // The named copy exists only for the "named.ini" row; the "missing.ini" row names a file
        // never written.
        if (named == "named.ini")
            QVERIFY(QFile::copy(m_dir->filePath(ServicesFileName), m_dir->filePath(named)));
        if (!named.isEmpty())
            MainWindow::setNamedServicesFile(m_dir->filePath(named));
        MainWindow& w = window();
        // For example, "Services read from %1/named.ini" with a temporary folder F becomes
        // "Services read from F/named.ini", with F in the platform's separators.
        const QString start = statusStart.arg(QDir::toNativeSeparators(m_dir->path()));
        // A prefix check, because the first row expects only the config folder part of the path.
        QVERIFY2(QString::fromUtf8(status(w)).startsWith(start), status(w).constData());
    }

    // services.ini as no editor would leave it: the window starts at once
    // with the built-in values and says why on one status line.
    void servicesFileFaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("statusStart");
        const QByteArray unread = "services.ini cannot be read (";
        // A FIFO and a link to /dev/zero must both be reported as not regular files, and the
        // window must still come up.
        QTest::newRow("FIFO") << "fifo" << unread + "Not a regular file)";
        QTest::newRow("link to /dev/zero") << "zero" << unread + "Not a regular file)";
        // 40LL << 30 is 42949672960, the exact size the status has to quote.
        QTest::newRow("40 GB sparse file") << "sparse" << unread + "Too large: 42949672960 bytes";
        // "[Msn]\n" is 6 bytes, then ";" and (1 << 20) - 7 = 1048569 x's, then "\n": 6 + 1 +
        // 1048569 + 1 = 1048577, one byte over 1 MiB.
        QTest::newRow("just over 1 MiB") << "large" << unread + "Too large: 1048577 bytes";
        // 5000 lines Key0=1 to Key4999=1, none of them a key of [Msn]; the status starts with the
        // first.
        QTest::newRow("thousands of misspelt keys")
            << "misspelt" << QByteArray("services.ini [Msn] Key0: not a key of this section");
    }
    void servicesFileFaults()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, statusStart);
        const QString path = m_dir->filePath(ServicesFileName);
        if (kind == "fifo") {
            // The pipe is created at the services path itself; mkfifo returns 0 on success.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (kind == "sparse") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize sets the length without writing data, so the file reports 40 GiB while
            // costing little disk space where the filesystem supports sparse files.
            QVERIFY(file.resize(40LL << 30));
        } else if (kind == "large") {
            writeServices("[Msn]\n;" + QByteArray((1 << 20) - 7, 'x') + '\n');
        } else {
            QByteArray text = "[Msn]\n";
            for (int i = 0; i < 5000; ++i)
                text += "Key" + QByteArray::number(i) + "=1\n";
            writeServices(text);
        }
        MainWindow& w = window();
        QVERIFY2(status(w).startsWith(statusStart), status(w).constData());
        if (kind == "misspelt") {
            // Only the first ten unknown keys are named, Key0 to Key9; the other 5000 - 10 = 4990
            // are summed up by count at the end.
            QCOMPARE(status(w).count("not a key of this section"), 10);
            QVERIFY(status(w).endsWith("services.ini [Msn] Key9: not a key of this section; it "
                                       "is ignored. and 4990 more"));
        } else {
            // Each unreadable case ends with the same sentence, confirming the window fell back to
            // its built-in values.
            QVERIFY(status(w).endsWith("the built-in values are used."));
        }
    }

    // A column pointed at a new page format by services.ini alone: address,
    // query, quote and markers come from the file; a bad value is named in
    // the status bar at start and its built-in value is used.
    void countsFromFile()
    {
        SearchEngineServer server;
        // The stock server answers only these encoded queries: %27 is the quote the file sets for
        // the first section, %22 the one the second section keeps.
        server.count(SearchEngineServer::Google, "%27golf+clubs%27", "1,000");
        server.count(SearchEngineServer::Yahoo, "%22golf+clubs%22", "2,000");
        // Any other target gets a count of "0", so 1,230,000 in the table proves the window built
        // exactly this target; the octet-stream type shows the page is read whatever type it is
        // served with.
        server.http.on("/bing/search", [](const httplib::Request& req, httplib::Response& res) {
            const bool known = req.target == "/bing/search?q=%22golf+clubs%22";
            res.set_content(countSpanPage(known ? "1,230,000" : "0").toStdString(),
                            "application/octet-stream");
        });
        // base() is the scheme, host and port of the loopback server, so every URL in the file
        // points there.
        const QByteArray base = server.http.base();
        // The Msn URL ends in a slash and its Query starts with one; the expected target
        // /bing/search?q= shows they join with a single slash.
        writeServices("; written by hand from docs/services.md\n"
                      "[Google]\nURL = " +
                      base +
                      "/google\nQuote = %27\n"
                      "[Yahoo]\nURL = " +
                      base +
                      "/yahoo\n"
                      "[Msn]\nURL = " +
                      base +
                      "/bing/\nQuery = /search?q=\n"
                      "LeadIn = class=\"sb_count\"\nBefore = \"About \"\nAfter = \" results\"\n"
                      "[Requests]\nDelayMs = soon\n");
        Dialogs dialogs;
        MainWindow& w = window();
        // A value that is not a number is reported with its text at the start of the status.
        QVERIFY2(status(w).startsWith("services.ini [Requests] DelayMs: \"soon\""),
                 status(w).constData());
        // After the bad DelayMs the delay is 0, so the run goes unpaced.
        QCOMPARE(w.services().requests.pacing.delayMs, 0);

        addRows(w, {"golf clubs"});
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        // One request per engine for the single row, in column order.
        QCOMPARE(server.http.targets(), (QByteArrayList{"/google/search?q=%27golf+clubs%27",
                                                        "/yahoo/search?p=%22golf+clubs%22",
                                                        "/bing/search?q=%22golf+clubs%22"}));
        // Row 0's three engine cells, in column order.
        QCOMPARE(engineTexts(w, 0), (QByteArrayList{"1,000", "2,000", "1,230,000"}));
        // Only the search-type dialog opened, so no security image was asked for.
        QCOMPARE(dialogs.others, 0);
    }

    // Between two requests of one run the server sees at least the delay;
    // the status says that the run waits.
    void pausesAtServer()
    {
        SearchEngineServer server;
        Dialogs dialogs;
        MainWindow& w = window();
        // server.engines() points all three columns at the stock server.
        w.setEngines(server.engines());
        ServicesConfig services = w.services();
        // The services are copied, changed and handed back through useServices; 250 ms is the
        // delay the server-side gaps are checked against.
        services.requests.pacing = {250, 100};
        w.useServices(services);
        addRows(w, {"a", "b"});
        qint64 now = 0; // the second run's click well after the first run's end
        // The lambda reads now by reference, so raising now later changes the time the window
        // sees.
        WindowParts::setRunClock(w, [&now] { return now; });

        QByteArrayList waits;
        QTimer sample;
        // Sampling every 10 ms records each distinct Waiting text; a pause of at least 250 ms is
        // seen many times but stored once.
        connect(&sample, &QTimer::timeout, [&] {
            if (status(w).startsWith("Waiting") && !waits.contains(status(w)))
                waits << status(w);
        });
        sample.start(10);
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        sample.stop();

        const QList<LoopbackHttp::Seen> seen = server.http.requests();
        // Two rows times three engines.
        QCOMPARE(seen.size(), 6);
        for (int i = 1; i < seen.size(); ++i) {
            // Gaps are measured between arrival times at the server, so delivery and timer delays
            // only make them longer than the configured pause.
            const auto gap =
                std::chrono::duration_cast<std::chrono::milliseconds>(seen[i].at - seen[i - 1].at);
            QVERIFY2(gap.count() >= 250, qPrintable(QString::number(gap.count())));
        }
        // The whole run shows a single distinct waiting text.
        QCOMPARE(waits, QByteArrayList{"Waiting 1 s before the next request\xE2\x80\xA6"});

        // The next run sends its first request at once: its first pause
        // comes after a request, never before.
        server.http.clearLog();
        // -1 means no pause seen yet; only the first Waiting status stores the request count. The
        // first sampling lambda stays connected as well.
        qsizetype requestsAtFirstPause = -1;
        connect(&sample, &QTimer::timeout, [&] {
            if (requestsAtFirstPause < 0 && status(w).startsWith("Waiting"))
                requestsAtFirstPause = server.http.requests().size();
        });
        sample.start(10);
        // Moving the fake clock on by StopEchoMs places the second click that long after the first
        // run.
        now += RunGuard::StopEchoMs;
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        sample.stop();
        QCOMPARE(server.http.requests().size(), 6);
        // At least one request was logged before the first Waiting text appeared.
        QVERIFY2(requestsAtFirstPause >= 1, qPrintable(QString::number(requestsAtFirstPause)));
    }

    // A Stop click during a long pause ends the run at once; the next
    // request never goes out.
    void stopInPause()
    {
        SearchEngineServer server;
        Dialogs dialogs;
        MainWindow& w = window();
        w.setEngines(server.engines());
        ServicesConfig services = w.services();
        // A 5000 ms pause, far longer than the test waits, so an end of run before it can only
        // come from the Stop click.
        services.requests.pacing = {5000, 0};
        w.useServices(services);
        addRows(w, {"a"});

        QByteArray shown;
        std::optional<MainWindow::Run> runAfterClick;
        // WhenReady runs its action once the condition holds, here the first Waiting status.
        // During a run the Gather Data button acts as Stop, and the test checks afterwards that
        // its text is back.
        WhenReady stop([&] { return status(w).startsWith("Waiting"); },
                       [&] {
                           shown = status(w);
                           QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
                           // Seen once the events the click left are handled.
                           QMetaObject::invokeMethod(
                               &w, [&] { runAfterClick = w.currentRun(); }, Qt::QueuedConnection);
                       });
        // Starts the run; one row against three engines would make three requests if nothing
        // stopped it.
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        // Over as soon as the click's handling returned to the event loop,
        // not at the pause's end.
        QCOMPARE(runAfterClick, std::optional(MainWindow::Run::None));
        QCOMPARE(shown, QByteArray("Waiting 5 s before the next request\xE2\x80\xA6"));
        // Only the request before the pause went out.
        QCOMPARE(server.http.requests().size(), 1);
        // The stopped run leaves its own status text and no current run.
        QCOMPARE(status(w), QByteArray("Process aborted!"));
        QCOMPARE(w.currentRun(), MainWindow::Run::None);
        QCOMPARE(parts(w).gatherDataButton()->text(), QString("Gather Data"));
    }

    // With a proxy set, every request of the run goes to it (as an absolute
    // address: the engines' own port is closed), with the user agent set.
    void proxySeesEveryRequest()
    {
        // The proxy serves pages under full addresses on the port closedPort() returns, so counts
        // can arrive only through the proxy.
        LoopbackHttp proxy;
        const QByteArray engines = "http://127.0.0.1:" + QByteArray::number(closedPort());
        proxy.page(engines + "/google/search", googlePage("10"));
        proxy.page(engines + "/yahoo/search", yahooPage("20"));
        proxy.page(engines + "/msn/results.aspx", msnPage("30"));

        Dialogs dialogs;
        MainWindow& w = window();
        SearchEngines asked = w.engines();
        asked[0].url = engines + "/google";
        asked[1].url = engines + "/yahoo";
        asked[2].url = engines + "/msn";
        w.setEngines(asked);
        ServicesConfig services = w.services();
        // The proxy's port is the text after the last ':' of its base address.
        services.requests.proxy = QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1",
                                                quint16(proxy.base().split(':').last().toInt()));
        services.requests.userAgent = "ZantheTest/2.0";
        w.useServices(services);
        addRows(w, {"golf"});
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));

        // The proxy logs full addresses on the closed port, one per engine in column order, each
        // with the quoted keyword.
        QCOMPARE(proxy.targets(), (QByteArrayList{engines + "/google/search?q=%22golf%22",
                                                  engines + "/yahoo/search?p=%22golf%22",
                                                  engines + "/msn/results.aspx?q=%22golf%22"}));
        // Every request carried the user agent set in the services.
        for (const LoopbackHttp::Seen& s : proxy.requests())
            QCOMPARE(s.header("User-Agent"), QByteArray("ZantheTest/2.0"));
        QCOMPARE(engineTexts(w, 0), (QByteArrayList{"10", "20", "30"}));
    }

    // The security image goes through the proxy too.
    void imageThroughProxy()
    {
        // A 20×10 blue image saved as PNG into memory; these bytes are the page the proxy serves.
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        picture.save(&png, "PNG");
        LoopbackHttp proxy;
        const QByteArray address =
            "http://127.0.0.1:" + QByteArray::number(closedPort()) + "/challenge.png";
        proxy.page(address, png.data());

        ImageView view;
        view.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1",
                                    quint16(proxy.base().split(':').last().toInt())));
        QSignalSpy finished(&view, &ImageView::loadFinished);
        // fromEncoded keeps the address exactly as written, matching the key the proxy page was
        // stored under.
        view.navigate(QUrl::fromEncoded(address));
        // Waits up to 5 s for loadFinished; the Shown state then confirms the bytes were decoded
        // as an image.
        QVERIFY(finished.wait(5000));
        QCOMPARE(view.state(), ImageView::State::Shown);
        QCOMPARE(proxy.targets(), QByteArrayList{address});
    }

    // Gather Keywords from an OpenSearch endpoint: the seed, then the seed
    // and each letter; new phrases become rows in the order received, an
    // answer of another shape is skipped and named, no security image.
    void autocompleteSuggestions()
    {
        LoopbackHttp server;
        // Keys are the raw text after "?q=", so spaces appear as '+'. The "golf+a" answer repeats
        // golf balls and has extra trailing elements, "golf+b" is not JSON, and "golf+c" repeats
        // golf clubs and holds an escaped é.
        const QMap<QByteArray, QByteArray> answers = {
            {"golf", "[\"golf\",[\"golf clubs\",\"golf balls\",\"golf\"]]"},
            {"golf+a", "[\"golf a\",[\"golf apparel\",\"golf balls\"],[],{\"x\":1}]"},
            {"golf+b", "<html>busy, try later</html>"},
            {"golf+c", "[\"golf c\",[\"golf clubs\",\"golf carts\",\"caf\\u00e9 golf\"]]"},
        };
        server.on("/complete/search",
                  [answers](const httplib::Request& req, httplib::Response& res) {
                      const QByteArray target = QByteArray::fromStdString(req.target);
                      // Everything from just past "?q=" to the end of the target.
                      const QByteArray query = target.mid(target.indexOf("?q=") + 3);
                      // Every other query gets an empty suggestion list.
                      const QByteArray body = answers.value(query, "[\"x\",[]]");
                      res.set_content(body.toStdString(), "application/x-suggestions+json");
                  });
        // Format=opensearch selects the OpenSearch suggestions shape: an array of the query
        // followed by a list of phrases.
        writeServices("[Suggest]\nURL=" + server.base() + "/complete/search\nFormat=opensearch\n");
        Dialogs dialogs;
        MainWindow& w = window();
        w.setMainKeyword("golf");
        QTest::mouseClick(parts(w).gatherKeywordsButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));

        // The seed first, then the seed plus each letter from a to z: 27 requests.
        QByteArrayList expectedTargets{"/complete/search?q=golf"};
        for (char c = 'a'; c <= 'z'; ++c)
            expectedTargets << QByteArray("/complete/search?q=golf+") + c;
        QCOMPARE(server.targets(), expectedTargets);
        QByteArrayList rows;
        for (int r = 0; r < parts(w).model()->count(); ++r) {
            rows << parts(w).model()->text(r, KeywordTableModel::KeywordText);
            // The Searches column stays empty, because gathering keywords asks for no counts.
            QCOMPARE(parts(w).model()->text(r, KeywordTableModel::SearchesText), QByteArray());
        }
        QCOMPARE(rows, (QByteArrayList{"golf clubs", "golf balls", "golf", "golf apparel",
                                       "golf carts", "caf\xc3\xa9 golf"}));
        QCOMPARE(parts(w).itemCountText()->text(), QString("6 items listed"));
        // The answer that is not a list is named by its query in plain words.
        QCOMPARE(status(w),
                 QByteArray("Skipped answers that are not suggestion lists, for \"golf b\"."));
        QCOMPARE(dialogs.others, 0);
        QCOMPARE(w.currentRun(), MainWindow::Run::None);
    }

    // Two sources in services.ini: [Suggest] an OpenSearch list, [Suggest
    // Duck] a list of objects. Both are asked the seed and each letter, the
    // table lists their union once each (case and blanks aside), and a
    // keyword's tooltip names the sources that gave it.
    void twoSources()
    {
        LoopbackHttp server;
        // get_param_value decodes the parameter, so q holds "golf b" with a space rather than '+'.
        server.on("/complete/search", [](const httplib::Request& req, httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            const std::string body = q == "golf"     ? R"(["golf",["golf clubs","golf balls"]])"
                                     : q == "golf b" ? R"(["golf b",["golf bag"]])"
                                                     : R"(["x",[]])";
            res.set_content(body, "application/x-suggestions+json");
        });
        server.on("/duck/ac", [](const httplib::Request& req, httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            // "Golf  Balls" differs from "golf balls" only in case and a doubled blank, so it has
            // to merge with the first source's row.
            const std::string body =
                q == "golf"     ? R"([{"phrase":"Golf  Balls"},{"phrase":"golf tees"}])"
                : q == "golf b" ? R"([{"phrase":"golf bag"},{"phrase":"golf buggy"}])"
                                : "[]";
            res.set_content(body, "application/json");
        });
        // The test expects Path=[].phrase to take the phrase field of each object in the top-level
        // array.
        writeServices("[Suggest]\nURL=" + server.base() +
                      "/complete/search\nFormat=opensearch\n"
                      "[Suggest Duck]\nURL=" +
                      server.base() + "/duck/ac\nFormat=json\nPath=[].phrase\n");
        Dialogs dialogs;
        MainWindow& w = window();
        // The file has nothing to report: the status names the file read.
        QCOMPARE(status(w),
                 "Services read from " +
                     QDir::toNativeSeparators(m_dir->filePath(ServicesFileName)).toUtf8());
        w.setMainKeyword("golf");
        QTest::mouseClick(parts(w).gatherKeywordsButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));

        // A prefix match counts every target of each source, seed and letters alike.
        int openSearch = 0, duck = 0;
        for (const QByteArray& target : server.targets()) {
            openSearch += target.startsWith("/complete/search?q=golf");
            duck += target.startsWith("/duck/ac?q=golf");
        }
        // 1 + 26 per source, and 54 in all, so nothing else was asked.
        QCOMPARE(openSearch, 27);
        QCOMPARE(duck, 27);
        QCOMPARE(server.targets().size(), 54);
        const KeywordTableModel& model = *parts(w).model();
        QByteArrayList rows;
        QStringList tips;
        for (int r = 0; r < model.count(); ++r) {
            rows << model.text(r, KeywordTableModel::KeywordText);
            tips << model.data(model.index(r, KeywordTableModel::Keywords), Qt::ToolTipRole)
                        .toString();
        }
        // Both sources' seed answers come before either source's "b" answers, and golf bag from
        // both sources is one row.
        QCOMPARE(rows, (QByteArrayList{"golf clubs", "golf balls", "golf tees", "golf bag",
                                       "golf buggy"}));
        // "golf balls" came from both sources, the second time as "Golf  Balls".
        QCOMPARE(tips, (QStringList{"Sources: Suggest", "Sources: Suggest, Duck", "Sources: Duck",
                                    "Sources: Suggest, Duck", "Sources: Duck"}));
        QCOMPARE(parts(w).itemCountText()->text(), QString("5 items listed"));
        // The run ends with the standard completion text, so the two-source run reported no
        // skipped answers.
        QCOMPARE(status(w), QByteArray(RunCompletedText));
        QCOMPARE(dialogs.others, 0);
    }
};

ZANTHE_TEST(TestServices)
#include "tst_services.moc"
