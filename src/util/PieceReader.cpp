/*
 * Reads a device range through one buffer. The buffer holds device bytes up to m_read, and m_at
 * marks how many of them are taken. fill() drops taken bytes, seeks when the device has moved, and
 * reads at least a piece, hashing each new byte once and in order. line() and take() return views
 * into the buffer, so the next fill may move the bytes they point to. Without a hash, skip() moves
 * m_read on and reads nothing.
 */
#include "PieceReader.h"

#include <QCryptographicHash>
#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace zanthe {

PieceReader::PieceReader(QIODevice* device, qint64 from, qint64 to, QCryptographicHash* hash)
    : m_device(device)
    , m_hash(hash)
    , m_to(std::max(from, to))
    , m_read(from)
{}

bool PieceReader::fill(qsizetype n)
{
    const qsizetype available = buffered();
    if (available >= n)
        return true;
    if (m_failed || m_read >= m_to)
        return false;
    // Taken bytes are dropped first, so the buffer holds only untaken bytes plus the new piece.
    if (m_at > 0) {
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    // Another reader of the same device may have moved it.
    if (m_device->pos() != m_read && !m_device->seek(m_read)) {
        m_failed = true;
        return false;
    }
    // At least a piece is read unless the range ends sooner: n = 10 with 3 buffered asks max(7, 1
    // MiB), then cuts that to what is left before m_to.
    const qint64 want =
        std::min<qint64>(m_to - m_read, std::max<qint64>(n - available, PieceBytes));
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + qsizetype(want));
    qint64 got = 0;
    while (got < want) {
        const qint64 read = m_device->read(m_buffer.data() + old + got, want - got);
        if (read <= 0) {
            m_failed = true;
            break;
        }
        got += read;
    }
    // After a short read the buffer shrinks to the bytes that came, and failed() reports it.
    m_buffer.resize(old + qsizetype(got));
    if (m_hash)
        m_hash->addData(QByteArrayView(m_buffer.constData() + old, qsizetype(got)));
    m_read += got;
    return buffered() >= n;
}

bool PieceReader::line(QByteArrayView& out, qsizetype maxLength)
{
    for (;;) {
        const qsizetype available = buffered();
        const char* start = m_buffer.constData() + m_at;
        const auto* end = static_cast<const char*>(
            std::memchr(start, '\n', size_t(std::min(available, maxLength + 1))));
        if (end) {
            out = QByteArrayView(start, end - start);
            m_at += end - start + 1;
            return true;
        }
        // The rest of an overlong line stays in the buffer and comes back on the next call.
        if (available > maxLength) {
            out = QByteArrayView(start, maxLength);
            m_at += maxLength;
            return true;
        }
        fill(maxLength + 1);
        // At the end or after a failure, bytes without a final "\n" stay untaken.
        if (buffered() == available)
            return false; // nothing more came
    }
}

bool PieceReader::take(qsizetype n, QByteArrayView& out)
{
    if (n < 0 || n > remaining() || !fill(n))
        return false;
    out = QByteArrayView(m_buffer.constData() + m_at, n);
    m_at += n;
    return true;
}

void PieceReader::skip(qint64 n)
{
    n = std::clamp<qint64>(n, 0, remaining());
    const qsizetype inBuffer = qsizetype(std::min<qint64>(n, buffered()));
    m_at += inBuffer;
    n -= inBuffer;
    if (n == 0)
        return;
    // Every buffered byte is taken by now; the next fill seeks to the new m_read.
    if (!m_hash) {
        m_buffer.clear();
        m_at = 0;
        m_read += n;
        return;
    }
    // With a hash the bytes must pass through it, so they are read a piece at a time; a failure
    // stops the skip short of n.
    while (n > 0 && !m_failed) {
        const qsizetype piece = qsizetype(std::min<qint64>(n, PieceBytes));
        if (!fill(piece))
            return;
        m_at += piece;
        n -= piece;
    }
}

} // namespace zanthe
