#include "PageFetcher.h"

#include "HttpResponseParser.h"
#include "TextLines.h"
#include "web/ProgramFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace zanthe {

namespace {

// What the socket may hold of a body before it is drained into the scratch
// file.
constexpr qint64 ReadBufferBytes = 256 * 1024;

QByteArray quoted(const QString& path)
{
    return '"' + QDir::toNativeSeparators(path).toUtf8() + '"';
}

} // namespace

// Writes to the scratch file and keeps a copy of what it wrote while that
// stays small.
class ScratchWriter final : public QIODevice {
public:
    // A results page is far below this; larger bodies are read back.
    static constexpr qint64 CopyLimit = 1024 * 1024;

    explicit ScratchWriter(QFile* file)
        : m_file(file)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool copyKept() const { return m_copying; }
    const QByteArray& copy() const { return m_copy; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 n = m_file->write(data, size);
        if (n < 0) {
            setErrorString(m_file->errorString());
            return -1;
        }
        if (m_copying && m_copy.size() + n <= CopyLimit) {
            m_copy.append(data, n);
        } else if (m_copying) {
            m_copying = false;
            m_copy = QByteArray();
        }
        return n;
    }

private:
    QFile* m_file;
    QByteArray m_copy;
    bool m_copying = true;
};

ScratchFile::ScratchFile() = default;
ScratchFile::ScratchFile(ScratchFile&&) noexcept = default;
ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_writer = std::move(other.m_writer); // before the file it writes to
        m_file = std::move(other.m_file);
        m_error = std::move(other.m_error);
    }
    return *this;
}

ScratchFile::~ScratchFile()
{
    close();
}

PageReadBack ScratchFile::pageText() const
{
    if (!m_writer || !m_writer->copyKept())
        return readScratchFile(fileName());
    PageReadBack result;
    result.ok = true;
    result.page = toPageText(m_writer->copy());
    return result;
}

bool ScratchFile::isOpen() const
{
    return m_file && m_file->isOpen();
}

QIODevice* ScratchFile::device() const
{
    return m_writer.get();
}

QString ScratchFile::fileName() const
{
    return m_file ? m_file->fileName() : QString();
}

bool ScratchFile::close()
{
    if (!isOpen())
        return true;
    // Unbuffered, so flush() has nothing left to write; a close that fails
    // (a full network drive) still loses the page.
    const bool flushed = m_file->flush();
    m_file->close();
    if (flushed && m_file->error() == QFileDevice::NoError)
        return true;
    m_error = scratchWriteError(m_file->fileName(), m_file->errorString());
    return false;
}

QByteArray scratchWriteError(const QString& path, const QString& reason)
{
    return "Cannot write the scratch file " + quoted(path) + " (" + reason.toUtf8() + ").";
}

ScratchFile createScratchFile(const QString& programFolder,
                              const std::function<QString()>& cacheFolder)
{
    ScratchFile result;
    QByteArrayList failures;
    const auto tryIn = [&](const QString& folder, bool makeFolder) {
        const QString path = QDir(folder).filePath(ScratchFileName);
        if (makeFolder && !QDir().mkpath(folder)) {
            failures << quoted(path) + " (cannot create the folder)";
            return false;
        }
        auto file = std::make_unique<QFile>(path);
        // Emptied now: a fetch that dies half-way must not leave its bytes
        // in front of the rest of an older page. The old file is removed
        // rather than truncated: ext4 flushes a file rewritten after a
        // truncation to the disk when it is closed, every fetch.
        QFile::remove(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            failures << quoted(path) + " (" + file->errorString().toUtf8() + ")";
            return false;
        }
        result.m_writer = std::make_unique<ScratchWriter>(file.get());
        result.m_file = std::move(file);
        return true;
    };
    if (tryIn(programFolder, false))
        return result;
    // An installed program often sits in a folder its user cannot write.
    const QString cache = cacheFolder();
    if (!cache.isEmpty() && tryIn(cache, true))
        return result;
    result.m_error = "Cannot create the scratch file " + failures.join(" nor ") + '.';
    return result;
}

ScratchFile createScratchFile()
{
    return createScratchFile(programFolder(), [] {
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    });
}

