#pragma once

#include "KeywordTableModel.h"

#include "TextColumn.h"

#include <QString>

namespace zanthe {

// A keyword list file: one keyword per line, read whole before anything
// in the table changes, so that a failed read leaves the table alone. A file
// that starts with the header Save Results writes is read back as results.
struct KeywordFileRead {
    bool ok = false;
    bool isResults = false;
    TextColumn lines;  // a list: the file's own bytes, split by the one line rule
    RowStore results;  // results: the rows with their numbers and counts
    ColumnSet columns; // results: the file's columns
    QString error;     // why the read failed, when !ok
};

// True when `path` names an existing file; a folder does not count.
bool keywordFileExists(const QString& path);

// A list line longer than this is refused (naming the line): no keyword
// that long is one, and a view cannot show it.
inline constexpr qsizetype MaxKeywordLineBytes = 1 << 20;

// A list in UTF-16 (with a byte-order mark, or known by the pattern of its
// NULs) is read as UTF-16 and kept as UTF-8; a UTF-8 byte-order mark is
// dropped. A list line holding a NUL byte refuses the list, naming the line,
// and the file is read no further.
KeywordFileRead readKeywordFile(const QString& path);

// One row per line, numbered from firstNumber on, the line as its keyword
// and every other text empty.
// The lines are shared, not copied.
RowStore keywordRowsFromLines(const TextColumn& lines, int firstNumber,
                              int textCount = ColumnSet::BuiltInTextCount);

} // namespace zanthe
