// What every run shows: status, gauge, title, the reason of a failed fetch.
#include "app/RunDisplay.h"

#include "app/MainWindow.h"
#include "app/StatusBar.h"
#include "research/RunProgress.h"
#include "table/ByteText.h"
#include "util/Secrets.h"
#include "web/PageFetcher.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace zanthe {

RunDisplay::RunDisplay(const RunParts& parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
{
    m_runDisplayTimer = new QTimer(this);
    m_runDisplayTimer->setSingleShot(true);
    connect(m_runDisplayTimer, &QTimer::timeout, this, &RunDisplay::showRunDisplayNow);
}

void RunDisplay::setStatusText(const QByteArray& text)
{
    m_parts.window->setStatusText(text);
}

void RunDisplay::runBegan()
{
    m_runCaption = m_parts.window->windowTitle();
    m_runClock.start();
}

void RunDisplay::runEnded()
{
    m_runAddressSoon.reset();
    showRunDisplayNow();
    if (!m_runCaption.isEmpty())
        m_parts.window->setWindowTitle(m_runCaption);
    m_runCaption.clear();
}

void RunDisplay::reportFetchFailure(const QByteArray& url, const QString& reason)
{
    // The status keeps its usual words; the address and the reason go to the
    // panel's tooltip and to stderr, where a user or a log can find them.
    const QString line = Secrets::masked(toDisplay(url) + QStringLiteral(": ") + reason);
    m_parts.statusBar->setStatusToolTip(line);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void RunDisplay::showRunRequests(RequestQueue& queue)
{
    // A run's fetches keep the window fetcher's limits.
    queue.setSizeLimit(m_parts.fetcher->sizeLimit());
    queue.setStallLimit(m_parts.fetcher->stallLimit());
    connect(&queue, &RequestQueue::requestStarted, this, [this](const QByteArray& url) {
        m_parts.statusBar->clearStatusToolTip(); // the last failure's reason is stale now
        m_runAddressSoon = url;                  // put in words only if shown
        showRunDisplaySoon();
        emit requestStarted(url);
    });
    connect(&queue, &RequestQueue::progressed, this, [this](int done, int planned) {
        m_runProgressSoon = std::pair(done, planned);
        showRunDisplaySoon();
    });
    connect(&queue, &RequestQueue::pausing, this, [this](qint64 ms) {
        setStatusText(QCoreApplication::translate("zanthe::MainWindow",
                                                  "Waiting %1 s before the next request…")
                          .arg((ms + 999) / 1000)
                          .toUtf8());
    });
}

void RunDisplay::showRunDisplaySoon()
{
    const qint64 since =
        m_runDisplayClock.isValid() ? m_runDisplayClock.elapsed() : qint64(RunDisplayMs);
    if (since >= RunDisplayMs) {
        showRunDisplayNow();
    } else if (!m_runDisplayTimer->isActive()) {
        m_runDisplayTimer->start(int(RunDisplayMs - since));
    }
}

void RunDisplay::showRunDisplayNow()
{
    if (m_runDisplayTimer)
        m_runDisplayTimer->stop();
    m_runDisplayClock.start();
    if (const auto url = std::exchange(m_runAddressSoon, std::nullopt))
        setStatusText(QCoreApplication::translate("zanthe::MainWindow", "Getting URL: %1...")
                          .arg(QString::fromLatin1(*url))
                          .toUtf8());
    if (const auto progress = std::exchange(m_runProgressSoon, std::nullopt))
        showRequestProgress(progress->first, progress->second);
}

void RunDisplay::showRequestProgress(int done, int planned)
{
    // During a run the gauge counts its requests.
    m_parts.statusBar->showProgress(done, planned);
    showRunProgress(runProgressText(done, planned, m_runClock.elapsed()));
}

void RunDisplay::showRunProgress(const QString& progress)
{
    m_runProgressSoon.reset(); // a run's progress waiting to be shown is older
    m_parts.window->setWindowTitle(runTitle(progress, m_runCaption));
}

} // namespace zanthe
