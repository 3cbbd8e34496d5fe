#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace zanthe {

// The one way the program reads a whole file: every byte, or the reason it
// could not. A read that fails part-way is a failure, never a shorter file.
struct FileBytes {
    bool ok = false;
    QByteArray bytes;
    QString error; // why the read failed, when !ok
};

// Looks at each piece as it arrives: `bytes` is all that was read so far,
// the new piece starts at `from`. A non-empty answer ends the read, failed,
// with that text as its error: a file found bad in its first piece is not
// read to its end.
using FilePieceCheck = std::function<QString(QByteArrayView bytes, qsizetype from)>;

// Only a regular file is read, and only as many bytes as it held when it
// was opened; one larger than `maxBytes` (when not negative) is refused
// unread. Memory grows with what was read, not with what the file claims
// to hold.
FileBytes readFileBytes(const QString& path, qint64 maxBytes = -1,
                        const FilePieceCheck& check = nullptr);

} // namespace zanthe
