/*
 * Drives one page fetch over a shared HttpSession's libcurl multi handle and follows each redirect
 * itself, one hop at a time. start() checks the request, builds the easy handle once (makeHandle)
 * and hands it to startHop(), which sets this hop's options and adds the handle to the session.
 * While libcurl runs, headerLine() and bodyBytes() record the status, cookies, redirect, length
 * and coding, and write the decoded body to the caller's device. The session then calls
 * transferEnded(), tellProgress() and conclude() from the event loop, and conclude() either starts
 * the next hop or ends the fetch through finish(). m_failure is shared by every path, and fail()
 * keeps the first reason set; abort() may come at any time.
 */
#include "PageFetcher.h"

#include "HttpSession.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace zanthe {

// Turns a failure into a translated sentence for the user. Kind::Network breaks out of the first
// switch, and the second switch then picks the words from the socket error.
QString describeFetchFailure(const FetchFailure& f)
{
    using Kind = FetchFailure::Kind;
    // A whole number of MiB is shown in MiB, anything else in bytes: 10485760 gives "10 MiB",
    // 1000000 gives "1000000 bytes".
    const auto size = [](qint64 bytes) {
        const qint64 mib = 1024 * 1024;
        return bytes % mib == 0
                   ? QCoreApplication::translate("zanthe::PageFetcher", "%1 MiB").arg(bytes / mib)
                   : QCoreApplication::translate("zanthe::PageFetcher", "%1 bytes").arg(bytes);
    };
    switch (f.kind) {
    case Kind::None:
        return {};
    case Kind::BadAddress:
        return QCoreApplication::translate("zanthe::PageFetcher", "Invalid address.");
    case Kind::BadScheme:
        return QCoreApplication::translate("zanthe::PageFetcher",
                                           "Only http and https addresses are fetched.");
    case Kind::Cut:
        // expected is -1 when no positive length was announced, so no byte count can be shown.
        if (f.expected < 0)
            return QCoreApplication::translate(
                "zanthe::PageFetcher", "The connection ended before the whole page arrived.");
        return QCoreApplication::translate("zanthe::PageFetcher",
                                           "The connection ended after %1 of %2 announced bytes.")
            .arg(f.received)
            .arg(f.expected);
    case Kind::TooLarge:
        return QCoreApplication::translate("zanthe::PageFetcher",
                                           "The page is larger than the %1 limit.")
            .arg(size(f.limit));
    case Kind::Stalled:
        // limit is in milliseconds and is shown in seconds: 60000 gives "60", 1500 gives "1.5".
        return QCoreApplication::translate("zanthe::PageFetcher", "Nothing arrived for %1 seconds.")
            .arg(double(f.limit) / 1000.0);
    case Kind::Stopped:
        return QCoreApplication::translate("zanthe::PageFetcher",
                                           "Stopped before the whole page arrived.");
    case Kind::WriteFailed:
        return QCoreApplication::translate("zanthe::PageFetcher",
                                           "The page could not be written: ") +
               f.detail;
    case Kind::TooManyRedirects:
        return QCoreApplication::translate("zanthe::PageFetcher", "Too many redirects");
    case Kind::InsecureRedirect:
        return QCoreApplication::translate("zanthe::PageFetcher", "Redirected from https to http");
    case Kind::Protocol:
        return f.detail.isEmpty()
                   ? QCoreApplication::translate("zanthe::PageFetcher",
                                                 "The server's answer is not valid HTTP.")
                   : QCoreApplication::translate("zanthe::PageFetcher",
                                                 "The server's answer is not valid HTTP: ") +
                         f.detail;
    case Kind::TimedOut:
        return QCoreApplication::translate("zanthe::PageFetcher",
                                           "The page did not arrive within %1 seconds.")
            .arg(double(f.limit) / 1000.0);
    case Kind::Undecodable:
        return QCoreApplication::translate("zanthe::PageFetcher",
                                           "The page's content coding could not be decoded: ") +
               f.detail;
    case Kind::Incomplete:
        return QCoreApplication::translate("zanthe::PageFetcher", "The page arrived incomplete");
    case Kind::Client:
        return QCoreApplication::translate("zanthe::PageFetcher", "The fetch could not be made: ") +
               f.detail;
    case Kind::HttpStatus:
        // The server's own words, which say more than a number.
        return QCoreApplication::translate("zanthe::PageFetcher", "The server answered %1 %2")
            .arg(f.httpStatus)
            .arg(QString::fromLatin1(f.httpReason))
            .trimmed();
    case Kind::Network:
        break;
    }
    // Reached only through the break of Kind::Network; every other case of the first switch
    // returns.
    switch (f.socketError) {
    case QAbstractSocket::HostNotFoundError:
        return QCoreApplication::translate("zanthe::PageFetcher", "Host not found");
    case QAbstractSocket::ConnectionRefusedError:
        return QCoreApplication::translate("zanthe::PageFetcher", "Connection refused");
    case QAbstractSocket::SocketTimeoutError:
        return QCoreApplication::translate("zanthe::PageFetcher", "The connection timed out");
    case QAbstractSocket::SslHandshakeFailedError:
        return QCoreApplication::translate("zanthe::PageFetcher",
                                           "The secure connection could not be set up: ") +
               f.detail;
    case QAbstractSocket::ProxyConnectionClosedError:
        // failFromCode clears the detail when a proxy connection ends mid-answer, so that case
        // gets its own sentence; a closed proxy connection with a detail falls through to the
        // general proxy wording.
        if (f.detail.isEmpty())
            return QCoreApplication::translate(
                "zanthe::PageFetcher",
                "The proxy failed: the connection ended before the whole page arrived.");
        [[fallthrough]];
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QCoreApplication::translate("zanthe::PageFetcher", "The proxy failed: ") + f.detail;
    default:
        // An unmapped socket error shows libcurl's detail when there is one, else only its number.
        return f.detail.isEmpty()
                   ? QCoreApplication::translate("zanthe::PageFetcher", "Network error %1")
                         .arg(int(f.socketError))
                   : f.detail;
    }
}

