#pragma once

#include "ContentDecoder.h"
#include "ProxyAddress.h"
#include "ScratchFile.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QNetworkCookieJar;

using CURL = void;
struct curl_slist;

namespace zanthe {

class HttpSession;

// What the fetcher calls itself unless told otherwise (services.ini).
inline constexpr const char* DefaultUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// Largest body a fetch accepts; a results page is far below 1 MiB.
inline constexpr qint64 PageSizeLimit = 32 * 1024 * 1024;
// A transfer that receives nothing for this long has stalled (whole seconds:
// libcurl's low-speed check counts in seconds).
inline constexpr int StallLimitMs = 60 * 1000;
// Connecting (and the TLS handshake) may take this long.
inline constexpr int ConnectLimitMs = 30 * 1000;

// Why a fetch failed, with what the sentence for the user needs.
struct FetchFailure {
    enum class Kind {
        None,
        BadAddress,       // not an address at all
        BadScheme,        // not http or https
        Network,          // the connection failed (socketError, detail)
        HttpStatus,       // the server answered with an error (httpStatus)
        Protocol,         // the answer is not valid HTTP (detail)
        Cut,              // the connection ended before the body did
        TooLarge,         // the body passed the size limit
        Stalled,          // nothing arrived within the stall limit
        Stopped,          // abort() before the body was whole
        WriteFailed,      // the body could not be written (detail: the reason)
        TooManyRedirects, // more redirects than MaxRedirects
        InsecureRedirect, // from https to http
        TimedOut,         // the whole fetch took longer than the time limit
        Undecodable,      // a content coding that cannot be (or was not) decoded
        Incomplete,       // a content coding's stream did not reach its end
        Client,           // libcurl refused a setting or failed within (detail)
    };
    Kind kind = Kind::None;
    // For Network: what failed; the Proxy* errors name the proxy's failure.
    QAbstractSocket::SocketError socketError = QAbstractSocket::UnknownSocketError;
    // For Network: the server's certificate was refused (not a handshake
    // that broke off), so asking again gets the same certificate.
    bool certificateRefused = false;
    int httpStatus = 0;
    QByteArray httpReason;
    qint64 received = 0;
    qint64 expected = -1; // the announced size; -1 when none was announced
    qint64 limit = 0;
    QString detail;        // libcurl's own words, or the file's reason
    QByteArray retryAfter; // for HttpStatus: the answer's Retry-After, as sent
};

// How an asynchronous fetch ended.
struct FetchResult {
    bool ok = false;    // the whole body of a successful answer arrived and was written
    int httpStatus = 0; // of the final answer; 0 when none came
    qint64 bytes = 0;   // body bytes written (decoded)
    // Bytes of HTTP sent and received for it, redirects included: request
    // and answer heads, bodies as they came (TLS framing not counted).
    qint64 wireBytes = 0;
    FetchFailure failure;
    QString reason() const;
};

// An absolute http or https address with a host: the only kind the program
// fetches, or lets a setting, a variable or a page point it at.
bool isWebAddress(const QUrl& address);
// The same for an address as bytes (read tolerantly, as a setting gives it).
bool isWebAddress(const QByteArray& address);

// The one sentence that says why a fetch failed ("Host not found",
// "Connection refused", "The server answered 404 Not Found", ...).
QString describeFetchFailure(const FetchFailure& failure);

// The program's HTTP client, on libcurl. One per main window, for the
// window's whole life; its HttpSession (connections, cookies, proxy,
// User-Agent) may be shared with other fetchers of the window, such as the
// security image's. A fetch sends one GET with the program's fixed headers,
// asks for a compressed page and writes it decoded, follows redirects, and
// leaves its connection open for the next fetch.
//
// start() returns at once and fetchEnded() says how the fetch went: nothing
// waits for a page (no nested event loop), so the window keeps repainting and
// handling clicks, the Stop click among them, while one arrives.
class PageFetcher final : public QObject {
    Q_OBJECT
public:
    // Redirects followed within one fetch.
    static constexpr int MaxRedirects = 20;

    explicit PageFetcher(QObject* parent = nullptr);
    // A fetcher on a session shared with others.
    explicit PageFetcher(std::shared_ptr<HttpSession> session, QObject* parent = nullptr);
    ~PageFetcher() override;

