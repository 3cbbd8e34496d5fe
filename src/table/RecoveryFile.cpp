#include "RecoveryFile.h"

#include <QCoreApplication>

#include "web/FileBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLockFile>
#include <QSaveFile>

#include "Sorting.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <new>

namespace zanthe {

namespace {

constexpr char Magic[] = "KEYWORD ZANTHE RECOVERY 1\n";
constexpr char ChangesMagic[] = "KEYWORD ZANTHE CHANGES 1";
constexpr char CopyName[] = "recovery.kzr";
constexpr char ChangeLogName[] = "recovery.kzj";
constexpr char LockName[] = "recovery.lock";
constexpr int FieldCount = 6;
// Another machine's lock (a shared home folder) is taken after this.
constexpr int StaleLockMs = 10 * 60 * 1000;
// A lock file younger than this may be one being written.
constexpr qint64 UnwrittenLockMs = 2000;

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

// A lock file that names no program (empty or garbled, as a power cut
// leaves it) is stale when no running program holds its native lock; a
// program that has just made it has not written it yet, hence the age.
void dropUnreadableStaleLock(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return;
    qint64 pid = 0;
    QString host;
    QString app;
    if (QLockFile(path).getLockInfo(&pid, &host, &app))
        return; // QLockFile's own rules apply
    if (info.lastModified().msecsTo(QDateTime::currentDateTime()) < UnwrittenLockMs)
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
}

RecoveryRead failed(const QString& why)
{
    RecoveryRead read;
    read.error = why;
    return read;
}

// The row count a base states, read from its first lines alone (0 when they
// are damaged; the full read then says how).
qint64 claimedRowCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray line = file.readLine(256);
    if (line != Magic)
        return 0;
    line = file.readLine(256);
    if (line.startsWith("main ")) {
        qsizetype length = 0;
        if (!parseCount(line.mid(5).trimmed(), length) || !file.seek(file.pos() + length + 1))
            return 0;
        line = file.readLine(256);
    }
    qsizetype count = 0;
    if (!line.startsWith("rows ") || !parseCount(line.mid(5).trimmed(), count))
        return 0;
    return count;
}

// What reading a copy takes at most: its bytes, then the rows parsed from
// them (six texts each) while the bytes are still held, then the table's own
// compact copy of the rows.
qint64 restoreBytesNeeded(qint64 fileBytes, qint64 claimedRows)
{
    constexpr qint64 BytesPerParsedRow = 320;
    return 3 * fileBytes + BytesPerParsedRow * claimedRows;
}

// The memory this process may still take: the machine's memory and swap,
// within its address-space and data limits and its control group's limit.
qint64 memoryRoom()
{
    qint64 room = std::numeric_limits<qint64>::max();
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    qint64 swap = 0;
    QFile meminfo("/proc/meminfo");
    if (meminfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : meminfo.readAll().split('\n'))
            if (line.startsWith("SwapTotal:"))
                swap = line.mid(10).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    if (pages > 0 && pageSize > 0)
        room = qint64(pages) * pageSize + swap;
    qint64 used = 0;
    QFile statm("/proc/self/statm");
    if (statm.open(QIODevice::ReadOnly) && pageSize > 0)
        used = statm.readAll().split(' ').value(0).toLongLong() * pageSize;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            room = std::min(room, qint64(limit.rlim_cur) - used);
    }
    QFile cgroupMax("/sys/fs/cgroup/memory.max");
    QFile cgroupNow("/sys/fs/cgroup/memory.current");
    if (cgroupMax.open(QIODevice::ReadOnly) && cgroupNow.open(QIODevice::ReadOnly)) {
        bool limited = false;
        const qint64 max = cgroupMax.readAll().trimmed().toLongLong(&limited);
        const qint64 now = cgroupNow.readAll().trimmed().toLongLong();
        if (limited)
            room = std::min(room, max - now);
    }
    return std::max<qint64>(room, 0);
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

namespace {

// One row as the base and the "a" change hold it.
void appendRow(QByteArray& out, const RowStore& rows, int i)
{
    const QByteArray caption = rows.caption(i);
    out += rows.isChecked(i) ? '1' : '0';
    out += ' ' + QByteArray::number(caption.size());
    for (int t = 0; t < RowStore::TextCount; ++t)
        out += ' ' + QByteArray::number(rows.text(i, t).size());
    out += '\n';
    out += caption;
    for (int t = 0; t < RowStore::TextCount; ++t)
        out += rows.text(i, t);
    out += '\n';
}

// One row as the base and the "a" change write it, read from `at`; false when
// it does not fit before `end`.
bool parseRow(const QByteArray& bytes, qsizetype& at, qsizetype end, KeywordRow& row)
{
    QByteArray line;
    if (!takeLine(bytes, at, end, line))
        return false;
    const QByteArrayList parts = line.split(' ');
    if (parts.size() != FieldCount + 1 || (parts[0] != "0" && parts[0] != "1"))
        return false;
    row.checked = parts[0] == "1";
    for (int i = 0; i < FieldCount; ++i) {
        qsizetype length = 0;
        if (!parseCount(parts[i + 1], length) || length > end - at)
            return false;
        field(row, i) = bytes.mid(at, length);
        at += length;
    }
    if (at >= end || bytes[at] != '\n')
        return false;
    ++at;
    return true;
}

// The base's rows, and its checksum, which names it in its change log.
RecoveryRead parseBase(const QByteArray& bytes, QByteArray* id)
{
    const QByteArray magic(Magic);
    if (!bytes.startsWith(magic))
        return failed(QCoreApplication::translate("zanthe::RecoveryStore",
                                                  "it is not a recovery copy of this program"));
    // The last line holds the checksum of everything before it.
    if (!bytes.endsWith('\n'))
        return failed(QCoreApplication::translate("zanthe::RecoveryStore", "it ends early"));
    const qsizetype endLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
    if (endLine <= 0 || !bytes.mid(endLine).startsWith("end "))
        return failed(QCoreApplication::translate("zanthe::RecoveryStore", "it ends early"));
    const QByteArray stated = bytes.mid(endLine + 4, bytes.size() - endLine - 5);
    if (stated != checksum(QByteArrayView(bytes).first(endLine)))
        return failed(QCoreApplication::translate("zanthe::RecoveryStore",
                                                  "its contents do not match its checksum"));
    if (id)
        *id = stated;

    qsizetype at = magic.size();
    QByteArray line;
    qsizetype count = 0;
    QByteArray mainKeyword;
    if (QByteArrayView(bytes).sliced(at).startsWith("main ")) {
        qsizetype length = 0;
        if (!takeLine(bytes, at, endLine, line) || !parseCount(line.mid(5), length) ||
            length > endLine - at - 1 || bytes[at + length] != '\n')
            return failed(QCoreApplication::translate("zanthe::RecoveryStore",
                                                      "its main keyword is damaged"));
        mainKeyword = bytes.mid(at, length);
        at += length + 1;
    }
    if (!takeLine(bytes, at, endLine, line) || !line.startsWith("rows ") ||
        !parseCount(line.mid(5), count))
        return failed(
            QCoreApplication::translate("zanthe::RecoveryStore", "its row count is damaged"));
    // Each row takes at least 15 bytes, which bounds a damaged count.
    if (count > (endLine - at) / 15 + 1)
        return failed(QCoreApplication::translate("zanthe::RecoveryStore",
                                                  "it holds fewer rows than it states"));

    RecoveryRead read;
    read.mainKeyword = mainKeyword;
    read.rows.reserve(static_cast<size_t>(count));
    for (qsizetype n = 0; n < count; ++n) {
        KeywordRow row;
        if (!parseRow(bytes, at, endLine, row))
            return failed(
                QCoreApplication::translate("zanthe::RecoveryStore", "row %1 of %2 is damaged")
                    .arg(n + 1)
                    .arg(count));
        read.rows.push_back(std::move(row));
    }
    if (at != endLine)
        return failed(
            QCoreApplication::translate("zanthe::RecoveryStore", "it holds more than its rows"));
    read.ok = true;
    return read;
}

// "FIRST LAST" lines: ascending, apart, inside a table of `size` rows.
bool parseRanges(const QByteArray& bytes, qsizetype& at, qsizetype end, qsizetype count, int size,
                 std::vector<std::pair<int, int>>& ranges)
{
    if (count > (end - at) / 4 + 1)
        return false;
    ranges.clear();
    QByteArray line;
    qsizetype after = 0;
    for (qsizetype n = 0; n < count; ++n) {
        qsizetype first = 0;
        qsizetype last = 0;
        if (!takeLine(bytes, at, end, line))
            return false;
        const QByteArrayList parts = line.split(' ');
        if (parts.size() != 2 || !parseCount(parts[0], first) || !parseCount(parts[1], last) ||
            first < after || last < first || last >= size)
            return false;
        ranges.emplace_back(int(first), int(last));
        after = last + 1;
    }
    return true;
}

// Applies the changes of one batch to `rows`; false at the first that does
// not fit them.
bool applyChanges(const QByteArray& bytes, std::vector<KeywordRow>& rows, QByteArray& mainKeyword)
{
    const qsizetype end = bytes.size();
    qsizetype at = 0;
    QByteArray line;
    std::vector<std::pair<int, int>> ranges;
    while (at < end) {
        if (!takeLine(bytes, at, end, line) || line.isEmpty())
            return false;
        const QByteArrayList parts = line.split(' ');
        const QByteArray& op = parts[0];
        const auto size = static_cast<int>(rows.size());
        qsizetype a = 0;
        qsizetype b = 0;
        qsizetype c = 0;
        const auto number = [&parts](int i, qsizetype& value) {
            return i < parts.size() && parseCount(parts[i], value);
        };
        const auto bit = [&parts](int i) {
            return i < parts.size() && (parts[i] == "0" || parts[i] == "1");
        };
        if (op == "a" && parts.size() == 2 && number(1, a)) {
            if (a > (end - at) / 15 + 1)
                return false;
            for (qsizetype n = 0; n < a; ++n) {
                KeywordRow row;
                if (!parseRow(bytes, at, end, row))
                    return false;
                rows.push_back(std::move(row));
            }
        } else if (op == "t" && parts.size() == 4 && number(1, a) && number(2, b) && number(3, c)) {
            if (a >= size || b >= RowStore::TextCount || c > end - at - 1 || bytes[at + c] != '\n')
                return false;
            rows[size_t(a)].texts[size_t(b)] = bytes.mid(at, c);
            at += c + 1;
        } else if (op == "m" && parts.size() == 2 && number(1, c)) {
            if (c > end - at - 1 || bytes[at + c] != '\n')
                return false;
            mainKeyword = bytes.mid(at, c);
            at += c + 1;
        } else if (op == "c" && parts.size() == 3 && number(1, a) && number(2, c)) {
            if (a >= size || c > end - at - 1 || bytes[at + c] != '\n')
                return false;
            rows[size_t(a)].caption = bytes.mid(at, c);
            at += c + 1;
        } else if (op == "k" && parts.size() == 3 && bit(1) && number(2, a)) {
            if (!parseRanges(bytes, at, end, a, size, ranges))
                return false;
            for (const auto& [first, last] : ranges)
                for (int i = first; i <= last; ++i)
                    rows[size_t(i)].checked = parts[1] == "1";
        } else if (op == "K" && parts.size() == 2 && bit(1)) {
            for (KeywordRow& r : rows)
                r.checked = parts[1] == "1";
        } else if (op == "x" && parts.size() == 1) {
            std::erase_if(rows, [](const KeywordRow& r) { return r.checked; });
        } else if (op == "r" && parts.size() == 2 && number(1, a)) {
            if (!parseRanges(bytes, at, end, a, size, ranges))
                return false;
            std::vector<quint8> drop(rows.size());
            for (const auto& [first, last] : ranges)
                std::fill(drop.begin() + first, drop.begin() + last + 1, quint8(1));
            size_t kept = 0;
            for (size_t i = 0; i < rows.size(); ++i)
                if (!drop[i])
                    rows[kept++] = std::move(rows[i]);
            rows.resize(kept);
        } else if (op == "s" && parts.size() == 3 && number(1, a) && bit(2)) {
            if (a >= KeywordTableModel::ColumnCount)
                return false;
            const std::vector<int> order =
                sortOrder(rows, int(a), parts[2] == "1", KeywordCollation());
            std::vector<KeywordRow> sorted;
            sorted.reserve(rows.size());
            for (const int from : order)
                sorted.push_back(std::move(rows[size_t(from)]));
            rows = std::move(sorted);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

RecoveryWriteResult writeRecoveryBase(QIODevice* device, const RowStore& rows,
                                      const QByteArray& mainKeyword, QByteArray* id)
{
    constexpr qsizetype Piece = 1 << 20;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray out;
    out.reserve(Piece + 4096);
    const auto put = [&](bool last) {
        if (out.size() < Piece && !last)
            return true;
        hash.addData(out);
        if (device->write(out) != out.size())
            return false;
        out.clear();
        return true;
    };
    out += Magic;
    if (!mainKeyword.isEmpty())
        out += "main " + QByteArray::number(mainKeyword.size()) + '\n' + mainKeyword + '\n';
    out += "rows " + QByteArray::number(rows.size()) + '\n';
    for (int i = 0; i < rows.size(); ++i) {
        appendRow(out, rows, i);
        if (!put(false))
            return {false, device->errorString()};
    }
    if (!put(true))
        return {false, device->errorString()};
    const QByteArray sum = hash.result().toHex();
    const QByteArray endLine = "end " + sum + '\n';
    if (device->write(endLine) != endLine.size())
        return {false, device->errorString()};
    if (id)
        *id = sum;
    return {true, {}};
}

RecoveryRead readRecovery(const QByteArray& bytes)
{
    return parseBase(bytes, nullptr);
}

RecoveryRead readRecovery(const QByteArray& base, const QByteArray& changeLog)
{
    QByteArray id;
    RecoveryRead read = parseBase(base, &id);
    if (!read.ok || changeLog.isEmpty())
        return read;
    const QByteArray header = QByteArray(ChangesMagic) + ' ' + id + '\n';
    // Left over from before this base, or cut before its header was whole.
    if (!changeLog.startsWith(header))
        return read;
    qsizetype at = header.size();
    QByteArray line;
    for (int batch = 1; at < changeLog.size(); ++batch) {
        const QString damaged = QCoreApplication::translate("zanthe::RecoveryStore",
                                                            "its change log is damaged at batch %1")
                                    .arg(batch);
        // A batch cut short is the last thing in the file: a kill during
        // its append, which loses only that batch.
        if (!takeLine(changeLog, at, changeLog.size(), line))
            return read;
        qsizetype length = 0;
        if (!line.startsWith("batch ") || !parseCount(line.mid(6), length))
            return failed(damaged);
        if (length > changeLog.size() - at)
            return read;
        qsizetype endAt = at + length;
        QByteArray endText;
        if (!takeLine(changeLog, endAt, changeLog.size(), endText))
            return read;
        const QByteArray changes = changeLog.mid(at, length);
        if (endText != "end " + checksum(changes)) {
            if (endAt == changeLog.size())
                return read; // the last batch, written only in part
            return failed(damaged);
        }
        if (!applyChanges(changes, read.rows, read.mainKeyword))
            return failed(
                QCoreApplication::translate("zanthe::RecoveryStore",
                                            "its change log does not fit its rows at batch %1")
                    .arg(batch));
        at = endAt;
    }
    return read;
}

void RecoveryChanges::rowsAppended(const RowStore& rows, int first)
{
    m_bytes += "a " + QByteArray::number(rows.size() - first) + '\n';
    for (int i = first; i < rows.size(); ++i) {
        appendRow(m_bytes, rows, i);
    }
}

void RecoveryChanges::textWritten(int position, int textIndex, QByteArrayView text)
{
    m_bytes += "t " + QByteArray::number(position) + ' ' + QByteArray::number(textIndex) + ' ' +
               QByteArray::number(text.size()) + '\n';
    m_bytes += text;
    m_bytes += '\n';
}

void RecoveryChanges::captionWritten(int position, QByteArrayView caption)
{
    m_bytes +=
        "c " + QByteArray::number(position) + ' ' + QByteArray::number(caption.size()) + '\n';
    m_bytes += caption;
    m_bytes += '\n';
}

qsizetype RecoveryChanges::rangeCount(const std::vector<int>& positions)
{
    qsizetype count = 0;
    for (size_t i = 0; i < positions.size(); ++i)
        if (i == 0 || positions[i] != positions[i - 1] + 1)
            ++count;
    return count;
}

void RecoveryChanges::ranges(const std::vector<int>& positions)
{
    m_bytes += QByteArray::number(rangeCount(positions)) + '\n';
    for (size_t i = 0; i < positions.size();) {
        size_t last = i;
        while (last + 1 < positions.size() && positions[last + 1] == positions[last] + 1)
            ++last;
        m_bytes +=
            QByteArray::number(positions[i]) + ' ' + QByteArray::number(positions[last]) + '\n';
        i = last + 1;
    }
}

void RecoveryChanges::checksSet(const std::vector<int>& positions, bool checked)
{
    m_bytes += checked ? "k 1 " : "k 0 ";
    ranges(positions);
}

void RecoveryChanges::allChecksSet(bool checked)
{
    m_bytes += checked ? "K 1\n" : "K 0\n";
}

void RecoveryChanges::checkedRowsRemoved()
{
    m_bytes += "x\n";
}

void RecoveryChanges::rowsRemoved(const std::vector<int>& positions)
{
    m_bytes += "r ";
    ranges(positions);
}

void RecoveryChanges::mainKeywordSet(QByteArrayView keyword)
{
    m_bytes += "m " + QByteArray::number(keyword.size()) + '\n';
    m_bytes += keyword;
    m_bytes += '\n';
}

void RecoveryChanges::sorted(int column, bool ascending)
{
    m_bytes += "s " + QByteArray::number(column) + (ascending ? " 1\n" : " 0\n");
}

RecoveryStore::RecoveryStore(const QString& folder)
    : m_folder(folder)
{}

RecoveryStore::~RecoveryStore() = default;

bool RecoveryStore::open()
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
        m_error =
            QCoreApplication::translate("zanthe::RecoveryStore", "the folder %1 cannot be made")
                .arg(m_folder);
        return false;
    }
    const QString lockPath = QDir(m_folder).filePath(LockName);
    if (QFileInfo(lockPath).isDir()) {
        m_error =
            QCoreApplication::translate("zanthe::RecoveryStore", "%1 is a folder, not a lock file")
                .arg(lockPath);
        return false;
    }
    dropUnreadableStaleLock(lockPath);
    auto lock = std::make_unique<QLockFile>(lockPath);
    // QLockFile's own rules: a lock of this machine whose program has ended
    // is stale at once; one it cannot tell about (another machine's) after
    // this long. A lock still held by a running program here is never
    // taken, however old, as that program holds its native lock.
    lock->setStaleLockTime(StaleLockMs);
    if (!lock->tryLock(0)) {
        m_heldByAnotherCopy = lock->error() == QLockFile::LockFailedError;
        m_error = lock->error() == QLockFile::LockFailedError
                      ? QCoreApplication::translate(
                            "zanthe::RecoveryStore",
                            "another running copy of the program keeps its recovery copy in %1")
                            .arg(m_folder)
                      : QCoreApplication::translate("zanthe::RecoveryStore",
                                                    "the lock file in %1 cannot be made")
                            .arg(m_folder);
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

QString RecoveryStore::changeLogPath() const
{
    return QDir(m_folder).filePath(ChangeLogName);
}

bool RecoveryStore::hasCopy() const
{
    return QFileInfo::exists(copyPath());
}

RecoveryRead RecoveryStore::read() const
{
    const QFileInfo baseInfo(copyPath());
    const QFileInfo logInfo(changeLogPath());
    for (const QFileInfo& info : {baseInfo, logInfo})
        if (info.exists() && !info.isFile())
            return failed(
                QCoreApplication::translate("zanthe::RecoveryStore", "%1 is not a regular file")
                    .arg(info.fileName()));
    const qint64 fileBytes = baseInfo.size() + (logInfo.exists() ? logInfo.size() : 0);
    const qint64 needed = restoreBytesNeeded(fileBytes, claimedRowCount(copyPath()));
    const qint64 room = memoryRoom();
    if (needed > room)
        return failed(QCoreApplication::translate(
                          "zanthe::RecoveryStore",
                          "it would need about %1 MiB of memory to restore, more than the "
                          "%2 MiB this program can have")
                          .arg(needed >> 20)
                          .arg(room >> 20));
    try {
        const FileBytes base = readFileBytes(copyPath());
        if (!base.ok)
            return failed(base.error);
        QByteArray changes;
        if (logInfo.exists()) {
            const FileBytes log = readFileBytes(changeLogPath());
            if (!log.ok)
                return failed(log.error);
            changes = log.bytes;
        }
        return readRecovery(base.bytes, changes);
    } catch (const std::bad_alloc&) {
        return failed(QCoreApplication::translate("zanthe::RecoveryStore",
                                                  "there is not enough memory to restore it"));
    }
}

RecoveryWriteResult RecoveryStore::write(const std::vector<KeywordRow>& rows,
                                         const QByteArray& mainKeyword)
{
    RowStore store;
    for (const KeywordRow& r : rows)
        store.append(r);
    return write(store, mainKeyword);
}

RecoveryWriteResult RecoveryStore::write(const RowStore& rows, const QByteArray& mainKeyword)
{
    if (!isOpen())
        return {false, QCoreApplication::translate("zanthe::RecoveryStore",
                                                   "the recovery folder is not open")};
    m_changeLog.close();
    m_baseId.clear();
    // Unbuffered: a write that fails (a full disk) fails here, not in a
    // flush whose error commit() would not see.
    QSaveFile base(copyPath());
    if (!base.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, base.errorString()};
    QByteArray id;
    const RecoveryWriteResult written = writeRecoveryBase(&base, rows, mainKeyword, &id);
    if (!written.ok) {
        base.cancelWriting();
        return written;
    }
    if (!base.commit())
        return {false, base.errorString()};

    // A fresh change log naming this base. Until it is in place the old
    // one names the old base and is ignored, so the copy is the base alone.
    QSaveFile log(changeLogPath());
    const QByteArray header = QByteArray(ChangesMagic) + ' ' + id + '\n';
    if (!log.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, log.errorString()};
    if (log.write(header) != header.size()) {
        log.cancelWriting();
        return {false, log.errorString()};
    }
    if (!log.commit())
        return {false, log.errorString()};
    m_changeLog.setFileName(changeLogPath());
    if (!m_changeLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return {false, m_changeLog.errorString()};
    m_baseId = id;
    return {true, {}};
}

RecoveryWriteResult RecoveryStore::append(const QByteArray& changes)
{
    if (!m_changeLog.isOpen())
        return {false, QCoreApplication::translate("zanthe::RecoveryStore",
                                                   "there is no recovery copy to add to")};
    const qint64 before = m_changeLog.size();
    QByteArray batch = "batch " + QByteArray::number(changes.size()) + '\n';
    batch += changes;
    batch += "end " + checksum(changes) + '\n';
    if (m_changeLog.write(batch) != batch.size() || ::fdatasync(m_changeLog.handle()) != 0) {
        const QString why = m_changeLog.errorString();
        // Cut back to the last whole batch; if even that fails, the log
        // takes no more batches, so nothing is added after a broken one.
        if (!m_changeLog.resize(before))
            m_changeLog.close();
        return {false, why.isEmpty()
                           ? QCoreApplication::translate("zanthe::RecoveryStore",
                                                         "the change log could not be written")
                           : why};
    }
    return {true, {}};
}

bool RecoveryStore::remove()
{
    m_changeLog.close();
    m_baseId.clear();
    bool none = true;
    for (const QString& path : {changeLogPath(), copyPath()}) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            m_error = file.errorString();
            none = false;
        }
    }
    return none;
}

QString RecoveryStore::moveAside(const QDateTime& when, const QString& kind)
{
    m_changeLog.close();
    m_baseId.clear();
    const QString stamp = when.toString("yyyy-MM-dd-HHmmss");
    QString stem = QDir(m_folder).filePath(QString("recovery-%1-%2").arg(kind, stamp));
    for (int n = 2; QFileInfo::exists(stem + ".kzr"); ++n)
        stem = QDir(m_folder).filePath(QString("recovery-%1-%2-%3").arg(kind, stamp).arg(n));
    QFile base(copyPath());
    if (!base.rename(stem + ".kzr")) {
        m_error = base.errorString();
        return {};
    }
    // The change log goes with its base; without it the base alone is a
    // whole earlier state, so a failure here loses nothing that was read.
    QFile log(changeLogPath());
    if (log.exists() && !log.rename(stem + ".kzj"))
        log.remove();
    dropAsideBeyondFive(kind);
    return stem + ".kzr";
}

void RecoveryStore::dropAsideBeyondFive(const QString& kind)
{
    QDir dir(m_folder);
    // Dated names sort by time.
    QStringList aside =
        dir.entryList({QString("recovery-%1-*.kzr").arg(kind)}, QDir::Files, QDir::Name);
    while (aside.size() > 5) {
        const QString oldest = aside.takeFirst();
        dir.remove(oldest);
        dir.remove(oldest.chopped(4) + ".kzj");
    }
}

} // namespace zanthe
