/*
 * Presents the keyword table's rows to a view. With no predicate, view rows and table rows are the
 * same, and each table signal is passed straight through. With a predicate, m_shown holds the
 * taken table positions in ascending order. trySlice fills it from m_next in timer-driven slices
 * and announces each batch as appended rows. Under a filter, a table removal, reset or layout
 * change goes through beginStartOver/endStartOver, which empty m_shown and try the rows again from
 * position 0. Appended rows are instead picked up by the next slice.
 */
#include "ShownRows.h"

#include <QElapsedTimer>

#include <algorithm>

namespace zanthe {

ShownRows::ShownRows(KeywordTableModel* table, QObject* parent)
    : QAbstractProxyModel(parent)
    , m_table(table)
{
    QAbstractProxyModel::setSourceModel(table);
    // With interval 0 the next slice runs as soon as the event loop has handled pending input and
    // paint events between slices.
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &ShownRows::trySlice);

    connect(table, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) {
                if (!m_predicate) {
                    // Unfiltered, a table row is its own shown row, so the changed range is
                    // forwarded unchanged.
                    emit dataChanged(index(topLeft.row(), topLeft.column()),
                                     index(bottomRight.row(), bottomRight.column()), roles);
                    return;
                }
                // Shown rows are in table order: the changed ones are a range.
                const auto first = std::lower_bound(m_shown.begin(), m_shown.end(), topLeft.row());
                // For example, with m_shown {3,7,9,15} and table rows 5 to 10 changed, first
                // points at 7 and last at 15, so shown rows 1 to 2 are reported.
                const auto last = std::upper_bound(first, m_shown.end(), bottomRight.row());
                // None of the changed rows is shown, so nothing is emitted.
                if (first == last)
                    return;
                emit dataChanged(index(int(first - m_shown.begin()), topLeft.column()),
                                 index(int(last - m_shown.begin()) - 1, bottomRight.column()),
                                 roles);
            });
    connect(table, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);

    // Rows come only at the end of the table.
    connect(table, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // Under a filter nothing is announced here; new rows appear only when trySlice
                // takes them, with its own insert signals.
                if (!m_predicate)
                    beginInsertRows({}, first, last);
            });
    connect(table, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_predicate) {
            endInsertRows();
            return;
        }
        // The new rows are tried now, or by the slices already under way.
        if (!m_slices.isActive())
            trySlice();
    });

    connect(table, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                // Under a filter, every position after a removal shifts, so m_shown is rebuilt
                // from scratch rather than patched.
                if (!m_predicate)
                    beginRemoveRows({}, first, last);
                else
                    beginStartOver();
            });
    connect(table, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!m_predicate)
            endRemoveRows();
        else
            endStartOver();
    });

    // A reset starts over whether or not a filter is set; endStartOver only slices again when
    // there is a predicate.
    connect(table, &QAbstractItemModel::modelAboutToBeReset, this, &ShownRows::beginStartOver);
    connect(table, &QAbstractItemModel::modelReset, this, &ShownRows::endStartOver);

    connect(table, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        if (m_predicate) {
            beginStartOver();
            return;
        }
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Each persistent proxy index is noted with its table index, held as a
        // QPersistentModelIndex so the table carries it along with its row.
        m_layoutProxy = persistentIndexList();
        m_layoutSource.clear();
        for (const QModelIndex& shown : std::as_const(m_layoutProxy))
            m_layoutSource << QPersistentModelIndex(mapToSource(shown));
    });
    connect(table, &QAbstractItemModel::layoutChanged, this, [this] {
        if (m_predicate) {
            endStartOver();
            return;
        }
        QModelIndexList now;
        now.reserve(m_layoutSource.size());
        for (const QPersistentModelIndex& at : std::as_const(m_layoutSource))
            now << mapFromSource(at);
        // Each noted table index, mapped back, gives the new place of the proxy index noted with
        // it; one whose row is gone maps to an invalid index.
        changePersistentIndexList(m_layoutProxy, now);
        m_layoutProxy.clear();
        m_layoutSource.clear();
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    });
}