    // Sends the address exactly as given (no second encoding) and writes the
    // decoded body of the final answer into `out` as it arrives, so `out`
    // holds what arrived whatever ends the transfer. False at once, with
    // failure() saying why, for an address that is not http or https (and
    // without a word while a fetch runs: one fetch at a time, the running
    // one untouched); otherwise fetchEnded() follows.
    // Its result is ok only when the whole body of a successful answer
    // arrived: its framing (announced length or chunked) ended properly,
    // its coding was decoded, and every write succeeded; otherwise its
    // failure (and failure(), errorString()) says why.
    //
    // `headers` ("Name: value" lines) go with the request, in place of a
    // fixed header of the same name, and with each redirect that stays on
    // the same scheme, host and port: a key meant for one server is not
    // handed to another. A header holding a line break is refused at once.
    //
    // With `postBody` the first request is a POST of those bytes (the
    // caller's headers name its Content-Type); a redirect is then followed
    // with a GET, as browsers do, and the body is not sent again.
    bool start(const QByteArray& url, QIODevice* out, const QByteArrayList& headers = {},
               const std::optional<QByteArray>& postBody = std::nullopt);

    // Drops the running transfer, which then ends as stopped (as whole when
    // its whole body had already arrived). Harmless when nothing runs; may
    // be called from a handler of the progress signals.
    void abort();

    bool isBusy() const { return m_busy; }
    const FetchFailure& failure() const { return m_failure; }
    QString errorString() const { return describeFetchFailure(m_failure); }

    // Settings of the session, shared by every fetcher on it.
    void setUserAgent(const QByteArray& userAgent);
    QByteArray userAgent() const;
    void setProxy(const ProxyAddress& proxy);
    ProxyAddress proxy() const;
    void setTimeLimit(qint64 ms);
    QNetworkCookieJar* cookieJar() const;
    const std::shared_ptr<HttpSession>& session() const { return m_session; }

    // Limits of this fetcher, changeable so tests need not send 32 MiB or
    // wait a minute. The stall limit counts in whole seconds.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    void setStallLimit(int ms) { m_stallLimitMs = ms; }
    qint64 sizeLimit() const { return m_sizeLimit; }
    int stallLimit() const { return m_stallLimitMs; }

signals:
    // Progress of the transfer under way, in bytes as they come over the
    // wire. total is the announced size, 0 when none is announced.
    void transferStarted(qint64 total);
    void transferProgress(qint64 countSoFar);
    void transferFinished();
    // The end of every fetch that start() began.
    void fetchEnded(const zanthe::FetchResult& result);

private:
    friend class HttpSession;
    friend struct FetchCallbacks;

    // libcurl's handle with the settings every fetch shares; made at the
    // first fetch (a window's fetcher may never fetch).
    void makeHandle();
    void startHop(const QUrl& address, const QByteArray& url);
    // libcurl is done with the transfer (its code); conclude() acts on it
    // once libcurl has returned.
    void transferEnded(int code);
    void tellProgress();
    void conclude();
    void finish(bool ok);
    void fail(FetchFailure::Kind kind);
    // The proxy a request to `address` goes through; none for straight.
    ProxyAddress proxyFor(const QUrl& address) const;
    size_t headerLine(const char* data, size_t size);
    size_t bodyBytes(const char* data, size_t size);
    // Writes decoded body bytes within the size limit; false, with the
    // failure set, when the limit or the write stops them.
    bool writeDecoded(const char* data, qint64 size);
    static bool decodedBytes(void* fetcher, const char* data, qsizetype size);
    void failFromCode(int code);
    // Notes the first libcurl setting that was refused, in `refused`.
    static void need(int code, const char* option, QString& refused);
    // libcurl failed as a whole (not this transfer): ends it with `detail`.
    void clientFailed(const QString& detail);

    std::shared_ptr<HttpSession> m_session;
    CURL* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    QIODevice* m_out = nullptr;
    QUrl m_address; // of the request under way
    QUrl m_origin;  // of its first hop: its headers go no further
    QByteArrayList m_extraHeaders;
    std::optional<QByteArray> m_postBody; // of the first hop only
    QElapsedTimer m_clock;
    int m_redirects = 0;
    bool m_busy = false;
    bool m_inMulti = false;
    bool m_ended = false; // libcurl is done; conclude() is due
    int m_code = 0;
    bool m_begun = false;
    // The answer under way.
    int m_status = 0;
    QByteArray m_reason;
    QByteArray m_retryAfter;
    bool m_redirecting = false;
    ProxyAddress m_proxy; // this hop's
    bool m_viaProxy = false;
    qint64 m_received = 0; // decoded bytes written
    qint64 m_wire = 0;     // bytes over the wire
    qint64 m_wireTold = -1;
    qint64 m_wireBytes = 0;       // for FetchResult::wireBytes
    int m_trustedGeneration = -1; // of the certificates set on m_easy
    qint64 m_total = 0;
    qint64 m_sizeLimit = PageSizeLimit;
    int m_stallLimitMs = StallLimitMs;
    FetchFailure m_failure;
    ContentDecoder m_decoder; // of the answer under way
    bool m_codingRefused = false;
    QString m_setupError; // the first setting libcurl refused the handle
    char m_errorText[256] = {};
};

} // namespace zanthe