PageReadBack readScratchFile(const QString& path)
{
    PageReadBack result;
    QFile file(path);
    const auto failed = [&] {
        result.error = "Cannot read " + quoted(path) + " (" + file.errorString().toUtf8() + ")";
        return result;
    };
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failed();
    // Block by block, twice: once to size the page, once to fill it. A
    // whole-file read would hold the raw bytes, and a growing page its old
    // and new copies, next to the page.
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    const auto pass = [&](PageTextBuilder& builder) {
        if (!file.seek(0))
            return false;
        for (;;) {
            const qint64 n = file.read(block.data(), block.size());
            if (n <= 0)
                return n == 0;
            builder.append(QByteArrayView(block.constData(), n));
        }
    };
    PageTextBuilder counter(PageTextBuilder::Mode::Count);
    if (!pass(counter))
        return failed();
    counter.finish();
    PageTextBuilder builder;
    builder.reserve(counter.size());
    if (!pass(builder))
        return failed();
    result.ok = true;
    result.page = builder.finish();
    return result;
}

QString describeFetchFailure(const FetchFailure& f)
{
    using Kind = FetchFailure::Kind;
    const auto size = [](qint64 bytes) {
        const qint64 mib = 1024 * 1024;
        return bytes % mib == 0 ? QStringLiteral("%1 MiB").arg(bytes / mib)
                                : QStringLiteral("%1 bytes").arg(bytes);
    };
    switch (f.kind) {
    case Kind::None:
        return {};
    case Kind::BadAddress:
        return QStringLiteral("Invalid address.");
    case Kind::BadScheme:
        return QStringLiteral("Only http and https addresses are fetched.");
    case Kind::Cut:
        if (f.expected < 0)
            return QStringLiteral("The connection ended before the whole page arrived.");
        return QStringLiteral("The connection ended after %1 of %2 announced bytes.")
            .arg(f.received)
            .arg(f.expected);
    case Kind::TooLarge:
        return QStringLiteral("The page is larger than the %1 limit.").arg(size(f.limit));
    case Kind::Stalled:
        return QStringLiteral("Nothing arrived for %1 seconds.").arg(f.limit / 1000.0);
    case Kind::Stopped:
        return QStringLiteral("Stopped before the whole page arrived.");
    case Kind::WriteFailed:
        return QStringLiteral("The page could not be written: ") + f.detail;
    case Kind::TooManyRedirects:
        return QStringLiteral("Too many redirects");
    case Kind::InsecureRedirect:
        return QStringLiteral("Redirected from https to http");
    case Kind::Protocol:
        return f.detail;
    case Kind::HttpStatus:
        // The server's own words, which say more than a number.
        return QStringLiteral("The server answered %1 %2")
            .arg(f.httpStatus)
            .arg(QString::fromLatin1(f.httpReason))
            .trimmed();
    case Kind::Network:
        break;
    }
    switch (f.socketError) {
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("Host not found");
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("The connection timed out");
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("The secure connection could not be set up: ") + f.detail;
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QStringLiteral("The proxy failed: ") + f.detail;
    default:
        return f.detail.isEmpty() ? QStringLiteral("Network error %1").arg(int(f.socketError))
                                  : f.detail;
    }
}

