#pragma once

#include "app/RunGuard.h"
#include "app/RunParts.h"
#include "research/RequestQueue.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class QTimer;

namespace zanthe {

class GatherDataPresenter;
class GatherKeywordsPresenter;

// Runs as the window shows them. A run object of the core (CountRun,
// SuggestionRun) does the work; GatherDataPresenter and
// GatherKeywordsPresenter start one, and this shows it: while one is under
// way the table-changing controls and the other run's button are disabled,
// and the run's own button is its Stop button; its requests, pauses and
// progress go to the status bar, the gauge and the title; its end puts the
// controls back and says what came of it. A close during a run stops it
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

    // The window title during a run: the run's progress or step before the
    // caption it had when the run began.
    void showRunProgress(const QString& progress);
    // Requests done of requests planned, on the gauge and in the title.
    void showRequestProgress(int done, int planned);
    // A run's requests on the status bar (the address asked, the pauses),
    // the gauge and the title. Both runs use it; so may any caller with a
    // queue of its own.
    void showRunRequests(RequestQueue& queue);
    // A status text set since a run's address was noted is newer: the
    // address is not shown over it.
    void dropPendingAddress() { m_runAddressSoon.reset(); }
    // The status, the controls back, and after a failure a message saying
    // where and why.
    void endRunWith(RequestQueue::End end, const QByteArray& status,
                    const RequestQueue::Failure& failure, const QString& message);

signals:
    // A run sent a request (the status bar shows its address meanwhile).
    void requestStarted(const QByteArray& url);

private:
    // After a failed fetch: the address and the reason as the status
    // panel's tooltip and on stderr.
    void reportFetchFailure(const QByteArray& url, const QString& reason);
    void showGatherDataRunning(bool running);
    void showGatherKeywordsRunning(bool running);
    void setStatusText(const QByteArray& text);
    void setWindowTitle(const QString& title);

    RunParts m_parts;
    RunGuard m_runs;
    GatherDataPresenter* m_gatherData = nullptr;
    GatherKeywordsPresenter* m_gatherKeywords = nullptr;
    bool m_closeAfterRun = false;
    // A run's address and progress are shown at most every RunDisplayMs: a
    // fast server would otherwise cost a relayout and repaint of the status
    // bar, gauge and title for every answer, more than the answer itself.
    static constexpr int RunDisplayMs = 40;
    void showRunDisplaySoon();
    void showRunDisplayNow();
    QTimer* m_runDisplayTimer = nullptr;
    QElapsedTimer m_runDisplayClock;
    std::optional<QByteArray> m_runAddressSoon;
    std::optional<std::pair<int, int>> m_runProgressSoon;
    // The window title when the current run began, and the run's clock.
    QString m_runCaption;
    QElapsedTimer m_runClock;
};

} // namespace zanthe