QString FetchResult::reason() const
{
    return describeFetchFailure(failure);
}

namespace {
// A reason phrase longer than this is cut: it ends up in the status bar.
constexpr qsizetype MaxReasonBytes = 200;

// The scheme is lowercased first, so "HTTPS" counts as a web scheme.
bool isWebScheme(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isSecure(const QUrl& address)
{
    return address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Matches only when the line starts with exactly the name followed at once by a colon, compared
// without case. The value is trimmed, which also drops the CR LF: "location: /a\r\n" with name
// "Location" gives "/a". A line that does not match gives an empty value, the same as a header
// with nothing after its colon.
QByteArray headerValue(QByteArrayView line, QByteArrayView name)
{
    if (line.size() <= name.size() || line[name.size()] != ':' ||
        QByteArrayView(line.data(), name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return {};
    return line.sliced(name.size() + 1).toByteArray().trimmed();
}

// The same test as headerValue, without copying the value.
bool hasHeader(QByteArrayView line, QByteArrayView name)
{
    return line.size() > name.size() && line[name.size()] == ':' &&
           QByteArrayView(line.data(), name.size()).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

bool isWebAddress(const QUrl& address)
{
    return address.isValid() && !address.isRelative() && !address.host().isEmpty() &&
           isWebScheme(address);
}

bool isWebAddress(const QByteArray& address)
{
    // Reads the address in tolerant mode, unlike start(), which reads it in strict mode.
    return isWebAddress(QUrl::fromEncoded(address, QUrl::TolerantMode));
}

// Trampolines for libcurl: the void pointer is the fetcher set through CURLOPT_HEADERDATA and
// CURLOPT_WRITEDATA. A return other than size * count makes libcurl end the transfer with an
// error.
struct FetchCallbacks {
    static size_t header(char* data, size_t size, size_t count, void* fetcher)
    {
        return static_cast<PageFetcher*>(fetcher)->headerLine(data, size * count);
    }
    static size_t body(char* data, size_t size, size_t count, void* fetcher)
    {
        return static_cast<PageFetcher*>(fetcher)->bodyBytes(data, size * count);
    }
};

// Without a session given, each such fetcher gets one of its own, so it shares no cookies or
// connections with other fetchers.
PageFetcher::PageFetcher(QObject* parent)
    : PageFetcher(std::make_shared<HttpSession>(), parent)
{}

PageFetcher::PageFetcher(std::shared_ptr<HttpSession> session, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
{}

// Sets the options that stay on the handle for its whole life. The first refused option is kept in
// m_setupError. Because m_easy is then non-null and the error is set, start() never calls this
// again and refuses every later fetch with that text. A failed curl_easy_init leaves m_easy null,
// but the error text still stops start() from trying again.
void PageFetcher::makeHandle()
{
    m_easy = curl_easy_init();
    CURL* e = m_easy;
    if (!e) {
        m_setupError = QStringLiteral("curl_easy_init failed");
        return;
    }
    QString& refused = m_setupError;
    need(curl_easy_setopt(e, CURLOPT_PRIVATE, this), "CURLOPT_PRIVATE", refused);
    // failFromCode prefers this buffer's text to the generic error string, and startHop() empties
    // it before each hop.
    need(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_errorText), "CURLOPT_ERRORBUFFER", refused);
    need(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L), "CURLOPT_NOSIGNAL", refused);
    // Pages only: never a file:, ftp: or any other of libcurl's schemes,
    // neither asked for nor redirected to.
    need(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"), "CURLOPT_PROTOCOLS_STR",
         refused);
    need(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
         "CURLOPT_REDIR_PROTOCOLS_STR", refused);
    // Redirects are followed here, one request at a time, so each one gets
    // the cookies of its own host and path and an https page never leads to
    // an http one (MaxRedirects of them at most).
    need(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L), "CURLOPT_FOLLOWLOCATION", refused);
    need(curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(MaxRedirects)), "CURLOPT_MAXREDIRS", refused);
    // The path as written: "//" and "/../" go out unchanged.
    need(curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L), "CURLOPT_PATH_AS_IS", refused);
    // Every coding libcurl knows is asked for, but the body comes as sent and
    // is decoded here: libcurl does not tell a coding stream cut short from
    // a whole one, and a cut page must never be read.
    need(curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""), "CURLOPT_ACCEPT_ENCODING", refused);
    // Together with the empty ACCEPT_ENCODING above, this makes libcurl offer its codings but pass
    // the body on still encoded, to m_decoder.
    need(curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L), "CURLOPT_HTTP_CONTENT_DECODING",
         refused);
    // HTTP/2 where this libcurl has it; HTTP/1.1 does as well otherwise.
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    need(curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L),
         "CURLOPT_SUPPRESS_CONNECT_HEADERS", refused);
    need(curl_easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY)), "CURLOPT_PROXYAUTH", refused);
    // The largest piece libcurl hands to bodyBytes at once.
    need(curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 64L * 1024), "CURLOPT_BUFFERSIZE", refused);
    need(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &FetchCallbacks::header),
         "CURLOPT_HEADERFUNCTION", refused);
    need(curl_easy_setopt(e, CURLOPT_HEADERDATA, this), "CURLOPT_HEADERDATA", refused);
    need(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &FetchCallbacks::body), "CURLOPT_WRITEFUNCTION",
         refused);
    need(curl_easy_setopt(e, CURLOPT_WRITEDATA, this), "CURLOPT_WRITEDATA", refused);
}

