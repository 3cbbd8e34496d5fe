#include "HttpSession.h"

#include "PageFetcher.h"

#include <QFile>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace zanthe {

namespace {

// Cookies as a browser keeps them, with a browser's bounds: a server cannot
// grow the store without end. The jar keeps them in the order set, so the
// oldest are at the front.
class BoundedCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::QNetworkCookieJar;

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override
    {
        QList<QNetworkCookie> kept;
        for (const QNetworkCookie& cookie : cookies)
            if (cookie.toRawForm(QNetworkCookie::Full).size() <= HttpSession::MaxCookieBytes)
                kept << cookie;
        const bool added = QNetworkCookieJar::setCookiesFromUrl(kept, url);
        QList<QNetworkCookie> all = allCookies();
        if (all.size() > HttpSession::MaxCookies) {
            all.erase(all.begin(), all.end() - HttpSession::MaxCookies);
            setAllCookies(all);
        }
        return added;
    }
};

CURLcode initCurlOnce()
{
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

} // namespace

// The notifiers of one socket libcurl watches.
struct HttpSession::Watch {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;

    void drop()
    {
        // Possibly inside one of their own signals: gone once it returns.
        for (QSocketNotifier* n : {read, write}) {
            if (n) {
                n->setEnabled(false);
                n->deleteLater();
            }
        }
        read = write = nullptr;
    }
};

struct SessionCallbacks {
    static int watchSocket(CURL*, curl_socket_t socket, int what, void* session, void* watch)
    {
        static_cast<HttpSession*>(session)->watch(socket, what,
                                                  static_cast<HttpSession::Watch*>(watch));
        return 0;
    }
    static int setTimer(CURLM*, long ms, void* session)
    {
        QTimer* timer = static_cast<HttpSession*>(session)->m_timer;
        if (ms < 0)
            timer->stop();
        else
            timer->start(int(std::min<long>(ms, 24L * 3600 * 1000)));
        return 0;
    }
};

HttpSession::HttpSession()
    : m_timer(new QTimer(this))
    , m_cookies(new BoundedCookieJar(this))
    , m_userAgent(DefaultUserAgent)
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

const QString& HttpSession::setupError()
{
    setUp();
    return m_setupError;
}

void HttpSession::setUp()
{
    if (m_setUp)
        return;
    m_setUp = true;
    const auto refused = [this](const char* what, const char* reason) {
        if (m_setupError.isEmpty())
            m_setupError =
                QStringLiteral("%1 (%2)").arg(QString::fromLatin1(what), QString::fromUtf8(reason));
    };
    if (const CURLcode init = initCurlOnce(); init != CURLE_OK)
        refused("curl_global_init", curl_easy_strerror(init));

    // Shared TLS sessions and name lookups only save time: a share that
    // cannot be set up leaves every transfer to its own.
    m_share = curl_share_init();
    if (m_share) {
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }

    m_multi = curl_multi_init();
    if (!m_multi) {
        refused("curl_multi_init", "out of memory");
        return;
    }
    const auto set = [&](CURLMcode code, const char* option) {
        if (code != CURLM_OK)
            refused(option, curl_multi_strerror(code));
    };
    set(curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &SessionCallbacks::watchSocket),
        "CURLMOPT_SOCKETFUNCTION");
    set(curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this), "CURLMOPT_SOCKETDATA");
    set(curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &SessionCallbacks::setTimer),
        "CURLMOPT_TIMERFUNCTION");
    set(curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this), "CURLMOPT_TIMERDATA");
    // Kept connections: a run talks to a handful of hosts (a libcurl
    // without the bound keeps its own default).
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, 16L);
}

HttpSession::~HttpSession()
{
    // Fetchers hold the session while they live, so none is left in it.
    if (m_multi)
        curl_multi_cleanup(m_multi);
    if (m_share)
        curl_share_cleanup(m_share);
}

