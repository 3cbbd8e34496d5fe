/*
 * Shows long work in the status bar for any number of owners. The first began() keeps the status
 * text it covers, and each began() sets new text and a new progress source and starts polling.
 * Only the progress function passed last is polled. ended() brings the covered text back once the
 * last owner is gone, unless an outcome replaces it.
 */
#include "app/LongWorkDisplay.h"

#include "app/StatusBar.h"

namespace zanthe {

LongWorkDisplay::LongWorkDisplay(StatusBar* statusBar, QObject* parent)
    : QObject(parent)
    , m_statusBar(statusBar)
{
    m_timer.setInterval(ProgressMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_progress)
            return;
        const auto [done, total] = m_progress();
        // The gauge counts in ints: thousandths of the whole.
        m_statusBar->showProgress(total > 0 ? int(done * 1000 / total) : 0, 1000);
    });
}

void LongWorkDisplay::began(const QObject* who, const QString& what, Progress progress)
{
    if (m_going.isEmpty())
        m_covered = m_statusBar->statusText();
    if (!m_going.contains(who))
        m_going.append(who);
    m_progress = std::move(progress);
    m_statusBar->setStatusText(what);
    m_statusBar->showProgress(0, 1);
    m_timer.start();
}

void LongWorkDisplay::ended(const QObject* who, const QString& outcome)
{
    m_going.removeOne(who);
    if (m_going.isEmpty()) {
        m_timer.stop();
        m_progress = nullptr;
        m_statusBar->showProgress(0, 1);
    }
    if (!outcome.isEmpty())
        m_statusBar->setStatusText(outcome);
    else if (m_going.isEmpty())
        m_statusBar->setStatusText(m_covered.value_or(QString()));
    if (m_going.isEmpty())
        m_covered.reset();
}

} // namespace zanthe
