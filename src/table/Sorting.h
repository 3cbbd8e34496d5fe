#pragma once

#include "CountValue.h"
#include "KeywordCollation.h"
#include "KeywordTableModel.h"

#include <vector>

namespace zanthe {

class JobControl;

// Negative when row1 goes before row2, 0 when they rank equal, positive
// when row1 goes after: column 0 compares numbers, column 1 keywords,
// columns 2 to 5 the counts. Descending negates.
int compareRows(const KeywordRow& row1, const KeywordRow& row2, int column, bool ascending,
                const KeywordCollation& keywords);

// The order compareRows defines, as for KeywordTableModel::applyOrder.
// Rows that rank equal keep their present order. Each cell is converted
// once, not once per comparison, which is what makes a million rows quick.
std::vector<int> sortOrder(const RowStore& rows, int column, bool ascending,
                           const KeywordCollation& keywords);
std::vector<int> sortOrder(const std::vector<KeywordRow>& rows, int column, bool ascending,
                           const KeywordCollation& keywords);

// The order sortTable applies, found on `rows` (a copy of the table's, on a
// thread of its own, say) for a column that sorts `by`: empty once
// `control` asks it to stop. It tells `control` how far it got.
std::vector<int> sortOrder(const RowStore& rows, int column, ColumnSort by, bool ascending,
                           const KeywordCollation& keywords, JobControl* control);

// Sorts the table in place by one column in the user's locale.
void sortTable(KeywordTableModel& model, int column, bool ascending);

} // namespace zanthe