namespace {

bool isWebScheme(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

bool isWebAddress(const QUrl& address)
{
    return address.isValid() && !address.isRelative() && !address.host().isEmpty() &&
           isWebScheme(address);
}

namespace {

bool isSecure(const QUrl& address)
{
    return address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The path and query exactly as the caller wrote them: everything after the
// authority, up to a fragment. `url` is a valid absolute http(s) address.
QByteArray requestTargetOf(const QByteArray& url)
{
    const qsizetype authority = url.indexOf("://") + 3;
    qsizetype start = url.size();
    for (qsizetype i = authority; i < url.size(); ++i) {
        if (url[i] == '/' || url[i] == '?' || url[i] == '#') {
            start = i;
            break;
        }
    }
    QByteArray target = url.mid(start);
    const qsizetype fragment = target.indexOf('#');
    if (fragment >= 0)
        target.truncate(fragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    return target;
}

// The same for an address Qt resolved (a redirect's), in its encoded form.
QByteArray requestTargetOf(const QUrl& address)
{
    QByteArray target =
        address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    return target;
}

// host[:port] for the Host header and absolute addresses.
QByteArray authorityOf(const QUrl& address)
{
    QByteArray host = address.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (address.port() >= 0)
        host += ':' + QByteArray::number(address.port());
    return host;
}

// Cookies as a browser keeps them, with a browser's bounds: a server cannot
// grow the store, or the Cookie header of every later request, without end.
class BoundedCookieJar final : public QNetworkCookieJar {
public:
    static constexpr qsizetype MaxCookies = 300;
    static constexpr qsizetype MaxCookieBytes = 4096;

    using QNetworkCookieJar::QNetworkCookieJar;

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override
    {
        QList<QNetworkCookie> kept;
        for (const QNetworkCookie& cookie : cookies)
            if (cookie.name().size() + cookie.value().size() <= MaxCookieBytes)
                kept << cookie;
        const bool added = QNetworkCookieJar::setCookiesFromUrl(kept, url);
        QList<QNetworkCookie> all = allCookies();
        if (all.size() > MaxCookies) {
            // The oldest go first: the jar keeps them in the order set.
            all.erase(all.begin(), all.end() - MaxCookies);
            setAllCookies(all);
        }
        return added;
    }
};

} // namespace

PageFetcher::PageFetcher(QObject* parent)
    : QObject(parent)
    , m_cookies(new BoundedCookieJar(this))
    , m_stallTimer(new QTimer(this))
{
    m_stallTimer->setSingleShot(true);
    connect(m_stallTimer, &QTimer::timeout, this, [this] {
        if (m_parser && m_parser->isDone())
            return;
        fail(FetchFailure::Kind::Stalled);
        endWait();
    });
}

PageFetcher::~PageFetcher()
{
    // A get() still waiting notices through its guard that we are gone.
    if (m_wait)
        m_wait->quit();
}

void PageFetcher::setUserAgent(const QByteArray& userAgent)
{
    // One header line, whatever a settings file holds.
    m_userAgent.clear();
    for (const char c : userAgent)
        if (c != '\r' && c != '\n' && c != '\0')
            m_userAgent += c;
}

void PageFetcher::fail(FetchFailure::Kind kind)
{
    // The first reason wins: an abort() that follows must not hide it.
    if (m_failure.kind == FetchFailure::Kind::None) {
        m_failure.kind = kind;
        m_failure.limit = kind == FetchFailure::Kind::TooLarge ? m_sizeLimit : m_stallLimitMs;
    }
}

void PageFetcher::endWait()
{
    if (m_wait)
        m_wait->quit();
}

bool PageFetcher::get(const QByteArray& url, QIODevice* out)
{
    // Refused without a word: failure() belongs to the transfer under way.
    if (m_busy)
        return false;
    m_failure = {};
    // StrictMode refuses what could not go on a request line as it stands
    // (blanks, line ends, a stray "%zz").
    QUrl address = QUrl::fromEncoded(url, QUrl::StrictMode);
    // A page is never a file: or data: address.
    if (!isWebAddress(address)) {
        m_failure.kind = isWebScheme(address) || address.scheme().isEmpty()
                             ? FetchFailure::Kind::BadAddress
                             : FetchFailure::Kind::BadScheme;
        return false;
    }
    QByteArray target = requestTargetOf(url);

    m_busy = true;
    m_out = out;
    m_begun = false;
    m_stopRequested = false;
    m_received = 0;
    m_total = 0;
    const QPointer<PageFetcher> self(this);
    bool ok = false;
    for (int redirects = 0;; ++redirects) {
        const Exchange result = exchange(address, target);
        if (!self)
            return false; // the client was destroyed while we waited
        if (result != Exchange::Redirect) {
            ok = result == Exchange::Whole;
            break;
        }
        if (redirects == MaxRedirects) {
            fail(FetchFailure::Kind::TooManyRedirects);
            break;
        }
        const QUrl next = address.resolved(QUrl::fromEncoded(m_location));
        if (!isWebAddress(next)) {
            fail(FetchFailure::Kind::BadScheme);
            break;
        }
        if (isSecure(address) && !isSecure(next)) {
            fail(FetchFailure::Kind::InsecureRedirect);
            break;
        }
        address = next;
        target = requestTargetOf(next);
    }
    m_busy = false;
    m_out = nullptr;

    if (ok && !m_begun) { // an empty body still makes one transfer
        m_begun = true;
        emit transferStarted(0);
        if (!self)
            return ok;
    }
    if (m_begun)
        emit transferFinished();
    return ok;
}

QByteArray PageFetcher::request(const QUrl& address, const QByteArray& target,
                                bool viaHttpProxy) const
{
    const QByteArray authority = authorityOf(address);
    QByteArray head = "GET ";
    // A plain HTTP proxy is asked for the whole address.
    if (viaHttpProxy)
        head += "http://" + authority;
    head += target + " HTTP/1.1\r\nHost: " + authority +
            "\r\n"
            "Accept: text/html, */*\r\n"
            "Content-Type: text/html\r\n"
            "User-Agent: " +
            m_userAgent +
            "\r\n"
            // The scratch file holds the body as sent.
            "Accept-Encoding: identity\r\n"
            // Every fetch ends with its own connection closed.
            "Connection: close\r\n";
    const QList<QNetworkCookie> cookies = m_cookies->cookiesForUrl(address);
    if (!cookies.isEmpty()) {
        QByteArrayList pairs;
        for (const QNetworkCookie& cookie : cookies)
            pairs << cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        head += "Cookie: " + pairs.join("; ") + "\r\n";
    }
    if (viaHttpProxy && !m_proxy.user().isEmpty())
        head += "Proxy-Authorization: Basic " +
                (m_proxy.user() + ':' + m_proxy.password()).toUtf8().toBase64() + "\r\n";
    return head + "\r\n";
}

PageFetcher::Exchange PageFetcher::exchange(const QUrl& address, const QByteArray& target)
{
    const bool secure = isSecure(address);
    const bool viaHttpProxy = !secure && m_proxy.type() == QNetworkProxy::HttpProxy;
    HttpResponseParser parser;
    parser.onHead = [this, &address] { return headArrived(address); };
    parser.onBody = [this](QByteArrayView bytes) { return bodyArrived(bytes); };

    QSslSocket* secureSocket = secure ? new QSslSocket(this) : nullptr;
    QTcpSocket* socket = secure ? secureSocket : new QTcpSocket(this);
    // QAbstractSocket would tunnel plain http through an HTTP proxy with
    // CONNECT; such a proxy is talked to directly instead.
    socket->setProxy(viaHttpProxy ? QNetworkProxy(QNetworkProxy::NoProxy) : m_proxy);
    // The socket reads no further ahead than this, and every readyRead
    // drains it, so an endless body costs a bounded amount of memory.
    socket->setReadBufferSize(ReadBufferBytes);
    m_socket = socket;
    m_parser = &parser;
    m_redirecting = false;
    m_connectionEnded = false;
    m_location.clear();

    const QByteArray head = request(address, target, viaHttpProxy);
    const auto send = [this, head] {
        m_stallTimer->start();
        m_socket->write(head);
    };
    connect(socket, &QIODevice::readyRead, this, &PageFetcher::readAvailable);
    connect(socket, &QIODevice::bytesWritten, m_stallTimer, qOverload<>(&QTimer::start));
    connect(socket, &QAbstractSocket::disconnected, this, &PageFetcher::connectionEnded);
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                // An error after the whole answer changes nothing.
                if (!m_parser || m_parser->isDone() || m_parser->hasFailed())
                    return;
                if (error == QAbstractSocket::RemoteHostClosedError) {
                    connectionEnded();
                    return;
                }
                if (m_failure.kind == FetchFailure::Kind::None) {
                    m_failure.kind = FetchFailure::Kind::Network;
                    m_failure.socketError = error;
                    m_failure.detail = m_socket->errorString();
                }
                endWait();
            });
    if (secureSocket) {
        connect(secureSocket, &QSslSocket::encrypted, this, send);
        const quint16 port = quint16(address.port(443));
        secureSocket->connectToHostEncrypted(address.host(), port);
    } else {
        connect(socket, &QAbstractSocket::connected, this, send);
        if (viaHttpProxy)
            socket->connectToHost(m_proxy.hostName(), m_proxy.port());
        else
            socket->connectToHost(address.host(), quint16(address.port(80)));
    }

    const QPointer<PageFetcher> self(this);
    QEventLoop wait;
    m_wait = &wait;
    m_stallTimer->setInterval(m_stallLimitMs);
    m_stallTimer->start();
    if (m_failure.kind == FetchFailure::Kind::None && !m_stopRequested)
        wait.exec();
    if (!self)
        return Exchange::Failed; // the socket went with its parent
    m_wait = nullptr;
    m_stallTimer->stop();
    // Whatever ended the wait, the connection ends with this fetch.
    socket->disconnect();
    socket->abort();
    delete socket;
    m_socket = nullptr;
    m_parser = nullptr;

    if (m_failure.kind != FetchFailure::Kind::None)
        return Exchange::Failed; // a stall, the size limit, a failed write or the network
    if (m_redirecting)
        return Exchange::Redirect;
    if (parser.isDone()) {
        if (parser.status() >= 400) {
            m_failure.kind = FetchFailure::Kind::HttpStatus;
            m_failure.httpStatus = parser.status();
            m_failure.httpReason = parser.reason();
            return Exchange::Failed;
        }
        // abort() after the last byte: only the end of the transfer is cut.
        return Exchange::Whole;
    }
    if (parser.hasFailed() && parser.error() != HttpResponseParser::Error::Refused &&
        !m_stopRequested) {
        if (parser.error() == HttpResponseParser::Error::Cut) {
            m_failure.kind = FetchFailure::Kind::Cut;
            m_failure.received = parser.bodyReceived();
            m_failure.expected = parser.contentLength();
        } else {
            m_failure.kind = FetchFailure::Kind::Protocol;
            m_failure.detail = QString::fromLatin1(parser.errorText());
        }
        return Exchange::Failed;
    }
    // abort(), or the application quitting (Qt then ends every event loop).
    m_failure.kind = FetchFailure::Kind::Stopped;
    return Exchange::Failed;
}

bool PageFetcher::headArrived(const QUrl& address)
{
    const HttpResponseParser& parser = *m_parser;
    for (const QByteArray& value : parser.headerValues("Set-Cookie"))
        m_cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(value), address);
    const int status = parser.status();
    const bool redirect =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (redirect && !parser.header("Location").isEmpty()) {
        // Its body is of no use: the next request is made at once.
        m_redirecting = true;
        m_location = parser.header("Location");
        endWait();
        return false;
    }
    if (parser.contentLength() > m_sizeLimit) {
        fail(FetchFailure::Kind::TooLarge);
        endWait();
        return false;
    }
    m_total = std::max<qint64>(parser.contentLength(), 0);
    return true;
}

bool PageFetcher::bodyArrived(QByteArrayView bytes)
{
    if (m_stopRequested || m_failure.kind != FetchFailure::Kind::None)
        return false;
    if (m_received + bytes.size() > m_sizeLimit) {
        fail(FetchFailure::Kind::TooLarge);
        endWait();
        return false;
    }
    // A write cut short (a disk that just filled up) reports its reason
    // only when the rest is tried again.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = m_out->write(bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != bytes.size()) {
        m_failure.detail = m_out->errorString();
        fail(FetchFailure::Kind::WriteFailed);
        endWait();
        return false;
    }
    m_received += bytes.size();
    const QPointer<PageFetcher> self(this);
    if (!m_begun) {
        m_begun = true;
        emit transferStarted(m_total);
        if (!self)
            return false;
    }
    emit transferProgress(m_received);
    // A handler may have stopped the fetch, or closed the window.
    return self && !m_stopRequested;
}