// Only the first refused option is recorded. If URL and then USERAGENT both fail, the text names
// CURLOPT_URL alone.
void PageFetcher::need(int code, const char* option, QString& refused)
{
    if (code != CURLE_OK && refused.isEmpty())
        refused = QStringLiteral("%1 (%2)").arg(
            QString::fromLatin1(option), QString::fromUtf8(curl_easy_strerror(CURLcode(code))));
}

PageFetcher::~PageFetcher()
{
    // The handle leaves the multi handle before it is cleaned up, and the header list is freed
    // only after that, once libcurl no longer uses it.
    if (m_inMulti)
        m_session->remove(m_easy);
    if (m_easy)
        curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_headers);
}

void PageFetcher::setUserAgent(const QByteArray& userAgent)
{
    // These setters change the session, so every fetcher sharing it sees the new value from its
    // next hop on.
    m_session->setUserAgent(userAgent);
}

QByteArray PageFetcher::userAgent() const
{
    return m_session->userAgent();
}

void PageFetcher::setProxy(const ProxyAddress& proxy)
{
    m_session->setProxy(proxy);
}

ProxyAddress PageFetcher::proxy() const
{
    return m_session->proxy();
}

void PageFetcher::setTimeLimit(qint64 ms)
{
    m_session->setTimeLimitMs(ms);
}

QNetworkCookieJar* PageFetcher::cookieJar() const
{
    return m_session->cookieJar();
}

// The limit stored depends on the kind: the size limit for TooLarge, the session's whole-fetch
// limit for TimedOut, and the stall limit for every other kind, which Stalled's message shows.
void PageFetcher::fail(FetchFailure::Kind kind)
{
    // The first reason wins: an abort() that follows must not hide it.
    if (m_failure.kind != FetchFailure::Kind::None)
        return;
    m_failure.kind = kind;
    if (kind == FetchFailure::Kind::TooLarge)
        m_failure.limit = m_sizeLimit;
    else if (kind == FetchFailure::Kind::TimedOut)
        m_failure.limit = m_session->timeLimitMs();
    else
        m_failure.limit = m_stallLimitMs;
}

bool PageFetcher::start(const QByteArray& url, QIODevice* out, const QByteArrayList& headers,
                        const std::optional<QByteArray>& postBody)
{
    // Refused without a word: failure() belongs to the transfer under way.
    if (m_busy)
        return false;
    // Clears the last fetch's failure. Each false return below sets a new one, except the busy
    // case above.
    m_failure = {};
    for (const QByteArray& line : headers) {
        // A line break would end the header and start one of its own.
        if (line.contains('\r') || line.contains('\n') || line.contains('\0')) {
            m_failure.kind = FetchFailure::Kind::Client;
            m_failure.detail = QStringLiteral("a request header holds a line break");
            return false;
        }
    }
    // StrictMode refuses what could not go on a request line as it stands
    // (blanks, line ends, a stray "%zz").
    const QUrl address = QUrl::fromEncoded(url, QUrl::StrictMode);
    // A page is never a file: or data: address.
    if (!isWebAddress(address)) {
        m_failure.kind = isWebScheme(address) || address.scheme().isEmpty()
                             ? FetchFailure::Kind::BadAddress
                             : FetchFailure::Kind::BadScheme;
        return false;
    }
    // libcurl is set up for the session, then this fetcher's handle, at the
    // first fetch (HttpSession::setupError).
    const QString& sessionBroken = m_session->setupError();
    // The handle is made on the first fetch, after the session's own set-up. A handle error is
    // reported before the session's error.
    if (!m_easy && m_setupError.isEmpty())
        makeHandle();
    const QString& broken = m_setupError.isEmpty() ? sessionBroken : m_setupError;
    if (!broken.isEmpty()) {
        // This libcurl cannot make the fetch as it must be made (a build
        // without a setting the program relies on, say).
        m_failure.kind = FetchFailure::Kind::Client;
        m_failure.detail = broken;
        return false;
    }
    m_busy = true;
    m_out = out;
    m_begun = false;
    m_redirects = 0;
    m_received = 0;
    m_wire = 0;
    // -1 differs from every wire count, so the first progress report always goes out.
    m_wireTold = -1;
    m_wireBytes = 0;
    m_total = 0;
    // Starts the clock that the whole-fetch limit counts against, across every redirect hop.
    m_clock.start();
    m_origin = address;
    m_extraHeaders = headers;
    m_postBody = postBody;
    QByteArray sent = url;
    const qsizetype fragment = sent.indexOf('#');
    if (fragment >= 0)
        sent.truncate(fragment);
    startHop(address, sent);
    return true;
}

