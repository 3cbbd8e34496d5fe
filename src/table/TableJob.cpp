/*
 * Runs each piece of work on a QThread, with a fresh JobControl for each start. The thread's
 * lambda holds its own shared_ptr to that control, so the control lives as long as the work does,
 * even once newer work has replaced it. m_thread is the current job. abandon asks a running job to
 * stop and moves it to m_abandoned, where it deletes itself once finished or the destructor waits
 * for it.
 */
#include "TableJob.h"

#include <QThread>

namespace zanthe {

TableJob::TableJob(QObject* parent)
    : QObject(parent)
{}

TableJob::~TableJob()
{
    abandon();
    // Blocks until every abandoned thread, the one just abandoned included, has ended, so none
    // outlives this object.
    for (QThread* thread : std::as_const(m_abandoned)) {
        thread->wait();
        delete thread;
    }
}

void TableJob::start(Work work)
{
    abandon();
    m_control = std::make_shared<JobControl>();
    m_thread = QThread::create([control = m_control, work = std::move(work)] { work(*control); });
    QThread* const thread = m_thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        // A thread that was abandoned or already waited for is no longer m_thread, so only the
        // current job reports finished().
        if (thread != m_thread)
            return;
        m_thread = nullptr;
        thread->deleteLater();
        emit finished(m_control->stopRequested());
    });
    thread->start();
}

void TableJob::waitForFinished()
{
    if (!m_thread)
        return;
    QThread* const thread = m_thread;
    thread->wait();
    m_thread = nullptr;
    // Its queued finished handler finds another job current and does nothing.
    thread->deleteLater();
    emit finished(m_control->stopRequested());
}

void TableJob::stop()
{
    if (m_thread)
        m_control->requestStop();
}

void TableJob::abandon()
{
    if (!m_thread)
        return;
    QThread* const thread = m_thread;
    m_thread = nullptr;
    m_control->requestStop();
    m_abandoned.append(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_abandoned.removeOne(thread);
        thread->deleteLater();
    });
}

} // namespace zanthe
