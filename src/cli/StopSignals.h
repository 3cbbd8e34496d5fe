#pragma once

#include <QObject>

class QSocketNotifier;

namespace zanthe {

// SIGINT and SIGTERM turned into a Qt signal. The handler only writes the
// signal's number into a pipe (all a signal handler may safely do); a
// QSocketNotifier on the pipe's other end tells the event loop, where the
// run can be stopped and its results written. One at a time per process;
// the previous handlers come back when it goes.
class StopSignals final : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void arrived(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace zanthe
