#pragma once

#include "KeywordCollation.h"
#include "TextColumn.h"

#include <vector>

namespace zanthe {

// The positions of the keywords in collation order, as for
// KeywordTableModel::applyOrder; keywords that rank equal keep their order.
std::vector<int> keywordOrder(const TextColumn& keywordColumn, bool ascending,
                              const KeywordCollation& keywords);

} // namespace zanthe