ProxyAddress PageFetcher::proxyFor(const QUrl& address) const
{
    // The services file's proxy wins; without one, the environment's.
    ProxyAddress proxy = m_session->proxy();
    // An explicit session proxy is used before the environment's proxy for the scheme. Either one
    // is dropped for hosts the environment's no_proxy list bypasses.
    if (proxy.isNone())
        proxy = proxyFromEnvironment(address.scheme().toLatin1());
    if (proxy.isNone() || bypassesProxy(address.host().toUtf8(), noProxyFromEnvironment()))
        return {};
    return proxy;
}

// Resets the per-answer state, then sets this hop's options. The handle is reused, so any option
// set on one hop must be set again on the next.
void PageFetcher::startHop(const QUrl& address, const QByteArray& url)
{
    CURL* e = m_easy;
    m_address = address;
    m_status = 0;
    m_reason.clear();
    m_retryAfter.clear();
    m_redirecting = false;
    m_ended = false;
    m_code = CURLE_OK;
    // Keeps a previous hop's error text out of this hop's failure.
    m_errorText[0] = '\0';
    m_decoder.reset();
    m_codingRefused = false;

    QString refused;
    need(curl_easy_setopt(e, CURLOPT_URL, url.constData()), "CURLOPT_URL", refused);
    need(curl_easy_setopt(e, CURLOPT_USERAGENT, m_session->userAgent().constData()),
         "CURLOPT_USERAGENT", refused);
    // The header list is rebuilt for every hop, because the cookies and the caller's headers
    // depend on the address.
    curl_slist_free_all(m_headers);
    m_headers = nullptr;
    const auto header = [&](const QByteArray& line) {
        curl_slist* more = curl_slist_append(m_headers, line.constData());
        if (!more)
            need(CURLE_OUT_OF_MEMORY, "CURLOPT_HTTPHEADER", refused);
        else
            m_headers = more;
    };
    const bool sameOrigin = address.scheme() == m_origin.scheme() &&
                            address.host() == m_origin.host() &&
                            address.port(-1) == m_origin.port(-1);
    const QByteArrayList& extra = sameOrigin ? m_extraHeaders : QByteArrayList();
    // Compares the name before the first colon, without case. A line with no colon is compared
    // whole.
    const auto given = [&extra](QByteArrayView name) {
        return std::any_of(extra.begin(), extra.end(), [name](const QByteArray& line) {
            const qsizetype colon = line.indexOf(':');
            return line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    // Defaults are added only when the caller gave none, so no header goes out twice when the
    // caller's lines are appended below.
    if (!given("Accept"))
        header("Accept: text/html, */*");
    if (!given("Content-Type"))
        header("Content-Type: text/html");
    // Cookies are looked up for this hop's own address, so each redirect target gets its own
    // cookies.
    const QByteArray cookies = m_session->cookieHeader(address);
    if (!cookies.isEmpty())
        header("Cookie: " + cookies);
    for (const QByteArray& line : extra)
        header(line);
    need(curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_headers), "CURLOPT_HTTPHEADER", refused);
    // The handle is reused: each hop says whether it posts. A redirect asks
    // with a GET, so the body goes to the address it was meant for only.
    if (std::optional<QByteArray> body = std::exchange(m_postBody, std::nullopt)) {
        need(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size())),
             "CURLOPT_POSTFIELDSIZE_LARGE", refused);
        // libcurl copies the body, so the local optional may go out of scope once this call
        // returns.
        need(curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body->constData()),
             "CURLOPT_COPYPOSTFIELDS", refused);
    } else {
        // Switches the reused handle back from a previous hop's POST.
        need(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L), "CURLOPT_HTTPGET", refused);
    }

    // The proxy is chosen here, with the environment's no_proxy, so that a
    // failure can be told apart as the proxy's.
    m_proxy = proxyFor(address);
    // failFromCode() and conclude() use this to blame the proxy for a failure.
    m_viaProxy = !m_proxy.isNone();
    need(curl_easy_setopt(e, CURLOPT_PROXY, m_proxy.url().constData()), "CURLOPT_PROXY", refused);
    // An empty list makes libcurl ignore the environment's no_proxy, so proxyFor() alone decides
    // which hosts skip the proxy.
    need(curl_easy_setopt(e, CURLOPT_NOPROXY, ""), "CURLOPT_NOPROXY", refused);

    // The handle keeps its certificates between fetches, by a file's name
    // where it can: a copy of the system's store is no small thing to hand
    // over, and libcurl copies a blob again at every request.
    const QByteArray file = m_session->trustedCertificatesFile();
    // Certificate options are set again only after the session's certificates change.
    if (m_trustedGeneration != m_session->trustedGeneration()) {
        const QByteArray& trusted = m_session->trustedCertificates();
        curl_blob blob{const_cast<char*>(trusted.constData()), size_t(trusted.size()),
                       CURL_BLOB_COPY};
        // A blob is used only when extra certificates exist but no file could be written for them.
        // In every other case the blob options are cleared.
        const bool byBlob = file.isEmpty() && !trusted.isEmpty();
        // Certificate errors are collected apart from the rest, so the blob options' results can
        // be ignored when no blob is set.
        QString certificates;
        need(curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, byBlob ? &blob : nullptr),
             "CURLOPT_CAINFO_BLOB", certificates);
        need(curl_easy_setopt(e, CURLOPT_PROXY_CAINFO_BLOB, byBlob ? &blob : nullptr),
             "CURLOPT_PROXY_CAINFO_BLOB", certificates);
        // Without a blob to set, a TLS library that takes none changes nothing.
        if (!byBlob)
            certificates.clear();
        // The written file if there is one, else the system store; an empty name passes nullptr,
        // which gives libcurl back its own default.
        const QByteArray& store = file.isEmpty() ? m_session->systemCertificatesFile() : file;
        need(curl_easy_setopt(e, CURLOPT_CAINFO, store.isEmpty() ? nullptr : store.constData()),
             "CURLOPT_CAINFO", certificates);
        need(curl_easy_setopt(e, CURLOPT_PROXY_CAINFO,
                              store.isEmpty() ? nullptr : store.constData()),
             "CURLOPT_PROXY_CAINFO", certificates);
        // The generation is recorded only when every option took, so the next hop tries again. A
        // certificate error becomes this hop's refusal only if nothing was refused earlier.
        if (certificates.isEmpty())
            m_trustedGeneration = m_session->trustedGeneration();
        else if (refused.isEmpty())
            refused = certificates;
    }

    // Limits: the size (announced, and counted as it is written), a minute
    // without a byte, the connection's set-up, the whole fetch.
    need(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_sizeLimit)),
         "CURLOPT_MAXFILESIZE_LARGE", refused);
    // Less than one byte per second for the stall time ends the transfer.
    need(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L), "CURLOPT_LOW_SPEED_LIMIT", refused);
    // The stall limit in whole seconds, rounded up and at least 1: 60000 ms gives 60, 1500 gives
    // 2, 0 gives 1.
    need(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                          long(std::max(1.0, std::ceil(m_stallLimitMs / 1000.0)))),
         "CURLOPT_LOW_SPEED_TIME", refused);
    // The lesser of the stall and connect limits, but at least 1 ms.
    need(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                          long(std::max(1, std::min(m_stallLimitMs, ConnectLimitMs)))),
         "CURLOPT_CONNECTTIMEOUT_MS", refused);
    // What is left of the whole-fetch time after earlier hops: a limit of 300000 with 299990
    // elapsed leaves 10. It is at least 1, because a time-out of 0 would mean no time-out in
    // libcurl.
    const qint64 left = std::max<qint64>(1, m_session->timeLimitMs() - m_clock.elapsed());
    need(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(left)), "CURLOPT_TIMEOUT_MS", refused);

    if (refused.isEmpty()) {
        // Set before add() so that a refusal, through clientFailed(), clears it again.
        m_inMulti = true;
        refused = m_session->add(e, this);
    }
    if (!refused.isEmpty()) {
        // Never sent half set up; told from the event loop, as every end is.
        clientFailed(refused);
        // conclude() runs only because clientFailed() has set m_ended.
        QTimer::singleShot(0, this, [this] { conclude(); });
    }
}

