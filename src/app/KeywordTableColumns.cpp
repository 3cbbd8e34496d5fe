// The keyword table's columns fitted to their contents and to the view.
#include "app/KeywordTableColumns.h"

#include "app/KeywordTableView.h"
#include "table/ByteText.h"
#include "table/KeywordTableModel.h"

#include <QHeaderView>
#include <QTimer>

#include <algorithm>

namespace zanthe {

KeywordTableColumns::KeywordTableColumns(KeywordTableView* view, KeywordTableModel* model)
    : QObject(view)
    , m_view(view)
    , m_model(model)
{
    sizeNewColumns();
    m_keywordsMinWidth = view->columnWidth(KeywordTableModel::Keywords);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) {
                if (!m_fitting && column == KeywordTableModel::Keywords)
                    m_keywordsMinWidth = newSize;
            });

    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { noteCaptions(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) {
                // Ticks change no number.
                if (topLeft.column() == KeywordTableModel::No &&
                    !(roles.size() == 1 && roles.front() == Qt::CheckStateRole))
                    noteCaptions(topLeft.row(), bottomRight.row());
            });
    // Deleting the checked rows of a big table removes many runs one after
    // another: measure once, after the last.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_measurePending)
            return;
        m_measurePending = true;
        QTimer::singleShot(0, this, [this] {
            m_measurePending = false;
            measureAllCaptions();
        });
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        sizeNewColumns(); // a results file or the services may bring an engine
        measureAllCaptions();
    });
}

void KeywordTableColumns::sizeNewColumns()
{
    // Counts take less room than keywords; an engine added later gets the
    // width of the built-in ones.
    const int widths[] = {49, 132, 132};
    for (int c = m_sizedColumns; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, c < 3 ? widths[c] : 104);
    m_sizedColumns = std::max(m_sizedColumns, m_model->columnCount());
}

void KeywordTableColumns::noteCaptions(int first, int last)
{
    bool longer = false;
    const RowStore& rows = m_model->rows();
    // Most captions are numbers, whose length needs no text made: a million
    // imported rows are measured without a string each.
    const auto numberLength = [](qint64 n) {
        qsizetype length = n < 0 ? 2 : 1;
        for (; n >= 10 || n <= -10; n /= 10)
            ++length;
        return length;
    };
    for (int row = qMax(0, first); row <= last && row < rows.size(); ++row) {
        const qsizetype length =
            rows.hasNumber(row) ? numberLength(rows.number(row)) : rows.caption(row).size();
        if (length > m_longestCaption.size()) {
            m_longestCaption = rows.caption(row);
            longer = true;
        }
    }
    if (longer)
        fitNumberColumn();
}

void KeywordTableColumns::measureAllCaptions()
{
    m_longestCaption.clear();
    noteCaptions(0, m_model->count() - 1);
}

void KeywordTableColumns::fitNumberColumn()
{
    if (m_model->count() == 0)
        return;
    // What the delegate asks for the first row, with the longest number in
    // place of its own: check box, margins and text as they are painted.
    QStyleOptionViewItem option;
    m_view->initViewItemOption(&option);
    const QModelIndex first = m_model->index(0, KeywordTableModel::No);
    const QFontMetrics metrics(option.font);
    const int needed = m_view->itemDelegateForIndex(first)->sizeHint(option, first).width() -
                       metrics.horizontalAdvance(toDisplay(m_model->row(0).caption)) +
                       metrics.horizontalAdvance(toDisplay(m_longestCaption)) +
                       (m_view->showGrid() ? 1 : 0);
    if (m_view->columnWidth(KeywordTableModel::No) >= needed)
        return;
    m_view->setColumnWidth(KeywordTableModel::No, needed);
    fitKeywordsColumn();
}

void KeywordTableColumns::fitKeywordsColumn()
{
    int others = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (c != KeywordTableModel::Keywords)
            others += m_view->columnWidth(c);
    const int width = qMax(m_keywordsMinWidth, m_view->viewport()->width() - others);
    if (width == m_view->columnWidth(KeywordTableModel::Keywords))
        return;
    m_fitting = true;
    m_view->setColumnWidth(KeywordTableModel::Keywords, width);
    m_fitting = false;
}

} // namespace zanthe
