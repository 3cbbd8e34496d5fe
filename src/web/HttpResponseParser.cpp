/*
 * Parses an HTTP/1.x response incrementally, so feed may receive any split of the byte stream. A
 * state machine moves from the status line through the headers (interim 1xx answers loop back) to
 * a body framed by length, by chunks or by the connection's close, and ends in Done or Failed. A
 * line split across calls is gathered in m_line, and status, header and trailer lines share one
 * HeadLimit budget. headEnded chooses the framing and calls onHead, deliver hands body bytes to
 * onBody, and a false from either fails with Refused. finish, at the connection's end, decides
 * whether the body was whole.
 */
#include "HttpResponseParser.h"
#include "TextUtils.h"

#include <algorithm>
#include <limits>

namespace zanthe {

namespace {

// A chunk-size line is a hex number and perhaps an extension, never long.
constexpr qsizetype ChunkLineLimit = 4096;
// Larger chunks or bodies than this are nobody's page; it also keeps the
// arithmetic far from overflow.
constexpr qint64 LargestLength = qint64(1) << 60;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Digits only, nothing else, not absurdly large; -1 otherwise.
qint64 decimalLength(QByteArrayView text)
{
    // At most 18 digits keeps value below 10^18, inside qint64, so the loop cannot overflow. " 42
    // " gives 42, while "4 2", "+5" and "" give -1.
    text = trimmed(text);
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value <= LargestLength ? value : -1;
}

} // namespace

// Returns the first header of that name in arrival order, compared ignoring case. An absent header
// and an empty one both give empty text.
QByteArray HttpResponseParser::header(QByteArrayView name) const
{
    for (const auto& [key, value] : m_headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QList<QByteArray> HttpResponseParser::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto& [key, value] : m_headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            values << value;
    return values;
}

QByteArray HttpResponseParser::errorText() const
{
    switch (m_error) {
    case Error::None:
    case Error::Refused:
        return {};
    case Error::Malformed:
        return "The server's answer is not valid HTTP.";
    case Error::HeadTooLarge:
        return "The server's headers are larger than " + QByteArray::number(HeadLimit / 1024) +
               " KiB.";
    case Error::BadChunk:
        return "The server's chunked body is broken.";
    case Error::Cut:
        return "The connection ended before the whole page arrived.";
    }
    return {};
}

// Failed is final: feed returns at once and finish leaves the state as it is.
void HttpResponseParser::fail(Error error)
{
    m_state = State::Failed;
    m_error = error;
}

// Takes one line ending in '\n' from data at pos, joined with any part kept from earlier calls.
// limit bounds the whole line with its line end; going over it fails the parse, as BadChunk in the
// chunk states and HeadTooLarge otherwise. Without a '\n', the rest of data is kept in m_line and
// false is returned. The line comes back without its '\n' and one trailing '\r', so a bare '\n'
// also ends a line.
bool HttpResponseParser::takeLine(QByteArrayView data, qsizetype& pos, QByteArray& line,
                                  qsizetype limit)
{
    const qsizetype end = data.indexOf('\n', pos);
    const qsizetype taken = (end < 0 ? data.size() : end + 1) - pos;
    if (m_line.size() + taken > limit) {
        fail(m_state == State::ChunkSize || m_state == State::ChunkEnd ? Error::BadChunk
                                                                       : Error::HeadTooLarge);
        return false;
    }
    if (end < 0) {
        m_line.append(data.sliced(pos));
        pos = data.size();
        return false;
    }
    if (m_line.isEmpty()) {
        // With nothing kept from before, the line is copied once without going through m_line.
        line = data.sliced(pos, end - pos).toByteArray();
    } else {
        m_line.append(data.sliced(pos, end - pos));
        line = std::move(m_line);
        m_line.clear();
    }
    pos = end + 1;
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

// Each pass of the loop consumes bytes the way the current state needs. Once Done or Failed is
// reached, any bytes still left in data are ignored.
void HttpResponseParser::feed(QByteArrayView data)
{
    qsizetype pos = 0;
    QByteArray line;
    while (pos < data.size()) {
        switch (m_state) {
        case State::Done:
        case State::Failed:
            return;
        case State::StatusLine:
        case State::Headers:
        case State::Trailers: {
            const qsizetype partial = m_line.size();
            const qsizetype start = pos;
            if (!takeLine(data, pos, line, HeadLimit - m_headBytes))
                break;
            // partial was not counted when it was kept, so the whole line is counted now. The
            // budget passed above is what remains of HeadLimit, shared by stray blank lines,
            // interim heads and trailers.
            m_headBytes += partial + (pos - start);
            if (m_state == State::StatusLine) {
                if (!line.isEmpty()) // a stray blank line before the answer
                    statusLine(line);
            } else if (m_state == State::Headers) {
                if (line.isEmpty())
                    headEnded();
                else
                    headerLine(line);
            } else if (line.isEmpty()) {
                m_state = State::Done;
            }
            break;
        }
        case State::Body: {
            qint64 n = data.size() - pos;
            // An until-close body takes everything it is offered.
            if (m_framing == Framing::Length)
                n = std::min(n, m_remaining);
            const QByteArrayView bytes = data.sliced(pos, n);
            pos += n;
            if (m_framing == Framing::Length) {
                m_remaining -= n;
                // Done is set before deliver, so a refusal of the last bytes does not fail an
                // answer that is already whole.
                if (m_remaining == 0)
                    m_state = State::Done;
            }
            deliver(bytes);
            break;
        }
        case State::ChunkSize:
            // A size line longer than ChunkLineLimit fails as BadChunk.
            if (takeLine(data, pos, line, ChunkLineLimit))
                chunkSizeLine(line);
            break;
        case State::ChunkData: {
            const qint64 n = std::min<qint64>(data.size() - pos, m_remaining);
            const QByteArrayView bytes = data.sliced(pos, n);
            pos += n;
            m_remaining -= n;
            if (m_remaining == 0)
                m_state = State::ChunkEnd;
            deliver(bytes);
            break;
        }
        case State::ChunkEnd:
            // Chunk data ends with its own line end, and nothing else.
            if (takeLine(data, pos, line, 2)) {
                if (line.isEmpty())
                    m_state = State::ChunkSize;
                else
                    fail(Error::BadChunk);
            }
            break;
        }
    }
}

void HttpResponseParser::finish()
{
    if (m_state == State::Done || m_state == State::Failed)
        return;
    // Only an until-close body ends by the connection closing. A short length body, an unfinished
    // chunk sequence or a missing head is Cut.
    if (m_state == State::Body && m_framing == Framing::UntilClose)
        m_state = State::Done;
    else
        fail(Error::Cut);
}

void HttpResponseParser::statusLine(const QByteArray& line)
{
    // "HTTP/1.1 200 OK"; the reason may be missing, even its blank.
    const bool versionOk = line.size() >= 12 && line.startsWith("HTTP/1.") && line[7] >= '0' &&
                           line[7] <= '9' && line[8] == ' ';
    // For "HTTP/1.1 200 OK", byte 7 is '1', byte 8 a space, bytes 9-11 the code and byte 12 a
    // space, and "OK" is the reason. "HTTP/1.1 200" with nothing after it passes with an empty
    // reason.
    const QByteArrayView code = versionOk ? QByteArrayView(line).sliced(9, 3) : QByteArrayView();
    const qint64 status = decimalLength(code);
    if (!versionOk || code.size() != 3 || status < 100 || status > 599 ||
        (line.size() > 12 && line[12] != ' ')) {
        fail(Error::Malformed);
        return;
    }
    m_status = int(status);
    m_reason = trimmed(QByteArrayView(line).sliced(12)).toByteArray();
    // Headers from an earlier interim answer are dropped here.
    m_headers.clear();
    m_state = State::Headers;
}

void HttpResponseParser::headerLine(const QByteArray& line)
{
    // A folded line continues the header before it.
    if (isBlank(line.front())) {
        // A folded line before any header has nothing to continue. headerLine only receives
        // non-empty lines, so front() above is valid.
        if (m_headers.isEmpty()) {
            fail(Error::Malformed);
            return;
        }
        QByteArray& value = m_headers.last().second;
        // The continuation is trimmed and joined with one space: "a" followed by " b" gives "a b".
        value += ' ' + trimmed(line).toByteArray();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView name = colon > 0 ? QByteArrayView(line).first(colon) : QByteArrayView();
    // A name must be non-empty with no blank before the colon, so "Host : x" fails. Names keep
    // their case, and lookups ignore it.
    if (name.isEmpty() || isBlank(name.back())) {
        fail(Error::Malformed);
        return;
    }
    m_headers.append(
        {name.toByteArray(), trimmed(QByteArrayView(line).sliced(colon + 1)).toByteArray()});
}

void HttpResponseParser::headEnded()
{
    if (m_status < 200) {
        // An interim answer (100 Continue, 103 Early Hints): the real one
        // follows. The program never asks to switch protocols.
        if (m_status == 101)
            fail(Error::Malformed);
        else
            m_state = State::StatusLine;
        return;
    }
    m_headRead = true;
    // Reset so the agreement check below starts with no length seen.
    m_contentLength = -1;
    const QList<QByteArray> codings = headerValues("Transfer-Encoding");
    const QList<QByteArray> lengths = headerValues("Content-Length");
    // 204 and 304 answers have no body, whatever their headers say.
    if (m_status == 204 || m_status == 304) {
        m_framing = Framing::None;
    } else if (!codings.isEmpty()) {
        // The last coding says how the body is framed; a Content-Length
        // beside it does not count.
        const QByteArray last = codings.last().split(',').last();
        // "gzip, chunked" is chunked, while "chunked, gzip" is read until the connection closes.
        m_framing = trimmed(last).compare("chunked", Qt::CaseInsensitive) == 0
                        ? Framing::Chunked
                        : Framing::UntilClose;
    } else if (!lengths.isEmpty()) {
        // Repeated lengths must agree, whether in one header or several.
        for (const QByteArray& value : lengths) {
            for (const QByteArray& part : value.split(',')) {
                const qint64 length = decimalLength(part);
                // "5, 5", in one header or spread over two, gives 5; "5, 6" or an empty part
                // fails.
                if (length < 0 || (m_contentLength >= 0 && length != m_contentLength)) {
                    fail(Error::Malformed);
                    return;
                }
                m_contentLength = length;
            }
        }
        m_framing = Framing::Length;
        m_remaining = m_contentLength;
    } else {
        m_framing = Framing::UntilClose;
    }
    // onHead runs once the status and framing are known, before any body byte.
    if (onHead && !onHead()) {
        fail(Error::Refused);
        return;
    }
    switch (m_framing) {
    case Framing::None:
        m_state = State::Done;
        break;
    case Framing::Length:
        // A length of 0 ends the answer here, with no body bytes to wait for.
        m_state = m_remaining == 0 ? State::Done : State::Body;
        break;
    case Framing::Chunked:
        m_state = State::ChunkSize;
        break;
    case Framing::UntilClose:
        m_state = State::Body;
        break;
    }
}

void HttpResponseParser::chunkSizeLine(const QByteArray& line)
{
    QByteArrayView size = line;
    const qsizetype extension = size.indexOf(';');
    // The extension after ';' is ignored: "1A;x=y" gives 26.
    if (extension >= 0)
        size = size.first(extension);
    size = trimmed(size);
    qint64 value = 0;
    for (const char c : size) {
        const int digit = hexDigitValue(c);
        // Refusing any value above 2^56 before the multiply keeps value*16+digit within 2^60+15,
        // far inside qint64. The check after the loop then caps the size at LargestLength.
        if (digit < 0 || value > (LargestLength >> 4)) {
            fail(Error::BadChunk);
            return;
        }
        value = value * 16 + digit;
    }
    if (size.isEmpty() || value > LargestLength) {
        fail(Error::BadChunk);
        return;
    }
    // A zero-size chunk is the last one, and trailers follow it.
    if (value == 0) {
        m_state = State::Trailers;
    } else {
        m_remaining = value;
        m_state = State::ChunkData;
    }
}

bool HttpResponseParser::deliver(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    // Counted before onBody is called, so refused bytes still count as received.
    m_bodyReceived += bytes.size();
    // A refusal after the last byte leaves the answer whole.
    if (onBody && !onBody(bytes) && m_state != State::Done) {
        fail(Error::Refused);
        return false;
    }
    return true;
}

} // namespace zanthe
