#include "FetchWait.h"
#include "LoopbackHttp.h"
#include "NoPlaceForFiles.h"
#include "TestBytes.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/MainWindow.h"
#include "web/PageFetcher.h"
#include "web/ProgramFolder.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

using namespace zanthe;
using zanthe::test::fetchAndWait;
using zanthe::test::fileBytes;
using zanthe::test::LoopbackHttp;
using zanthe::test::parts;
using zanthe::test::QueueRun;

namespace {

const QByteArray ConnectionError = "Connection error, check if you are connected and url exists.";

QByteArray status(const MainWindow& w)
{
    return parts(w).statusText()->text().toUtf8();
}

} // namespace

class TestPageFetcher final : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    QString scratchPath() const { return m_dir->filePath("test.html"); }

    // The pages as a run asks them, on the window's session and limits, the
    // window showing the requests.
    static QueueRun fetchThrough(MainWindow& w, const QByteArrayList& urls)
    {
        return test::runQueue(parts(w).fetcher()->session(), urls, [&](RequestQueue& queue) {
            parts(w).runs()->showRunRequests(queue);
        });
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setProgramFolder(m_dir->path());
    }
    void cleanup() { setProgramFolder({}); }

    void completedFetch()
    {
        LoopbackHttp server;
        server.page("/page", "<html>\nfirst page\n</html>");
        server.page("/short", "x");
        MainWindow w;

        // The query goes out exactly as built: no second encoding, no "+"
        // turned into a blank.
        const QByteArray url = server.base() + "/page?q=%22c%2B%2B+%26+co%22&x=%C3%A9~";
        const QueueRun first = fetchThrough(w, {url});
        QVERIFY(first.done());
        QCOMPARE(first.pages, QByteArrayList{"<html>\r\nfirst page\r\n</html>\r\n"});
        // The status bar names the address (within the display's step).
        QTRY_COMPARE(status(w), "Getting URL: " + url + "...");
        QVERIFY(!w.stopRequested());
        QTRY_COMPARE(parts(w).gauge()->value(), parts(w).gauge()->maximum());
        QCOMPARE(fileBytes(scratchPath()), QByteArray("<html>\nfirst page\n</html>"));

        const QList<LoopbackHttp::Seen> seen = server.requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].target, QByteArray("/page?q=%22c%2B%2B+%26+co%22&x=%C3%A9~"));
        QCOMPARE(seen[0].header("Accept"), QByteArray("text/html, */*"));
        QCOMPARE(seen[0].header("Content-Type"), QByteArray("text/html"));
        QCOMPARE(seen[0].header("User-Agent"),
                 QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        // Compressed pages asked for, the connection kept.
        QVERIFY2(seen[0].header("Accept-Encoding").contains("gzip"),
                 seen[0].header("Accept-Encoding"));
        QVERIFY(seen[0].header("Connection").toLower() != "close");
        // Loopback is never proxied, so only the setting can show that the
        // environment's http_proxy is not followed to other hosts.
        QVERIFY(parts(w).fetcher()->proxy().isNone());

        // The next fetch rewrites the scratch file (this server closes every
        // connection after one answer, so a new one is opened).
        QCOMPARE(fetchThrough(w, {server.base() + "/short"}).pages, QByteArrayList{"x\r\n"});
        QCOMPARE(fileBytes(scratchPath()), QByteArray("x"));
        QCOMPARE(server.requests().size(), 2);
        QVERIFY(server.requests()[1].remotePort != seen[0].remotePort);
    }

    void pageText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("bare LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("no final line end") << QByteArray("a\nb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("LF CR is two line ends")
            << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
        QTest::newRow("cut at NUL")
            << QByteArray("ab\ncd\0ef\ngh", 11) << QByteArray("ab\r\ncd\r\n");
        QTest::newRow("NUL first") << QByteArray("\0abc", 4) << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("bytes unchanged")
            << QByteArray("caf\xe9 \xc3\xa9\t<b>") << QByteArray("caf\xe9 \xc3\xa9\t<b>\r\n");
        // Past the size kept in memory while it arrives, the page is read
        // back from the file: the same rule either way.
        QByteArray large;
        QByteArray largePage;
        for (int i = 0; large.size() <= 1024 * 1024; ++i) {
            large += "line " + QByteArray::number(i) + (i % 2 ? "\n" : "\r");
            largePage += "line " + QByteArray::number(i) + "\r\n";
        }
        QTest::newRow("larger than the copy kept") << large + "end" << largePage + "end\r\n";
    }
    void pageText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, page);
        LoopbackHttp server;
        server.page("/p", body);
        MainWindow w;
        const QueueRun run = fetchThrough(w, {server.base() + "/p"});
        QVERIFY(run.done());
        QCOMPARE(run.pages, QByteArrayList{page});
        // The scratch file holds the raw body.
        QCOMPARE(fileBytes(scratchPath()), body);
    }

    // A large page read back from the file asks between blocks whether to
    // go on, so a Stop during the read ends it after one block, not after
    // the whole page.
    void readBackStopsBetweenBlocks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("large.html");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray line(1023, 'x');
        for (int i = 0; i < 24 * 1024; ++i) // 24 MiB
            QVERIFY(file.write(line + '\n') == 1024);
        file.close();
        int asked = 0;
        const PageReadBack stopped = readScratchFile(path, [&] { return ++asked < 2; });
        QVERIFY(!stopped.ok);
        QVERIFY(stopped.page.isEmpty());
        QCOMPARE(asked, 2);
        QVERIFY2(stopped.error.startsWith("Stopped while"), stopped.error);
        asked = 0;
        const PageReadBack whole = readScratchFile(path, [&] { return ++asked > 0; });
        QVERIFY(whole.ok);
        QCOMPARE(whole.page.size(), qsizetype(24 * 1024 * 1025));
        QVERIFY(asked >= 48); // every block of both passes
    }

    void failure_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("404 answer") << 0;
        QTest::newRow("connection refused") << 1;
        QTest::newRow("server error") << 2;
        QTest::newRow("address that is not one") << 3;
    }
    void failure()
    {
        QFETCH(int, kind);
        LoopbackHttp server;
        server.page("/gone", "not here", 404);
        server.page("/broken", "oops", 500);
        const QByteArray urls[] = {
            server.base() + "/gone",
            "http://127.0.0.1:" + QByteArray::number(test::closedPort()) + "/x",
            server.base() + "/broken",
            server.base() + "/bad%zzquery",
        };
        MainWindow w;
        const QueueRun run = fetchThrough(w, {urls[kind]});
        QCOMPARE(run.end, RequestQueue::End::Failed);
        QVERIFY(run.pages.isEmpty());
        QCOMPARE(run.failure.status(), ConnectionError);
        QCOMPARE(run.failure.request.url, urls[kind]);
    }

    // start() returns at once; fetchEnded says how it went, with the
    // answer's status and the bytes written. No window, no nested loop.
    void asynchronousFetch_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<int>("kind");
        QTest::newRow("page") << QByteArray("/page") << true << 200
                              << int(FetchFailure::Kind::None);
        QTest::newRow("404") << QByteArray("/gone") << false << 404
                             << int(FetchFailure::Kind::HttpStatus);
    }
    void asynchronousFetch()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, ok);
        QFETCH(int, httpStatus);
        QFETCH(int, kind);
        LoopbackHttp server;
        server.page("/page", "<html>page</html>");
        server.page("/gone", "not here", 404);
        PageFetcher fetcher;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QList<FetchResult> ended;
        connect(&fetcher, &PageFetcher::fetchEnded, this,
                [&](const FetchResult& r) { ended << r; });
        QVERIFY(fetcher.start(server.base() + path, &out));
        QVERIFY(fetcher.isBusy());
        QVERIFY(ended.isEmpty());
        // One fetch at a time, the running one untouched.
        QVERIFY(!fetcher.start(server.base() + "/page", &out));
        QTRY_COMPARE(ended.size(), 1);
        const FetchResult r = ended[0];
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.httpStatus, httpStatus);
        QCOMPARE(int(r.failure.kind), kind);
        QCOMPARE(r.bytes, out.data().size());
        QVERIFY(r.wireBytes > r.bytes);
        if (ok)
            QCOMPARE(out.data(), QByteArray("<html>page</html>"));
        else
            QCOMPARE(r.reason(), QString("The server answered 404 Not Found"));
        QVERIFY(!fetcher.isBusy());
        QCOMPARE(server.requests().size(), 1);
    }

    // A stopped asynchronous fetch ends at once, as stopped.
    void asynchronousAbort()
    {
        LoopbackHttp server;
        server.slowPage("/slow", "first\n", "more\n", 100, 20);
        PageFetcher fetcher;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QList<FetchResult> ended;
        connect(&fetcher, &PageFetcher::fetchEnded, this,
                [&](const FetchResult& r) { ended << r; });
        connect(&fetcher, &PageFetcher::transferProgress, &fetcher, &PageFetcher::abort);
        QVERIFY(fetcher.start(server.base() + "/slow", &out));
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(!ended[0].ok);
        QCOMPARE(ended[0].failure.kind, FetchFailure::Kind::Stopped);
        QVERIFY(out.data().startsWith("first\n"));
        QTest::qWait(150);
        QCOMPARE(ended.size(), 1);
    }

    void redirectAndCookies()
    {
        LoopbackHttp server;
        server.page("/start", "moved", 302,
                    {{"Location", "/final"}, {"Set-Cookie", "first=1; Path=/"}});
        server.page("/final", "final page", 200, {{"Set-Cookie", "second=2; Path=/"}});
        server.page("/next", "next page");
        MainWindow w;
        QCOMPARE(fetchThrough(w, {server.base() + "/start"}).pages,
                 QByteArrayList{"final page\r\n"});
        QCOMPARE(fileBytes(scratchPath()), QByteArray("final page"));
        QVERIFY(fetchThrough(w, {server.base() + "/next"}).done());

        const QList<LoopbackHttp::Seen> seen = server.requests();
        QCOMPARE(server.targets(), (QByteArrayList{"/start", "/final", "/next"}));
        // The followed request keeps the program's headers.
        QCOMPARE(seen[1].header("User-Agent"),
                 QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        const QByteArray cookies = seen[2].header("Cookie");
        QVERIFY2(cookies.contains("first=1") && cookies.contains("second=2"), cookies);
    }

    // A request's own headers reach its server, in place of a fixed one of
    // the same name, and follow a redirect on the same host only: a key for
    // one server is not handed to the next. A line break in one is refused
    // before anything is sent.
    void requestHeaders()
    {
        LoopbackHttp server;
        LoopbackHttp other;
        server.page("/start", "moved", 302, {{"Location", "/same"}});
        server.page("/same", "moved on", 302, {{"Location", other.base() + "/away"}});
        other.page("/away", "final page");
        PageFetcher fetcher;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QList<FetchResult> ended;
        connect(&fetcher, &PageFetcher::fetchEnded, this,
                [&](const FetchResult& r) { ended << r; });
        const QByteArrayList headers{"X-Api-Key: k-123", "Accept: application/json"};
        QVERIFY(fetcher.start(server.base() + "/start", &out, headers));
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(ended[0].ok);
        const QList<LoopbackHttp::Seen> asked = server.requests();
        QCOMPARE(asked.size(), 2);
        for (const LoopbackHttp::Seen& seen : asked) {
            QCOMPARE(seen.header("X-Api-Key"), QByteArray("k-123"));
            QCOMPARE(seen.header("Accept"), QByteArray("application/json"));
        }
        QCOMPARE(other.requests().size(), 1);
        QVERIFY(!other.requests()[0].headers.contains("x-api-key"));
        QCOMPARE(other.requests()[0].header("Accept"), QByteArray("text/html, */*"));

        for (const QByteArray& injected :
             {QByteArray("X-Api-Key: k\r\nX-Evil: 1"), QByteArray("X-Api-Key: k\nX-Evil: 1")}) {
            QVERIFY(!fetcher.start(server.base() + "/start", &out, {injected}));
            QCOMPARE(fetcher.failure().kind, FetchFailure::Kind::Client);
        }
        QCOMPARE(server.requests().size(), 2);
    }

    // A stop while the body arrives ends the transfer at once, as stopped;
    // one whose body had already arrived whole ends as it would have.
    void stopDuringTransfer_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kind");
        QTest::newRow("body still arriving")
            << true << 200 << false << int(FetchFailure::Kind::Stopped);
        QTest::newRow("body complete") << false << 200 << true << int(FetchFailure::Kind::None);
        // An error page is a failed fetch however its transfer ends.
        QTest::newRow("error page complete")
            << false << 404 << false << int(FetchFailure::Kind::HttpStatus);
    }
    void stopDuringTransfer()
    {
        QFETCH(bool, slow);
        QFETCH(int, httpStatus);
        QFETCH(bool, ok);
        QFETCH(int, kind);
        LoopbackHttp server;
        // 10 s whole: a stop that waited for the end is told apart from one
        // honoured at once even on a loaded machine.
        server.slowPage("/slow", "first piece\n", "more\n", 100, 100);
        server.page("/whole", "whole body\n", httpStatus);
        PageFetcher fetcher;
        bool nestedRefused = false;
        connect(&fetcher, &PageFetcher::transferProgress, this, [&] {
            // Two fetches never share the fetcher: the running one goes on.
            QBuffer other;
            other.open(QIODevice::WriteOnly);
            nestedRefused = !fetcher.start(server.base() + "/whole", &other) && fetcher.isBusy();
            fetcher.abort();
        });
        QElapsedTimer clock;
        clock.start();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const FetchResult r =
            fetchAndWait(fetcher, server.base() + (slow ? "/slow" : "/whole"), &out);
        QVERIFY2(clock.elapsed() < 5000, "the stop did not end the transfer");
        QVERIFY(nestedRefused);
        QCOMPARE(r.ok, ok);
        QCOMPARE(int(r.failure.kind), kind);
        // The output holds what arrived.
        const QByteArray arrived = out.data();
        if (slow)
            QVERIFY2(arrived.startsWith("first piece\n") && arrived.size() < 12 + 5 * 10, arrived);
        else
            QCOMPARE(arrived, QByteArray("whole body\n"));
        QCOMPARE(server.requests().size(), 1);
    }

    // A run stopped before its request goes out: nothing is sent, so a
    // silent server cannot hold it, and the earlier page stays.
    void stopBeforeRequest()
    {
        LoopbackHttp server;
        server.slowPage("/silent", "", "", 0, 0);
        QFile old(scratchPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier page");
        old.close();
        MainWindow w;
        const QueueRun run = test::runQueue(
            parts(w).fetcher()->session(), {server.base() + "/silent"}, [](RequestQueue& queue) {
                QObject::connect(&queue, &RequestQueue::requestStarted, &queue,
                                 &RequestQueue::stop);
            });
        QVERIFY(!run.timedOut);
        QCOMPARE(run.end, RequestQueue::End::Stopped);
        QVERIFY(run.pages.isEmpty());
        QTest::qWait(100);
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(fileBytes(scratchPath()), QByteArray("earlier page"));
    }

    // The application quitting is not held up by a fetch under way (the
    // program never waits for one); the fetch ends when stopped.
    void applicationQuitsDuringFetch()
    {
        LoopbackHttp server;
        server.slowPage("/slow", "first\n", "more\n", 100, 100); // 10 s whole
        PageFetcher fetcher;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QList<FetchResult> ended;
        connect(&fetcher, &PageFetcher::fetchEnded, this,
                [&](const FetchResult& r) { ended << r; });
        connect(&fetcher, &PageFetcher::transferProgress, qApp, &QCoreApplication::quit);
        QVERIFY(fetcher.start(server.base() + "/slow", &out));
        QElapsedTimer clock;
        clock.start();
        qApp->exec();
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(fetcher.isBusy());
        QVERIFY(ended.isEmpty());
        fetcher.abort();
        QCOMPARE(ended.size(), 1);
        QVERIFY(!ended[0].ok);
        QCOMPARE(ended[0].failure.kind, FetchFailure::Kind::Stopped);
        QVERIFY(!fetcher.isBusy());
    }

    void scratchFilePlace()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath("plain-file");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString program = dir.filePath("program");
        const QString cache = dir.filePath("cache/deeper");
        QVERIFY(QDir().mkpath(program));

        const auto at = [](const QString& folder) { return [folder] { return folder; }; };
        {
            ScratchFile s = createScratchFile(program, at(cache));
            QVERIFY(s.isOpen());
            QCOMPARE(s.fileName(), program + "/test.html");
            s.device()->write("a longer first page");
        }
        QCOMPARE(fileBytes(program + "/test.html"), QByteArray("a longer first page"));
        {
            // Written beside the file and put in its place when closed: an
            // older page stays whole until then, never mixed with the new.
            ScratchFile s = createScratchFile(program, at(cache));
            s.device()->write("short");
            QCOMPARE(fileBytes(program + "/test.html"), QByteArray("a longer first page"));
            QVERIFY(s.close());
            QVERIFY(s.close()); // harmless when closed
            QCOMPARE(fileBytes(program + "/test.html"), QByteArray("short"));
            const PageReadBack text = s.pageText();
            QVERIFY(text.ok);
            QCOMPARE(text.page, QByteArray("short\r\n"));
        }
        {
            // Dropped: the older page stays, and nothing is left beside it.
            ScratchFile s = createScratchFile(program, at(cache));
            s.device()->write("never whole");
            s.discard();
            QCOMPARE(fileBytes(program + "/test.html"), QByteArray("short"));
            QCOMPARE(QDir(program).entryList(QDir::Files | QDir::Hidden), QStringList{"test.html"});
        }
        {
            // A folder that cannot take the file: the cache folder instead.
            ScratchFile s = createScratchFile(blocker + "/sub", at(cache));
            QVERIFY(s.isOpen());
            QCOMPARE(s.fileName(), cache + "/test.html");
        }
        {
            ScratchFile s = createScratchFile(blocker + "/sub", at(blocker + "/cache"));
            QVERIFY(!s.isOpen());
            QVERIFY2(s.error().startsWith("Cannot create the scratch file"), s.error());
            QVERIFY2(s.error().contains((blocker + "/sub/test.html").toUtf8()), s.error());
            QVERIFY2(s.error().contains((blocker + "/cache/test.html").toUtf8()), s.error());
        }
    }

    // The page copy is the user's alone (0600 under a umask of 022), and
    // it goes to the user's cache folder, made 0700, wherever the program's
    // folder is not the user's own: another owner's, or one its owner may
    // not write (a package install), where a copy planted by someone else
    // would otherwise fail every fetch.
    void scratchFilePrivate_data()
    {
        QTest::addColumn<int>("owner"); // -1: the user running the test
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("inCache");
        QTest::newRow("own folder") << -1 << 0755 << false;
        QTest::newRow("not writable") << -1 << 0555 << true;
        QTest::newRow("another owner's") << 65534 << 0755 << true;
        QTest::newRow("another owner's, open to all") << 65534 << 01777 << true;
    }
    void scratchFilePrivate()
    {
        QFETCH(int, owner);
        QFETCH(int, mode);
        QFETCH(bool, inCache);
        if (owner >= 0 && ::geteuid() != 0)
            QSKIP("only root can give a folder to another owner");
        QTemporaryDir dir;
        const QString program = dir.filePath("program");
        const QString cache = dir.filePath("home/.cache/zanthe");
        QVERIFY(QDir().mkpath(program));
        // Planted by the folder's owner, who is not always the user.
        QFile planted(program + "/test.html");
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        const QByteArray native = QFile::encodeName(program);
        QCOMPARE(::chown(QFile::encodeName(planted.fileName()).constData(),
                         owner >= 0 ? uid_t(owner) : ::geteuid(), gid_t(-1)),
                 0);
        QCOMPARE(::chown(native.constData(), owner >= 0 ? uid_t(owner) : ::geteuid(), gid_t(-1)),
                 0);
        QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
        auto restore = qScopeGuard([&] { ::chmod(native.constData(), 0755); });
        const mode_t oldMask = ::umask(022);
        auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        {
            ScratchFile s = createScratchFile(program, [cache] { return cache; });
            QVERIFY2(s.isOpen(), s.error());
            QCOMPARE(s.fileName(), (inCache ? cache : program) + "/test.html");
            s.device()->write("page");
            QVERIFY2(s.close(), s.error());
        }
        const auto modeOf = [](const QString& path) {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                           : 0;
        };
        const QString written = (inCache ? cache : program) + "/test.html";
        QCOMPARE(fileBytes(written), QByteArray("page"));
        QCOMPARE(modeOf(written), mode_t(0600));
        if (inCache) {
            QCOMPARE(modeOf(cache), mode_t(0700));
            QCOMPARE(modeOf(dir.filePath("home/.cache")), mode_t(0700));
        }
    }

    // Neither the program's folder nor the cache folder can take the file:
    // the fetch fails like a connection error, with a text naming the file.
    void scratchFileUnavailable()
    {
        LoopbackHttp server;
        server.page("/p", "page");
        const test::NoPlaceForFiles nowhere(QDir(m_dir->path()));
        QVERIFY(nowhere.created);
        const QString& blocker = nowhere.blocker;
        MainWindow w;
        const QueueRun run = fetchThrough(w, {server.base() + "/p"});
        QCOMPARE(run.end, RequestQueue::End::Failed);
        QVERIFY(run.pages.isEmpty());
        const QByteArray said = run.failure.status();
        QVERIFY2(said.startsWith("Cannot create the scratch file \"" + blocker.toUtf8() +
                                 "/program/test.html\" ("),
                 said);
        QVERIFY(server.requests().isEmpty());
    }
};

ZANTHE_TEST(TestPageFetcher)
#include "tst_pagefetcher.moc"
