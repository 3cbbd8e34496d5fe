#pragma once

#include "KeywordTableModel.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zanthe {

// The keyword as duplicates are told apart: blanks trimmed, letter case folded.
QString keywordIdentity(const QByteArray& keyword);

// Positions, ascending, of the rows whose keyword an earlier row already
// has; the first row of each keyword is not among them.
std::vector<int> duplicateKeywordPositions(const RowStore& rows);
// The same among the rows at these positions (ascending) only: what a
// filtered view shows.
std::vector<int> duplicateKeywordPositions(const RowStore& rows, const std::vector<int>& among);

// Deletes the rows at the given positions (any order, repeats and positions
// outside the table ignored); the others keep their order, numbers and check
// marks. Returns how many went.
int removeRowsAt(KeywordTableModel& model, std::vector<int> positions);

// The rows at the given positions, in table order, as tab-separated text for
// a spreadsheet: the header line first, each cell as the table shows it, a
// line end after every line. A cell that a spreadsheet would take for a
// formula is guarded (guardFormula); tabs and line breaks inside a cell then
// become blanks so that each cell stays one cell.
QString rowsAsTabSeparated(const KeywordTableModel& model, std::vector<int> positions);

} // namespace zanthe
