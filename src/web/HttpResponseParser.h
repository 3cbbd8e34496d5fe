#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <functional>

namespace zanthe {

// Reads one HTTP/1.x answer from the bytes its connection delivers, and is
// strict about where the body ends: an announced length, chunked framing
// that closes with its last chunk, or (neither given) the end of the
// connection. A connection that ends anywhere else, a chunk size that is not
// hex, a head past its limit: each leaves the parser failed, never done.
//
// Qt's own HTTP client takes a bad chunk size for the last chunk and may take
// a connection closed inside a chunk for the end of the body, so the fetcher
// frames its answers here.
class HttpResponseParser final {
public:
    enum class Error {
        None,
        Malformed,    // not an HTTP answer, or a header that contradicts itself
        HeadTooLarge, // status line and headers past HeadLimit
        BadChunk,     // chunked framing broken
        Cut,          // the connection ended before the body did
        Refused,      // the body handler said stop
    };

    // Status line and headers together, and the trailers of a chunked body.
    static constexpr qsizetype HeadLimit = 256 * 1024;

    // Called once the final answer's head is read (interim 1xx answers are
    // skipped); body bytes follow through onBody. Either returns false to
    // stop: the parser then fails with Error::Refused.
    std::function<bool()> onHead;
    std::function<bool(QByteArrayView)> onBody;

    // Everything the connection delivered, in any slicing. Bytes after the
    // end of the answer are ignored.
    void feed(QByteArrayView data);
    // The connection ended: done when the body runs until the close,
    // otherwise failed with Error::Cut (unless already done or failed).
    void finish();

    bool isDone() const { return m_state == State::Done; }
    bool hasFailed() const { return m_state == State::Failed; }
    bool headRead() const { return m_headRead; }
    Error error() const { return m_error; }
    // Why it failed, in a few words for the status bar.
    QByteArray errorText() const;

    int status() const { return m_status; }
    const QByteArray& reason() const { return m_reason; }
    // Header names as sent; values without surrounding blanks.
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    // The first value of a header, names compared without case; empty when
    // absent.
    QByteArray header(QByteArrayView name) const;
    QList<QByteArray> headerValues(QByteArrayView name) const;
    // The announced body length; -1 when none is announced (chunked bodies
    // and bodies that run until the close).
    qint64 contentLength() const { return m_contentLength; }
    bool isChunked() const { return m_framing == Framing::Chunked; }
    qint64 bodyReceived() const { return m_bodyReceived; }

private:
    enum class State {
        StatusLine,
        Headers,
        Body,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailers,
        Done,
        Failed
    };
    enum class Framing { None, Length, Chunked, UntilClose };

    // The next whole line of the head or of the chunk framing, without its
    // CR LF (or bare LF), taken from data at pos; false when it is not whole
    // yet (the part so far waits in m_line).
    bool takeLine(QByteArrayView data, qsizetype& pos, QByteArray& line, qsizetype limit);
    void statusLine(const QByteArray& line);
    void headerLine(const QByteArray& line);
    void headEnded();
    void chunkSizeLine(const QByteArray& line);
    bool deliver(QByteArrayView bytes);
    void fail(Error error);

    State m_state = State::StatusLine;
    Framing m_framing = Framing::None;
    Error m_error = Error::None;
    bool m_headRead = false;
    QByteArray m_line;
    qsizetype m_headBytes = 0;
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    qint64 m_contentLength = -1;
    qint64 m_remaining = 0; // of the body or of the current chunk
    qint64 m_bodyReceived = 0;
};

} // namespace zanthe
