#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QFile>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QEventLoop;
class QIODevice;
class QNetworkCookieJar;
class QTcpSocket;
class QTimer;

namespace zanthe {

class HttpResponseParser;
class ScratchWriter;

inline constexpr const char* ScratchFileName = "test.html";
// What the fetcher calls itself unless told otherwise (services.ini).
inline constexpr const char* DefaultUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// The scratch file read back as page text: every line end CR LF, the text
// cut at the first NUL byte. Read in blocks, so memory peaks at the page text
// plus one block, not at file, line list and page together.
struct PageReadBack {
    bool ok = false;
    QByteArray page;
    QByteArray error;
};
PageReadBack readScratchFile(const QString& path);

// The file a fetch lands its body in, made afresh for every fetch: it is
// emptied when opened, so a fetch killed half-way never leaves its bytes in
// front of an older page. Writes go straight to the file, so a full disk shows
// at the write that hits it.
class ScratchFile final {
public:
    ScratchFile();
    ScratchFile(ScratchFile&&) noexcept;
    ScratchFile& operator=(ScratchFile&& other) noexcept;
    ~ScratchFile();

    bool isOpen() const;
    QIODevice* device() const; // where the body goes
    QString fileName() const;
    // The page text of what was written: from a copy kept in memory while
    // the body is small (a results page; no second trip to the disk), else
    // read back from the file. Call after close().
    PageReadBack pageText() const;
    // Why it could not be created (the files tried and the system's
    // reasons), or why a write or the close failed.
    const QByteArray& error() const { return m_error; }
    // Closes the file; false, with error() naming the file and the reason,
    // when the final flush or the close failed. Harmless when closed.
    bool close();

private:
    friend ScratchFile createScratchFile(const QString&, const std::function<QString()>&);
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<ScratchWriter> m_writer;
    QByteArray m_error;
};

// "Cannot write the scratch file "<path>" (<reason>)."
QByteArray scratchWriteError(const QString& path, const QString& reason);

// "test.html" in the program's folder; where that cannot be created (a folder
// the user cannot write), in the user's cache folder instead.
ScratchFile createScratchFile();
// The same with the folders given; the cache folder is asked for only when
// needed, and an empty one is not tried.
ScratchFile createScratchFile(const QString& programFolder,
                              const std::function<QString()>& cacheFolder);

// Largest body a fetch accepts; a results page is far below 1 MiB.
inline constexpr qint64 PageSizeLimit = 32 * 1024 * 1024;
// A transfer that receives nothing for this long has stalled.
inline constexpr int StallLimitMs = 60 * 1000;

// Why a fetch failed, with what the sentence for the user needs.
struct FetchFailure {
    enum class Kind {
        None,
        BadAddress,       // not an address at all
        BadScheme,        // not http or https
        Network,          // the connection's own error (socketError, detail)
        HttpStatus,       // the server answered with an error (httpStatus)
        Protocol,         // the answer is not valid HTTP (detail)
        Cut,              // the connection ended before the body did
        TooLarge,         // the body passed the size limit
        Stalled,          // nothing arrived within the stall limit
        Stopped,          // abort() before the body was whole
        WriteFailed,      // the body could not be written (detail: the reason)
        TooManyRedirects, // more redirects than MaxRedirects
        InsecureRedirect, // from https to http
    };
    Kind kind = Kind::None;
    QAbstractSocket::SocketError socketError = QAbstractSocket::UnknownSocketError;
    int httpStatus = 0;
    QByteArray httpReason;
    qint64 received = 0;
    qint64 expected = -1; // the announced size; -1 when none was announced
    qint64 limit = 0;
    QString detail; // the system's own text, or the file's reason
};

// An absolute http or https address with a host: the only kind the program
// fetches, or lets a setting, a variable or a page point it at.
bool isWebAddress(const QUrl& address);

// The one sentence that says why a fetch failed ("Host not found",
// "Connection refused", "The server answered 404 Not Found", ...).
QString describeFetchFailure(const FetchFailure& failure);

// The program's HTTP client: one per main window, for the window's whole life,
// so its cookies last as long as the window. A fetch sends one GET with the
// program's fixed headers over a connection of its own, follows redirects,
// and closes its connection at the end. get() waits in a nested event loop,
// so the window keeps repainting and handling clicks (the Stop click among
// them) while a page arrives.
//
// It speaks HTTP/1.1 itself (HttpResponseParser) over QTcpSocket/QSslSocket:
// Qt's QNetworkAccessManager cannot tell a broken chunked body from a whole
// one and always adds an Accept-Language header.
class PageFetcher final : public QObject {
    Q_OBJECT
public:
    // Redirects followed within one get().
    static constexpr int MaxRedirects = 20;

