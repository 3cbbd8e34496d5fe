#include "DialogWidgets.h"
#include "FaultServer.h"
#include "FetchWait.h"
#include "ModalScript.h"
#include "PostedClick.h"
#include "SearchEngineServer.h"
#include "TestBytes.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/MainWindow.h"
#include "dialogs/SearchTypeDialog.h"
#include "research/Endpoints.h"
#include "research/RequestQueue.h"
#include "table/KeywordTableModel.h"
#include "util/TextLines.h"
#include "web/PageFetcher.h"
#include "web/ProgramFolder.h"
#include "web/ProxyAddress.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QNetworkCookieJar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <brotli/encode.h>
#include <sys/mount.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

using namespace zanthe;
using zanthe::test::engineTexts;
using zanthe::test::FaultServer;
using zanthe::test::fetchAndWait;
using zanthe::test::fileBytes;
using zanthe::test::finishRun;
using zanthe::test::parts;
using zanthe::test::postClick;
using End = FaultServer::End;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizedBuild = true;
#else
constexpr bool SanitizedBuild = false;
#endif

namespace {

const QByteArray ConnectionError = "Connection error, check if you are connected and url exists.";
const QByteArray Completed = "Process completed sucessfull!";
// A Google result page as the count run reads it: "1,234" between the markers.
const QByteArray CountPage =
    "<html><font size=-1>Results 1 - 10 of about <b>1,234</b> for a</font></html>\n";

QByteArray statusOf(const MainWindow& w)
{
    return parts(w).statusText()->text().toUtf8();
}

QByteArray head(const QByteArray& statusLine, const QByteArray& headers = {})
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: text/html\r\n" + headers + "\r\n";
}

QByteArray length(qint64 n)
{
    return "Content-Length: " + QByteArray::number(n) + "\r\n";
}

QByteArray chunk(const QByteArray& data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// `data` in gzip format; `comment` goes into the header's comment field,
// which a reader of the decoded text never sees.
QByteArray gzip(const QByteArray& data, const QByteArray& comment = {})
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    gz_header header{};
    QByteArray text = comment;
    if (!comment.isEmpty()) {
        header.comment = reinterpret_cast<Bytef*>(text.data());
        deflateSetHeader(&z, &header);
    }
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + comment.size() + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// `data` in the zlib format (HTTP's deflate), or as a bare deflate stream.
QByteArray deflated(const QByteArray& data, bool bare = false)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, bare ? -15 : 15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QByteArray brotli(const QByteArray& data)
{
    size_t size = BrotliEncoderMaxCompressedSize(size_t(data.size()));
    QByteArray out(qsizetype(size), '\0');
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                          size_t(data.size()), reinterpret_cast<const uint8_t*>(data.constData()),
                          &size, reinterpret_cast<uint8_t*>(out.data()));
    out.truncate(qsizetype(size));
    return out;
}

QByteArray zstd(const QByteArray& data)
{
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(data.size()))), '\0');
    out.truncate(qsizetype(
        ZSTD_compress(out.data(), size_t(out.size()), data.constData(), size_t(data.size()), 3)));
    return out;
}

// Resident memory of this process in bytes, now and at its peak.
qint64 statusValue(const char* key)
{
    const QByteArray text = fileBytes("/proc/self/status");
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return -1;
    const QByteArray line = text.mid(at + qstrlen(key), text.indexOf('\n', at) - at);
    return line.simplified().split(' ').value(0).toLongLong() * 1024;
}
qint64 residentBytes()
{
    return statusValue("VmRSS:");
}

// Captures what is written to stderr while it lives.
class StderrCapture final {
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    QByteArray text()
    {
        restore();
        return fileBytes(m_file.fileName());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// Answers the Select Search Type dialog with its defaults (precise search).
test::ModalScript acceptSearchType()
{
    return test::ModalScript{[](QDialog* d) {
        if (auto* s = qobject_cast<SearchTypeDialog*>(d))
            QTest::mouseClick(test::widgets(*s).okButton(), Qt::LeftButton);
    }};
}

void pointEnginesAt(MainWindow& w, const QByteArray& base)
{
    SearchEngines engines = w.engines();
    for (SearchEngine& engine : engines)
        engine.url = base;
    w.setEngines(engines);
}

// One keyword row, every engine at `base`, a failed request not asked
// again, the window shown: ready for gatherOnce().
void readyToGather(MainWindow& w, const QByteArray& base)
{
    parts(w).model()->appendRow("1", {"a", "s1", "old g", "old y", "old m"});
    pointEnginesAt(w, base);
    ServicesConfig once = w.services();
    once.requests.pacing.retries = 0; // a retry would only repeat the case
    w.useServices(once);
    w.show();
}

// A Gather Data click, asking every row, and the run's end.
bool gatherOnce(MainWindow& w)
{
    test::ModalScript answers = acceptSearchType();
    answers.questionAnswer = QMessageBox::No; // ask every row, not only the missing
    QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
    return finishRun(w) && w.currentRun() == MainWindow::Run::None;
}

} // namespace

// What a misbehaving server, a full disk or a wrong address does to a fetch:
// each case through the fetcher and through a count run in the real window.
class TestFetchFaults final : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_mountPoint;

    QString scratchPath() const { return QDir(programFolder()).filePath("test.html"); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setProgramFolder(m_dir->path());
    }
    void cleanup()
    {
        if (!m_mountPoint.isEmpty())
            ::umount(QFile::encodeName(m_mountPoint).constData());
        m_mountPoint.clear();
        setProgramFolder({});
    }