// Also called by the session when the whole multi handle fails. The detail is kept only if no
// earlier failure exists.
void PageFetcher::clientFailed(const QString& detail)
{
    m_inMulti = false;
    m_ended = true;
    if (m_failure.kind == FetchFailure::Kind::None)
        m_failure.detail = detail;
    fail(FetchFailure::Kind::Client);
}

size_t PageFetcher::headerLine(const char* data, size_t size)
{
    const QByteArrayView line(data, qsizetype(size));
    // Each answer starts with its status line, an interim 1xx one included, so all per-answer
    // state is reset here.
    if (line.startsWith("HTTP/")) {
        // A new answer (an interim 1xx one comes before the real one).
        const QByteArrayList parts = line.trimmed().toByteArray().split(' ');
        // "HTTP/1.1 404 Not Found" gives 404 and "Not Found"; an HTTP/2 line such as "HTTP/2 200"
        // has no reason phrase.
        m_status = parts.value(1).toInt();
        m_reason = parts.mid(2).join(' ').left(MaxReasonBytes);
        m_retryAfter.clear();
        m_redirecting = false;
        // A length or coding from an interim answer must not carry over to the final one.
        m_total = 0;
        m_decoder.reset();
        m_codingRefused = false;
        return size;
    }
    // Cookies and Location count only from a final answer, and only when its status is a redirect
    // with a non-empty target.
    if (m_status >= 200 && hasHeader(line, "Set-Cookie"))
        m_session->storeCookie(headerValue(line, "Set-Cookie"), m_address);
    else if (m_status >= 200 && hasHeader(line, "Location") && isRedirect(m_status) &&
             !headerValue(line, "Location").isEmpty())
        m_redirecting = true;
    else if (hasHeader(line, "Retry-After"))
        m_retryAfter = headerValue(line, "Retry-After").left(64);
    else if (hasHeader(line, "Content-Length"))
        m_total = std::max<qint64>(0, headerValue(line, "Content-Length").toLongLong());
    else if (hasHeader(line, "Content-Encoding") && !m_codingRefused)
        m_codingRefused = !m_decoder.addCodings(headerValue(line, "Content-Encoding"));
    return size;
}

