/*
 * Sorts a table column off the calling thread. start() copies the rows and versions into a shared
 * Sorting that the job's lambda computes an order into; when the job finishes, applyFound() hands
 * that order to the model together with the copy, the versions and the sort key taken at start.
 */
#include "BackgroundSort.h"

#include "Sorting.h"

namespace zanthe {

// What one sort works on and finds; the thread and the owner share it.
struct BackgroundSort::Sorting {
    RowStore copy;
    KeywordTableModel::Versions since;
    KeywordTableModel::SortedBy by;
    ColumnSort sort = ColumnSort::ByCount;
    std::vector<int> order;
};

BackgroundSort::BackgroundSort(KeywordTableModel* model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
    connect(&m_job, &TableJob::finished, this, &BackgroundSort::applyFound);
}

bool BackgroundSort::start(int column, bool ascending, const QLocale& locale)
{
    // An invalid column starts nothing and returns false.
    if (column < 0 || column >= m_model->columns().count())
        return false;
    auto sorting = std::make_shared<Sorting>();
    sorting->copy = m_model->rows();
    sorting->since = m_model->versions();
    sorting->by = {column, ascending};
    sorting->sort = m_model->columns().at(column).sort;
    m_sorting = sorting;
    m_job.start([sorting, locale](JobControl& control) {
        // A collator of its own: QCollator is not to be shared across threads.
        const KeywordCollation keywords(locale);
        sorting->order = sortOrder(sorting->copy, sorting->by.column, sorting->sort,
                                   sorting->by.ascending, keywords, &control);
    });
    return true;
}

void BackgroundSort::applyFound(bool stopped)
{
    const std::shared_ptr<Sorting> sorting = std::move(m_sorting);
    // The order is applied only when the job was not stopped and the order covers every copied
    // row; otherwise finished(false) is emitted and the table is left unchanged.
    const bool found = !stopped && sorting && sorting->order.size() == size_t(sorting->copy.size());
    if (found)
        m_model->applyFoundOrder(std::move(sorting->order), sorting->copy, sorting->since,
                                 sorting->by);
    emit finished(found);
}

} // namespace zanthe
