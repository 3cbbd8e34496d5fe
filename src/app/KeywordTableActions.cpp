/*
 * Carries out the whole-table actions on the model through the view's ShownRows, so with a filter
 * the tick, untick and delete-ticked actions touch only the shown rows. Both deletes ask first
 * through MessageBox. A sort runs at once on small tables. From m_backgroundSortRows rows up it
 * runs on BackgroundSort, with LongWorkDisplay showing its progress. sortEnded then keeps the
 * requested order or falls back to m_sortedColumn/m_sortedAscending, the order the table really
 * has.
 */
#include "app/KeywordTableActions.h"

#include "app/KeywordTableView.h"
#include "app/LongWorkDisplay.h"
#include "dialogs/MessageBox.h"
#include "outside/Browser.h"
#include "research/SearchCounts.h"
#include "table/BackgroundSort.h"
#include "table/KeywordTableModel.h"
#include "table/Sorting.h"
#include "table/TableRows.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeySequence>

namespace zanthe {

KeywordTableActions::KeywordTableActions(KeywordTableView* view, KeywordTableModel* model,
                                         MessageBox* messages, LongWorkDisplay* longWork,
                                         const Endpoints& endpoints, const ServicesConfig& services,
                                         QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_model(model)
    , m_messages(messages)
    , m_longWork(longWork)
    , m_endpoints(endpoints)
    , m_services(services)
    , m_sort(new BackgroundSort(model, this))
{
    // Every sort on the thread ends here, applied or not, so the header arrow and the long-work
    // display are settled in one place.
    connect(m_sort, &BackgroundSort::finished, this, &KeywordTableActions::sortEnded);
    setObjectName("tableActions");
}

// With a filter, the buttons act on the rows shown: a hidden row is never
// ticked, unticked or deleted by them.
void KeywordTableActions::tickAll()
{
    if (m_view->shownRows()->isFiltered())
        m_model->setChecked(m_view->shownRows()->shownPositions(), true);
    else
        m_model->setAllChecked(true);
}

void KeywordTableActions::untickAll()
{
    if (m_view->shownRows()->isFiltered())
        m_model->setChecked(m_view->shownRows()->shownPositions(), false);
    else
        m_model->setAllChecked(false);
}

// The questions are the window's texts, translated as such.
void KeywordTableActions::deleteChecked()
{
    const int answer = m_messages->showMessage(
        QCoreApplication::translate("zanthe::MainWindow",
                                    "Are you sure do you want to delete the selected keywords?"),
        MessageBox::Kind::Information, MessageBox::Buttons::OkCancel);
    // Under a filter only rows both shown and ticked go. With shown positions {2,5,7} and ticked
    // {5,9}, only 5 is removed and the hidden ticked row 9 stays.
    if (answer == MessageBox::ResultOk && m_view->shownRows()->isFiltered()) {
        std::vector<int> ticked = m_view->shownRows()->shownPositions();
        std::erase_if(ticked, [this](int position) { return !m_model->isChecked(position); });
        removeRowsAt(*m_model, std::move(ticked));
    } else if (answer == MessageBox::ResultOk) {
        m_model->removeChecked();
    }
    // Emitted on Cancel too, so a listener hears every answer.
    emit deleteAnswered();
}

void KeywordTableActions::deleteAll()
{
    const int answer = m_messages->showMessage(
        QCoreApplication::translate("zanthe::MainWindow",
                                    "Are you sure do you want to delete all?"),
        MessageBox::Kind::Information, MessageBox::Buttons::OkCancel);
    if (answer == MessageBox::ResultOk)
        m_model->clear();
    emit deleteAnswered();
}

void KeywordTableActions::sortByColumn(int column)
{
    // A new column keeps the current direction; only a repeat click flips it. Two clicks on column
    // 2 at start give ascending, then descending.
    if (column == m_sortColumn)
        m_sortAscending = !m_sortAscending;
    else
        m_sortColumn = column;
    // The arrow moves before a sort on its thread ends; sortEnded moves it back if that sort is
    // stopped.
    m_view->showSortOrder(column, m_sortAscending);
    // Below the threshold the sort is done here, so the applied order (m_sorted*) follows at once.
    // Above it, m_sorted* keep the old order until sortEnded.
    if (m_model->count() < m_backgroundSortRows) {
        // A sort still going on its thread would put its order over this one.
        if (m_sort->isRunning())
            m_sort->stop();
        sortTable(*m_model, column, m_sortAscending);
        m_sortedColumn = column;
        m_sortedAscending = m_sortAscending;
        return;
    }
    if (!m_sort->start(column, m_sortAscending))
        return;
    // LongWorkDisplay polls this lambda for the rows done and the total to draw its progress.
    m_longWork->began(
        this,
        tr("Sorting %1 rows by %2 (%3 stops)...")
            .arg(m_model->countLocale().toString(m_model->count()),
                 m_model->headerData(column, Qt::Horizontal).toString(),
                 QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText)),
        [this] { return std::pair(m_sort->control().done(), m_sort->control().total()); });
}

bool KeywordTableActions::isSorting() const
{
    return m_sort->isRunning();
}

bool KeywordTableActions::stopSorting()
{
    if (!m_sort->isRunning())
        return false;
    m_sort->stop();
    return true;
}

// applied is false when the sort was stopped (Esc) or dropped for a quicker one in sortByColumn.
void KeywordTableActions::sortEnded(bool applied)
{
    if (applied) {
        m_sortedColumn = m_sortColumn;
        m_sortedAscending = m_sortAscending;
        m_longWork->ended(this);
        return;
    }
    // A sort dropped for a quicker one on fewer rows has its order already.
    if (m_sortColumn == m_sortedColumn && m_sortAscending == m_sortedAscending) {
        m_longWork->ended(this);
        return;
    }
    // Back to the order the table still has. A column of -1 means it was never sorted, so the
    // arrow is cleared instead of set.
    m_sortColumn = m_sortedColumn;
    m_sortAscending = m_sortedAscending;
    if (m_sortColumn >= 0)
        m_view->showSortOrder(m_sortColumn, m_sortAscending);
    else
        m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_longWork->ended(this, tr("The sort was stopped: the table keeps its order."));
}

void KeywordTableActions::searchForKeyword(int engineIndex, int row)
{
    // An engine index or row out of range, such as row == count(), does nothing.
    if (engineIndex < 0 || engineIndex >= int(m_services.engines.size()) || row < 0 ||
        row >= m_model->count())
        return;
    const SearchEngine& engine = m_services.engines[static_cast<size_t>(engineIndex)];
    // m_broadSearch picks broad or exact-phrase search, the same way the last Gather Data counted.
    openInBrowser(
        searchUrl(engine, m_model->text(row, KeywordTableModel::KeywordText), m_broadSearch));
}

} // namespace zanthe