size_t PageFetcher::bodyBytes(const char* data, size_t size)
{
    // A redirect's body is of no use: the next request follows.
    if (m_redirecting)
        return size;
    // After a failure or an abort, the error return makes libcurl stop the transfer.
    if (!m_busy || m_failure.kind != FetchFailure::Kind::None)
        return CURL_WRITEFUNC_ERROR;
    // The body is refused when its coding was refused. Otherwise it goes through the decoder when
    // a coding is active, or straight to the device.
    const bool written = m_codingRefused      ? false
                         : m_decoder.active() ? m_decoder.write(data, qsizetype(size),
                                                                &PageFetcher::decodedBytes, this)
                                              : writeDecoded(data, qint64(size));
    if (!written) {
        // A failure of the limit or the write is set already; else the coding's.
        if (m_failure.kind == FetchFailure::Kind::None) {
            m_failure.detail = m_decoder.error();
            fail(FetchFailure::Kind::Undecodable);
        }
        return CURL_WRITEFUNC_ERROR;
    }
    curl_off_t wire = 0;
    curl_easy_getinfo(m_easy, CURLINFO_SIZE_DOWNLOAD_T, &wire);
    // The encoded count libcurl has received, but at least 1 once a decoded byte was written.
    m_wire = std::max<qint64>(qint64(wire), m_received > 0 ? 1 : 0);
    return size;
}

// The decoder's callback for each decoded piece, with the fetcher passed back as its context.
bool PageFetcher::decodedBytes(void* fetcher, const char* data, qsizetype size)
{
    return static_cast<PageFetcher*>(fetcher)->writeDecoded(data, size);
}

