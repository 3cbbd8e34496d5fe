#include "KeywordFile.h"

#include <QCoreApplication>

#include "ResultsFile.h"
#include "util/FileBytes.h"
#include "util/TextLines.h"

#include <QFileInfo>

#include <algorithm>

namespace zanthe {

namespace {

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

enum class Utf16 { No, Little, Big };

// A list saved as UTF-16 (Notepad's "Unicode"), with its byte-order mark or
// without: without one, it shows itself by its NULs, which in text of Latin
// letters fill one side of every pair of bytes and never the other.
Utf16 utf16Of(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return Utf16::Little;
    if (bytes.startsWith("\xFE\xFF"))
        return Utf16::Big;
    const qsizetype pairs = std::min<qsizetype>(bytes.size(), 64 * 1024) / 2;
    qsizetype nuls[2] = {0, 0};
    for (qsizetype i = 0; i < 2 * pairs; ++i)
        if (bytes[i] == '\0')
            ++nuls[i % 2];
    if (pairs == 0 || (nuls[0] > 0) == (nuls[1] > 0))
        return Utf16::No;
    if (nuls[1] * 2 >= pairs)
        return Utf16::Little;
    if (nuls[0] * 2 >= pairs)
        return Utf16::Big;
    return Utf16::No;
}

// UTF-16 becomes UTF-8 like every other list; its mark is dropped.
QByteArray fromUtf16(QByteArray bytes, Utf16 order)
{
    const qsizetype mark = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ? 2 : 0;
    const bool little = order == Utf16::Little;
    const qsizetype units = (bytes.size() - mark) / 2;
    QString text(units, Qt::Uninitialized);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData()) + mark;
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(little ? ushort(data[2 * i] | data[2 * i + 1] << 8)
                               : ushort(data[2 * i] << 8 | data[2 * i + 1]));
    bytes.clear();
    return text.toUtf8();
}

// The line (counted from 1, by the one line rule) that byte `at` lies on.
qsizetype lineAt(QByteArrayView bytes, qsizetype at)
{
    qsizetype line = 1;
    const char* data = bytes.data();
    for (qsizetype i = 0; i < at; ++i)
        if (data[i] == '\n' || (data[i] == '\r' && data[i + 1] != '\n'))
            ++line;
    return line;
}

// A NUL is no part of a keyword, and no list holds one; the line with the
// first is named, so that a file that is no list at all (a disk image, a
// sparse file) is refused at its first piece.
QString nulLineError(QByteArrayView bytes, qsizetype from)
{
    const qsizetype nul = bytes.indexOf('\0', from);
    if (nul < 0)
        return {};
    return QCoreApplication::translate("zanthe::KeywordFile", "line %1 holds a NUL byte")
        .arg(lineAt(bytes, nul));
}

} // namespace

bool keywordFileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

KeywordFileRead readKeywordFile(const QString& path)
{
    // What the file is shows in its first piece: UTF-16, found by its NULs
    // first; a results file, whose own rules apply; else a list, refused at
    // the first NUL.
    enum class Kind { Unknown, Utf16Text, Results, List };
    Kind kind = Kind::Unknown;
    Utf16 order = Utf16::No;
    FileBytes file = readFileBytes(path, -1, [&](QByteArrayView bytes, qsizetype from) {
        if (kind == Kind::Unknown) {
            order = utf16Of(bytes);
            kind = order != Utf16::No ? Kind::Utf16Text
                   : resultsFormOf(QByteArray::fromRawData(bytes.data(), bytes.size()))
                       ? Kind::Results
                       : Kind::List;
        }
        return kind == Kind::List ? nulLineError(bytes, from) : QString();
    });
    KeywordFileRead read;
    if (!file.ok) {
        read.error = file.error;
        return read;
    }
    if (order != Utf16::No)
        file.bytes = fromUtf16(std::move(file.bytes), order);
    if (resultsFormOf(file.bytes)) {
        read.isResults = true;
        ResultsRead results = readResults(file.bytes);
        read.ok = results.ok;
        read.results = std::move(results.rows);
        read.columns = std::move(results.columns);
        read.error = results.error;
        return read;
    }
    if (order != Utf16::No) {
        read.error = nulLineError(file.bytes, 0); // a U+0000 in the text
        if (!read.error.isEmpty())
            return read;
    }
    if (file.bytes.startsWith(Utf8Mark))
        file.bytes.remove(0, 3);
    qsizetype lineNumber = 0;
    qsizetype longLine = 0;
    forEachTextLine(file.bytes, [&](qsizetype, qsizetype size) {
        ++lineNumber;
        if (size > MaxKeywordLineBytes && longLine == 0)
            longLine = lineNumber;
    });
    if (longLine > 0) {
        read.error =
            QCoreApplication::translate("zanthe::KeywordFile", "line %1 is longer than 1 MiB")
                .arg(longLine);
        return read;
    }
    read.ok = true;
    read.lines = TextColumn::fromTextLines(std::move(file.bytes));
    return read;
}

RowStore keywordRowsFromLines(const TextColumn& lines, int firstNumber, int textCount)
{
    return RowStore(lines, firstNumber, textCount);
}

} // namespace zanthe
