#include "app/KeywordTableActions.h"

#include "app/KeywordTableView.h"
#include "dialogs/MessageBox.h"
#include "outside/Browser.h"
#include "research/SearchCounts.h"
#include "table/KeywordTableModel.h"
#include "table/Sorting.h"
#include "table/TableRows.h"

#include <QCoreApplication>
#include <QHeaderView>

namespace zanthe {

KeywordTableActions::KeywordTableActions(KeywordTableView* view, KeywordTableModel* model,
                                         MessageBox* messages, const Endpoints& endpoints,
                                         const ServicesConfig& services, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_model(model)
    , m_messages(messages)
    , m_endpoints(endpoints)
    , m_services(services)
{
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
    if (answer == MessageBox::ResultOk && m_view->shownRows()->isFiltered()) {
        std::vector<int> ticked = m_view->shownRows()->shownPositions();
        std::erase_if(ticked, [this](int position) { return !m_model->isChecked(position); });
        removeRowsAt(*m_model, std::move(ticked));
    } else if (answer == MessageBox::ResultOk) {
        m_model->removeChecked();
    }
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
    if (column == m_sortColumn)
        m_sortAscending = !m_sortAscending;
    else
        m_sortColumn = column;
    sortTable(*m_model, column, m_sortAscending);
    m_view->showSortOrder(column, m_sortAscending);
}

void KeywordTableActions::searchForKeyword(int engineIndex, int row)
{
    if (engineIndex < 0 || engineIndex >= int(m_services.engines.size()) || row < 0 ||
        row >= m_model->count())
        return;
    const SearchEngine& engine = m_services.engines[static_cast<size_t>(engineIndex)];
    openInBrowser(
        searchUrl(engine, m_model->text(row, KeywordTableModel::KeywordText), m_broadSearch));
}

} // namespace zanthe
