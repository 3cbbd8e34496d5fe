#include "app/KeywordTableView.h"
#include "app/KeywordTableColumns.h"
#include "app/SortHeader.h"

#include "dialogs/MessageBox.h"
#include "table/KeywordTableModel.h"
#include "table/TableRows.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>

namespace zanthe {

namespace {

// Draws a cell that a run tried and could not fill (it has a note) muted;
// its tooltip says why.
class NotedCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() > KeywordTableModel::Keywords &&
            !index.data(KeywordTableModel::CellNoteRole).toString().isEmpty())
            option->palette.setBrush(QPalette::Text,
                                     option->palette.brush(QPalette::Disabled, QPalette::Text));
    }
};

} // namespace

KeywordTableView::KeywordTableView(KeywordTableModel* model, MessageBox* messages, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
    , m_shown(new ShownRows(model, this))
    , m_messages(messages)
{
    setObjectName("lvwItems");
    setHorizontalHeader(new SortHeader(this));
    // The window sorts on a click; the header only shows where and which
    // way. Set before the model comes, so that the captions are measured
    // once, with the arrow's room.
    setSortingEnabled(false);
    horizontalHeader()->setSortIndicatorShown(true);
    setModel(m_shown);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setWordWrap(false);
    // Tab and Shift+Tab move on to the window's other controls; the arrow
    // keys move between cells.
    setTabKeyNavigation(false);
    setAccessibleName(tr("Keywords"));
    verticalHeader()->hide();
    // Fixed row heights keep a million rows cheap to lay out and scroll.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_columns = new KeywordTableColumns(this, model);

    setItemDelegate(new NotedCellDelegate(this));

    // The context menu is built when first opened: the window's first paint
    // does not need it.
}

void KeywordTableView::buildContextMenu()
{
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName("tableMenu");
    m_copyAction = m_contextMenu->addAction(tr("Copy highlighted rows"), this,
                                            &KeywordTableView::copyHighlighted);
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_contextMenu->addSeparator();
    m_tickAction = m_contextMenu->addAction(tr("Tick highlighted rows"), this,
                                            &KeywordTableView::tickHighlighted);
    m_untickAction = m_contextMenu->addAction(tr("Untick highlighted rows"), this,
                                              &KeywordTableView::untickHighlighted);
    m_deleteAction = m_contextMenu->addAction(tr("Delete highlighted rows"), this,
                                              &KeywordTableView::deleteHighlighted);
    m_deleteAction->setShortcut(QKeySequence::Delete);
    m_removeDuplicatesAction = m_contextMenu->addAction(tr("Remove duplicate keywords…"), this,
                                                        &KeywordTableView::removeDuplicateKeywords);
    m_contextMenu->addSeparator();
    m_gatherDataAction =
        m_contextMenu->addAction(tr("Gather Data for the highlighted rows"), this, [this] {
            const std::vector<int> rows = highlightedRows();
            if (!rows.empty())
                emit gatherDataRequested(rows);
        });
    m_gatherVolumesAction =
        m_contextMenu->addAction(tr("Gather Volumes for the highlighted rows"), this, [this] {
            const std::vector<int> rows = highlightedRows();
            if (!rows.empty())
                emit gatherVolumesRequested(rows);
        });
    m_contextMenu->addSeparator();
    // Sorting without a mouse: the headers' clicks as menu items.
    m_sortMenu = m_contextMenu->addMenu(tr("Sort by"));
    m_sortMenu->setObjectName("sortMenu");
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_sortActions << m_sortMenu->addAction(m_model->headerData(c, Qt::Horizontal).toString(),
                                               this, [this, c] { emit sortRequested(c); });
    m_contextMenu->addSeparator();
    const QByteArrayList engines = m_model->columns().engineNames();
    for (int index = 0; index < engines.size(); ++index) {
        // The built-in engine's column says Msn; its menu item has always
        // said MSN.
        const QString name =
            engines[index] == "Msn" ? QStringLiteral("MSN") : QString::fromUtf8(engines[index]);
        m_searchActions << m_contextMenu->addAction(tr("Search %1 for this keyword").arg(name),
                                                    this, [this, index] { searchKeyword(index); });
    }
}

void KeywordTableView::showSortOrder(int column, bool ascending)
{
    horizontalHeader()->setSortIndicator(column,
                                         ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

std::vector<int> KeywordTableView::highlightedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    // Ranges, not indexes: a highlighted million rows is one range.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(m_shown->positionAt(row));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void KeywordTableView::copyHighlighted()
{
    const std::vector<int> rows = highlightedRows();
    if (rows.empty())
        return;
    QGuiApplication::clipboard()->setText(rowsAsTabSeparated(*m_model, rows));
}

void KeywordTableView::setHighlightedChecked(bool checked)
{
    // One change for the model however many rows: a signal per row costs
    // a third of a second at a million rows.
    m_model->setChecked(highlightedRows(), checked);
}

void KeywordTableView::tickHighlighted()
{
    setHighlightedChecked(true);
}

void KeywordTableView::untickHighlighted()
{
    setHighlightedChecked(false);
}

void KeywordTableView::toggleHighlighted()
{
    const std::vector<int> rows = highlightedRows();
    const bool allTicked =
        std::all_of(rows.begin(), rows.end(), [this](int row) { return m_model->isChecked(row); });
    setHighlightedChecked(!allTicked);
}

void KeywordTableView::deleteHighlighted()
{
    const std::vector<int> rows = highlightedRows();
    if (m_rowsLocked || rows.empty())
        return;
    const int n = static_cast<int>(rows.size());
    const QString question = n == 1 ? tr("Delete the 1 highlighted keyword?")
                                    : tr("Delete the %1 highlighted keywords?").arg(n);
    if (m_messages->showMessage(question, MessageBox::Kind::Information,
                                MessageBox::Buttons::OkCancel) != MessageBox::ResultOk)
        return;
    removeRowsAt(*m_model, rows);
    emit rowsDeleted();
}

void KeywordTableView::removeDuplicateKeywords()
{
    if (m_rowsLocked)
        return;
    // Among the rows shown: a hidden row is not deleted for a shown one.
    const std::vector<int> duplicates =
        m_shown->isFiltered()
            ? duplicateKeywordPositions(m_model->rows(), m_shown->shownPositions())
            : duplicateKeywordPositions(m_model->rows());
    if (duplicates.empty()) {
        m_messages->showMessage(tr("There are no duplicate keywords."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    const QString question =
        duplicates.size() == 1
            ? tr("Remove 1 duplicate keyword? The first row of each keyword stays.")
            : tr("Remove %1 duplicate keywords? The first row of each keyword stays.")
                  .arg(duplicates.size());
    if (m_messages->showMessage(question, MessageBox::Kind::Information,
                                MessageBox::Buttons::OkCancel) != MessageBox::ResultOk)
        return;
    const int removed = removeRowsAt(*m_model, duplicates);
    emit rowsDeleted();
    m_messages->showMessage(removed == 1 ? tr("1 duplicate keyword removed.")
                                         : tr("%1 duplicate keywords removed.").arg(removed),
                            MessageBox::Kind::Information, MessageBox::Buttons::Ok);
}

void KeywordTableView::searchKeyword(int engineIndex)
{
    if (m_menuRow < 0 || m_menuRow >= m_model->count())
        return;
    emit searchRequested(engineIndex, m_menuRow);
}

void KeywordTableView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyHighlighted();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        toggleHighlighted();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        deleteHighlighted();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void KeywordTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // The row under the pointer, or for the menu key the current row.
    const QModelIndex at =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    m_menuRow = at.isValid() ? m_shown->positionAt(at.row()) : -1;
    // Built when first opened, and again when the columns changed.
    if (m_contextMenu && m_sortActions.size() != m_model->columnCount()) {
        m_contextMenu->deleteLater();
        m_contextMenu = nullptr;
        m_sortActions.clear();
        m_searchActions.clear();
    }
    if (!m_contextMenu)
        buildContextMenu();
    const bool anyHighlighted = !highlightedRows().empty();
    m_copyAction->setEnabled(anyHighlighted);
    m_tickAction->setEnabled(anyHighlighted);
    m_untickAction->setEnabled(anyHighlighted);
    m_deleteAction->setEnabled(anyHighlighted && !m_rowsLocked);
    m_removeDuplicatesAction->setEnabled(m_shown->rowCount() > 1 && !m_rowsLocked);
    m_gatherDataAction->setEnabled(anyHighlighted && !m_rowsLocked);
    m_gatherVolumesAction->setEnabled(anyHighlighted && !m_rowsLocked);
    for (QAction* search : m_searchActions)
        search->setEnabled(m_menuRow >= 0);
    // The Menu key opens it at the current row, where the user looks, not
    // at the pointer.
    QPoint where = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse) {
        const QRect cell = visualRect(at);
        where = viewport()->mapToGlobal(
            at.isValid() && viewport()->rect().intersects(cell) ? cell.bottomLeft() : QPoint());
    }
    // Not exec(): the menu must not hold a nested loop inside a run's wait.
    m_contextMenu->popup(where);
    event->accept();
}

void KeywordTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    m_columns->fitKeywordsColumn();
}

} // namespace zanthe
