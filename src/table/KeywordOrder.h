#pragma once

#include "KeywordCollation.h"
#include "RowStore.h"

#include <vector>

namespace zanthe {

// The positions of the rows in collation order of their keywords, as for
// KeywordTableModel::applyOrder; keywords that rank equal keep their order.
std::vector<int> keywordOrder(const RowStore& rows, bool ascending,
                              const KeywordCollation& keywords);

} // namespace zanthe