void HttpSession::setUserAgent(const QByteArray& userAgent)
{
    // One header line, whatever a settings file holds.
    m_userAgent.clear();
    for (const char c : userAgent)
        if (c != '\r' && c != '\n' && c != '\0')
            m_userAgent += c;
}

QByteArray HttpSession::cookieHeader(const QUrl& address) const
{
    const QList<QNetworkCookie> cookies = m_cookies->cookiesForUrl(address);
    if (cookies.isEmpty())
        return {};
    // Newest first until the header is full; sent in the jar's order.
    const QList<QNetworkCookie> all = static_cast<BoundedCookieJar*>(m_cookies)->allCookies();
    QList<qsizetype> age(cookies.size());
    for (qsizetype i = 0; i < cookies.size(); ++i)
        age[i] = all.indexOf(cookies[i]);
    QList<qsizetype> order(cookies.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&age](qsizetype a, qsizetype b) { return age[a] > age[b]; });
    QList<bool> sent(cookies.size(), false);
    qsizetype bytes = 0;
    for (const qsizetype i : order) {
        const qsizetype size = cookies[i].toRawForm(QNetworkCookie::NameAndValueOnly).size() + 2;
        if (bytes + size > MaxCookieHeaderBytes)
            continue;
        bytes += size;
        sent[i] = true;
    }
    QByteArrayList pairs;
    for (qsizetype i = 0; i < cookies.size(); ++i)
        if (sent[i])
            pairs << cookies[i].toRawForm(QNetworkCookie::NameAndValueOnly);
    return pairs.join("; ");
}

void HttpSession::storeCookie(const QByteArray& setCookie, const QUrl& address)
{
    // The whole line counts, attributes included: a 200 KB Path is as bad
    // as a 200 KB value.
    if (setCookie.size() > MaxCookieBytes)
        return;
    m_cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(setCookie), address);
}

const QByteArray& HttpSession::trustedCertificates()
{
    const QList<QSslCertificate> extra = QSslConfiguration::defaultConfiguration().caCertificates();
    if (m_trustedRead && extra == m_extra)
        return m_trusted;
    m_extra = extra;
    m_trustedRead = true;
    ++m_trustedGeneration;
    m_trusted.clear();
    if (extra.isEmpty())
        return m_trusted; // libcurl's own store
    QFile file(QFile::decodeName(systemCertificatesFile()));
    if (file.open(QIODevice::ReadOnly))
        m_trusted = file.readAll() + '\n';
    for (const QSslCertificate& certificate : extra)
        m_trusted += certificate.toPem();
    return m_trusted;
}

const QByteArray& HttpSession::systemCertificatesFile()
{
    if (!m_systemFileRead) {
        m_systemFileRead = true;
        // libcurl knows where its build keeps them.
        initCurlOnce();
        CURL* probe = curl_easy_init();
        char* system = nullptr;
        curl_easy_getinfo(probe, CURLINFO_CAINFO, &system);
        m_systemFile = system ? QByteArray(system) : QByteArray();
        curl_easy_cleanup(probe);
    }
    return m_systemFile;
}

QByteArray HttpSession::trustedCertificatesFile()
{
    const QByteArray& pem = trustedCertificates();
    if (m_trustedFileGeneration == m_trustedGeneration)
        return m_trustedFile ? QFile::encodeName(m_trustedFile->fileName()) : QByteArray();
    m_trustedFileGeneration = m_trustedGeneration;
    m_trustedFile.reset();
    if (pem.isEmpty())
        return {};
    auto file = std::make_unique<QTemporaryFile>();
    if (!file->open() || file->write(pem) != pem.size() || !file->flush())
        return {};
    m_trustedFile = std::move(file);
    return QFile::encodeName(m_trustedFile->fileName());
}