void ShownRows::setFilter(Predicate predicate)
{
    // The reset opens before m_shown is emptied, so views drop their indexes before the rows they
    // point at disappear.
    beginResetModel();
    m_slices.stop();
    m_predicate = std::move(predicate);
    m_shown.clear();
    // Releases the memory of a large earlier result, which beginStartOver keeps for refilling.
    m_shown.shrink_to_fit();
    m_next = 0;
    endResetModel();
    // Without a predicate every row is shown at once, so the filter is complete here.
    if (m_predicate)
        trySlice();
    else
        emit filterComplete();
}

void ShownRows::beginStartOver()
{
    beginResetModel();
    m_slices.stop();
    m_shown.clear();
    m_next = 0;
}

void ShownRows::endStartOver()
{
    endResetModel();
    if (m_predicate)
        trySlice();
}

void ShownRows::trySlice()
{
    // Rows appended after this read are tried by a later slice, which rowsInserted starts when the
    // timer is idle.
    const int count = m_table->count();
    const RowStore& rows = m_table->rows();
    std::vector<int> taken;
    QElapsedTimer clock;
    clock.start();
    // The clock is read every few thousand rows: reading it costs more than
    // a simple predicate.
    constexpr int RowsPerLook = 4096;
    // The clock is checked only between blocks, so a slice can run past SliceMs by one block;
    // 10000 rows split into blocks 0–4095, 4096–8191 and 8192–9999.
    while (m_next < count && clock.elapsed() < SliceMs) {
        const int end = std::min(count, m_next + RowsPerLook);
        for (; m_next < end; ++m_next)
            if (m_predicate(rows, m_next))
                taken.push_back(m_next);
    }
    // Every taken position is larger than those already in m_shown, so appending keeps it
    // ascending. With 5 rows shown and 3 taken, shown rows 5 to 7 are inserted.
    if (!taken.empty()) {
        const int first = int(m_shown.size());
        beginInsertRows({}, first, first + int(taken.size()) - 1);
        m_shown.insert(m_shown.end(), taken.begin(), taken.end());
        endInsertRows();
    }
    // The timer fires the next slice; filterComplete is only emitted once every row up to count
    // has been tried.
    if (m_next < count) {
        m_slices.start();
        return;
    }
    m_slices.stop();
    emit filterComplete();
}

int ShownRows::shownRowOf(int position) const
{
    if (!m_predicate)
        return position >= 0 && position < m_table->count() ? position : -1;
    // The binary search relies on m_shown being ascending; a position that was not taken, or not
    // tried yet, gives -1.
    const auto at = std::lower_bound(m_shown.begin(), m_shown.end(), position);
    return at != m_shown.end() && *at == position ? int(at - m_shown.begin()) : -1;
}

std::vector<int> ShownRows::shownPositions() const
{
    if (m_predicate)
        return m_shown;
    // Unfiltered, every position from 0 to count-1 is listed, so callers get the same shape either
    // way.
    std::vector<int> all(size_t(m_table->count()));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    return all;
}

QModelIndex ShownRows::index(int row, int column, const QModelIndex& parent) const
{
    // Without a virtual call: a header paints by asking each row's index of
    // its column (QItemSelectionModel::isColumnSelected).
    if (parent.isValid() || row < 0 || column < 0 || row >= shownCount() ||
        column >= m_table->columns().count())
        return {};
    return createIndex(row, column);
}

// Rows form a flat list, so no index has a parent.
QModelIndex ShownRows::parent(const QModelIndex&) const
{
    return {};
}

int ShownRows::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return shownCount();
}

int ShownRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_table->columnCount();
}

bool ShownRows::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

Qt::ItemFlags ShownRows::flags(const QModelIndex& index) const
{
    // An index from another model gets no flags.
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    return KeywordTableModel::columnFlags(index.column());
}

QVariant ShownRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A vertical section is a shown row, so it is turned into its table position before the table
    // is asked; horizontal sections pass unchanged.
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= rowCount())
            return {};
        section = positionAt(section);
    }
    return m_table->headerData(section, orientation, role);
}

QModelIndex ShownRows::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    // The shown row becomes its table position; the column is kept.
    return m_table->index(positionAt(proxyIndex.row()), proxyIndex.column());
}

QModelIndex ShownRows::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != m_table)
        return {};
    const int row = shownRowOf(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

} // namespace zanthe
