#include "FileBytes.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>

namespace zanthe {

FileBytes readFileBytes(const QString& path, qint64 maxBytes, const FilePieceCheck& check)
{
    // A FIFO, a device or a folder is never opened: a FIFO would block the
    // open, /dev/zero would never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {false, {}, QStringLiteral("Not a regular file")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, {}, file.errorString()};
    // The bound is decided now: a file another program goes on appending to
    // is read as it stood at open.
    qint64 size = file.size();
    // Files of the kernel's (/proc) state no size; they are small.
    constexpr qint64 UnsizedLimit = 1 << 20;
    if (size == 0)
        size = maxBytes >= 0 ? std::min(maxBytes, UnsizedLimit) : UnsizedLimit;
    else if (maxBytes >= 0 && size > maxBytes)
        return {
            false, {}, QString("Too large: %1 bytes, at most %2 are read").arg(size).arg(maxBytes)};
    // Read a piece at a time into memory that doubles as it fills: a sparse
    // file of many gigabytes costs nothing until its bytes are read, and a
    // check may end the read at its first piece.
    constexpr qint64 Piece = 4 << 20;
    QByteArray bytes;
    qint64 got = 0;
    while (got < size) {
        const qint64 want = std::min(Piece, size - got);
        try {
            if (bytes.size() < got + want)
                bytes.resize(std::min(size, std::max(got + want, 2 * qint64(bytes.size()))));
        } catch (const std::bad_alloc&) {
            return {false, {}, QString("Too large to hold in memory: %1 bytes").arg(size)};
        }
        const qint64 n = file.read(bytes.data() + got, want);
        if (n < 0)
            return {false, {}, file.errorString()};
        if (n == 0)
            break; // cut short since it was opened
        got += n;
        if (check) {
            const QString refused = check(QByteArrayView(bytes.constData(), got), got - n);
            if (!refused.isEmpty())
                return {false, {}, refused};
        }
    }
    bytes.truncate(got);
    return {true, std::move(bytes), {}};
}

} // namespace zanthe
