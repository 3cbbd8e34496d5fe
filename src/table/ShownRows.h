#pragma once

#include "KeywordTableModel.h"

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>
#include <QTimer>

#include <functional>
#include <vector>

namespace zanthe {

// The rows of the keyword table the view shows: all of them, or those a
// predicate takes, in table order, without copying a row. With no filter
// it passes the table through untouched and costs nothing. A new predicate
// is tried on the rows in slices of a few milliseconds from the event loop,
// the rows taken so far shown at once, so a million rows never freeze the
// window; a newer predicate, or rows sorted, removed or replaced, start it
// over. A count written into a shown row keeps it shown until the next
// change of filter or order: rows do not vanish under the user's pointer.
class ShownRows final : public QAbstractProxyModel {
    Q_OBJECT
public:
    // Whether the row at this table position is shown.
    using Predicate = std::function<bool(const RowStore& rows, int position)>;
    // How long one slice of a filter may hold the event loop.
    static constexpr int SliceMs = 20;

    explicit ShownRows(KeywordTableModel* table, QObject* parent = nullptr);

    KeywordTableModel* table() const { return m_table; }

    // Shows the rows `predicate` takes; an empty one shows every row. The
    // first slice is tried before this returns.
    void setFilter(Predicate predicate);
    bool isFiltered() const { return bool(m_predicate); }
    // False while a filter is still being tried on the rows.
    bool isComplete() const { return !m_predicate || m_next >= m_table->count(); }

    int shownCount() const { return m_predicate ? int(m_shown.size()) : m_table->count(); }
    // The table position of a shown row, and a position's shown row (-1
    // when it is not shown).
    int positionAt(int shownRow) const
    {
        return m_predicate ? m_shown[size_t(shownRow)] : shownRow;
    }
    int shownRowOf(int position) const;
    // Every shown position, ascending.
    std::vector<int> shownPositions() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    // The table's, without mapping: a selection of every row asks each row's.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The table's headers, also when no row is shown.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

signals:
    // Every row has been tried against the filter set last.
    void filterComplete();

private:
    // Tries the next rows for at most SliceMs; shows those taken.
    void trySlice();
    // The shown rows are found afresh (a sort, removal or reset of the table).
    void beginStartOver();
    void endStartOver();

    KeywordTableModel* m_table;
    Predicate m_predicate;
    std::vector<int> m_shown; // with a filter: shown row -> table position, ascending
    int m_next = 0;           // with a filter: the next table position to try
    QTimer m_slices;
    // A layout change passed through: the persistent indexes and where they were.
    QModelIndexList m_layoutProxy;
    QList<QPersistentModelIndex> m_layoutSource;
};

} // namespace zanthe
