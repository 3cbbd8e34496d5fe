#include "RecoveryFile.h"

#include "web/FileBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLockFile>
#include <QSaveFile>

namespace zanthe {

namespace {

constexpr char Magic[] = "KEYWORD ZANTHE RECOVERY 1\n";
constexpr char CopyName[] = "recovery.kzr";
constexpr char LockName[] = "recovery.lock";
constexpr int FieldCount = 6;

QByteArray checksum(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

const QByteArray& field(const KeywordRow& row, int i)
{
    return i == 0 ? row.caption : row.texts[static_cast<size_t>(i - 1)];
}

QByteArray& field(KeywordRow& row, int i)
{
    return i == 0 ? row.caption : row.texts[static_cast<size_t>(i - 1)];
}

// Reads the line at `at` (ending before `end`) without its "\n".
bool takeLine(const QByteArray& bytes, qsizetype& at, qsizetype end, QByteArray& line)
{
    const qsizetype nl = bytes.indexOf('\n', at);
    if (nl < 0 || nl >= end)
        return false;
    line = bytes.mid(at, nl - at);
    at = nl + 1;
    return true;
}

// A decimal number of plain digits, no sign or spaces, within qsizetype.
bool parseCount(const QByteArray& text, qsizetype& value)
{
    if (text.isEmpty() || text.size() > 15)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    value = static_cast<qsizetype>(text.toLongLong());
    return true;
}

RecoveryRead failed(const QString& why)
{
    return {false, {}, why};
}

// The table's own rows and a plain list of rows take the same path.
template <typename Rows> QByteArray bytesOf(const Rows& rows)
{
    qsizetype size = 64;
    for (const KeywordRow& r : rows)
        for (int i = 0; i < FieldCount; ++i)
            size += field(r, i).size() + 12;
    QByteArray out;
    out.reserve(size);
    out += Magic;
    out += "rows " + QByteArray::number(static_cast<qulonglong>(rows.size())) + '\n';
    for (const KeywordRow& r : rows) {
        out += r.checked ? '1' : '0';
        for (int i = 0; i < FieldCount; ++i)
            out += ' ' + QByteArray::number(field(r, i).size());
        out += '\n';
        for (int i = 0; i < FieldCount; ++i)
            out += field(r, i);
        out += '\n';
    }
    out += "end " + checksum(out) + '\n';
    return out;
}

} // namespace

QByteArray recoveryBytes(const RowStore& rows)
{
    return bytesOf(rows);
}

QByteArray recoveryBytes(const std::vector<KeywordRow>& rows)
{
    return bytesOf(rows);
}

RecoveryWriteResult writeRecovery(QIODevice* device, const QByteArray& bytes)
{
    if (device->write(bytes) != bytes.size())
        return {false, device->errorString()};
    return {true, {}};
}

RecoveryRead readRecovery(const QByteArray& bytes)
{
    const QByteArray magic(Magic);
    if (!bytes.startsWith(magic))
        return failed("it is not a recovery copy of this program");
    // The last line holds the checksum of everything before it.
    if (!bytes.endsWith('\n'))
        return failed("it ends early");
    const qsizetype endLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
    if (endLine <= 0 || !bytes.mid(endLine).startsWith("end "))
        return failed("it ends early");
    const QByteArray stated = bytes.mid(endLine + 4, bytes.size() - endLine - 5);
    if (stated != checksum(QByteArrayView(bytes).first(endLine)))
        return failed("its contents do not match its checksum");

    qsizetype at = magic.size();
    QByteArray line;
    qsizetype count = 0;
    if (!takeLine(bytes, at, endLine, line) || !line.startsWith("rows ") ||
        !parseCount(line.mid(5), count))
        return failed("its row count is damaged");
    // Each row takes at least 15 bytes, which bounds a damaged count.
    if (count > (endLine - at) / 15 + 1)
        return failed("it holds fewer rows than it states");

    RecoveryRead read;
    read.rows.reserve(static_cast<size_t>(count));
    for (qsizetype n = 0; n < count; ++n) {
        const QString damaged = QString("row %1 of %2 is damaged").arg(n + 1).arg(count);
        if (!takeLine(bytes, at, endLine, line))
            return failed(damaged);
        const QByteArrayList parts = line.split(' ');
        if (parts.size() != FieldCount + 1 || (parts[0] != "0" && parts[0] != "1"))
            return failed(damaged);
        KeywordRow row;
        row.checked = parts[0] == "1";
        for (int i = 0; i < FieldCount; ++i) {
            qsizetype length = 0;
            if (!parseCount(parts[i + 1], length) || length > endLine - at)
                return failed(damaged);
            field(row, i) = bytes.mid(at, length);
            at += length;
        }
        if (at >= endLine || bytes[at] != '\n')
            return failed(damaged);
        ++at;
        read.rows.push_back(std::move(row));
    }
    if (at != endLine)
        return failed("it holds more than its rows");
    read.ok = true;
    return read;
}

RecoveryStore::RecoveryStore(const QString& folder)
    : m_folder(folder)
{}

RecoveryStore::~RecoveryStore() = default;

bool RecoveryStore::open()
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
        m_error = QString("the folder %1 cannot be made").arg(m_folder);
        return false;
    }
    auto lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(LockName));
    // Only a lock whose program has ended counts as stale, however old.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        m_error = lock->error() == QLockFile::LockFailedError
                      ? QString("another running copy of the program keeps its recovery copy in %1")
                            .arg(m_folder)
                      : QString("the lock file in %1 cannot be made").arg(m_folder);
        return false;
    }
    m_lock = std::move(lock);
    m_error.clear();
    return true;
}

bool RecoveryStore::isOpen() const
{
    return m_lock != nullptr;
}

QString RecoveryStore::copyPath() const
{
    return QDir(m_folder).filePath(CopyName);
}

bool RecoveryStore::hasCopy() const
{
    return QFileInfo::exists(copyPath());
}

RecoveryRead RecoveryStore::read() const
{
    const FileBytes file = readFileBytes(copyPath());
    if (!file.ok)
        return failed(file.error);
    return readRecovery(file.bytes);
}

RecoveryWriteResult RecoveryStore::write(const RowStore& rows)
{
    return writeBytes(recoveryBytes(rows));
}

RecoveryWriteResult RecoveryStore::write(const std::vector<KeywordRow>& rows)
{
    return writeBytes(recoveryBytes(rows));
}

RecoveryWriteResult RecoveryStore::writeBytes(const QByteArray& bytes)
{
    if (!isOpen())
        return {false, "the recovery folder is not open"};
    QSaveFile file(copyPath());
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    RecoveryWriteResult written = writeRecovery(&file, bytes);
    if (!written.ok) {
        file.cancelWriting();
        return written;
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

bool RecoveryStore::remove()
{
    if (!hasCopy())
        return true;
    QFile file(copyPath());
    if (!file.remove()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

QString RecoveryStore::moveAside(const QDateTime& when)
{
    const QString stamp = when.toString("yyyy-MM-dd-HHmmss");
    QString target = QDir(m_folder).filePath(QString("recovery-unreadable-%1.kzr").arg(stamp));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target =
            QDir(m_folder).filePath(QString("recovery-unreadable-%1-%2.kzr").arg(stamp).arg(n));
    QFile file(copyPath());
    if (!file.rename(target)) {
        m_error = file.errorString();
        return {};
    }
    return target;
}

} // namespace zanthe
