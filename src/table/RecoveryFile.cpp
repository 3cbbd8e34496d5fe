#include "RecoveryFile.h"

#include <QCoreApplication>

#include "util/PieceReader.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLockFile>
#include <QSaveFile>
#include <QSysInfo>
#include <QThread>

#include "Sorting.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace zanthe {

namespace {

// Version 3 keeps the rows' result links; version 2 (without them) names
// its engines' columns; version 1 (the three built-in engines) is read as
// well. Either is written again as version 3.
constexpr char Magic[] = "KEYWORD ZANTHE RECOVERY 3\n";
constexpr char MagicV2[] = "KEYWORD ZANTHE RECOVERY 2\n";
constexpr char MagicV1[] = "KEYWORD ZANTHE RECOVERY 1\n";
constexpr char ChangesMagic[] = "KEYWORD ZANTHE CHANGES 1";
constexpr char CopyName[] = "recovery.kzr";
constexpr char ChangeLogName[] = "recovery.kzj";
constexpr char LockName[] = "recovery.lock";
// The number and every text of the widest column set.
constexpr int MaxFields = 1 + 2 + ColumnSet::MaxEngines;
// An engine's name as a column header; longer ones are damage.
constexpr qsizetype MaxEngineNameBytes = 256;
// Another machine's lock (a shared home folder) is taken after this.
constexpr int StaleLockMs = 10 * 60 * 1000;
// A lock file younger than this may be one being written.
constexpr qint64 UnwrittenLockMs = 2000;

QByteArray checksum(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A row's field i (0: its number), empty where the row has fewer texts.
const QByteArray& field(const KeywordRow& row, int i)
{
    static const QByteArray none;
    if (i == 0)
        return row.caption;
    return size_t(i - 1) < row.texts.size() ? row.texts[size_t(i - 1)] : none;
}

// A decimal number of plain digits, no sign or spaces, within qsizetype.
bool parseCount(QByteArrayView text, qsizetype& value)
{
    if (text.isEmpty() || text.size() > 15)
        return false;
    qsizetype number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    value = number;
    return true;
}

// The words of a line split at each space, as QByteArray::split splits
// (two spaces give an empty word); none when there are more than fit.
struct Words {
    std::array<QByteArrayView, MaxFields + 1> at;
    int count = 0;
};
Words splitWords(QByteArrayView line)
{
    Words words;
    for (;;) {
        if (words.count == int(words.at.size()))
            return {};
        const qsizetype space = line.indexOf(' ');
        words.at[size_t(words.count++)] = space < 0 ? line : line.first(space);
        if (space < 0)
            return words;
        line = line.sliced(space + 1);
    }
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

// Only its owner may read the copy, its change log and its lock, whatever
// the umask.
constexpr mode_t PrivateFile = S_IRUSR | S_IWUSR;
constexpr mode_t PrivateFolder = S_IRWXU;

// Why a write into `folder` failed, `savedErrno` taken right after it: a
// full disk by name (the device's own text is often "Unknown error").
QString writeError(const QString& folder, const QString& error, int savedErrno)
{
    struct statvfs disk {};
    const bool full =
        savedErrno == ENOSPC || savedErrno == EDQUOT ||
        (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 && disk.f_bavail == 0);
    if (full)
        return QCoreApplication::translate("zanthe::RecoveryStore",
                                           "The disk holding the recovery copy is full");
    if (error.isEmpty())
        return QCoreApplication::translate("zanthe::RecoveryStore",
                                           "the recovery copy could not be written");
    return error;
}

RecoveryRead failed(const QString& why)
{
    RecoveryRead read;
    read.error = why;
    return read;
}

// The row count a base states, read from its first lines alone (0 when they
// are damaged; the full read then says how).
qint64 claimedRowCount(QIODevice& base)
{
    if (!base.seek(0))
        return 0;
    QByteArray line = base.readLine(256);
    if (line != Magic && line != MagicV2 && line != MagicV1)
        return 0;
    line = base.readLine(256);
    if (line.startsWith("engines ")) {
        qsizetype engines = 0;
        if (!parseCount(line.mid(8).trimmed(), engines) || engines > ColumnSet::MaxAfterSearches)
            return 0;
        for (qsizetype n = 0; n < engines; ++n)
            base.readLine(MaxEngineNameBytes + 2);
        line = base.readLine(256);
    }
    if (line.startsWith("main ")) {
        qsizetype length = 0;
        if (!parseCount(line.mid(5).trimmed(), length) || !base.seek(base.pos() + length + 1))
            return 0;
        line = base.readLine(256);
    }
    qsizetype count = 0;
    if (!line.startsWith("rows ") || !parseCount(line.mid(5).trimmed(), count))
        return 0;
    return count;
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
QByteArray columnsLines(const ColumnSet& columns)
{
    const QByteArrayList engines = columns.headers().mid(ColumnSet::FirstEngineColumn);
    QByteArray out = "engines " + QByteArray::number(engines.size()) + '\n';
    for (const QByteArray& name : engines)
        out += name + '\n';
    return out;
}

// Calls `visit` with each row and text that has links, texts first.
template <typename Visit> void forEachLinked(const RowStore& rows, int first, Visit visit)
{
    if (rows.links().isEmpty())
        return;
    for (int t = 0; t < rows.textCount(); ++t)
        for (int i = first; rows.links().hasLinks(t) && i < rows.size(); ++i)
            if (!rows.linkIds(i, t).empty())
                visit(i, t);
}

// One row's links of a text as the base and the "l" change hold them:
// "P K L\n", L bytes of joinLinks, "\n".
void appendLinks(QByteArray& out, const RowStore& rows, int i, int t)
{
    const QByteArray joined = joinLinks(rows.links(i, t));
    out += QByteArray::number(i) + ' ' + QByteArray::number(t) + ' ' +
           QByteArray::number(joined.size()) + '\n' + joined + '\n';
}

qsizetype linkedCount(const RowStore& rows)
{
    qsizetype count = 0;
    forEachLinked(rows, 0, [&count](int, int) { ++count; });
    return count;
}

// The links section that ends a base: "links N\n", then N of appendLinks.
QByteArray linksSection(const RowStore& rows)
{
    QByteArray out = "links " + QByteArray::number(linkedCount(rows)) + '\n';
    forEachLinked(rows, 0, [&](int i, int t) { appendLinks(out, rows, i, t); });
    return out;
}

QByteArray linksSection(const std::vector<KeywordRow>&)
{
    return "links 0\n";
}

template <typename Rows> QByteArray bytesOf(const Rows& rows, const ColumnSet& columns)
{
    const int fieldCount = columns.count();
    qsizetype size = 64;
    for (const KeywordRow& r : rows)
        for (int i = 0; i < fieldCount; ++i)
            size += field(r, i).size() + 12;
    QByteArray out;
    out.reserve(size);
    out += Magic;
    out += columnsLines(columns);
    out += "rows " + QByteArray::number(static_cast<qulonglong>(rows.size())) + '\n';
    for (const KeywordRow& r : rows) {
        out += r.checked ? '1' : '0';
        for (int i = 0; i < fieldCount; ++i)
            out += ' ' + QByteArray::number(field(r, i).size());
        out += '\n';
        for (int i = 0; i < fieldCount; ++i)
            out += field(r, i);
        out += '\n';
    }
    out += linksSection(rows);
    out += "end " + checksum(out) + '\n';
    return out;
}

} // namespace

QByteArray recoveryBytes(const RowStore& rows, const ColumnSet& columns)
{
    return bytesOf(rows, columns);
}

QByteArray recoveryBytes(const std::vector<KeywordRow>& rows, const ColumnSet& columns)
{
    return bytesOf(rows, columns);
}

namespace {

// One row as the base and the "a" change hold it.
void appendRow(QByteArray& out, const RowStore& rows, int i)
{
    const QByteArray caption = rows.caption(i);
    out += rows.isChecked(i) ? '1' : '0';
    out += ' ' + QByteArray::number(caption.size());
    for (int t = 0; t < rows.textCount(); ++t)
        out += ' ' + QByteArray::number(rows.text(i, t).size());
    out += '\n';
    out += caption;
    for (int t = 0; t < rows.textCount(); ++t)
        out += rows.text(i, t);
    out += '\n';
}

// The line before a row's bytes, as the base and the "a" change write it.
struct RowHeader {
    bool checked = false;
    std::array<qsizetype, MaxFields> lengths{}; // the number's, then the texts'
    qsizetype total = 0;                        // the fields' bytes together
};

// A row line of `fields` fields (the rows' texts and the number).
bool readRowHeader(PieceReader& in, int fields, RowHeader& row)
{
    QByteArrayView line;
    if (!in.line(line))
        return false;
    const Words words = splitWords(line);
    if (words.count != fields + 1 || (words.at[0] != "0" && words.at[0] != "1"))
        return false;
    row.checked = words.at[0] == "1";
    row.total = 0;
    for (int i = 0; i < fields; ++i) {
        qsizetype& length = row.lengths[size_t(i)];
        if (!parseCount(words.at[size_t(i) + 1], length) || length > in.remaining() - row.total)
            return false;
        row.total += length;
    }
    return true;
}

// One row, appended to `rows`; false when it is damaged or cut short.
// `texts` is scratch kept by the caller: a vector per row cost ten million
// allocations in a restore of ten million rows.
bool readRow(PieceReader& in, RowStore& rows, std::vector<QByteArrayView>& texts)
{
    RowHeader row;
    QByteArrayView bytes;
    if (!readRowHeader(in, rows.textCount() + 1, row) || !in.take(row.total + 1, bytes) ||
        bytes.back() != '\n')
        return false;
    const QByteArrayView caption = bytes.first(row.lengths[0]);
    texts.resize(static_cast<size_t>(rows.textCount()));
    qsizetype at = row.lengths[0];
    for (int t = 0; t < rows.textCount(); ++t) {
        texts[size_t(t)] = bytes.sliced(at, row.lengths[size_t(t) + 1]);
        at += row.lengths[size_t(t) + 1];
    }
    rows.append(caption, texts, row.checked);
    return true;
}

// The bytes each text column holds in the next `count` rows, from their
// lengths alone (the texts are passed over); none when they are damaged.
std::vector<qsizetype> textBytesOf(PieceReader in, qsizetype count, int textCount)
{
    std::vector<qsizetype> bytes(static_cast<size_t>(textCount), 0);
    RowHeader row;
    for (qsizetype n = 0; n < count; ++n) {
        if (!readRowHeader(in, textCount + 1, row))
            return {};
        for (int t = 0; t < textCount; ++t)
            bytes[size_t(t)] += row.lengths[size_t(t) + 1];
        in.skip(row.total + 1);
    }
    return bytes;
}

// What restoring a copy takes at most, from its row lines alone. The rows
// go straight into the table's own storage, sized from the start: their
// texts and, per row, what a restore was measured to peak at beyond them
// (a million rows: 48 bytes a row with one column of texts, 112 with all
// five): a number, a check mark and the table's own share, and a 16-byte
// span in each column that holds any text. Texts the change log writes
// may grow a column by as much again.
qint64 restoreBytesNeeded(QIODevice& base, qint64 baseSize, qint64 logSize)
{
    constexpr qint64 BytesPerRow = 33;
    constexpr qint64 SpanBytes = 16;
    constexpr qsizetype LongestNumber = 18;
    const qint64 pieces = 4 * PieceReader::PieceBytes + 2 * logSize;
    const qint64 count = claimedRowCount(base); // leaves the device after its line
    if (count == 0) // no rows, or a first line damaged: no more than its bytes
        return baseSize + pieces;
    qint64 textBytes = 0;
    std::array<bool, MaxFields> inUse{};
    PieceReader in(&base, base.pos(), baseSize);
    // The row line's field count is whatever the first row states; the
    // full read checks it against the columns.
    const int fieldCount = [&] {
        PieceReader peek = in;
        QByteArrayView line;
        return peek.line(line) ? std::min(splitWords(line).count - 1, MaxFields) : MaxFields;
    }();
    RowHeader row;
    for (qint64 n = 0; n < count; ++n) {
        if (fieldCount < 1 ||
            !readRowHeader(in, fieldCount, row)) // damaged: the read says how, unless it cannot fit
            return baseSize + (BytesPerRow + MaxFields * SpanBytes) * count + pieces;
        inUse[0] = inUse[0] || row.lengths[0] > LongestNumber;
        for (int f = 1; f < fieldCount; ++f)
            inUse[size_t(f)] = inUse[size_t(f)] || row.lengths[size_t(f)] > 0;
        textBytes += row.total;
        in.skip(row.total + 1);
    }
    const qint64 spans = SpanBytes * std::count(inUse.begin(), inUse.end(), true);
    return textBytes + (BytesPerRow + spans) * count + pieces;
}

// L bytes and a "\n" after a change's line; false when they are not there.
bool readText(PieceReader& in, qsizetype length, QByteArrayView& text)
{
    if (length >= in.remaining() || !in.take(length + 1, text) || text.back() != '\n')
        return false;
    text.chop(1);
    return true;
}

// One row's links of a text: "P K L\n", L bytes, "\n" (after "l " in a
// change); false when they do not fit the rows.
bool readLinks(PieceReader& in, QByteArrayView line, RowStore& rows)
{
    const Words words = splitWords(line);
    qsizetype position = 0;
    qsizetype text = 0;
    qsizetype length = 0;
    QByteArrayView links;
    if (words.count != 3 || !parseCount(words.at[0], position) || !parseCount(words.at[1], text) ||
        !parseCount(words.at[2], length) || position >= rows.size() || text >= rows.textCount() ||
        !readText(in, length, links))
        return false;
    rows.setLinks(int(position), int(text), splitLinks(links));
    return true;
}

// The base's rows after its first line, read from `in`: why they cannot be
// used, or nothing.
QString readBaseRows(PieceReader& in, int version, RecoveryRead& read)
{
    const bool firstVersion = version == 1;
    QByteArrayView line;
    if (!in.line(line))
        return QCoreApplication::translate("zanthe::RecoveryStore", "its row count is damaged");
    // Version 1 holds the built-in engines; version 2 names its own.
    QByteArrayList engines = ColumnSet::builtInEngines();
    if (!firstVersion) {
        const auto damaged = [] {
            return QCoreApplication::translate("zanthe::RecoveryStore", "its columns are damaged");
        };
        qsizetype count = 0;
        if (!line.startsWith("engines ") || !parseCount(line.sliced(8), count) ||
            count > ColumnSet::MaxAfterSearches)
            return damaged();
        engines.clear();
        for (qsizetype n = 0; n < count; ++n) {
            if (!in.line(line) || line.isEmpty() || line.size() > MaxEngineNameBytes)
                return damaged();
            engines << line.toByteArray();
        }
        if (ColumnSet::withEngines(engines).engineCount() != count || !in.line(line))
            return damaged();
    }
    read.columns = ColumnSet::withEngines(engines);
    read.rows = RowStore(read.columns.textCount());
    if (line.startsWith("main ")) {
        qsizetype length = 0;
        QByteArrayView keyword;
        if (!parseCount(line.sliced(5), length) || !readText(in, length, keyword))
            return QCoreApplication::translate("zanthe::RecoveryStore",
                                               "its main keyword is damaged");
        read.mainKeyword = keyword.toByteArray();
        if (!in.line(line))
            return QCoreApplication::translate("zanthe::RecoveryStore", "its row count is damaged");
    }
    qsizetype count = 0;
    if (!line.startsWith("rows ") || !parseCount(line.sliced(5), count))
        return QCoreApplication::translate("zanthe::RecoveryStore", "its row count is damaged");
    // Each row takes at least 15 bytes, which bounds a damaged count.
    if (count > in.remaining() / 15 + 1)
        return QCoreApplication::translate("zanthe::RecoveryStore",
                                           "it holds fewer rows than it states");
    if (count > std::numeric_limits<int>::max())
        return QCoreApplication::translate("zanthe::RecoveryStore",
                                           "it states more rows than a table can hold");
    // Storage of the right size from the start: rows read one by one into
    // storage that doubles would hold much of it twice at moments.
    read.rows.reserve(int(count), textBytesOf(in.rest(), count, read.rows.textCount()));
    std::vector<QByteArrayView> texts;
    for (qsizetype n = 0; n < count; ++n)
        if (!readRow(in, read.rows, texts))
            return QCoreApplication::translate("zanthe::RecoveryStore", "row %1 of %2 is damaged")
                .arg(n + 1)
                .arg(count);
    // Version 3 ends with the rows' links.
    if (version >= 3) {
        const auto damaged = [] {
            return QCoreApplication::translate("zanthe::RecoveryStore",
                                               "its result links are damaged");
        };
        qsizetype links = 0;
        if (!in.line(line) || !line.startsWith("links ") || !parseCount(line.sliced(6), links) ||
            links > in.remaining() / 8 + 1)
            return damaged();
        for (qsizetype n = 0; n < links; ++n)
            if (!in.line(line) || !readLinks(in, line, read.rows))
                return damaged();
    }
    if (in.remaining() != 0)
        return QCoreApplication::translate("zanthe::RecoveryStore", "it holds more than its rows");
    return {};
}

// The base's rows, read a piece at a time from the first `size` bytes of
// `device`, and its checksum, which names it in its change log. Bytes that
// do not match the checksum refuse it, whatever they hold.
RecoveryRead readBase(QIODevice* device, qint64 size, QByteArray* id)
{
    const QByteArrayView magic(Magic);
    static_assert(sizeof Magic == sizeof MagicV1 && sizeof Magic == sizeof MagicV2);
    const QByteArray first = device->seek(0) ? device->read(magic.size()) : QByteArray();
    const int version = first == magic ? 3 : first == MagicV2 ? 2 : first == MagicV1 ? 1 : 0;
    if (version == 0)
        return failed(QCoreApplication::translate("zanthe::RecoveryStore",
                                                  "it is not a recovery copy of this program"));
    // The last line holds the checksum of everything before it; an end line
    // is far shorter than this.
    constexpr qint64 TailBytes = 128;
    const qint64 tailAt = std::max<qint64>(0, size - TailBytes);
    if (!device->seek(tailAt))
        return failed(QCoreApplication::translate("zanthe::RecoveryStore", "it ends early"));
    const QByteArray tail = device->read(size - tailAt);
    if (!tail.endsWith('\n'))
        return failed(QCoreApplication::translate("zanthe::RecoveryStore", "it ends early"));
    const qsizetype lastBreak = tail.lastIndexOf('\n', tail.size() - 2);
    if (lastBreak < 0 || !tail.sliced(lastBreak + 1).startsWith("end "))
        return failed(QCoreApplication::translate("zanthe::RecoveryStore", "it ends early"));
    const qint64 endLine = tailAt + lastBreak + 1;
    const QByteArray stated = tail.sliced(lastBreak + 5).chopped(1);

    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(first);
    PieceReader in(device, magic.size(), endLine, &hash);
    RecoveryRead read;
    const QString damage = readBaseRows(in, version, read);
    in.skipToEnd();
    if (in.failed() || hash.result().toHex() != stated)
        return failed(QCoreApplication::translate("zanthe::RecoveryStore",
                                                  "its contents do not match its checksum"));
    if (!damage.isEmpty())
        return failed(damage);
    if (id)
        *id = stated;
    read.ok = true;
    return read;
}

// "FIRST LAST" lines: ascending, apart, inside a table of `size` rows.
bool readRanges(PieceReader& in, qsizetype count, int size,
                std::vector<std::pair<int, int>>& ranges)
{
    if (count > in.remaining() / 4 + 1)
        return false;
    ranges.clear();
    QByteArrayView line;
    qsizetype after = 0;
    for (qsizetype n = 0; n < count; ++n) {
        qsizetype first = 0;
        qsizetype last = 0;
        if (!in.line(line))
            return false;
        const Words words = splitWords(line);
        if (words.count != 2 || !parseCount(words.at[0], first) || !parseCount(words.at[1], last) ||
            first < after || last < first || last >= size)
            return false;
        ranges.emplace_back(int(first), int(last));
        after = last + 1;
    }
    return true;
}

// Applies the changes of one batch, read from `in`, to `rows`; false at the
// first that does not fit them.
bool applyChanges(PieceReader& in, RowStore& rows, QByteArray& mainKeyword)
{
    QByteArrayView line;
    QByteArrayView text;
    std::vector<std::pair<int, int>> ranges;
    while (in.remaining() > 0) {
        if (!in.line(line) || line.isEmpty())
            return false;
        const Words words = splitWords(line);
        const QByteArrayView op = words.at[0];
        const int size = rows.size();
        qsizetype a = 0;
        qsizetype b = 0;
        qsizetype c = 0;
        const auto number = [&words](int i, qsizetype& value) {
            return i < words.count && parseCount(words.at[size_t(i)], value);
        };
        const auto bit = [&words](int i) {
            return i < words.count && (words.at[size_t(i)] == "0" || words.at[size_t(i)] == "1");
        };
        // Read out before the change's own bytes replace the piece the
        // words are views of.
        const bool on1 = words.count > 1 && words.at[1] == "1";
        const bool on2 = words.count > 2 && words.at[2] == "1";
        if (op == "a" && words.count == 2 && number(1, a)) {
            if (a > in.remaining() / 15 + 1)
                return false;
            std::vector<QByteArrayView> texts;
            for (qsizetype n = 0; n < a; ++n)
                if (!readRow(in, rows, texts))
                    return false;
        } else if (op == "t" && words.count == 4 && number(1, a) && number(2, b) && number(3, c)) {
            if (a >= size || b >= rows.textCount() || !readText(in, c, text))
                return false;
            rows.setText(int(a), int(b), text);
        } else if (op == "l" && words.count == 4) {
            if (!readLinks(in, line.sliced(2), rows))
                return false;
        } else if (op == "m" && words.count == 2 && number(1, c)) {
            if (!readText(in, c, text))
                return false;
            mainKeyword = text.toByteArray();
        } else if (op == "c" && words.count == 3 && number(1, a) && number(2, c)) {
            if (a >= size || !readText(in, c, text))
                return false;
            rows.setCaption(int(a), text);
        } else if (op == "k" && words.count == 3 && bit(1) && number(2, a)) {
            if (!readRanges(in, a, size, ranges))
                return false;
            for (const auto& [first, last] : ranges)
                for (int i = first; i <= last; ++i)
                    rows.setChecked(i, on1);
        } else if (op == "K" && words.count == 2 && bit(1)) {
            rows.setAllChecked(on1);
        } else if (op == "x" && words.count == 1) {
            rows.removeChecked();
        } else if (op == "r" && words.count == 2 && number(1, a)) {
            if (!readRanges(in, a, size, ranges))
                return false;
            std::vector<int> positions;
            for (const auto& [first, last] : ranges)
                for (int i = first; i <= last; ++i)
                    positions.push_back(i);
            rows.removeAt(positions);
        } else if (op == "s" && words.count == 3 && number(1, a) && bit(2)) {
            if (a > rows.textCount())
                return false;
            rows.permute(sortOrder(rows, int(a), on2, KeywordCollation()));
        } else {
            return false;
        }
    }
    return true;
}

// "batch L", or "batch L N" with the number of changes the batch holds.
bool parseBatchLine(QByteArrayView line, qsizetype& length, qsizetype& changes)
{
    const Words words = splitWords(line);
    changes = 1;
    return words.at[0] == "batch" && (words.count == 2 || words.count == 3) &&
           parseCount(words.at[1], length) &&
           (words.count == 2 || parseCount(words.at[2], changes));
}

enum class BatchState { Whole, Cut, Damaged };

// Whether `length` bytes from `start` are followed by the end line of their
// checksum; `next` is where the batch after them begins.
BatchState checkBatch(QIODevice* log, qint64 start, qint64 length, qint64 logSize, qint64& next)
{
    if (length > logSize - start)
        return BatchState::Cut;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    PieceReader summed(log, start, start + length, &hash);
    summed.skipToEnd();
    if (summed.failed())
        return BatchState::Cut;
    // The end line: whole once its checksum matches, whatever the byte after
    // it (a damaged line end costs nothing).
    const QByteArray expected = "end " + hash.result().toHex();
    PieceReader after(log, start + length, logSize);
    QByteArrayView end;
    if (!after.take(std::min<qint64>(after.remaining(), expected.size() + 1), end))
        return BatchState::Cut;
    if (!end.startsWith(expected))
        return end.size() < expected.size() && expected.startsWith(end) ? BatchState::Cut
                                                                        : BatchState::Damaged;
    next = after.position();
    return BatchState::Whole;
}

bool isEndLine(QByteArrayView line)
{
    constexpr qsizetype HexBytes = 64;
    if (line.size() != 4 + HexBytes || !line.startsWith("end "))
        return false;
    return std::all_of(line.begin() + 4, line.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The changes in whole batches from `from` on. Past damage the lengths
// cannot be trusted, so a batch is found wherever a batch line is followed
// by the checksum of what it states. `sawEnd`: whether any end line came
// at all (a batch cut by a kill has none after it).
qsizetype wholeChangesFrom(QIODevice* log, qint64 from, qint64 logSize, bool& sawEnd)
{
    qsizetype changes = 0;
    PieceReader scan(log, from, logSize);
    QByteArrayView line;
    while (scan.remaining() > 0 && scan.line(line)) {
        qsizetype length = 0;
        qsizetype count = 0;
        qint64 next = 0;
        if (isEndLine(line)) {
            sawEnd = true;
        } else if (parseBatchLine(line, length, count) &&
                   checkBatch(log, scan.position(), length, logSize, next) == BatchState::Whole) {
            sawEnd = true;
            changes += count;
            scan = PieceReader(log, next, logSize);
        }
    }
    return changes;
}

// The check that closes a change log's first line: a line damaged in its
// base's name is told apart from one that names another base.
QByteArray headerCheck(QByteArrayView id)
{
    return checksum(QByteArray(ChangesMagic) + ' ' + id.toByteArray()).first(16);
}

// The base with its change log replayed, each read a piece at a time from
// the first `baseSize` and `logSize` bytes of the two devices. Damage in the
// log keeps the base and the whole batches before it; the changes that
// could not be read are counted.
RecoveryRead readCopy(QIODevice* base, qint64 baseSize, QIODevice* changeLog, qint64 logSize)
{
    QByteArray id;
    RecoveryRead read = readBase(base, baseSize, &id);
    if (!read.ok || !changeLog || logSize == 0)
        return read;
    // "KEYWORD ZANTHE CHANGES 1 ID CHECK\n"; logs written before the check
    // end after the id.
    const QByteArray named = QByteArray(ChangesMagic) + ' ' + id;
    const QByteArray header = named + ' ' + headerCheck(id) + '\n';
    const QByteArray oldHeader = named + '\n';
    if (!changeLog->seek(0))
        return read;
    const QByteArray first = changeLog->read(header.size());
    const qsizetype idAt = named.size() - id.size();
    const QByteArray firstId = first.size() >= named.size() ? first.sliced(idAt, id.size()) : "";
    qint64 at = 0;
    if (first.startsWith(oldHeader)) {
        at = oldHeader.size();
    } else if (first.size() == header.size() && firstId == id) {
        at = header.size(); // this base's name is whole: damage after it costs nothing
    } else {
        // Another base's log, left over from before this base was written,
        // is ignored: its changes are in this base.
        const bool wellFormed = first.size() == header.size() && first.startsWith(ChangesMagic) &&
                                first.endsWith(' ' + headerCheck(firstId) + '\n');
        const bool wellFormedOld =
            first.size() >= oldHeader.size() && first.startsWith(ChangesMagic) &&
            first[oldHeader.size() - 1] == '\n' && isEndLine("end " + firstId);
        if (wellFormed || wellFormedOld || first.size() < header.size())
            return read;
        bool sawEnd = false;
        read.unreadChanges = wholeChangesFrom(changeLog, 0, logSize, sawEnd);
        return read;
    }
    for (int batch = 1; at < logSize; ++batch) {
        PieceReader in(changeLog, at, logSize);
        QByteArrayView line;
        // A batch line cut short is the last thing in the file: a kill
        // during its append, which loses only that batch.
        if (!in.line(line))
            return read;
        qsizetype length = 0;
        qsizetype changes = 1;
        qint64 next = 0;
        const BatchState state = parseBatchLine(line, length, changes)
                                     ? checkBatch(changeLog, in.position(), length, logSize, next)
                                     : BatchState::Damaged;
        if (state == BatchState::Whole) {
            PieceReader applied(changeLog, in.position(), in.position() + length);
            if (!applyChanges(applied, read.rows, read.mainKeyword))
                return failed(
                    QCoreApplication::translate("zanthe::RecoveryStore",
                                                "its change log does not fit its rows at batch %1")
                        .arg(batch));
            at = next;
            continue;
        }
        // Nothing after damage is applied: each change was made to the rows
        // as the ones before it left them.
        bool sawEnd = false;
        const qsizetype later = wholeChangesFrom(changeLog, in.position(), logSize, sawEnd);
        // A batch cut short with nothing whole after it is the one a kill
        // interrupted: it never reached the disk as a whole.
        if (state == BatchState::Cut && !sawEnd)
            return read;
        read.unreadChanges = changes + later;
        return read;
    }
    return read;
}

// Opens a regular file for reading without waiting (a FIFO put in its place
// would block the open); its size at open bounds the read.
bool openRegular(QFile& file, const QString& path, qint64& size, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = QCoreApplication::translate("zanthe::RecoveryStore", "%1 cannot be opened: %2")
                    .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = QCoreApplication::translate("zanthe::RecoveryStore", "%1 is not a regular file")
                    .arg(QFileInfo(path).fileName());
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = file.errorString();
        return false;
    }
    size = info.st_size;
    return true;
}

} // namespace

RecoveryWriteResult writeRecoveryBase(QIODevice* device, const RowStore& rows,
                                      const ColumnSet& columns, const QByteArray& mainKeyword,
                                      QByteArray* id)
{
    Q_ASSERT(rows.textCount() == columns.textCount());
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
    out += columnsLines(columns);
    if (!mainKeyword.isEmpty())
        out += "main " + QByteArray::number(mainKeyword.size()) + '\n' + mainKeyword + '\n';
    out += "rows " + QByteArray::number(rows.size()) + '\n';
    for (int i = 0; i < rows.size(); ++i) {
        appendRow(out, rows, i);
        if (!put(false))
            return {false, device->errorString()};
    }
    out += "links " + QByteArray::number(linkedCount(rows)) + '\n';
    bool written = true;
    forEachLinked(rows, 0, [&](int i, int t) {
        appendLinks(out, rows, i, t);
        written = written && put(false);
    });
    if (!written || !put(true))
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
    return readRecovery(bytes, {});
}

RecoveryRead readRecovery(const QByteArray& base, const QByteArray& changeLog)
{
    QBuffer baseDevice;
    baseDevice.setData(base);
    QBuffer logDevice;
    logDevice.setData(changeLog);
    baseDevice.open(QIODevice::ReadOnly);
    logDevice.open(QIODevice::ReadOnly);
    return readCopy(&baseDevice, base.size(), &logDevice, changeLog.size());
}

void RecoveryChanges::rowsAppended(const RowStore& rows, int first)
{
    ++m_count;
    m_bytes += "a " + QByteArray::number(rows.size() - first) + '\n';
    for (int i = first; i < rows.size(); ++i) {
        appendRow(m_bytes, rows, i);
    }
    // Rows that come with links (a results file read back) keep them.
    forEachLinked(rows, first, [&](int i, int t) {
        ++m_count;
        m_bytes += "l ";
        appendLinks(m_bytes, rows, i, t);
    });
}

void RecoveryChanges::linksWritten(int position, int textIndex, QByteArrayView links)
{
    ++m_count;
    m_bytes += "l " + QByteArray::number(position) + ' ' + QByteArray::number(textIndex) + ' ' +
               QByteArray::number(links.size()) + '\n';
    m_bytes += links;
    m_bytes += '\n';
}

void RecoveryChanges::textWritten(int position, int textIndex, QByteArrayView text)
{
    ++m_count;
    m_bytes += "t " + QByteArray::number(position) + ' ' + QByteArray::number(textIndex) + ' ' +
               QByteArray::number(text.size()) + '\n';
    m_bytes += text;
    m_bytes += '\n';
}

void RecoveryChanges::captionWritten(int position, QByteArrayView caption)
{
    ++m_count;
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
    ++m_count;
    m_bytes += checked ? "k 1 " : "k 0 ";
    ranges(positions);
}

void RecoveryChanges::allChecksSet(bool checked)
{
    ++m_count;
    m_bytes += checked ? "K 1\n" : "K 0\n";
}

void RecoveryChanges::checkedRowsRemoved()
{
    ++m_count;
    m_bytes += "x\n";
}

void RecoveryChanges::rowsRemoved(const std::vector<int>& positions)
{
    ++m_count;
    m_bytes += "r ";
    ranges(positions);
}

void RecoveryChanges::mainKeywordSet(QByteArrayView keyword)
{
    ++m_count;
    m_bytes += "m " + QByteArray::number(keyword.size()) + '\n';
    m_bytes += keyword;
    m_bytes += '\n';
}

void RecoveryChanges::sorted(int column, bool ascending)
{
    ++m_count;
    m_bytes += "s " + QByteArray::number(column) + (ascending ? " 1\n" : " 0\n");
}

RecoveryStore::RecoveryStore(const QString& folder)
    : m_folder(folder)
    , m_owner(QThread::currentThread())
{}

void RecoveryStore::checkThread() const
{
    Q_ASSERT_X(QThread::currentThread() == m_owner.load(), "RecoveryStore",
               "used from a thread other than the one it was handed to");
}

void RecoveryStore::handTo(QThread* thread)
{
    checkThread();
    m_owner.store(thread);
}

RecoveryStore::~RecoveryStore() = default;

bool RecoveryStore::open()
{
    checkThread();
    // The last folder private from the start; one an earlier version made
    // is made private too.
    const QByteArray folderName = QFile::encodeName(m_folder);
    const bool made = !m_folder.isEmpty() && QDir().mkpath(QFileInfo(m_folder).absolutePath()) &&
                      (::mkdir(folderName.constData(), PrivateFolder) == 0 || errno == EEXIST);
    struct stat folderInfo {};
    if (made && ::stat(folderName.constData(), &folderInfo) == 0 && S_ISDIR(folderInfo.st_mode) &&
        folderInfo.st_uid == ::geteuid() && (folderInfo.st_mode & 0777) != PrivateFolder)
        ::chmod(folderName.constData(), PrivateFolder);
    if (!made || !QFileInfo(m_folder).isDir()) {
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
        qint64 pid = 0;
        QString host;
        QString app;
        const bool held = lock->error() == QLockFile::LockFailedError;
        const bool elsewhere = held && lock->getLockInfo(&pid, &host, &app) && !host.isEmpty() &&
                               host != QSysInfo::machineHostName();
        // Only a copy on this machine has a window that could overlap.
        m_heldByAnotherCopy = held && !elsewhere;
        if (elsewhere)
            m_error = QCoreApplication::translate(
                          "zanthe::RecoveryStore",
                          "a copy of the program on another machine (%1) keeps its recovery "
                          "copy in %2")
                          .arg(host, m_folder);
        else if (held)
            m_error = QCoreApplication::translate(
                          "zanthe::RecoveryStore",
                          "another running copy of the program keeps its recovery copy in %1")
                          .arg(m_folder);
        else
            m_error = QCoreApplication::translate("zanthe::RecoveryStore",
                                                  "the lock file in %1 cannot be made")
                          .arg(m_folder);
        return false;
    }
    ::chmod(QFile::encodeName(lockPath).constData(), PrivateFile);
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
    checkThread();
    const QFileInfo baseInfo(copyPath());
    const QFileInfo logInfo(changeLogPath());
    for (const QFileInfo& info : {baseInfo, logInfo})
        if (info.exists() && !info.isFile())
            return failed(
                QCoreApplication::translate("zanthe::RecoveryStore", "%1 is not a regular file")
                    .arg(info.fileName()));
    QFile base;
    QFile log;
    qint64 baseSize = 0;
    qint64 logSize = 0;
    QString error;
    if (!openRegular(base, copyPath(), baseSize, error))
        return failed(error);
    if (logInfo.exists() && !openRegular(log, changeLogPath(), logSize, error))
        return failed(error);
    const qint64 needed = restoreBytesNeeded(base, baseSize, logSize);
    const qint64 room = memoryRoom();
    if (needed > room)
        return failed(QCoreApplication::translate(
                          "zanthe::RecoveryStore",
                          "it would need about %1 MiB of memory to restore, more than the "
                          "%2 MiB this program can have")
                          .arg(needed >> 20)
                          .arg(room >> 20));
    try {
        return readCopy(&base, baseSize, log.isOpen() ? &log : nullptr, logSize);
    } catch (const std::bad_alloc&) {
        return failed(QCoreApplication::translate("zanthe::RecoveryStore",
                                                  "there is not enough memory to restore it"));
    }
}

RecoveryWriteResult RecoveryStore::write(const std::vector<KeywordRow>& rows,
                                         const QByteArray& mainKeyword, const ColumnSet& columns)
{
    RowStore store(columns.textCount());
    for (const KeywordRow& r : rows)
        store.append(r);
    return write(store, mainKeyword, columns);
}

RecoveryWriteResult RecoveryStore::write(const RowStore& rows, const QByteArray& mainKeyword,
                                         const ColumnSet& columns)
{
    checkThread();
    if (!isOpen())
        return {false, QCoreApplication::translate("zanthe::RecoveryStore",
                                                   "the recovery folder is not open")};
    m_changeLog.close();
    m_baseId.clear();
    // Unbuffered: a write that fails (a full disk) fails here, not in a
    // flush whose error commit() would not see.
    QSaveFile base(copyPath());
    if (!base.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, writeError(m_folder, base.errorString(), errno)};
    ::fchmod(base.handle(), PrivateFile);
    QByteArray id;
    const RecoveryWriteResult written = writeRecoveryBase(&base, rows, columns, mainKeyword, &id);
    if (!written.ok) {
        const int why = errno;
        base.cancelWriting();
        return {false, writeError(m_folder, written.error, why)};
    }
    if (!base.commit())
        return {false, writeError(m_folder, base.errorString(), errno)};

    // A fresh change log naming this base. Until it is in place the old
    // one names the old base and is ignored, so the copy is the base alone.
    QSaveFile log(changeLogPath());
    const QByteArray header = QByteArray(ChangesMagic) + ' ' + id + ' ' + headerCheck(id) + '\n';
    if (!log.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, writeError(m_folder, log.errorString(), errno)};
    ::fchmod(log.handle(), PrivateFile);
    if (log.write(header) != header.size()) {
        const int why = errno;
        log.cancelWriting();
        return {false, writeError(m_folder, log.errorString(), why)};
    }
    if (!log.commit())
        return {false, writeError(m_folder, log.errorString(), errno)};
    m_changeLog.setFileName(changeLogPath());
    if (!m_changeLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return {false, m_changeLog.errorString()};
    m_baseId = id;
    return {true, {}};
}

RecoveryWriteResult RecoveryStore::append(const QByteArray& changes, qsizetype changeCount)
{
    checkThread();
    if (!m_changeLog.isOpen())
        return {false, QCoreApplication::translate("zanthe::RecoveryStore",
                                                   "there is no recovery copy to add to")};
    const qint64 before = m_changeLog.size();
    QByteArray batch = "batch " + QByteArray::number(changes.size()) + ' ' +
                       QByteArray::number(changeCount) + '\n';
    batch += changes;
    batch += "end " + checksum(changes) + '\n';
    if (m_changeLog.write(batch) != batch.size() || ::fdatasync(m_changeLog.handle()) != 0) {
        const QString why = writeError(m_folder, m_changeLog.errorString(), errno);
        // Cut back to the last whole batch; if even that fails, the log
        // takes no more batches, so nothing is added after a broken one.
        if (!m_changeLog.resize(before))
            m_changeLog.close();
        return {false, why};
    }
    return {true, {}};
}

bool RecoveryStore::remove()
{
    checkThread();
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
    checkThread();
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
