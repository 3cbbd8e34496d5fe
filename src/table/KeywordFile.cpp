#include "KeywordFile.h"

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
    if (!file.ok)
        return {false, {}, file.error};
    return {true, TextColumn::fromTextLines(file.bytes), {}};
}

RowStore keywordRowsFromLines(const TextColumn& lines, int firstNumber)
{
    return RowStore(lines, firstNumber);
}

} // namespace zanthe