    explicit PageFetcher(QObject* parent = nullptr);
    ~PageFetcher() override;

    // Sends the address exactly as given (no second encoding) and writes the
    // body of the final answer into `out` as it arrives, so `out` holds what
    // arrived whatever ends the transfer. Returns true only when the whole
    // body of a successful answer arrived: its framing (announced length or
    // chunked) ended properly, and every write succeeded. Otherwise
    // failure() and errorString() say why. Only http and https are fetched.
    // One fetch at a time: a call while one runs fails at once, leaving
    // failure() to the one under way.
    bool get(const QByteArray& url, QIODevice* out);

    // Drops the running transfer, whose get() then returns false (true when
    // its whole body had already arrived). Harmless when nothing runs; may be
    // called from a handler of the progress signals.
    void abort();

    bool isBusy() const { return m_busy; }
    const FetchFailure& failure() const { return m_failure; }
    QString errorString() const { return describeFetchFailure(m_failure); }
    // The User-Agent header of every later fetch.
    void setUserAgent(const QByteArray& userAgent);
    QByteArray userAgent() const { return m_userAgent; }
    // Where later fetches connect: straight to the server (the default; the
    // environment's http_proxy is not followed), an HTTP proxy or SOCKS5.
    void setProxy(const QNetworkProxy& proxy) { m_proxy = proxy; }
    QNetworkProxy proxy() const { return m_proxy; }
    QNetworkCookieJar* cookieJar() const { return m_cookies; }

    // Limits, changeable so tests need not send 32 MiB or wait a minute.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    void setStallLimit(int ms) { m_stallLimitMs = ms; }

signals:
    // Progress of the transfer under way. total is the announced size, 0
    // when none is announced.
    void transferStarted(qint64 total);
    void transferProgress(qint64 countSoFar);
    void transferFinished();

private:
    enum class Exchange { Whole, Redirect, Failed };
    // One request and its answer on a connection of its own.
    Exchange exchange(const QUrl& address, const QByteArray& target);
    QByteArray request(const QUrl& address, const QByteArray& target, bool viaHttpProxy) const;
    bool headArrived(const QUrl& address);
    bool bodyArrived(QByteArrayView bytes);
    void readAvailable();
    void connectionEnded();
    void fail(FetchFailure::Kind kind);
    void endWait();

    QNetworkCookieJar* m_cookies = nullptr;
    QNetworkProxy m_proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    QTcpSocket* m_socket = nullptr;
    HttpResponseParser* m_parser = nullptr;
    QEventLoop* m_wait = nullptr;
    QTimer* m_stallTimer = nullptr;
    QIODevice* m_out = nullptr;
    QByteArray m_readBuffer;
    QByteArray m_location; // of a redirect answer
    bool m_busy = false;
    bool m_begun = false;
    bool m_stopRequested = false;
    bool m_redirecting = false;
    bool m_connectionEnded = false;
    qint64 m_received = 0;
    qint64 m_total = 0;
    qint64 m_sizeLimit = PageSizeLimit;
    int m_stallLimitMs = StallLimitMs;
    FetchFailure m_failure;
    QByteArray m_userAgent = DefaultUserAgent;
};

} // namespace zanthe
