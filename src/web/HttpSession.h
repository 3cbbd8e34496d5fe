#pragma once

#include "ProxyAddress.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

#include <memory>

class QNetworkCookieJar;
class QSocketNotifier;
class QTemporaryFile;
class QTimer;
class QUrl;

using CURL = void;
using CURLM = void;
using CURLSH = void;

namespace zanthe {

class PageFetcher;

// What every fetch of one window shares: libcurl's connection pool (a run
// opens one connection per host and keeps it while the host does), its TLS
// sessions and name lookups, the cookies, the proxy, the User-Agent and the
// time a fetch may take in all.
//
// libcurl's multi interface runs inside Qt's event loop, on this thread: a
// QSocketNotifier per socket libcurl watches and one single-shot QTimer for
// its time-outs call curl_multi_socket_action. No code outside libcurl runs
// inside a libcurl callback but the write into the fetch's device: progress
// and ends are told once the call has returned, so a handler may stop a
// fetch, start one or destroy its fetcher.
class HttpSession final : public QObject {
    Q_OBJECT
public:
    // A fetch ends after this long in all, however slowly its bytes come.
    static constexpr int DefaultTimeLimitS = 300;

    HttpSession();
    ~HttpSession() override;

    void setUserAgent(const QByteArray& userAgent);
    QByteArray userAgent() const { return m_userAgent; }
    // Straight to the server (the default; the environment's http_proxy is
    // not followed) or through a proxy. The environment's no_proxy lists the
    // hosts reached around it.
    void setProxy(const ProxyAddress& proxy) { m_proxy = proxy; }
    const ProxyAddress& proxy() const { return m_proxy; }
    // Whole seconds from the request to the last byte, redirects included.
    void setTimeLimitMs(qint64 ms) { m_timeLimitMs = ms; }
    qint64 timeLimitMs() const { return m_timeLimitMs; }
    QNetworkCookieJar* cookieJar() const { return m_cookies; }

    // The Cookie header for `address` (empty when none): at most
    // MaxCookieHeaderBytes, the oldest cookies giving way.
    QByteArray cookieHeader(const QUrl& address) const;
    // A Set-Cookie value of an answer from `address`; a cookie larger than
    // MaxCookieBytes in all (name, value and attributes) is dropped.
    void storeCookie(const QByteArray& setCookie, const QUrl& address);
    static constexpr qsizetype MaxCookies = 300;
    static constexpr qsizetype MaxCookieBytes = 4096;
    static constexpr qsizetype MaxCookieHeaderBytes = 8192;

    // The certificates a server's must lead to, as PEM: the system's store
    // followed by those added to Qt's default TLS configuration (where tests
    // put theirs). Empty when none were added: libcurl's own store then.
    const QByteArray& trustedCertificates();
    // The same certificates in a file of their own, for libcurl to read by
    // name (empty when none were added or the file could not be written).
    // libcurl copies a certificate blob into every transfer it compares for
    // a kept connection, a fifth of a megabyte each time; a name costs
    // nothing.
    QByteArray trustedCertificatesFile();
    // Where this libcurl build finds the system's certificates.
    const QByteArray& systemCertificatesFile();
    // Changes whenever trustedCertificates() does.
    int trustedGeneration() const { return m_trustedGeneration; }

    // Why libcurl could not be set up for this session (empty when it was):
    // every fetch on it then fails at once, naming this. libcurl is set up
    // on the first call or the first fetch, not with the session: a window
    // makes its session before its first paint and may never fetch, and
    // libcurl's global set-up (TLS library included) costs more there than
    // drawing half the window.
    const QString& setupError();

    // Connections opened so far (tests and the benchmark count them).
    qint64 connectionsOpened() const { return m_connectionsOpened; }

private:
    friend class PageFetcher;
    struct Watch;
    friend struct Watch;

    friend struct SessionCallbacks;

    // libcurl, the share and the multi handle, once.
    void setUp();
    // Empty when the transfer is under way, else why libcurl refused it.
    QString add(CURL* easy, PageFetcher* fetcher);
    void remove(CURL* easy);
    void watch(int socket, int what, Watch* current);
    // Lets libcurl work on `socket` (or on its timers), then tells the
    // fetchers what came of it.
    void act(int socket, int flags);
    // libcurl failed as a whole (`code`): every transfer in it ends so.
    void failAll(int code);

    CURLM* m_multi = nullptr;
    CURLSH* m_share = nullptr;
    QTimer* m_timer = nullptr;
    QList<QPointer<PageFetcher>> m_fetchers; // with a transfer in m_multi
    QNetworkCookieJar* m_cookies = nullptr;
    ProxyAddress m_proxy;
    QByteArray m_userAgent;
    qint64 m_timeLimitMs = qint64(DefaultTimeLimitS) * 1000;
    QList<QSslCertificate> m_extra;
    QByteArray m_trusted;
    std::unique_ptr<QTemporaryFile> m_trustedFile;
    QByteArray m_systemFile;
    bool m_systemFileRead = false;
    int m_trustedFileGeneration = -1;
    bool m_trustedRead = false;
    int m_trustedGeneration = 0;
    int m_depth = 0; // nesting of curl_multi_socket_action
    qint64 m_connectionsOpened = 0;
    bool m_setUp = false;
    QString m_setupError;
};

} // namespace zanthe