bool PageFetcher::writeDecoded(const char* data, qint64 size)
{
    // libcurl checks an announced size; this one counts the decoded bytes.
    if (m_received + size > m_sizeLimit) {
        fail(FetchFailure::Kind::TooLarge);
        return false;
    }
    // A write cut short (a disk that just filled up) reports its reason
    // only when the rest is tried again.
    qint64 written = 0;
    // Short writes are retried. A zero or negative return stops the loop, and the device's error
    // text then explains the write failure.
    while (written < size) {
        const qint64 n = m_out->write(data + written, size - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != size) {
        m_failure.detail = m_out->errorString();
        fail(FetchFailure::Kind::WriteFailed);
        return false;
    }
    m_received += size;
    return true;
}

void PageFetcher::tellProgress()
{
    // Says nothing during a redirect or before the first decoded byte, and nothing when the wire
    // count has not changed since the last report.
    if (!m_busy || m_redirecting || m_received == 0 || m_wire == m_wireTold)
        return;
    m_wireTold = m_wire;
    const QPointer<PageFetcher> self(this);
    if (!m_begun) {
        m_begun = true;
        // Sent once per fetch, with the final answer's announced length or 0. A handler may
        // destroy the fetcher or abort the fetch, which the check below catches.
        emit transferStarted(m_total);
        if (!self || !m_busy)
            return;
    }
    emit transferProgress(m_wire);
}

// Called by the session before conclude(). This hop's request, head and body bytes are added to a
// total that runs across all hops.
void PageFetcher::transferEnded(int code)
{
    m_inMulti = false;
    m_ended = true;
    m_code = code;
    long request = 0;
    long head = 0;
    curl_off_t body = 0;
    curl_easy_getinfo(m_easy, CURLINFO_REQUEST_SIZE, &request);
    curl_easy_getinfo(m_easy, CURLINFO_HEADER_SIZE, &head);
    curl_easy_getinfo(m_easy, CURLINFO_SIZE_DOWNLOAD_T, &body);
    m_wireBytes += qint64(request) + qint64(head) + qint64(body);
}

void PageFetcher::failFromCode(int code)
{
    using Kind = FetchFailure::Kind;
    // libcurl's own message for this transfer is preferred; the generic text for the code is used
    // only when the buffer is empty.
    const QString said = QString::fromUtf8(m_errorText).trimmed();
    const QString detail =
        said.isEmpty() ? QString::fromUtf8(curl_easy_strerror(CURLcode(code))) : said;
    const auto network = [&](QAbstractSocket::SocketError error) {
        m_failure.kind = Kind::Network;
        m_failure.socketError = error;
        m_failure.detail = detail;
    };
    long connectCode = 0;
    curl_easy_getinfo(m_easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    // A tunnel refused by the proxy takes precedence over the code libcurl reports: 407 means the
    // proxy wants authentication, any other code is a proxy protocol failure.
    if (m_viaProxy && connectCode >= 300) {
        // The proxy refused the tunnel: its answer, not the server's.
        network(connectCode == 407 ? QAbstractSocket::ProxyAuthenticationRequiredError
                                   : QAbstractSocket::ProxyProtocolError);
        m_failure.detail = QStringLiteral("it answered %1 to the tunnel request").arg(connectCode);
        return;
    }
    switch (CURLcode(code)) {
    case CURLE_URL_MALFORMAT:
        m_failure.kind = Kind::BadAddress;
        return;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // A web address that libcurl still will not fetch counts as a protocol failure with
        // libcurl's words. Any other address counts as the wrong scheme.
        m_failure.kind = isWebAddress(m_address) ? Kind::Protocol : Kind::BadScheme;
        m_failure.detail = isWebAddress(m_address) ? detail : QString();
        return;
    case CURLE_COULDNT_RESOLVE_HOST:
        network(QAbstractSocket::HostNotFoundError);
        return;
    case CURLE_COULDNT_RESOLVE_PROXY:
        network(QAbstractSocket::ProxyNotFoundError);
        return;
    case CURLE_COULDNT_CONNECT:
        if (m_viaProxy) {
            // Through a proxy, the only connection made is to the proxy.
            network(QAbstractSocket::ProxyConnectionRefusedError);
            m_failure.detail = QStringLiteral("Connection refused (") + detail + ')';
            return;
        }
        network(QAbstractSocket::ConnectionRefusedError);
        return;
    case CURLE_PROXY:
        network(QAbstractSocket::ProxyProtocolError);
        return;
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(m_easy, CURLINFO_CONNECT_TIME_T, &connected);
        // Within 50 ms of the whole-fetch limit counts as that limit: with a limit of 300000,
        // 299960 elapsed is TimedOut. Before the limit, a connect time of 0 means the connection
        // never came up, and a transfer that did connect stalled.
        if (m_clock.elapsed() + 50 >= m_session->timeLimitMs())
            fail(Kind::TimedOut);
        else if (connected == 0)
            network(m_viaProxy ? QAbstractSocket::ProxyConnectionTimeoutError
                               : QAbstractSocket::SocketTimeoutError);
        else
            fail(Kind::Stalled);
        return;
    }
    case CURLE_FILESIZE_EXCEEDED:
        fail(Kind::TooLarge);
        return;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        // A receive error whose text does not start with "Recv failure" means libcurl could not
        // read the answer, as opposed to losing the connection.
        if (code == CURLE_RECV_ERROR && !said.startsWith(QLatin1String("Recv failure"))) {
            // libcurl's reading of the answer failed (a broken chunk size).
            m_failure.kind = Kind::Protocol;
            m_failure.detail = detail;
            return;
        }
        if (m_viaProxy) {
            // The one connection is the proxy's: it went away mid-answer.
            network(QAbstractSocket::ProxyConnectionClosedError);
            m_failure.detail.clear();
            return;
        }
        // Through no proxy, the server's connection ended early.
        m_failure.kind = Kind::Cut;
        m_failure.received = m_received;
        m_failure.expected = m_total > 0 ? m_total : -1;
        // With a length announced, the count is the bytes received on the wire, because
        // Content-Length counts encoded bytes: 3000 of 5000 gives "after 3000 of 5000 announced
        // bytes".
        if (m_failure.expected >= 0) {
            curl_off_t wire = 0;
            curl_easy_getinfo(m_easy, CURLINFO_SIZE_DOWNLOAD_T, &wire);
            m_failure.received = qint64(wire);
        }
        return;
    case CURLE_BAD_CONTENT_ENCODING:
        m_failure.kind = Kind::Undecodable;
        m_failure.detail = detail;
        return;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_OUT_OF_MEMORY:
        m_failure.kind = Kind::Protocol;
        m_failure.detail = detail;
        return;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        // The certificate itself: the same one comes again.
        network(QAbstractSocket::SslHandshakeFailedError);
        // Marks a refusal of the certificate itself, as opposed to a failed handshake.
        m_failure.certificateRefused = true;
        return;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
        network(QAbstractSocket::SslHandshakeFailedError);
        return;
    default:
        network(QAbstractSocket::UnknownSocketError);
        return;
    }
}

void PageFetcher::conclude()
{
    // Runs once for each ended hop: m_ended is cleared at once. The checks go in order: a failure
    // seen while writing, libcurl's code, a redirect, a proxy's 407, an error status, an
    // unfinished coding, and finally success.
    if (!m_ended || !m_busy)
        return;
    m_ended = false;
    using Kind = FetchFailure::Kind;
    if (m_failure.kind != Kind::None) {
        finish(false); // the size limit or a failed write, seen while writing
        return;
    }
    if (m_code != CURLE_OK) {
        failFromCode(m_code);
        finish(false);
        return;
    }
    if (m_redirecting) {
        char* location = nullptr;
        // libcurl resolves Location against this hop's address, even though it does not follow it.
        curl_easy_getinfo(m_easy, CURLINFO_REDIRECT_URL, &location);
        const QByteArray nextUrl = location ? QByteArray(location) : QByteArray();
        const QUrl next = QUrl::fromEncoded(nextUrl);
        // With MaxRedirects at N, N redirects are followed and the next one fails.
        if (m_redirects == MaxRedirects)
            fail(Kind::TooManyRedirects);
        else if (!isWebAddress(next))
            fail(Kind::BadScheme);
        else if (isSecure(m_address) && !isSecure(next))
            fail(Kind::InsecureRedirect);
        if (m_failure.kind != Kind::None) {
            finish(false);
            return;
        }
        ++m_redirects;
        QByteArray sent = nextUrl;
        const qsizetype fragment = sent.indexOf('#');
        if (fragment >= 0)
            sent.truncate(fragment);
        startHop(next, sent);
        return;
    }
    // For a plain http page through an HTTP proxy, a 407 comes from the proxy, not from the
    // server.
    if (m_viaProxy && m_status == 407 && m_proxy.scheme().startsWith("http")) {
        // A plain page through an HTTP proxy: the 407 is the proxy's.
        m_failure.kind = Kind::Network;
        m_failure.socketError = QAbstractSocket::ProxyAuthenticationRequiredError;
        m_failure.detail = QStringLiteral("it answered 407 %1").arg(QString::fromLatin1(m_reason));
        finish(false);
        return;
    }
    // Any status of 400 or more fails, keeping the reason and Retry-After for the caller.
    if (m_status >= 400) {
        m_failure.kind = Kind::HttpStatus;
        m_failure.httpStatus = m_status;
        m_failure.httpReason = m_reason;
        m_failure.retryAfter = m_retryAfter;
        finish(false);
        return;
    }
    if (!m_decoder.complete()) {
        // The framing ended, but a coding's stream did not: a page cut
        // where the connection or Content-Length happened to end with it.
        m_failure.received = m_received;
        fail(Kind::Incomplete);
        finish(false);
        return;
    }
    finish(true);
}

void PageFetcher::finish(bool ok)
{
    // A failure with no reason given becomes Stopped.
    if (!ok && m_failure.kind == FetchFailure::Kind::None)
        m_failure.kind = FetchFailure::Kind::Stopped;
    // Cleared before any signal, so a handler may start the next fetch at once.
    m_busy = false;
    m_out = nullptr;
    FetchResult result;
    result.ok = ok;
    result.httpStatus = m_status;
    result.bytes = m_received;
    result.wireBytes = m_wireBytes;
    result.failure = m_failure;
    const QPointer<PageFetcher> self(this);
    // The signals go in order: transferStarted(0) for a successful fetch that never reported one,
    // transferFinished() if transferStarted was sent, then fetchEnded(). Each step checks that the
    // fetcher still exists.
    if (ok && !m_begun) { // an empty body still makes one transfer
        m_begun = true;
        emit transferStarted(0);
        if (!self)
            return;
    }
    if (m_begun) {
        emit transferFinished();
        if (!self)
            return;
    }
    emit fetchEnded(result);
}

void PageFetcher::abort()
{
    if (!m_busy)
        return;
    // A finished transfer, other than a redirect hop, keeps libcurl's result. A hop that ended on
    // a redirect is stopped instead, before its next hop starts.
    if (m_ended && !m_redirecting) {
        // libcurl finished first: its end stands.
        conclude();
        return;
    }
    m_ended = false;
    if (m_inMulti) {
        m_session->remove(m_easy);
        m_inMulti = false;
    }
    // An earlier failure, such as a write error, still wins over Stopped.
    fail(FetchFailure::Kind::Stopped);
    finish(false);
}

} // namespace zanthe
