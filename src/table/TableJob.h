#pragma once

#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace zanthe {

// What long work on a copy of the table sees of the one waiting for it:
// whether it should stop, and where to say how far it got.
class JobControl final {
public:
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    void requestStop() { m_stop.store(true, std::memory_order_relaxed); }
    // `done` of `total` steps (rows, say); read from any thread.
    void setProgress(qint64 done, qint64 total)
    {
        m_total.store(total, std::memory_order_relaxed);
        m_done.store(done, std::memory_order_relaxed);
    }
    qint64 done() const { return m_done.load(std::memory_order_relaxed); }
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
};

// Runs one piece of work on a thread of its own, so that sorting or saving
// ten million rows never holds the event loop. The work gets its own copy
// of whatever it reads (the table goes on changing meanwhile) and checks
// stopRequested() now and then. finished() comes on the owner's thread once
// the work has returned; a job dropped or destroyed first asks it to stop
// and waits for it.
class TableJob final : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(JobControl& control)>;

    explicit TableJob(QObject* parent = nullptr);
    ~TableJob() override;

    // Starts `work`; a job still running is asked to stop and left to end
    // on its own, its finished() never sent: one result at a time.
    void start(Work work);
    // Asks the work to stop; finished(true) follows when it has.
    void stop();
    // Blocks until the work has returned and sends finished() before
    // returning (a close that must not lose a save waits so).
    void waitForFinished();
    bool isRunning() const { return m_thread != nullptr; }
    const JobControl& control() const { return *m_control; }

signals:
    // The work returned; `stopped` when stop() was asked first.
    void finished(bool stopped);

private:
    void abandon();

    QThread* m_thread = nullptr;
    // Work dropped for newer work, still ending: waited for at destruction.
    QList<QThread*> m_abandoned;
    // Each work its own: a stop asked of one never reaches the next.
    std::shared_ptr<JobControl> m_control = std::make_shared<JobControl>();
};

} // namespace zanthe
