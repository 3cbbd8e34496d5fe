/*
 * Drives PageFetcher against a local HTTPS server and an HTTP CONNECT proxy, both run on the
 * test's own event loop. The tests cover certificate checking, tunnelling, proxy choice from the
 * environment and refusal of https-to-http redirects. Each test sets routes on a TlsServer and,
 * where needed, makes the loopback certificate trusted through a TrustedCertificate guard. It then
 * fetches into a QBuffer with fetchAndWait and compares the body, the fetcher's failure record and
 * the request lines logged by the server and proxies. The guard changes the process-wide default
 * SSL configuration, so it is made before the fetch and undone when the test's scope ends.
 */
#include "FetchWait.h"
#include "LoopbackHttp.h"
#include "TestSupport.h"

#include "research/RequestQueue.h"
#include "web/PageFetcher.h"

#include <QBuffer>
#include <QFile>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace zanthe;
using zanthe::test::fetchAndWait;
using zanthe::test::LoopbackHttp;

namespace {

// A self-signed certificate for IP 127.0.0.1 (valid 2000 to 2126, so no
// clock makes it expire or not yet valid), and its key.
QByteArray fixture(const char* name)
{
    // The folder comes from the build as ZANTHE_WEB_FIXTURES. A file that cannot be opened gives
    // an empty array, which makes loopbackCertificate() null and fails initTestCase.
    QFile f(QStringLiteral(ZANTHE_WEB_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QSslCertificate loopbackCertificate()
{
    return QSslCertificate(fixture("loopback-cert.pem"), QSsl::Pem);
}

// Builds a full raw HTTP/1.1 response whose Content-Length matches the body; extra headers must
// each end in CRLF, as the callers' Location lines do. For example, answer("200 OK", "the page")
// gives a head ending in Content-Length: 8, a blank line, then the body.
QByteArray answer(const QByteArray& statusLine, const QByteArray& body,
                  const QByteArray& headers = {})
{
    return "HTTP/1.1 " + statusLine +
           "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + headers + "\r\n" + body;
}

// The certificate trusted by every socket made while the guard lives, as if
// it were in the system's store; the earlier default comes back after.
class TrustedCertificate final {
public:
    // Copies the current default, adds the certificate as a CA and installs the copy, keeping the
    // untouched original in m_saved.
    explicit TrustedCertificate(const QSslCertificate& certificate)
        : m_saved(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration config = m_saved;
        config.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(config);
    }
    // Puts the saved default back so later tests start without the extra CA; copying is deleted so
    // this restore runs only once per guard.
    ~TrustedCertificate() { QSslConfiguration::setDefaultConfiguration(m_saved); }
    TrustedCertificate(const TrustedCertificate&) = delete;
    TrustedCertificate& operator=(const TrustedCertificate&) = delete;

private:
    QSslConfiguration m_saved;
};

// An HTTPS server on 127.0.0.1, run by the test's own event loop (the
// fetcher waits in a nested one). Each request gets the raw answer set for
// its path (404 otherwise), then the connection is closed. Only requests
// that came through a finished handshake are logged.
class TlsServer final : public QObject {
public:
    // One logged request: its first line without CR or LF, and the value of its Host header if it
    // had one.
    struct Seen {
        QByteArray requestLine;
        QByteArray host;
    };

    TlsServer()
    {
        QSslConfiguration config;
        config.setLocalCertificate(loopbackCertificate());
        config.setPrivateKey(QSslKey(fixture("loopback-key.pem"), QSsl::Rsa, QSsl::Pem));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(config);
        // QSslServer offers a connection only once its handshake has finished, so a refused
        // handshake never reaches accept() or the log.
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &TlsServer::accept);
        // No port is given, so the system picks a free one; serverPort() reports it.
        m_server.listen(QHostAddress::LocalHost);
    }

    bool isListening() const { return m_server.isListening(); }
    QByteArray authority() const
    {
        return "127.0.0.1:" + QByteArray::number(m_server.serverPort());
    }
    QByteArray base() const { return "https://" + authority(); }
    void route(const QByteArray& path, const QByteArray& rawAnswer) { m_routes[path] = rawAnswer; }
    const QList<Seen>& requests() const { return m_seen; }
    QByteArrayList requestLines() const
    {
        QByteArrayList lines;
        for (const Seen& s : m_seen)
            lines << s.requestLine;
        return lines;
    }

private:
    void accept()
    {
        // Drains every pending connection, since one signal can stand for several.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            // The request head can arrive over several readyRead signals; this shared buffer
            // outlives each call of the lambda and gathers them.
            auto head = std::make_shared<QByteArray>();
            const auto serve = [this, socket, head] {
                *head += socket->readAll();
                // Nothing is answered until the blank line that ends the head has arrived.
                const qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // Splitting on LF and trimming each line strips the CR of the CRLF endings.
                const QByteArrayList lines = head->left(end).split('\n');
                Seen seen;
                seen.requestLine = lines.value(0).trimmed();
                // The Host header is matched case-insensitively; if it repeats, the last one wins.
                for (const QByteArray& line : lines)
                    if (line.toLower().startsWith("host:"))
                        seen.host = line.mid(5).trimmed();
                m_seen << seen;
                // The path is the request line's second word with any query cut off, so
                // /start?q=a%2Bb is looked up as /start.
                const QByteArrayList parts = seen.requestLine.split(' ');
                const QByteArray path = parts.value(1).split('?').value(0);
                // Unrouted paths get a 404 answer.
                socket->write(m_routes.value(path, answer("404 Not Found", "no such page")));
                head->clear();
                // Closing after one answer means each request, including the one after a redirect,
                // comes on a new connection.
                socket->disconnectFromHost();
            };
            connect(socket, &QIODevice::readyRead, this, serve);
            // Bytes that arrived before the readyRead connection was made would otherwise wait for
            // a signal that may never come.
            serve();
        }
    }

    QSslServer m_server;
    QMap<QByteArray, QByteArray> m_routes;
    QList<Seen> m_seen;
};

// An HTTP proxy that only tunnels: it reads the CONNECT head, logs its first
// line, connects to the target (loopback only), answers 200 and then relays
// bytes both ways until either side closes.
class ConnectProxy final : public QObject {
public:
    ConnectProxy()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &ConnectProxy::accept);
        m_server.listen(QHostAddress::LocalHost);
    }

