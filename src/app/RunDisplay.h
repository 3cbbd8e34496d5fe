#pragma once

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

// What every run shows while it goes: the address it asks and its pauses on
// the status bar, requests done of planned on the gauge and in the window
// title (the run's progress before the caption the window had when the run
// began), and after a failed fetch the address and the reason in the status
// panel's tooltip and on stderr. RunPresenter tells it when a run begins and
// ends.
class RunDisplay final : public QObject {
    Q_OBJECT
public:
    explicit RunDisplay(const RunParts& parts, QObject* parent = nullptr);

    // A run began: its clock starts and the window's caption is noted.
    void runBegan();
    // The run ended: its last progress is shown, an address it asked is
    // not (its end says what came of it), and the caption comes back.
    void runEnded();

    // The window title during a run: the run's progress or step before the
    // caption it had when the run began.
    void showRunProgress(const QString& progress);
    // A run's requests on the status bar (the address asked, the pauses),
    // the gauge and the title.
    void showRunRequests(RequestQueue& queue);
    // A status text set since a run's address was noted is newer: the
    // address is not shown over it.
    void dropPendingAddress() { m_runAddressSoon.reset(); }
    // After a failed fetch: the address and the reason as the status
    // panel's tooltip and on stderr.
    void reportFetchFailure(const QByteArray& url, const QString& reason);

signals:
    // A run sent a request (the status bar shows its address meanwhile).
    void requestStarted(const QByteArray& url);

private:
    // Requests done of requests planned, on the gauge and in the title.
    void showRequestProgress(int done, int planned);
    void setStatusText(const QByteArray& text);

    RunParts m_parts;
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
