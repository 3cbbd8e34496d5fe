#pragma once

#include "KeywordCollation.h"
#include "RowStore.h"

#include <vector>

namespace zanthe {

class JobControl;

// The positions of the rows in collation order of their keywords, as for
// KeywordTableModel::applyOrder; keywords that rank equal keep their order.
// `batchBytes` bounds the sort keys held at once (0: a bound for the table's
// size); tests make it small to sort in many runs. Once `control` asks it
// to stop it returns an empty order; it tells `control` how far it got.
std::vector<int> keywordOrder(const RowStore& rows, bool ascending,
                              const KeywordCollation& keywords, size_t batchBytes = 0,
                              JobControl* control = nullptr);

} // namespace zanthe
