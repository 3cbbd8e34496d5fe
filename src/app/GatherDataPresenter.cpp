// "Gather Data": what a click on it starts.
#include "app/GatherDataPresenter.h"

#include "app/KeywordTableActions.h"
#include "app/KeywordTableView.h"
#include "app/MainWindow.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SearchTypeDialog.h"
#include "research/CountRun.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"

#include <algorithm>

namespace zanthe {

using Run = RunPresenter::Run;

// The endpoints and services are dereferenced and kept as references, so `parts` must carry both
// and they must outlive this presenter.
GatherDataPresenter::GatherDataPresenter(RunPresenter& runs, const RunParts& parts, QObject* parent)
    : QObject(parent)
    , m_runs(runs)
    , m_model(parts.model)
    , m_table(parts.table)
    , m_fetcher(parts.fetcher)
    , m_messages(parts.messages)
    , m_tableActions(parts.tableActions)
    , m_endpoints(*parts.endpoints)
    , m_services(*parts.services)
    , m_window(parts.window)
{}

void GatherDataPresenter::stop()
{
    if (m_countRun)
        m_countRun->stop();
}

void GatherDataPresenter::gatherData()
{
    // A click during a run is its Stop, whatever is shown.
    const ShownRows* shown = m_table->shownRows();
    // These cases pass an empty list, which means every row: no filter, a run under way
    // (gatherDataFor then treats the click as its Stop), or an empty table (gatherDataFor then
    // asks the user to add keywords).
    if (!shown->isFiltered() || m_runs.currentRun() != Run::None || m_model->count() == 0) {
        gatherDataFor({});
        return;
    }
    std::vector<int> rows = shown->shownPositions();
    if (rows.empty()) { // no rows given would mean every row
        m_messages->showMessage(tr("No keyword is shown: the filter hides every row."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    gatherDataFor(std::move(rows));
}

void GatherDataPresenter::gatherDataFor(std::vector<int> rows)
{
    if (m_model->count() == 0) {
        m_messages->showMessage(tr("You need add keywords to gather data from search engines."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    // A true result means this click stopped the counts run under way, so nothing new begins.
    if (m_runs.stopRun(Run::Counts))
        return;
    if (m_runs.currentRun() != Run::None)
        return; // the other run is under way

    // The dialog comes before the rows are touched: Cancel leaves everything as it was.
    SearchTypeDialog dialog(m_window);
    if (execModal(&dialog) != QDialog::Accepted)
        return;
    const bool broad = dialog.broadSearch();

    // Sorted and deduplicated so that each row is asked once, e.g. {5, 2, 5} becomes {2, 5}; an
    // empty list stays empty and still means every row.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Counts of the other kind are no counts of this one: they are asked
    // again without a question.
    bool onlyMissing = false;
    // Unknown kind (counts read from a file) counts as the same kind. Example: last run broad, now
    // exact gives sameKind false, so onlyMissing stays false and every given row is asked again.
    const bool sameKind = !m_countsBroad || *m_countsBroad == broad;
    // The question is put only when some of these rows already hold counts; Yes limits the run to
    // the rows still missing them.
    if (sameKind && CountRun::anyCount(*m_model, rows)) {
        const int missing = CountRun::rowsMissingCounts(*m_model, rows);
        onlyMissing =
            m_messages->showMessage(
                tr("Ask only the %1 rows that are missing counts? (No asks every row again.)")
                    .arg(missing),
                MessageBox::Kind::Information, MessageBox::Buttons::YesNo) == MessageBox::ResultYes;
    }
    // Recorded before the run begins, so the next click compares against this kind even if the run
    // is stopped early.
    m_tableActions->setBroadSearch(broad);
    m_countsBroad = broad;

    // The run is registered with RunPresenter before it is made and started, so the controls
    // already show a run when its first signal arrives.
    m_runs.beginRun(Run::Counts);
    CountRun::Settings settings = CountRun::settingsFrom(m_services, broad);
    settings.rows = std::move(rows);
    settings.onlyMissing = onlyMissing;
    m_countRun = new CountRun(*m_model, m_fetcher->session(), std::move(settings), this);
    m_runs.showRunRequests(m_countRun->queue());
    connect(m_countRun, &CountRun::waiting, this,
            [this](const QString& text) { m_window->setStatusText(text.toUtf8()); });
    connect(m_countRun, &CountRun::finished, this, &GatherDataPresenter::countRunEnded);
    m_countRun->start();
}

void GatherDataPresenter::countRunEnded()
{
    // Clearing the member first means a second end, or a stop after the end, finds no run and does
    // nothing.
    CountRun* run = std::exchange(m_countRun, nullptr);
    if (!run)
        return;
    run->deleteLater(); // it is still emitting
    // Still valid here: deleteLater frees it only once control returns to the event loop.
    const CountRun::Outcome outcome = run->outcome();
    m_runs.endRunWith(outcome.end, outcome.status, run->queue().failure(), outcome.failure);
}

} // namespace zanthe