QString HttpSession::add(CURL* easy, PageFetcher* fetcher)
{
    if (!setupError().isEmpty())
        return m_setupError;
    if (const CURLcode shared = curl_easy_setopt(easy, CURLOPT_SHARE, m_share); shared != CURLE_OK)
        return QStringLiteral("CURLOPT_SHARE (%1)")
            .arg(QString::fromUtf8(curl_easy_strerror(shared)));
    if (const CURLMcode added = curl_multi_add_handle(m_multi, easy); added != CURLM_OK)
        return QStringLiteral("curl_multi_add_handle (%1)")
            .arg(QString::fromUtf8(curl_multi_strerror(added)));
    m_fetchers << fetcher;
    // Sent now, not at the next turn of the event loop: on a kept
    // connection the request is on its way while the caller still works on
    // the page before it. What comes of it is told by act() as usual.
    if (m_depth == 0) {
        int running = 0;
        ++m_depth;
        const CURLMcode acted = curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
        --m_depth;
        // One that ended at once (refused, say), or a libcurl that failed,
        // is told from the event loop, never inside the caller's start.
        if (running < m_fetchers.size() || acted != CURLM_OK)
            QTimer::singleShot(0, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    }
    return {};
}

void HttpSession::remove(CURL* easy)
{
    curl_multi_remove_handle(m_multi, easy);
    PageFetcher* fetcher = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &fetcher);
    m_fetchers.removeAll(fetcher);
}

void HttpSession::watch(int socket, int what, Watch* current)
{
    if (what == CURL_POLL_REMOVE) {
        if (current) {
            current->drop();
            delete current;
        }
        return;
    }
    if (!current) {
        current = new Watch;
        curl_multi_assign(m_multi, socket, current);
    }
    const auto want = [&](QSocketNotifier*& n, QSocketNotifier::Type type, bool on, int flag) {
        if (!on) {
            if (n)
                n->setEnabled(false);
            return;
        }
        if (!n) {
            n = new QSocketNotifier(socket, type, this);
            connect(n, &QSocketNotifier::activated, this,
                    [this, socket, flag] { act(socket, flag); });
        }
        n->setEnabled(true);
    };
    want(current->read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT,
         CURL_CSELECT_IN);
    want(current->write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT,
         CURL_CSELECT_OUT);
}

void HttpSession::act(int socket, int flags)
{
    const QPointer<HttpSession> self(this);
    int running = 0;
    ++m_depth;
    const CURLMcode acted = curl_multi_socket_action(m_multi, socket, flags, &running);
    --m_depth;
    // A socket libcurl has just let go of is no failure.
    if (acted != CURLM_OK && acted != CURLM_BAD_SOCKET) {
        failAll(acted);
        return;
    }

    // Ended transfers first: a progress handler that stops a fetch whose
    // page is already whole changes nothing.
    QList<QPointer<PageFetcher>> ended;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        PageFetcher* fetcher = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &fetcher);
        const CURLcode code = message->data.result;
        long connects = 0;
        curl_easy_getinfo(message->easy_handle, CURLINFO_NUM_CONNECTS, &connects);
        m_connectionsOpened += connects;
        remove(message->easy_handle);
        if (fetcher) {
            fetcher->transferEnded(int(code));
            ended << fetcher;
        }
    }
    const QList<QPointer<PageFetcher>> running_ = m_fetchers;
    for (const QPointer<PageFetcher>& f : running_) {
        if (f)
            f->tellProgress();
        if (!self)
            return;
    }
    for (const QPointer<PageFetcher>& f : ended) {
        if (f)
            f->tellProgress();
        if (f)
            f->conclude();
        if (!self)
            return;
    }
}

void HttpSession::failAll(int code)
{
    const QString detail = QStringLiteral("curl_multi_socket_action (%1)")
                               .arg(QString::fromUtf8(curl_multi_strerror(CURLMcode(code))));
    const QList<QPointer<PageFetcher>> running = m_fetchers;
    for (const QPointer<PageFetcher>& f : running)
        if (f) {
            remove(f->m_easy);
            f->clientFailed(detail);
        }
    const QPointer<HttpSession> self(this);
    for (const QPointer<PageFetcher>& f : running) {
        if (f)
            f->conclude();
        if (!self)
            return;
    }
}

} // namespace zanthe