    void faults_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("end");
        QTest::addColumn<QByteArray>("url");      // empty: the server
        QTest::addColumn<qint64>("sizeLimit");    // 0: the program's
        QTest::addColumn<bool>("ok");             // the fetch's result
        QTest::addColumn<QByteArray>("status");   // the status text
        QTest::addColumn<QByteArray>("reason");   // in the tooltip and on stderr
        QTest::addColumn<QByteArray>("fullBody"); // the scratch file holds a prefix
        QTest::addColumn<QByteArray>("google");   // the Google cell after a count run

        const int close = int(End::Close);
        const QByteArray none;
        const QByteArray overLimit = "The page is larger than the " +
                                     QByteArray::number(CountPage.size() - 1) + " bytes limit.";
        QTest::newRow("whole page, announced")
            << head("200 OK", length(CountPage.size())) << CountPage << close << none << 0LL << true
            << Completed << none << CountPage << QByteArray("1,234");
        QTest::newRow("whole page, until close")
            << head("200 OK") << CountPage << close << none << 0LL << true << Completed << none
            << CountPage << QByteArray("1,234");
        QTest::newRow("whole page, chunked")
            << head("200 OK", "Transfer-Encoding: chunked\r\n")
            << chunk(CountPage.left(30)) + chunk(CountPage.mid(30)) + "0\r\n\r\n"
            << close << none << 0LL << true << Completed << none << CountPage
            << QByteArray("1,234");
        // The whole count page arrives, but less than was announced.
        QTest::newRow("reset mid-body")
            << head("200 OK", length(100000)) << CountPage << int(End::Reset) << none << 0LL
            << false << ConnectionError << none << CountPage << QByteArray("old g");
        QTest::newRow("close before Content-Length")
            << head("200 OK", length(100000)) << CountPage << close << none << 0LL << false
            << ConnectionError << none << CountPage << QByteArray("old g");
        QTest::newRow("chunked, cut inside a chunk")
            << head("200 OK", "Transfer-Encoding: chunked\r\n") << chunk(CountPage) + "400\r\nmore"
            << close << none << 0LL << false << ConnectionError << none << CountPage + "more"
            << QByteArray("old g");
        QTest::newRow("chunked, cut before the last chunk")
            << head("200 OK", "Transfer-Encoding: chunked\r\n") << chunk(CountPage) << close << none
            << 0LL << false << ConnectionError << none << CountPage << QByteArray("old g");
        QTest::newRow("chunked, size not hex")
            << head("200 OK", "Transfer-Encoding: chunked\r\n")
            << chunk(CountPage.left(60)) + "zz\r\n" + CountPage.mid(60) + "\r\n0\r\n\r\n"
            << close << none << 0LL << false << ConnectionError << none << CountPage
            << QByteArray("old g");
        QTest::newRow("interim answer, then the page")
            << "HTTP/1.1 100 Continue\r\n\r\n" + head("200 OK", "Transfer-Encoding: chunked\r\n")
            << chunk(CountPage) + "0\r\nX-Trailer: 1\r\n\r\n"
            << close << none << 0LL << true << Completed << none << CountPage
            << QByteArray("1,234");
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << none << close
                                  << none << 0LL << false << ConnectionError
                                  << QByteArray("The server's answer is not valid HTTP") << none
                                  << QByteArray("old g");
        QTest::newRow("head past its limit")
            << head("200 OK", "X-Big: " + QByteArray(300 * 1024, 'a') + "\r\n") << CountPage
            << close << none << 0LL << false << ConnectionError
            << QByteArray("The server's answer is not valid HTTP") << none << QByteArray("old g");
        // libcurl takes the larger length, so the page is short of it.
        QTest::newRow("lengths that disagree")
            << head("200 OK", length(CountPage.size()) + length(CountPage.size() + 1)) << CountPage
            << close << none << 0LL << false << ConnectionError << QByteArray("announced bytes")
            << CountPage << QByteArray("old g");
        QTest::newRow("redirect loop")
            << head("302 Found", "Location: /again\r\n" + length(0)) << none << close << none << 0LL
            << false << ConnectionError << QByteArray("Too many redirects") << none
            << QByteArray("old g");
        QTest::newRow("empty 200") << head("200 OK", length(0)) << none << close << none << 0LL
                                   << true << Completed << none << none << QByteArray();
        QTest::newRow("204") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << none << close
                             << none << 0LL << true << Completed << none << none << QByteArray();
        QTest::newRow("500 with a body")
            << head("500 Internal Server Error", length(CountPage.size())) << CountPage << close
            << none << 0LL << false << ConnectionError
            << QByteArray("The server answered 500 Internal Server Error") << CountPage
            << QByteArray("old g");
        QTest::newRow("announced size over the limit")
            << head("200 OK", length(CountPage.size())) << CountPage << close << none
            << qint64(CountPage.size() - 1) << false << overLimit << none << CountPage
            << QByteArray("old g");
        QTest::newRow("unannounced size over the limit")
            << head("200 OK") << CountPage << close << none << qint64(CountPage.size() - 1) << false
            << overLimit << none << CountPage << QByteArray("old g");
        // The program's own limit, reached at loopback speed.
        QTest::newRow("endless body")
            << head("200 OK") << none << int(End::Endless) << none << 0LL << false
            << QByteArray("The page is larger than the 32 MiB limit.") << none
            << QByteArray(PageSizeLimit, 'x') << QByteArray("old g");
        QTest::newRow("silent server")
            << none << none << int(End::Hold) << none << 0LL << false << ConnectionError
            << QByteArray("Nothing arrived for 1 seconds.") << none << QByteArray("old g");
        QTest::newRow("silent after the head")
            << head("200 OK", length(100)) << QByteArray("<html>") << int(End::Hold) << none << 0LL
            << false << ConnectionError << QByteArray("Nothing arrived for 1 seconds.")
            << QByteArray("<html>") << QByteArray("old g");
        QTest::newRow("refused connection")
            << none << none << close << QByteArray("http://127.0.0.1:1") << 0LL << false
            << ConnectionError << QByteArray("Connection refused") << none << QByteArray("old g");
        QTest::newRow("file: address")
            << none << none << close << QByteArray("file:///etc/passwd?") << 0LL << false
            << ConnectionError << QByteArray("Only http and https addresses are fetched.") << none
            << QByteArray("old g");
        QTest::newRow("data: address")
            << none << none << close << QByteArray("data:text/html,1?") << 0LL << false
            << ConnectionError << QByteArray("Only http and https addresses are fetched.") << none
            << QByteArray("old g");
        // Compressed answers: the count is read from the decoded text, and
        // test.html holds that text.
        const QByteArray packed = gzip(CountPage);
        const QByteArray gz = "Content-Encoding: gzip\r\n";
        QTest::newRow("gzip page")
            << head("200 OK", gz + length(packed.size())) << packed << close << none << 0LL << true
            << Completed << none << CountPage << QByteArray("1,234");
        QTest::newRow("gzip page, chunked")
            << head("200 OK", gz + "Transfer-Encoding: chunked\r\n")
            << chunk(packed.left(20)) + chunk(packed.mid(20)) + "0\r\n\r\n"
            << close << none << 0LL << true << Completed << none << CountPage
            << QByteArray("1,234");
        const QByteArray fake = "<font size=-1>Results 1 - 10 of about <b>666</b> for a</font>";
        const QByteArray commented = gzip(CountPage, fake);
        QVERIFY(commented.contains(fake));
        QTest::newRow("gzip with a fake page in its comment")
            << head("200 OK", gz + length(commented.size())) << commented << close << none << 0LL
            << true << Completed << none << CountPage << QByteArray("1,234");
        // The checksum at its end is wrong: the text was all there, yet the
        // page does not count.
        QByteArray corrupt = packed;
        corrupt[corrupt.size() - 8] = char(corrupt[corrupt.size() - 8] ^ 0x5a);
        QTest::newRow("corrupt gzip body")
            << head("200 OK", gz + length(corrupt.size())) << corrupt << close << none << 0LL
            << false << ConnectionError << QByteArray("could not be decoded") << CountPage
            << QByteArray("old g");
        QTest::newRow("gzip announced, plain text sent")
            << head("200 OK", gz + length(CountPage.size())) << CountPage << close << none << 0LL
            << false << ConnectionError << QByteArray("could not be decoded") << none
            << QByteArray("old g");
        // A compressed page cut short is never read, whatever framed it.
        const QByteArray half = packed.left(packed.size() / 2);
        QTest::newRow("gzip cut in half, until close")
            << head("200 OK", gz) << half << close << none << 0LL << false << ConnectionError
            << QByteArray("The page arrived incomplete") << CountPage << QByteArray("old g");
        const QByteArray noTrailer = packed.chopped(8);
        QTest::newRow("gzip without its trailer, announced")
            << head("200 OK", gz + length(noTrailer.size())) << noTrailer << close << none << 0LL
            << false << ConnectionError << QByteArray("The page arrived incomplete") << CountPage
            << QByteArray("old g");
        QTest::newRow("unknown coding")
            << head("200 OK", "Content-Encoding: x-zanthe\r\n" + length(CountPage.size()))
            << CountPage << close << none << 0LL << false << ConnectionError
            << QByteArray("could not be decoded") << none << QByteArray("old g");
    }
    void faults()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, body);
        QFETCH(int, end);
        QFETCH(QByteArray, url);
        QFETCH(qint64, sizeLimit);
        QFETCH(bool, ok);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, fullBody);
        QFETCH(QByteArray, google);

        FaultServer server({head, body, End(end)});
        if (url.isEmpty())
            url = server.base();
        MainWindow w;
        if (sizeLimit > 0)
            parts(w).fetcher()->setSizeLimit(sizeLimit);
        parts(w).fetcher()->setStallLimit(1000);
        const QByteArray older = "an older page, longer than any body a case sends whole";
        QFile old(scratchPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(older);
        old.close();

        // The fetch itself, on the window's fetcher and limits.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QElapsedTimer clock;
        clock.start();
        const QByteArray address = url + "/search?q=%22a%22";
        const FetchResult result = fetchAndWait(*parts(w).fetcher(), address, &out);
        QCOMPARE(result.ok, ok);
        // Ended by the server or by the 1 s stall limit, not the default
        // minute. A stall is less than a byte a second for the limit,
        // libcurl's speed being an average over its last five seconds; the
        // margin is for a loaded machine.
        QVERIFY2(clock.elapsed() < 20000, "the fetch took too long to end");
        if (ok) {
            QCOMPARE(out.data(), fullBody);
        } else {
            // What arrived and nothing else.
            QVERIFY2(fullBody.startsWith(out.data()), out.data().left(200));
            QVERIFY2(result.reason().toUtf8().contains(reason), qPrintable(result.reason()));
        }

        // The same answer in a count run through the window: a failed page
        // never changes a cell.
        readyToGather(w, url);
        StderrCapture err;
        QVERIFY(gatherOnce(w));
        const QByteArray stderrText = err.text();
        QCOMPARE(engineTexts(w, 0).value(0), google);
        const QByteArray scratch = fileBytes(scratchPath());
        if (ok) {
            QCOMPARE(scratch, fullBody);
            // No failure's reason: at most the whole of an elided status.
            const QString tip = parts(w).statusText()->toolTip();
            QVERIFY2(tip.isEmpty() || tip == w.fullStatusText(), qPrintable(tip));
        } else {
            QCOMPARE(engineTexts(w, 0), (QByteArrayList{"old g", "old y", "old m"}));
            QCOMPARE(w.fullStatusText().toUtf8().left(status.size()), status);
            // A failed page is never kept: the older one stays whole.
            QCOMPARE(scratch, older);
            // Say why: the address and the reason, in the tooltip and on stderr.
            const QByteArray tip = parts(w).statusText()->toolTip().toUtf8();
            QVERIFY2(tip.startsWith(url) && tip.contains(": "), tip);
            QVERIFY2(tip.contains(reason), tip);
            QVERIFY2(stderrText.contains(tip), stderrText);
        }
    }

    // Every coding is undone here and must reach its end: a body cut inside
    // its coding fails as incomplete (and is asked again), whether the
    // connection's close or a matching Content-Length ended it.
    void codingEnds_data()
    {
        QTest::addColumn<QByteArray>("coding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("whole");
        QByteArray page;
        for (int i = 0; i < 40; ++i)
            page += CountPage;
        const QByteArray packed = gzip(page);
        const struct {
            const char* name;
            QByteArray coding;
            QByteArray body;
        } codings[] = {
            {"gzip", "gzip", packed},
            {"deflate", "deflate", deflated(page)},
            {"bare deflate", "deflate", deflated(page, true)},
            {"br", "br", brotli(page)},
            {"zstd", "zstd", zstd(page)},
            {"gzip then br", "gzip, br", brotli(packed)},
        };
        for (const auto& c : codings) {
            QTest::addRow("%s, whole", c.name) << c.coding << c.body << true;
            QTest::addRow("%s, cut in half", c.name)
                << c.coding << c.body.left(c.body.size() / 2) << false;
        }
        QTest::newRow("gzip without its trailer")
            << QByteArray("gzip") << packed.chopped(8) << false;
        // The outer coding ends, the inner one does not.
        QTest::newRow("gzip then br, gzip cut")
            << QByteArray("gzip, br") << brotli(packed.chopped(8)) << false;
    }
    void codingEnds()
    {
        QFETCH(QByteArray, coding);
        QFETCH(QByteArray, body);
        QFETCH(bool, whole);
        QByteArray page;
        for (int i = 0; i < 40; ++i)
            page += CountPage;
        const QByteArray encoding = "Content-Encoding: " + coding + "\r\n";
        const QList<QByteArray> framings = {encoding + length(body.size()), encoding,
                                            encoding + "Transfer-Encoding: chunked\r\n"};
        for (const QByteArray& framing : framings) {
            const bool chunked = framing.contains("chunked");
            FaultServer server(
                {head("200 OK", framing), chunked ? chunk(body) + "0\r\n\r\n" : body, End::Close});
            PageFetcher fetcher;
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            const bool ok = fetchAndWait(fetcher, server.base() + "/page", &out).ok;
            QVERIFY2(ok == whole, qPrintable(framing + ": " + fetcher.errorString()));
            if (whole) {
                QCOMPARE(out.data(), page);
                QVERIFY(server.requests().value(0).contains("Accept-Encoding: "));
                continue;
            }
            QCOMPARE(fetcher.failure().kind, FetchFailure::Kind::Incomplete);
            QCOMPARE(fetcher.errorString(), QString("The page arrived incomplete"));
            QVERIFY(RequestQueue::worthRetrying(fetcher.failure()));
            QVERIFY(page.startsWith(out.data()));
        }
    }

    // The size limit counts the decoded bytes: a small compressed body that
    // unpacks past it fails as too large.
    void codingBoundBySizeLimit()
    {
        const QByteArray bomb = zstd(QByteArray(8 * 1024 * 1024, 'a'));
        FaultServer server(
            {head("200 OK", "Content-Encoding: zstd\r\n" + length(bomb.size())), bomb, End::Close});
        PageFetcher fetcher;
        fetcher.setSizeLimit(1024 * 1024);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!fetchAndWait(fetcher, server.base() + "/page", &out).ok);
        QCOMPARE(fetcher.failure().kind, FetchFailure::Kind::TooLarge);
        QVERIFY(out.data().size() <= 1024 * 1024);
    }

    // An address libcurl refuses to take ends the fetch with libcurl's
    // reason; it never goes out as the address before it.
    void refusedAddressNotSentAsTheLastOne()
    {
        FaultServer server({head("200 OK", length(2)), "ok", End::KeepAlive});
        PageFetcher fetcher;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(fetchAndWait(fetcher, server.base() + "/first", &out).ok);
        // Past the longest text libcurl takes for any setting (8 MB).
        const QByteArray huge = server.base() + "/?q=" + QByteArray(9 * 1000 * 1000, 'a');
        QVERIFY(!fetchAndWait(fetcher, huge, &out).ok);
        QCOMPARE(fetcher.failure().kind, FetchFailure::Kind::Client);
        QVERIFY2(fetcher.errorString().startsWith("The fetch could not be made: CURLOPT_URL"),
                 qPrintable(fetcher.errorString()));
        QCOMPARE(server.requests().size(), 1);
        // The fetcher goes on with the next address.
        QVERIFY(fetchAndWait(fetcher, server.base() + "/third", &out).ok);
        QCOMPARE(server.requests().size(), 2);
    }

    // A Stop click during a Gather Data run against a server that streams
    // at full speed without end: honoured at once (within a second, room for
    // a loaded machine), memory stays small meanwhile.
    void stopEndlessBody()
    {
        FaultServer server({head("200 OK"), {}, End::Endless});
        MainWindow w;
        // At loopback speed the size limit would end the transfer first.
        parts(w).fetcher()->setSizeLimit(qint64(1) << 40);
        parts(w).model()->appendRow("1", {"a", "s1", "old g", "old y", "old m"});
        pointEnginesAt(w, server.base());
        w.show();
        const qint64 before = residentBytes();
        test::ModalScript answers = acceptSearchType();
        answers.questionAnswer = QMessageBox::No; // ask every row, not only the missing

        // The click is due 300 ms after the first byte; a starved event loop
        // would deliver it late, and that lateness counts.
        QElapsedTimer clock;
        qint64 due = -1;
        qint64 sentAtClick = 0;
        qint64 residentAtClick = 0;
        test::WhenReady firstByte([&] { return server.bodyBytesSent() > 0; },
                                  [&] {
                                      clock.start();
                                      due = 300;
                                      QTimer::singleShot(300, &w, [&] {
                                          residentAtClick = residentBytes();
                                          sentAtClick = server.bodyBytesSent();
                                          QVERIFY(w.showsStop());
                                          postClick(parts(w).gatherDataButton());
                                      });
                                  });
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        const qint64 ended = clock.elapsed();
        QVERIFY(due > 0);
        qInfo("Stop honoured %lld ms after the click was due; %lld MiB resident then (%lld MiB "
              "more than before the run), %lld MiB sent",
              ended - due, residentAtClick >> 20, (residentAtClick - before) >> 20,
              sentAtClick >> 20);
        QVERIFY2(ended - due <= 1000, QByteArray::number(ended - due) + " ms after the click");
        QVERIFY2(sentAtClick > 1024 * 1024, "the server was not streaming");
        // AddressSanitizer keeps freed blocks in quarantine, so there memory
        // grows with the bytes that went through; the plain build checks it.
        if (!SanitizedBuild) {
            QVERIFY2(residentAtClick - before < 16 * 1024 * 1024,
                     QByteArray::number((residentAtClick - before) >> 20) + " MiB more");
            QVERIFY2(residentAtClick < 200 * 1024 * 1024,
                     QByteArray::number(residentAtClick >> 20) + " MiB resident");
        }
        QCOMPARE(statusOf(w), QByteArray("Process aborted!"));
        QCOMPARE(engineTexts(w, 0), (QByteArrayList{"old g", "old y", "old m"}));
        QCOMPARE(w.currentRun(), MainWindow::Run::None);
        // The transfer ended: the scratch file no longer grows.
        const qint64 size = QFileInfo(scratchPath()).size();
        QTest::qWait(100);
        QCOMPARE(QFileInfo(scratchPath()).size(), size);
    }

    // Gather Keywords against a service that accepts and never answers: its
    // button reads "Stop" and a click ends the run at once, not at the
    // minute's stall limit (the run is over as soon as the click's handling
    // returns to the event loop), also when the caption reads otherwise (a
    // translation, a skin).
    void stopSilentSuggestionService_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("reads Stop") << QString();
        QTest::newRow("caption translated") << QString("Anhalten");
    }

    void stopSilentSuggestionService()
    {
        QFETCH(QString, caption);
        FaultServer server({{}, {}, End::Hold});
        MainWindow w;
        Endpoints endpoints = w.endpoints();
        endpoints.suggest = server.base();
        w.setEndpoints(endpoints);
        w.setMainKeyword("golf clubs");
        w.show();
        const test::ModalScript answers;
        bool stopShown = false;
        // Connected after the window's own handler: sees the run once the
        // events that left are handled.
        std::optional<MainWindow::Run> runAfterClick;
        connect(parts(w).gatherKeywordsButton(), &QPushButton::clicked, &w, [&] {
            if (stopShown && !runAfterClick)
                QMetaObject::invokeMethod(
                    &w, [&] { runAfterClick = w.currentRun(); }, Qt::QueuedConnection);
        });
        // The click once the request is out and held.
        test::WhenReady stop([&] { return server.requests().size() == 1; },
                             [&] {
                                 stopShown = parts(w).gatherKeywordsButton()->text() == "Stop" &&
                                             parts(w).gatherKeywordsButton()->isEnabled() &&
                                             !parts(w).gatherDataButton()->isEnabled();
                                 if (!caption.isEmpty())
                                     parts(w).gatherKeywordsButton()->setText(caption);
                                 postClick(parts(w).gatherKeywordsButton());
                             });
        QTest::mouseClick(parts(w).gatherKeywordsButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        QVERIFY(stopShown);
        QCOMPARE(runAfterClick, std::optional(MainWindow::Run::None));
        QVERIFY(w.stopRequested());
        QCOMPARE(w.currentRun(), MainWindow::Run::None);
        QCOMPARE(parts(w).gatherKeywordsButton()->text(), QString("Gather Keywords"));
        QVERIFY(parts(w).gatherKeywordsButton()->isEnabled());
        QCOMPARE(statusOf(w), QByteArray("Process aborted!"));
        QCOMPARE(parts(w).model()->count(), 0);
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(answers.messages.isEmpty());
    }

    // The scratch file on a full disk: 1 MiB fits, the last 100 bytes do not.
    void fullDisk()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root");
        const QString mount = m_dir->filePath("small");
        QVERIFY(QDir().mkpath(mount));
        if (::mount("tmpfs", QFile::encodeName(mount).constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("this system does not allow mounting a tmpfs");
        m_mountPoint = mount;
        setProgramFolder(mount);

        const QByteArray body = QByteArray(1024 * 1024, 'x') + QByteArray(100, 'y');
        FaultServer server({head("200 OK", length(body.size())), body, End::Close});
        MainWindow w;
        readyToGather(w, server.base());
        StderrCapture err;
        QVERIFY(gatherOnce(w));
        const QByteArray expected = "Cannot write the scratch file \"" +
                                    QDir::toNativeSeparators(scratchPath()).toUtf8() + "\" (";
        const QByteArray said = w.fullStatusText().toUtf8();
        QVERIFY2(said.startsWith(expected), said);
        QVERIFY2(said.contains("space"), said);
        QVERIFY(err.text().contains(expected));
        QCOMPARE(engineTexts(w, 0), (QByteArrayList{"old g", "old y", "old m"}));
        // Nothing half-written takes the file's place, and the part that did
        // fit is given back to the disk.
        QVERIFY(!QFile::exists(scratchPath()));
        QCOMPARE(QDir(mount).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Exactly the program's headers go out, besides the host.
    void requestHeaders()
    {
        FaultServer server({head("200 OK", length(2)), "ok", End::Close});
        MainWindow w;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(fetchAndWait(*parts(w).fetcher(), server.base() + "/p", &out).ok);
        QCOMPARE(server.requests().size(), 1);
        const QByteArray request = server.requests().value(0);
        QSet<QByteArray> names;
        for (const QByteArray& line : request.split('\n').mid(1))
            if (line.contains(':'))
                names << line.left(line.indexOf(':')).trimmed().toLower();
        QCOMPARE(names, (QSet<QByteArray>{"host", "accept", "content-type", "user-agent",
                                          "accept-encoding"}));
    }

    // The request line carries the path and query as written, a doubled
    // slash included, on the first request and on a redirect's.
    void requestTargetKeptExactly()
    {
        FaultServer server(
            {head("302 Found", "Location: /deep//path?q=%22a%22#top\r\n" + length(0)),
             {},
             End::Close});
        PageFetcher fetcher;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!fetchAndWait(fetcher, server.base() + "/a//b?x=%2F%2f#frag", &out).ok);
        QCOMPARE(fetcher.failure().kind, FetchFailure::Kind::TooManyRedirects);
        const QList<QByteArray> requests = server.requests();
        QCOMPARE(requests.size(), PageFetcher::MaxRedirects + 1);
        QVERIFY2(requests[0].startsWith("GET /a//b?x=%2F%2f HTTP/1.1\r\n"), requests[0]);
        QVERIFY2(requests[1].startsWith("GET /deep//path?q=%22a%22 HTTP/1.1\r\n"), requests[1]);
    }

    // A server cannot grow the cookie store, or the Cookie header of later
    // requests, without end: an oversized cookie is dropped, and past 300
    // the oldest go.
    void cookieStoreBounded()
    {
        QByteArray cookies = "Set-Cookie: huge=" + QByteArray(5000, 'h') + "; Path=/\r\n";
        for (int i = 0; i < 400; ++i)
            cookies += "Set-Cookie: c" + QByteArray::number(i) + "=v; Path=/\r\n";
        FaultServer server({head("200 OK", cookies + length(2)), "ok", End::Close});
        PageFetcher fetcher;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(fetchAndWait(fetcher, server.base() + "/a", &out).ok);
        QVERIFY(fetchAndWait(fetcher, server.base() + "/b", &out).ok);
        const QByteArray request = server.requests().value(1);
        const qsizetype at = request.indexOf("\r\nCookie: ");
        QVERIFY2(at >= 0, request.left(300));
        const QByteArray sent = request.mid(at + 10, request.indexOf("\r\n", at + 2) - at - 10);
        const QByteArrayList pairs = sent.split(';');
        QCOMPARE(pairs.size(), 300);
        QVERIFY(!sent.contains("huge="));
        QVERIFY(!sent.contains("c99=") && sent.contains("c100=") && sent.contains("c399="));
    }

    // Connections are kept between fetches, and a kept connection the
    // server closed is replaced without a failure.
    void keptConnections_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("connections");
        QTest::newRow("kept open: one connection") << int(End::KeepAlive) << 1;
        QTest::newRow("closed between requests: the next succeeds") << int(End::Close) << 3;
    }
    void keptConnections()
    {
        QFETCH(int, end);
        QFETCH(int, connections);
        FaultServer server({head("200 OK", length(CountPage.size())), CountPage, End(end)});
        MainWindow w;
        for (int i = 0; i < 3; ++i) {
            const test::QueueRun run =
                test::runQueue(parts(w).fetcher()->session(),
                               {server.base() + "/search?q=" + QByteArray::number(i)});
            QVERIFY2(run.done(), qPrintable(run.failure.reason));
            QCOMPARE(run.pages, QByteArrayList{toPageText(CountPage)});
            QTest::qWait(20); // the server's close arrives between the requests
        }
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.connections(), connections);
        for (const QByteArray& request : server.requests())
            QVERIFY2(request.toLower().contains("\r\naccept-encoding: ") &&
                         request.contains("gzip"),
                     request);
    }

    // Three engines on three loopback hosts, each keeping its connection
    // open: a Gather Data run of ten keywords opens one connection per host,
    // asks for compressed pages every time and reads every count.
    void gatherDataKeepsOneConnectionPerHost()
    {
        const QByteArray pages[] = {test::googlePage("1,234"), test::yahooPage("5,678"),
                                    test::msnPage("9,012")};
        std::vector<std::unique_ptr<FaultServer>> engines;
        for (int i = 0; i < 3; ++i) {
            const QByteArray packed = gzip(pages[i]);
            engines.push_back(std::make_unique<FaultServer>(
                FaultServer::Script{
                    head("200 OK", "Content-Encoding: gzip\r\n" + length(packed.size())), packed,
                    End::KeepAlive},
                "127.0.0." + QByteArray::number(i + 2)));
        }
        MainWindow w;
        for (int k = 0; k < 10; ++k)
            parts(w).model()->appendRow(QByteArray::number(k + 1),
                                        {"keyword " + QByteArray::number(k), "s", "", "", ""});
        SearchEngines asked = w.engines();
        for (size_t i = 0; i < asked.size(); ++i)
            asked[i].url = engines[i]->base();
        w.setEngines(asked);
        w.show();
        test::ModalScript answers = acceptSearchType();
        answers.questionAnswer = QMessageBox::No; // ask every row, not only the missing
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        QCOMPARE(w.currentRun(), MainWindow::Run::None);
        for (int k = 0; k < 10; ++k)
            QCOMPARE((QByteArrayList{parts(w).model()->text(k, KeywordTableModel::GoogleText),
                                     parts(w).model()->text(k, KeywordTableModel::YahooText),
                                     parts(w).model()->text(k, KeywordTableModel::MsnText)}),
                     (QByteArrayList{"1,234", "5,678", "9,012"}));
        for (const auto& engine : engines) {
            QCOMPARE(engine->requests().size(), 10);
            QCOMPARE(engine->connections(), 1);
            for (const QByteArray& request : engine->requests())
                QVERIFY2(request.contains("\r\nAccept-Encoding: ") && request.contains("gzip"),
                         request);
        }
    }

    // A proxy that refuses, fails or asks for credentials is named as the
    // proxy's failure, never taken for the server's answer.
    void proxyFailureNamed_data()
    {
        QTest::addColumn<QByteArray>("proxyAnswer"); // empty: nothing listens there
        QTest::addColumn<QByteArray>("scheme");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<bool>("retried"); // asking again could help
        const QByteArray auth =
            "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
            "realm=\"p\"\r\nContent-Length: 0\r\n\r\n";
        QTest::newRow("407, plain page")
            << auth << QByteArray("http") << QByteArray("407") << false;
        QTest::newRow("407, tunnel for https")
            << auth << QByteArray("https") << QByteArray("407") << false;
        QTest::newRow("refused") << QByteArray() << QByteArray("http")
                                 << QByteArray("Connection refused") << true;
        QTest::newRow("dies mid-answer")
            << head("200 OK", length(1000)) + "<html>" << QByteArray("http")
            << QByteArray("the connection ended before the whole page arrived") << true;
    }
    void proxyFailureNamed()
    {
        QFETCH(QByteArray, proxyAnswer);
        QFETCH(QByteArray, scheme);
        QFETCH(QByteArray, reason);
        QFETCH(bool, retried);
        FaultServer proxy({proxyAnswer, {}, End::Close});
        const QByteArray port =
            proxyAnswer.isEmpty() ? QByteArray("1") : proxy.base().split(':').last();
        PageFetcher fetcher;
        fetcher.setProxy(*ProxyAddress::fromSetting("http://127.0.0.1:" + port));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!fetchAndWait(fetcher, scheme + "://127.0.0.1:9/page", &out).ok);
        QCOMPARE(fetcher.failure().kind, FetchFailure::Kind::Network);
        QVERIFY2(fetcher.errorString().startsWith("The proxy failed: "),
                 qPrintable(fetcher.errorString()));
        QVERIFY2(fetcher.errorString().contains(QString::fromLatin1(reason)),
                 qPrintable(fetcher.errorString()));
        QVERIFY(out.data().isEmpty() || QByteArray("<html>").startsWith(out.data()));
        QCOMPARE(RequestQueue::worthRetrying(fetcher.failure()), retried);
    }

    // A host that no_proxy lists is reached around the proxy.
    void noProxyRespected()
    {
        FaultServer server({head("200 OK", length(2)), "ok", End::Close});
        FaultServer proxy({head("200 OK", length(5)), "proxy", End::Close});
        PageFetcher fetcher;
        fetcher.setProxy(*ProxyAddress::fromSetting(proxy.base()));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(fetchAndWait(fetcher, server.base() + "/a", &out).ok);
        QCOMPARE(out.data(), QByteArray("proxy"));
        qputenv("no_proxy", "localhost, 127.0.0.1");
        out.buffer().clear();
        out.seek(0);
        const bool direct = fetchAndWait(fetcher, server.base() + "/b", &out).ok;
        qputenv("no_proxy", "");
        QVERIFY(direct);
        QCOMPARE(out.data(), QByteArray("ok"));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(proxy.requests().size(), 1);
    }

    // Each cookie is bounded by its whole size, attributes included, and
    // the Cookie header of a request by 8 KiB, the oldest giving way.
    void cookieSizesBounded()
    {
        // A line of libcurl's largest header size (100 KiB) fails the whole
        // answer; below it a long Path counts as much as a long value.
        const QByteArray longPath =
            "Set-Cookie: longpath=v; Path=/" + QByteArray(60 * 1024, 'p') + "\r\n";
        // 300 cookies of 4 KiB, 30 from each of ten servers on one host.
        std::vector<std::unique_ptr<FaultServer>> servers;
        for (int s = 0; s < 10; ++s) {
            QByteArray cookies = s == 0 ? longPath : QByteArray();
            for (int i = 0; i < 30; ++i)
                cookies += "Set-Cookie: k" + QByteArray::number(s * 30 + i).rightJustified(3, '0') +
                           '=' + QByteArray(4000, 'v') + "; Path=/\r\n";
            servers.push_back(std::make_unique<FaultServer>(
                FaultServer::Script{head("200 OK", cookies + length(2)), "ok", End::Close}));
        }
        PageFetcher fetcher;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        for (const auto& server : servers)
            QVERIFY2(fetchAndWait(fetcher, server->base() + "/a", &out).ok,
                     qPrintable(fetcher.errorString()));
        QCOMPARE(fetcher.cookieJar()->cookiesForUrl(QUrl(servers[0]->base() + "/")).size(), 300);
        QVERIFY(fetchAndWait(fetcher, servers[0]->base() + "/b", &out).ok);
        const QByteArray request = servers[0]->requests().value(1);
        QVERIFY2(request.size() < 9 * 1024, QByteArray::number(request.size()));
        QVERIFY(!request.contains("longpath"));
        // The newest two fit; the older ones give way.
        QVERIFY(request.contains("k299=") && request.contains("k298="));
        QVERIFY(!request.contains("k000="));
    }

    // A body that trickles never ends on its own; the time limit ends it,
    // named as such.
    void trickleEndsAtTimeLimit()
    {
        FaultServer server({head("200 OK", length(1000)), {}, End::Trickle});
        MainWindow w;
        readyToGather(w, server.base());
        parts(w).fetcher()->setStallLimit(1000);
        parts(w).fetcher()->setTimeLimit(1500);
        StderrCapture err;
        QVERIFY(gatherOnce(w));
        QCOMPARE(w.fullStatusText().toUtf8(), ConnectionError);
        QVERIFY2(parts(w).statusText()->toolTip().contains(
                     "The page did not arrive within 1.5 seconds."),
                 qPrintable(parts(w).statusText()->toolTip()));
        QVERIFY(server.bodyBytesSent() > 3);
        QVERIFY(err.text().contains("did not arrive within"));
    }

    // A service address from the environment that is not http or https is
    // refused at start, named on stderr and in the status bar.
    void schemeRefusedAtStart_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("file") << QByteArray("file:///etc/passwd?") << true;
        QTest::newRow("data") << QByteArray("data:text/html,x") << true;
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1") << true;
        QTest::newRow("no scheme") << QByteArray("127.0.0.1:8080") << true;
        QTest::newRow("http") << QByteArray("http://127.0.0.1:8080/") << false;
        QTest::newRow("HTTPS") << QByteArray("HTTPS://127.0.0.1") << false;
    }
    void schemeRefusedAtStart()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, refused);
        qputenv("ZANTHE_GOOGLE_URL", value);
        StderrCapture err;
        SearchEngines fromVariables = searchEngines();
        QByteArrayList refusals;
        applyAddressVariables(fromVariables, refusals);
        MainWindow w;
        const QByteArray errText = err.text();
        qunsetenv("ZANTHE_GOOGLE_URL");
        const QByteArray builtIn = searchEngines()[0].url;
        if (!refused) {
            QVERIFY(refusals.isEmpty());
            QCOMPARE(w.engines()[0].url + '/', value.endsWith('/') ? value : value + '/');
            QVERIFY(statusOf(w).isEmpty());
            return;
        }
        QCOMPARE(fromVariables[0].url, builtIn);
        QCOMPARE(w.engines()[0].url, builtIn);
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals[0].startsWith("ZANTHE_GOOGLE_URL "), refusals[0]);
        QVERIFY2(errText.contains(refusals[0]), errText);
        QCOMPARE(statusOf(w), refusals[0]);
    }

    // Reading the scratch file back costs no more than twice the page.
    void readBackMemory()
    {
        // Short LF lines: the page grows by a third, and a list of lines
        // would cost several times the file.
        QByteArray lines;
        lines.reserve(24 * 1024 * 1024);
        while (lines.size() < 24 * 1024 * 1024 - 4)
            lines += "ab\n";
        const QString path = m_dir->filePath("big.html");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines);
        f.close();
        const qint64 fileSize = lines.size();
        lines = QByteArray();

        QFile reset("/proc/self/clear_refs");
        if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
            QSKIP("the peak of resident memory cannot be reset here");
        reset.close();
        const qint64 before = residentBytes();
        PageReadBack back = readScratchFile(path);
        const qint64 peak = statusValue("VmHWM:");
        QVERIFY(back.ok);
        QCOMPARE(back.page.size(), fileSize / 3 * 4);
        QVERIFY(back.page.startsWith("ab\r\nab\r\n") && back.page.endsWith("ab\r\n"));
        QVERIFY2(peak - before <= 2 * back.page.size(),
                 QByteArray::number((peak - before) >> 20) + " MiB for a page of " +
                     QByteArray::number(back.page.size() >> 20) + " MiB");
    }
};

ZANTHE_TEST(TestFetchFaults)
#include "tst_fetchfaults.moc"
