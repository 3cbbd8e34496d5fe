#pragma once

#include <QByteArrayView>

#include <vector>

namespace zanthe {

class RowStore;

// Told of every change to the keyword table's rows, right after it is made
// (before the model says so to its views) and in the order made, in terms precise enough to replay
// it: this is what lets the recovery copy follow a million-row table with a few bytes per change
// instead of a copy of the whole table.
class TableChangeListener {
public:
    virtual ~TableChangeListener() = default;

    // Rows from `first` to the end of `rows` were appended.
    virtual void rowsAppended(const RowStore& rows, int first) = 0;
    virtual void textWritten(int position, int textIndex, QByteArrayView text) = 0;
    virtual void captionWritten(int position, QByteArrayView caption) = 0;
    // The row's result links of a text now are `links` (joinLinks; empty: none).
    virtual void linksWritten(int position, int textIndex, QByteArrayView links) = 0;
    // The rows at these positions (ascending, each once) now carry `checked`.
    virtual void checksSet(const std::vector<int>& positions, bool checked) = 0;
    virtual void allChecksSet(bool checked) = 0;
    virtual void checkedRowsRemoved() = 0;
    // The rows at these positions (ascending, each once) were removed.
    virtual void rowsRemoved(const std::vector<int>& positions) = 0;
    // Sorted by a column with the table's own sort (replayable from the rows).
    virtual void sorted(int column, bool ascending) = 0;
    // Anything else: every row may have changed (a reorder from elsewhere,
    // all rows replaced, the table cleared).
    virtual void rowsReplaced() = 0;
};

} // namespace zanthe
