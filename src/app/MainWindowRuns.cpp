// The window's fetcher, the search-count run and what every run shows.
#include "app/MainWindow.h"

#include "app/KeywordTableActions.h"
#include "app/StatusBar.h"

#include "dialogs/MessageBox.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SearchTypeDialog.h"
#include "research/CountRun.h"
#include "research/RunProgress.h"
#include "table/ByteText.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace zanthe {

// --- Fetcher and run display -----------------------------------------------

void MainWindow::createFetcher()
{
    m_fetcher = new PageFetcher(this);
    m_fetcher->setObjectName("IdHTTP1");
    m_runDisplayTimer = new QTimer(this);
    m_runDisplayTimer->setSingleShot(true);
    connect(m_runDisplayTimer, &QTimer::timeout, this, &MainWindow::showRunDisplayNow);
}

void MainWindow::reportFetchFailure(const QByteArray& url, const QString& reason)
{
    // The status keeps its usual words; the address and the reason go to the
    // panel's tooltip and to stderr, where a user or a log can find them.
    const QString line = toDisplay(url) + QStringLiteral(": ") + reason;
    m_statusBar->setStatusToolTip(line);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// --- Gather Data -----------------------------------------------------------

void MainWindow::gatherData()
{
    gatherDataFor({});
}

void MainWindow::gatherDataFor(std::vector<int> rows)
{
    if (m_model->count() == 0) {
        m_messages->showMessage(tr("You need add keywords to gather data from search engines."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    if (stopRun(Run::Counts))
        return;
    if (currentRun() != Run::None)
        return; // the other run is under way

    SearchTypeDialog dialog(this);
    if (execModal(&dialog) != QDialog::Accepted)
        return;
    const bool broad = dialog.broadSearch();

    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Counts of the other kind are no counts of this one: they are asked
    // again without a question.
    bool onlyMissing = false;
    const bool sameKind = !m_countsBroad || *m_countsBroad == broad;
    if (sameKind && CountRun::anyCount(*m_model, rows)) {
        const int missing = CountRun::rowsMissingCounts(*m_model, rows);
        onlyMissing =
            m_messages->showMessage(
                tr("Ask only the %1 rows that are missing counts? (No asks every row again.)")
                    .arg(missing),
                MessageBox::Kind::Information, MessageBox::Buttons::YesNo) == MessageBox::ResultYes;
    }
    m_tableActions->setBroadSearch(broad);
    m_countsBroad = broad;

    beginRun(Run::Counts);
    CountRun::Settings settings;
    settings.endpoints = m_endpoints;
    settings.engines = m_services.engines;
    settings.broadSearch = broad;
    settings.pacing = m_services.requests.pacing;
    settings.rows = std::move(rows);
    settings.onlyMissing = onlyMissing;
    m_countRun = new CountRun(*m_model, m_fetcher->session(), std::move(settings), this);
    showRunRequests(m_countRun->queue());
    connect(m_countRun, &CountRun::waiting, this,
            [this](const QString& text) { setStatusText(text.toUtf8()); });
    connect(m_countRun, &CountRun::finished, this, &MainWindow::countRunEnded);
    m_countRun->start();
}

void MainWindow::showRunRequests(RequestQueue& queue)
{
    // A run's fetches keep the window fetcher's limits.
    queue.setSizeLimit(m_fetcher->sizeLimit());
    queue.setStallLimit(m_fetcher->stallLimit());
    connect(&queue, &RequestQueue::requestStarted, this, [this](const QByteArray& url) {
        m_statusBar->clearStatusToolTip(); // the last failure's reason is stale now
        m_runAddressSoon = url;            // put in words only if shown
        showRunDisplaySoon();
        emit requestStarted(url);
    });
    connect(&queue, &RequestQueue::progressed, this, [this](int done, int planned) {
        m_runProgressSoon = std::pair(done, planned);
        showRunDisplaySoon();
    });
    connect(&queue, &RequestQueue::pausing, this, [this](qint64 ms) {
        setStatusText(tr("Waiting %1 s before the next request…").arg((ms + 999) / 1000).toUtf8());
    });
}

void MainWindow::showRunDisplaySoon()
{
    const qint64 since =
        m_runDisplayClock.isValid() ? m_runDisplayClock.elapsed() : qint64(RunDisplayMs);
    if (since >= RunDisplayMs) {
        showRunDisplayNow();
    } else if (!m_runDisplayTimer->isActive()) {
        m_runDisplayTimer->start(int(RunDisplayMs - since));
    }
}

void MainWindow::showRunDisplayNow()
{
    if (m_runDisplayTimer)
        m_runDisplayTimer->stop();
    m_runDisplayClock.start();
    if (const auto url = std::exchange(m_runAddressSoon, std::nullopt))
        setStatusText(tr("Getting URL: %1...").arg(QString::fromLatin1(*url)).toUtf8());
    if (const auto progress = std::exchange(m_runProgressSoon, std::nullopt))
        showRequestProgress(progress->first, progress->second);
}

void MainWindow::showRequestProgress(int done, int planned)
{
    // During a run the gauge counts its requests.
    m_statusBar->showProgress(done, planned);
    showRunProgress(runProgressText(done, planned, m_runClock.elapsed()));
}

void MainWindow::countRunEnded()
{
    CountRun* run = std::exchange(m_countRun, nullptr);
    if (!run)
        return;
    run->deleteLater(); // it is still emitting
    const CountRun::Outcome outcome = run->outcome();
    endRunWith(outcome.end, outcome.status, run->queue().failure(), outcome.failure);
}

void MainWindow::endRunWith(RequestQueue::End end, const QByteArray& status,
                            const RequestQueue::Failure& failure, const QString& message)
{
    setStatusText(status);
    if (end == RequestQueue::End::Failed)
        reportFetchFailure(failure.request.url, failure.reason);
    endRun();
    // Where and why, in words, once the controls are back. Queued: the run
    // that ended is still in its own signal, and a message box's event loop
    // would delete it under its feet.
    if (end == RequestQueue::End::Failed && !message.isEmpty() && !m_closeAfterRun)
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                m_messages->showMessage(message, MessageBox::Kind::Warning,
                                        MessageBox::Buttons::Ok);
            },
            Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (currentRun() == Run::None) {
        // Unsaved results are asked about first (MainWindowRecovery.cpp).
        if (!confirmClose()) {
            event->ignore();
            return;
        }
        QWidget::closeEvent(event);
        return;
    }
    // The run is stopped first; the close follows once it has ended
    // (endRun), and asks about unsaved results.
    m_closeAfterRun = true;
    stopFetching();
    event->ignore();
}

} // namespace zanthe
