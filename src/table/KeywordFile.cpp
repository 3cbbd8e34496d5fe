#include "KeywordFile.h"

#include "ResultsFile.h"
#include "web/FileBytes.h"

#include <QFileInfo>

namespace zanthe {

bool keywordFileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

KeywordFileRead readKeywordFile(const QString& path)
{
    const FileBytes file = readFileBytes(path);
    KeywordFileRead read;
    if (!file.ok) {
        read.error = file.error;
        return read;
    }
    if (resultsFormOf(file.bytes)) {
        read.isResults = true;
        ResultsRead results = readResults(file.bytes);
        read.ok = results.ok;
        read.results = std::move(results.rows);
        read.error = results.error;
        return read;
    }
    read.ok = true;
    read.lines = TextColumn::fromTextLines(file.bytes);
    return read;
}

RowStore keywordRowsFromLines(const TextColumn& lines, int firstNumber)
{
    return RowStore(lines, firstNumber);
}

} // namespace zanthe