void PageFetcher::readAvailable()
{
    if (!m_socket || !m_parser)
        return;
    m_stallTimer->start();
    const QPointer<PageFetcher> self(this);
    HttpResponseParser& parser = *m_parser;
    // One buffer's worth per call, so a full-speed sender never keeps the
    // event loop from a Stop click for long.
    if (m_readBuffer.size() != ReadBufferBytes)
        m_readBuffer.resize(ReadBufferBytes);
    qint64 left = m_socket->bytesAvailable();
    while (left > 0 && !parser.isDone() && !parser.hasFailed() && !m_stopRequested) {
        const qint64 n = m_socket->read(m_readBuffer.data(), m_readBuffer.size());
        if (n <= 0)
            break;
        left -= n;
        parser.feed(QByteArrayView(m_readBuffer.constData(), n));
        if (!self)
            return;
    }
    if (parser.isDone() || parser.hasFailed() || m_stopRequested)
        endWait();
}

void PageFetcher::connectionEnded()
{
    if (!m_socket || !m_parser || m_connectionEnded)
        return;
    m_connectionEnded = true;
    const QPointer<PageFetcher> self(this);
    // What arrived before the end still belongs to the answer.
    while (self && m_socket && m_socket->bytesAvailable() > 0 && !m_parser->isDone() &&
           !m_parser->hasFailed() && !m_stopRequested)
        readAvailable();
    if (!self || !m_parser)
        return;
    m_parser->finish();
    endWait();
}

void PageFetcher::abort()
{
    if (!m_busy)
        return;
    m_stopRequested = true;
    endWait();
}

} // namespace zanthe
