#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QCryptographicHash;
class QIODevice;

namespace zanthe {

// Reads the bytes [from, to) of a device forward, a piece at a time: reading
// a file of any size holds one piece, or the longest item asked for, never
// the whole file. Every byte read can go through a hash as it comes in.
// A view handed out stays valid until the next call.
class PieceReader final {
public:
    static constexpr qsizetype PieceBytes = 1 << 20;

    PieceReader(QIODevice* device, qint64 from, qint64 to, QCryptographicHash* hash = nullptr);

    // Where the next byte taken lies on the device, and how many are left.
    qint64 position() const { return m_read - buffered(); }
    qint64 remaining() const { return m_to - position(); }
    // The device gave fewer bytes than the range holds (cut short since it
    // was opened) or failed.
    bool failed() const { return m_failed; }

    // The next line without its "\n"; false when no "\n" comes before the
    // end. A line longer than maxLength comes back as its first maxLength
    // bytes, which is all a caller needs to find it damaged.
    bool line(QByteArrayView& out, qsizetype maxLength = 256);
    // The next n bytes; false when fewer are left.
    bool take(qsizetype n, QByteArrayView& out);
    // Passes over the next n bytes (at most those left), hashing them when
    // there is a hash, reading them only then.
    void skip(qint64 n);
    // Reads whatever is left, so that the hash has seen the whole range.
    void skipToEnd() { skip(remaining()); }
    // A reader of what this one has left, without the hash: a look ahead
    // that leaves this one where it is.
    PieceReader rest() const { return PieceReader(m_device, position(), m_to); }

private:
    qsizetype buffered() const { return m_buffer.size() - m_at; }
    // Makes n bytes untaken available, or as many as are left; false when
    // fewer than n are.
    bool fill(qsizetype n);

    QIODevice* m_device;
    QCryptographicHash* m_hash;
    qint64 m_to;
    qint64 m_read; // where the buffer's end lies on the device
    QByteArray m_buffer;
    qsizetype m_at = 0; // the first byte not yet taken
    bool m_failed = false;
};

} // namespace zanthe