    bool isListening() const { return m_server.isListening(); }
    QNetworkProxy proxy() const
    {
        return QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", m_server.serverPort());
    }
    const QByteArrayList& requestLines() const { return m_seen; }

private:
    void accept()
    {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            connect(client, &QAbstractSocket::disconnected, client, &QObject::deleteLater);
            auto head = std::make_shared<QByteArray>();
            // Holds the upstream socket once a CONNECT is accepted; the lambda captures the
            // holder, so later calls see the socket made in an earlier one.
            auto upstream = std::make_shared<QTcpSocket*>(nullptr);
            connect(client, &QIODevice::readyRead, this, [this, client, head, upstream] {
                // Once tunnelling, every byte from the client goes straight upstream without
                // parsing.
                if (*upstream) {
                    (*upstream)->write(client->readAll());
                    return;
                }
                *head += client->readAll();
                const qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray line = head->left(head->indexOf("\r\n"));
                m_seen << line;
                const QByteArrayList parts = line.split(' ');
                const QByteArrayList target = parts.value(1).split(':');
                if (parts.value(0) != "CONNECT" || target.value(0) != "127.0.0.1") {
                    client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
                    client->disconnectFromHost();
                    return;
                }
                // Parented to the client socket, so it is deleted along with it.
                QTcpSocket* next = new QTcpSocket(client);
                *upstream = next;
                // Connects directly rather than through any application-wide default proxy.
                next->setProxy(QNetworkProxy::NoProxy);
                // Bytes that followed the CONNECT head in the same reads are kept and passed
                // upstream once it connects.
                const QByteArray early = head->mid(end + 4);
                // The 200 goes out only after the upstream connection is made, so there is a
                // server to relay to before the tunnel is announced.
                connect(next, &QAbstractSocket::connected, client, [client, next, early] {
                    client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                    next->write(early);
                });
                connect(next, &QIODevice::readyRead, client,
                        [client, next] { client->write(next->readAll()); });
                // Either side closing closes the other, which ends the tunnel.
                connect(next, &QAbstractSocket::disconnected, client,
                        [client] { client->disconnectFromHost(); });
                connect(client, &QAbstractSocket::disconnected, next,
                        [next] { next->disconnectFromHost(); });
                // Connects to loopback on the port from the CONNECT target; the host part was
                // already checked above.
                next->connectToHost(QHostAddress::LocalHost, quint16(target.value(1).toUInt()));
            });
        }
    }

    QTcpServer m_server;
    QByteArrayList m_seen;
};

} // namespace

