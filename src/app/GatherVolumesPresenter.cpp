/*
 * Gather Volumes turns the chosen rows into a VolumeRun: it refuses while any run is under way or
 * when no volume service is set up, takes the given rows (or those shown under a filter), plans
 * the run, and starts it only after the user accepts a question built from that plan. The run is
 * registered with RunPresenter as a counts run, its waiting texts go to the status line, and
 * volumeRunEnded releases it and hands its outcome back to RunPresenter.
 */
#include "app/GatherVolumesPresenter.h"

#include "app/KeywordTableView.h"
#include "app/MainWindow.h"
#include "dialogs/MessageBox.h"
#include "research/VolumeRun.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"

#include <QLocale>

#include <algorithm>

namespace zanthe {

using Run = RunPresenter::Run;

GatherVolumesPresenter::GatherVolumesPresenter(RunPresenter& runs, const RunParts& parts,
                                               QObject* parent)
    : QObject(parent)
    , m_runs(runs)
    , m_model(parts.model)
    , m_table(parts.table)
    , m_fetcher(parts.fetcher)
    , m_messages(parts.messages)
    , m_services(*parts.services)
    , m_window(parts.window)
{}

void GatherVolumesPresenter::stop()
{
    if (m_volumeRun)
        m_volumeRun->stop();
}

void GatherVolumesPresenter::gatherVolumesFor(std::vector<int> rows)
{
    // Unlike Gather Data, a click here during a run never acts as a Stop.
    if (m_runs.currentRun() != Run::None)
        return; // its Stop is the run button's and Esc
    if (!m_services.volume.exists()) {
        m_messages->showMessage(tr("No volume service is set up: add a [Volume NAME] section to "
                                   "services.ini (see docs/services.md)."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    const ShownRows* shown = m_table->shownRows();
    // With no rows given and no filter, the list stays empty and the plan covers every row.
    if (rows.empty() && shown->isFiltered())
        rows = shown->shownPositions();
    // Each row once, in table order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    VolumeRun::Settings settings = VolumeRun::settingsFrom(m_services);
    settings.rows = std::move(rows);
    // The plan counts only rows whose Searches are empty, so it comes to zero also when every
    // given row is already filled.
    const VolumeRun::Plan plan = VolumeRun::plan(*m_model, settings);
    if (plan.keywords == 0) {
        m_messages->showMessage(tr("No keyword to ask: Gather Volumes asks only rows whose "
                                   "Searches are empty."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    // Such services charge per request: nothing is asked without a Yes.
    const QString question = VolumeRun::questionText(
        QCoreApplication::translate("zanthe::VolumeRun", VolumeRun::QuestionText),
        m_services.volume.name, plan, QLocale());
    if (m_messages->showMessage(question, MessageBox::Kind::Information,
                                MessageBox::Buttons::YesNo) != MessageBox::ResultYes)
        return;

    // Registered as a counts run, so it cannot overlap Gather Data, and that button and Esc stop
    // it.
    m_runs.beginRun(Run::Counts);
    m_volumeRun = new VolumeRun(*m_model, m_fetcher->session(), std::move(settings), this);
    m_runs.showRunRequests(m_volumeRun->queue());
    connect(m_volumeRun, &VolumeRun::waiting, this,
            [this](const QString& text) { m_window->setStatusText(text.toUtf8()); });
    connect(m_volumeRun, &VolumeRun::finished, this, &GatherVolumesPresenter::volumeRunEnded);
    m_volumeRun->start();
}

void GatherVolumesPresenter::volumeRunEnded()
{
    // Cleared first, so isRunning is already false when RunPresenter restores the controls.
    VolumeRun* run = std::exchange(m_volumeRun, nullptr);
    if (!run)
        return;
    run->deleteLater(); // it is still emitting
    const VolumeRun::Outcome outcome = run->outcome();
    m_runs.endRunWith(outcome.end, outcome.status, run->queue().failure(), outcome.failure);
}

} // namespace zanthe
