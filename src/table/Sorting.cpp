// Sorting the table by a column: numbers and counts by their 64-bit value
// with a radix sort, keywords by the collation (KeywordOrder.cpp).
#include "Sorting.h"

#include "KeywordOrder.h"
#include "TableJob.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace zanthe {

namespace {

// Positions sorted by key, ties in their old order: a least significant
// digit radix sort, eight bits a pass, passes in which every key has the
// same digit skipped (small counts leave most of the high bytes alike).
template <typename Key>
std::vector<int> orderOfKeys(const std::vector<Key>& keys, JobControl* control)
{
    constexpr size_t Digits = sizeof(Key);
    const size_t n = keys.size();
    std::array<std::array<size_t, 256>, Digits> counts{};
    for (const Key k : keys)
        for (size_t d = 0; d < Digits; ++d)
            ++counts[d][(k >> (8 * d)) & 0xff];
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = static_cast<int>(i);
    std::vector<int> next;
    for (size_t d = 0; d < Digits; ++d) {
        if (control) {
            if (control->stopRequested())
                return {};
            control->setProgress(qint64(n + d * n / Digits), qint64(2 * n));
        }
        std::array<size_t, 256>& count = counts[d];
        if (count[(keys.empty() ? 0 : keys[0] >> (8 * d)) & 0xff] == n)
            continue;
        next.resize(n);
        size_t sum = 0;
        for (size_t& c : count) {
            const size_t here = c;
            c = sum;
            sum += here;
        }
        for (const int position : order)
            next[count[(keys[size_t(position)] >> (8 * d)) & 0xff]++] = position;
        order.swap(next);
    }
    return order;
}

// The order of n keys that keyOf(i) makes, each made twice rather than held
// at 64 bits: the counts of a column nearly always lie within 2^32 of each
// other, and then 4 bytes a row (less the smallest) hold them, which halves
// the sort's memory and its passes.
template <typename KeyOf>
std::vector<int> orderOfKeys(size_t n, const KeyOf& keyOf, JobControl* control = nullptr)
{
    quint64 low = ~quint64(0), high = 0;
    for (size_t i = 0; i < n; ++i) {
        const quint64 k = keyOf(i);
        low = std::min(low, k);
        high = std::max(high, k);
    }
    if (n > 0 && high - low <= 0xffffffffu) {
        std::vector<quint32> keys(n);
        for (size_t i = 0; i < n; ++i)
            keys[i] = quint32(keyOf(i) - low);
        return orderOfKeys(keys, control);
    }
    std::vector<quint64> keys(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = keyOf(i);
    return orderOfKeys(keys, control);
}

// A count as an unsigned key in the wanted direction: the sign bit flipped
// puts negative numbers first; descending inverts every bit.
quint64 countKey(qint64 value, bool ascending)
{
    const quint64 key = static_cast<quint64>(value) ^ (quint64(1) << 63);
    return ascending ? key : ~key;
}

// A decimal figure (a price, a share: "1.35", "0.3") as an unsigned key in
// the wanted direction; a cell that holds no number counts as 0. The bits of
// a double order as unsigned numbers once the sign is taken care of.
quint64 figureKey(QByteArrayView cell, bool ascending)
{
    bool ok = false;
    double value = cell.trimmed().toDouble(&ok);
    if (!ok || std::isnan(value))
        value = 0;
    if (value == 0)
        value = 0; // -0 sorts as 0
    const auto bits = std::bit_cast<quint64>(value);
    const quint64 key = (bits >> 63) != 0 ? ~bits : bits | (quint64(1) << 63);
    return ascending ? key : ~key;
}

} // namespace

int compareRows(const KeywordRow& row1, const KeywordRow& row2, int column, bool ascending,
                const KeywordCollation& keywords)
{
    if (column < 0 || size_t(column) > row1.texts.size() || size_t(column) > row2.texts.size())
        return 0;
    const auto cell = [column](const KeywordRow& r) -> const QByteArray& {
        return column == KeywordTableModel::No ? r.caption : r.texts[size_t(column - 1)];
    };
    const int result = column == KeywordTableModel::Keywords
                           ? keywords.compare(cell(row1), cell(row2))
                           : compareNumbers(cell(row1), cell(row2));
    return ascending ? result : -result;
}

namespace {
// How a column of `rows` sorts when no column set says otherwise: the
// number, the keyword, then counts.
ColumnSort plainSortOf(int column)
{
    return column == KeywordTableModel::No         ? ColumnSort::ByNumber
           : column == KeywordTableModel::Keywords ? ColumnSort::ByKeyword
                                                   : ColumnSort::ByCount;
}

std::vector<int> sortOrderBy(const RowStore& rows, int column, ColumnSort by, bool ascending,
                             const KeywordCollation& keywords, JobControl* control = nullptr)
{
    const auto n = size_t(rows.size());
    if (column < 0 || column > rows.textCount())
        return orderOfKeys(n, [](size_t) { return quint64(0); });
    switch (by) {
    case ColumnSort::ByKeyword:
        if (column == KeywordTableModel::Keywords)
            return keywordOrder(rows, ascending, keywords, 0, control);
        break;
    case ColumnSort::ByNumber:
        if (column == KeywordTableModel::No)
            return orderOfKeys(
                n,
                [&](size_t i) {
                    const int row = int(i);
                    return countKey(rows.hasNumber(row) ? rows.number(row)
                                                        : countValue(rows.caption(row)),
                                    ascending);
                },
                control);
        break;
    case ColumnSort::ByFigure:
        if (column > KeywordTableModel::Keywords)
            return orderOfKeys(
                n, [&](size_t i) { return figureKey(rows.text(int(i), column - 1), ascending); },
                control);
        break;
    case ColumnSort::ByCount:
        break;
    }
    if (column == KeywordTableModel::No)
        return orderOfKeys(n, [](size_t) { return quint64(0); });
    return orderOfKeys(
        n, [&](size_t i) { return countKey(countValue(rows.text(int(i), column - 1)), ascending); },
        control);
}
} // namespace

std::vector<int> sortOrder(const RowStore& rows, int column, ColumnSort by, bool ascending,
                           const KeywordCollation& keywords, JobControl* control)
{
    std::vector<int> order = sortOrderBy(rows, column, by, ascending, keywords, control);
    if (control && control->stopRequested())
        return {};
    if (control)
        control->setProgress(qint64(order.size()), qint64(order.size()));
    return order;
}

std::vector<int> sortOrder(const RowStore& rows, int column, bool ascending,
                           const KeywordCollation& keywords)
{
    return sortOrderBy(rows, column, plainSortOf(column), ascending, keywords);
}

std::vector<int> sortOrder(const std::vector<KeywordRow>& rows, int column, bool ascending,
                           const KeywordCollation& keywords)
{
    RowStore store(rows.empty() ? ColumnSet::BuiltInTextCount : int(rows.front().texts.size()));
    for (const KeywordRow& r : rows)
        store.append(r);
    return sortOrder(store, column, ascending, keywords);
}

void sortTable(KeywordTableModel& model, int column, bool ascending)
{
    if (model.count() < 2)
        return;
    if (column < 0 || column >= model.columns().count())
        return;
    const KeywordCollation keywords;
    model.applyOrder(
        sortOrderBy(model.rows(), column, model.columns().at(column).sort, ascending, keywords),
        KeywordTableModel::SortedBy{column, ascending});
}

} // namespace zanthe
