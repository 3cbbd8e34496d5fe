#include "PageFetcher.h"

#include "TextLines.h"
#include "web/ProgramFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <functional>

namespace zanthe {

namespace {

// What Qt may hold of a body before it is drained into the scratch file.
constexpr qint64 ReadBufferBytes = 256 * 1024;

QByteArray quoted(const QString& path)
{
    return '"' + QDir::toNativeSeparators(path).toUtf8() + '"';
}

} // namespace

bool ScratchFile::isOpen() const
{
    return m_file && m_file->isOpen();
}

QIODevice* ScratchFile::device() const
{
    return m_file.get();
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
        // in front of the rest of an older page.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            failures << quoted(path) + " (" + file->errorString().toUtf8() + ")";
            return false;
        }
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
    case Kind::Network:
        break;
    }
    // An error status: the server's own words, which say more than Qt's.
    if (f.httpStatus >= 400)
        return QStringLiteral("The server answered %1 %2")
            .arg(f.httpStatus)
            .arg(QString::fromLatin1(f.httpReason))
            .trimmed();
    switch (f.networkError) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Host not found");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The server closed the connection before the whole page arrived");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The connection timed out");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("The secure connection could not be set up");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Redirected from https to http");
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("The server's answer is not valid HTTP");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("Only http and https addresses are fetched.");
    default:
        return f.detail.isEmpty() ? QStringLiteral("Network error %1").arg(int(f.networkError))
                                  : f.detail;
    }
}

