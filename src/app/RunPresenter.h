#pragma once

#include "app/RunDisplay.h"
#include "app/RunGuard.h"
#include "app/RunParts.h"
#include "research/RequestQueue.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <utility>

namespace zanthe {

class GatherDataPresenter;
class GatherKeywordsPresenter;
class GatherVolumesPresenter;

// Runs as the window shows them. A run object of the core (CountRun,
// SuggestionRun) does the work; GatherDataPresenter and
// GatherKeywordsPresenter start one, and this shows it: while one is under
// way the table-changing controls and the other run's button are disabled,
// and the run's own button is its Stop button; its requests, pauses and
// progress go to the status bar, the gauge and the title (RunDisplay); its
// end puts the controls back and says what came of it. A close during a run stops it
// first and follows once it has ended.
class RunPresenter final : public QObject {
    Q_OBJECT
public:
    using Run = RunGuard::Run;

    explicit RunPresenter(const RunParts& parts, QObject* parent = nullptr);

    Run currentRun() const { return m_runs.current(); }
    void beginRun(Run run);
    void endRun();
    // True while a click on Gather Data means Stop.
    bool showsStop() const { return m_runs.stoppable(Run::Counts); }
    // The run under way ends at once; the flag stays set until a run begins.
    bool stopRequested() const { return m_runs.stopRequested(); }
    void clearStop() { m_runs.clearStop(); }
    // Stops the run under way and drops the fetch it waits for.
    void stopFetching();
    // The Stop click of either run, while `run` is under way and its Stop
    // is unused; false otherwise.
    bool stopRun(Run run);
    // A click on a run's own button: Stop, a new run, or nothing when it
    // began too close to the Stop it was meant for.
    void runButtonClicked(Run run);
    // The clock the run buttons' clicks are timed by (tests set their own).
    void setClock(RunGuard::Clock clock) { m_runs.setClock(std::move(clock)); }
    // A close asked for while a run is under way: the run stops and the
    // window closes once it has ended. False when no run is under way.
    bool closeAfterRun();

    GatherDataPresenter* gatherData() const { return m_gatherData; }
    GatherKeywordsPresenter* gatherKeywords() const { return m_gatherKeywords; }
    GatherVolumesPresenter* gatherVolumes() const { return m_gatherVolumes; }

    // The window title during a run: the run's progress or step before the
    // caption it had when the run began.
    void showRunProgress(const QString& progress) { m_display->showRunProgress(progress); }
    // A run's requests on the status bar (the address asked, the pauses),
    // the gauge and the title. Both runs use it; so may any caller with a
    // queue of its own.
    void showRunRequests(RequestQueue& queue) { m_display->showRunRequests(queue); }
    // A status text set since a run's address was noted is newer: the
    // address is not shown over it.
    void dropPendingAddress() { m_display->dropPendingAddress(); }
    // The status, the controls back, and after a failure a message saying
    // where and why.
    void endRunWith(RequestQueue::End end, const QByteArray& status,
                    const RequestQueue::Failure& failure, const QString& message);

signals:
    // A run sent a request (the status bar shows its address meanwhile).
    void requestStarted(const QByteArray& url);

private:
    void showGatherDataRunning(bool running);
    void showGatherKeywordsRunning(bool running);

    RunParts m_parts;
    RunGuard m_runs;
    RunDisplay* m_display = nullptr;
    GatherDataPresenter* m_gatherData = nullptr;
    GatherKeywordsPresenter* m_gatherKeywords = nullptr;
    GatherVolumesPresenter* m_gatherVolumes = nullptr;
    bool m_closeAfterRun = false;
};

} // namespace zanthe
