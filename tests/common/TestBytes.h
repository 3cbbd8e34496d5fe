#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Bytes of literals and files as the tests compare them.
namespace zanthe::test {

// A literal's bytes, embedded NULs included.
template <qsizetype N> QByteArray bytes(const char (&s)[N])
{
    return QByteArray(s, N - 1);
}

// What the file at `path` holds; `ifUnreadable` when it cannot be read, so a
// missing file does not compare equal to an empty one.
inline QByteArray fileBytes(const QString& path, const QByteArray& ifUnreadable = "<unreadable>")
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : ifUnreadable;
}

// Writes `bytes` to `path`, its folders made first; a test that cannot set
// up its files has nothing to check, so a failure ends the run.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace zanthe::test