PageFetcher::PageFetcher(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_stallTimer(new QTimer(this))
{
    // Qt would otherwise route through the http_proxy of the environment.
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_manager->setCookieJar(new QNetworkCookieJar(m_manager));
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Stalls are timed by m_stallTimer, which can tell them from a Stop.
    m_manager->setTransferTimeout(0);
    m_stallTimer->setSingleShot(true);
    connect(m_stallTimer, &QTimer::timeout, this, [this] { fail(FetchFailure::Kind::Stalled); });
}

PageFetcher::~PageFetcher()
{
    // A get() still waiting notices through its guard that we are gone.
    if (m_wait)
        m_wait->quit();
}

void PageFetcher::fail(FetchFailure::Kind kind)
{
    // The first reason wins: an abort() that follows must not hide it.
    if (m_failure.kind == FetchFailure::Kind::None) {
        m_failure.kind = kind;
        m_failure.limit = kind == FetchFailure::Kind::TooLarge ? m_sizeLimit : m_stallLimitMs;
    }
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
}

bool PageFetcher::get(const QByteArray& url, QIODevice* out)
{
    // Refused without a word: failure() belongs to the transfer under way.
    if (m_reply)
        return false;
    m_failure = {};
    // StrictMode keeps the query exactly as built: TolerantMode would rewrite
    // a stray "%zz" and QUrlQuery would leave a literal "+".
    const QUrl address = QUrl::fromEncoded(url, QUrl::StrictMode);
    if (!address.isValid() || address.isRelative()) {
        m_failure.kind = FetchFailure::Kind::BadAddress;
        return false;
    }
    // Qt would also read file: and data: addresses, and a page is never one.
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        m_failure.kind = FetchFailure::Kind::BadScheme;
        return false;
    }
    QNetworkRequest request(address);
    // Only these, the host and the cookies go out. Qt also adds an
    // Accept-Language header of its own whenever the request has none; its
    // HTTP client has no way to leave it out.
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("Content-Type", "text/html");
    request.setRawHeader("User-Agent", m_userAgent);
    // Qt would ask for gzip on its own; the scratch file holds the body as
    // sent, and a compressed answer costs a delayed-ACK stall per fetch.
    request.setRawHeader("Accept-Encoding", "identity");
    // Qt reuses connections by default; every fetch ends with its own closed.
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(0);

    m_out = out;
    m_begun = false;
    m_bodyComplete = false;
    m_received = 0;
    m_total = 0;

    const QPointer<PageFetcher> self(this);
    QEventLoop wait;
    m_wait = &wait;
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    // Qt reads no further ahead than this, and readyRead drains it, so an
    // endless body costs a bounded amount of memory.
    reply->setReadBufferSize(ReadBufferBytes);
    connect(reply, &QIODevice::readyRead, this, &PageFetcher::onReadyRead);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_stallTimer->start();
        bool known = false;
        const qint64 length =
            m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > m_sizeLimit)
            fail(FetchFailure::Kind::TooLarge);
    });
    // abort() emits finished() from inside itself, possibly deep inside a
    // Stop handler: the only thing done on finished() is ending the wait.
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    m_stallTimer->setInterval(m_stallLimitMs);
    m_stallTimer->start();
    if (!reply->isFinished())
        wait.exec();
    if (!self)
        return false; // the client was destroyed while we waited
    m_wait = nullptr;
    m_stallTimer->stop();

    // Qt ends every event loop when the application quits, so the wait can
    // be over while the reply still runs.
    if (!reply->isFinished())
        reply->abort();
    // Whatever Qt still holds belongs to the body too.
    if (m_failure.kind == FetchFailure::Kind::None && reply->error() == QNetworkReply::NoError)
        onReadyRead();

    bool ok = false;
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    const QNetworkReply::NetworkError error = reply->error();
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_failure.kind != FetchFailure::Kind::None) {
        // A stall, the size limit or a failed write ended it.
    } else if (error == QNetworkReply::NoError) {
        // Qt takes a connection that drops after the last byte it has read
        // for the end of the body, announced size or not.
        if (known && m_received != announced) {
            m_failure.kind = FetchFailure::Kind::Cut;
            m_failure.received = m_received;
            m_failure.expected = announced;
        } else {
            ok = true;
        }
    } else if (error == QNetworkReply::OperationCanceledError) {
        // abort(): a body cut only at its end counts as arrived; an error
        // page never does.
        ok = m_bodyComplete && httpStatus < 400;
        if (!ok)
            m_failure.kind = FetchFailure::Kind::Stopped;
    } else {
        m_failure.kind = FetchFailure::Kind::Network;
        m_failure.networkError = error;
        m_failure.httpStatus = httpStatus;
        m_failure.httpReason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        m_failure.detail = reply->errorString();
    }

    // A reply deleteLater()'d here would live until the whole run returns.
    reply->disconnect(this);
    m_reply = nullptr;
    m_out = nullptr;
    delete reply;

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

void PageFetcher::abort()
{
    if (!m_reply || m_reply->isFinished())
        return;
    // Everything announced has arrived: only the end of the transfer is cut.
    if (m_total > 0 && m_received >= m_total)
        m_bodyComplete = true;
    m_reply->abort();
}

void PageFetcher::onReadyRead()
{
    if (!m_reply || !m_out || m_failure.kind != FetchFailure::Kind::None)
        return;
    m_stallTimer->start();
    // Written as it arrives: after abort() the reply's buffer is gone.
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    if (m_received + chunk.size() > m_sizeLimit) {
        fail(FetchFailure::Kind::TooLarge);
        return;
    }
    // A write cut short (a disk that just filled up) reports its reason
    // only when the rest is tried again.
    qint64 written = 0;
    while (written < chunk.size()) {
        const qint64 n = m_out->write(chunk.constData() + written, chunk.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != chunk.size()) {
        m_failure.detail = m_out->errorString();
        fail(FetchFailure::Kind::WriteFailed);
        return;
    }
    m_received += chunk.size();
    if (!m_begun) {
        m_begun = true;
        bool known = false;
        const qint64 length =
            m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        m_total = known && length > 0 ? length : 0;
        const QPointer<PageFetcher> self(this);
        emit transferStarted(m_total);
        if (!self)
            return;
    }
    emit transferProgress(m_received);
}

} // namespace zanthe