class TestSecureFetch final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Skips the whole suite, naming the backend and library, where Qt has no TLS support.
        if (!QSslSocket::supportsSsl())
            QSKIP(qPrintable("No TLS backend: " + QSslSocket::activeBackend() + ", " +
                             QSslSocket::sslLibraryVersionString()));
        // A missing or unreadable fixture would make every later test fail for an unrelated
        // reason.
        QVERIFY(!loopbackCertificate().isNull());
    }

    // A page over TLS with the server's certificate checked: fetched (after
    // an https redirect) when trusted, refused with the handshake named when
    // not trusted or made out for another name.
    void secureFetch_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("fetched");
        // trusted installs the guard, host is the name used in the URL, and fetched says whether
        // the body should arrive.
        QTest::newRow("trusted certificate") << true << QByteArray("127.0.0.1") << true;
        QTest::newRow("untrusted certificate") << false << QByteArray("127.0.0.1") << false;
        // localhost is loopback, but the certificate names only 127.0.0.1.
        QTest::newRow("certificate for another name") << true << QByteArray("localhost") << false;
    }
    void secureFetch()
    {
        QFETCH(bool, trusted);
        QFETCH(QByteArray, host);
        QFETCH(bool, fetched);
        TlsServer server;
        QVERIFY(server.isListening());
        server.route("/start", answer("302 Found", "moved", "Location: /page\r\n"));
        server.route("/page", answer("200 OK", "<html>\nsecret page\n</html>"));
        // Only rows that trust the certificate install the guard; it is destroyed at the end of
        // the function, restoring the default.
        std::unique_ptr<TrustedCertificate> trust;
        if (trusted)
            trust = std::make_unique<TrustedCertificate>(loopbackCertificate());

        PageFetcher fetcher;
        fetcher.setStallLimit(10000); // a hung handshake shows as Stalled, quickly
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The port comes from the server and the host from the row, so the localhost row reaches
        // the same server under a name the certificate lacks. The encoded %2B checks that the
        // query arrives exactly as sent.
        const QByteArray url =
            "https://" + host + ":" + server.authority().split(':').last() + "/start?q=a%2Bb";
        const bool ok = fetchAndWait(fetcher, url, &out).ok;
        if (fetched) {
            QVERIFY2(ok, qPrintable(fetcher.errorString()));
            QCOMPARE(out.data(), QByteArray("<html>\nsecret page\n</html>"));
            // Two connections: the first request keeps its query, and the second follows the
            // relative Location of the 302.
            QCOMPARE(server.requestLines(),
                     (QByteArrayList{"GET /start?q=a%2Bb HTTP/1.1", "GET /page HTTP/1.1"}));
            // The Host header carries the port as well as the address.
            QCOMPARE(server.requests()[0].host, server.authority());
            QCOMPARE(fetcher.failure().kind, FetchFailure::Kind::None);
            return;
        }
        QVERIFY(!ok);
        // The refused handshake ended the fetch: a hung one would end at the
        // stall limit, as Stalled.
        QCOMPARE(fetcher.failure().kind, FetchFailure::Kind::Network);
        QCOMPARE(fetcher.failure().socketError, QAbstractSocket::SslHandshakeFailedError);
        // The same certificate would come again: not asked twice.
        QVERIFY(fetcher.failure().certificateRefused);
        // The queue's retry check also turns this failure down.
        QVERIFY(!RequestQueue::worthRetrying(fetcher.failure()));
        QVERIFY2(fetcher.errorString().startsWith("The secure connection could not be set up"),
                 qPrintable(fetcher.errorString()));
        QVERIFY(out.data().isEmpty());
        // The handshake never finished, so the server logged nothing.
        QVERIFY(server.requests().isEmpty());
    }

    // https through an HTTP proxy: CONNECT to the server, then TLS inside
    // the tunnel with the request in origin form.
    void throughConnectProxy()
    {
        TlsServer server;
        server.route("/page", answer("200 OK", "tunnelled page"));
        ConnectProxy proxy;
        QVERIFY(server.isListening() && proxy.isListening());
        // Trust is still needed because TLS runs end to end between fetcher and server; the proxy
        // only relays bytes.
        const TrustedCertificate trust(loopbackCertificate());

        PageFetcher fetcher;
        fetcher.setStallLimit(10000);
        fetcher.setProxy(proxy.proxy());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY2(fetchAndWait(fetcher, server.base() + "/page?q=x", &out).ok,
                 qPrintable(fetcher.errorString()));
        QCOMPARE(out.data(), QByteArray("tunnelled page"));
        // Exactly one tunnel, opened to the server's address and port.
        QCOMPARE(proxy.requestLines(),
                 QByteArrayList{"CONNECT " + server.authority() + " HTTP/1.1"});
        // Inside the tunnel the request uses origin form, path and query only, not an absolute
        // URL.
        QCOMPARE(server.requestLines(), QByteArrayList{"GET /page?q=x HTTP/1.1"});
        QCOMPARE(server.requests()[0].host, server.authority());
    }

    // Without a proxy in the services file, https_proxy and no_proxy from
    // the environment are used as libcurl reads them; the file's proxy wins.
    void environmentProxy_data()
    {
        QTest::addColumn<bool>("fileProxy");
        QTest::addColumn<QByteArray>("noProxy");
        QTest::addColumn<QByteArray>("through"); // "file", "environment" or "" (straight)
        QTest::newRow("environment's proxy") << false << QByteArray() << QByteArray("environment");
        QTest::newRow("the file's wins") << true << QByteArray() << QByteArray("file");
        QTest::newRow("no_proxy goes around it")
            << false << QByteArray("localhost, 127.0.0.1") << QByteArray();
    }

    void environmentProxy()
    {
        QFETCH(bool, fileProxy);
        QFETCH(QByteArray, noProxy);
        QFETCH(QByteArray, through);
        TlsServer server;
        server.route("/page", answer("200 OK", "the page"));
        ConnectProxy fromFile;
        ConnectProxy fromEnvironment;
        QVERIFY(server.isListening() && fromFile.isListening() && fromEnvironment.isListening());
        const TrustedCertificate trust(loopbackCertificate());
        // The environment value is host:port with no scheme.
        qputenv("https_proxy", "127.0.0.1:" + QByteArray::number(fromEnvironment.proxy().port()));
        qputenv("no_proxy", noProxy);
        // Both variables are set to empty on every exit, including the early return of a failed
        // check, so later tests see no proxy from them.
        const auto unset = qScopeGuard([] {
            qputenv("https_proxy", "");
            qputenv("no_proxy", "");
        });

        PageFetcher fetcher;
        fetcher.setStallLimit(10000);
        // Only the file's proxy is handed to the fetcher; the environment's must be picked up by
        // the fetcher itself.
        if (fileProxy)
            fetcher.setProxy(fromFile.proxy());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY2(fetchAndWait(fetcher, server.base() + "/page", &out).ok,
                 qPrintable(fetcher.errorString()));
        QCOMPARE(out.data(), QByteArray("the page"));
        const QByteArrayList tunnel{"CONNECT " + server.authority() + " HTTP/1.1"};
        // Each proxy must have seen the CONNECT only when the row routes through it, and nothing
        // otherwise.
        QCOMPARE(fromFile.requestLines(), through == "file" ? tunnel : QByteArrayList());
        QCOMPARE(fromEnvironment.requestLines(),
                 through == "environment" ? tunnel : QByteArrayList());
    }

    // A secure page never hands the fetch to a plain connection.
    void insecureRedirectRefused()
    {
        // The plain HTTP server is the redirect target and must never be asked.
        LoopbackHttp plain;
        plain.page("/page", "plain page");
        TlsServer server;
        QVERIFY(server.isListening());
        // An absolute http Location sent from an https page.
        server.route("/start", answer("301 Moved Permanently", "moved",
                                      "Location: " + plain.base() + "/page\r\n"));
        const TrustedCertificate trust(loopbackCertificate());

        PageFetcher fetcher;
        fetcher.setStallLimit(10000);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!fetchAndWait(fetcher, server.base() + "/start", &out).ok);
        QCOMPARE(fetcher.failure().kind, FetchFailure::Kind::InsecureRedirect);
        QCOMPARE(fetcher.errorString(), QString("Redirected from https to http"));
        // Only the first request was made; the redirect was refused before any connection to the
        // plain server.
        QCOMPARE(server.requestLines(), QByteArrayList{"GET /start HTTP/1.1"});
        QVERIFY(plain.requests().isEmpty());
        QVERIFY(out.data().isEmpty());
    }
};

ZANTHE_TEST(TestSecureFetch)
#include "tst_securefetch.moc"
