#include "KeywordFile.h"

#include <QCoreApplication>

#include "ResultsFile.h"
#include "web/FileBytes.h"
#include "web/TextLines.h"

#include <QFileInfo>

namespace zanthe {

namespace {

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

// A list saved as UTF-16 (Notepad's "Unicode") with its byte-order mark
// becomes UTF-8 like every other list; anything else is left as it is.
QByteArray fromUtf16(QByteArray bytes)
{
    const bool little = bytes.startsWith("\xFF\xFE");
    const bool big = bytes.startsWith("\xFE\xFF");
    if (!little && !big)
        return bytes;
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData()) + 2;
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(little ? ushort(data[2 * i] | data[2 * i + 1] << 8)
                               : ushort(data[2 * i] << 8 | data[2 * i + 1]));
    bytes.clear();
    return text.toUtf8();
}

} // namespace

bool keywordFileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

KeywordFileRead readKeywordFile(const QString& path)
{
    FileBytes file = readFileBytes(path);
    KeywordFileRead read;
    if (!file.ok) {
        read.error = file.error;
        return read;
    }
    file.bytes = fromUtf16(std::move(file.bytes));
    if (resultsFormOf(file.bytes)) {
        read.isResults = true;
        ResultsRead results = readResults(file.bytes);
        read.ok = results.ok;
        read.results = std::move(results.rows);
        read.error = results.error;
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

RowStore keywordRowsFromLines(const TextColumn& lines, int firstNumber)
{
    return RowStore(lines, firstNumber);
}

} // namespace zanthe
