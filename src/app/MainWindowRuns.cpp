// Page fetcher, the search-count run and what every run shows.
#include "app/MainWindow.h"

#include "dialogs/MessageBox.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SearchTypeDialog.h"
#include "research/CountRun.h"
#include "research/RunProgress.h"
#include "table/ByteText.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace zanthe {

namespace {

// Shortest time between two gauge moves during one page.
constexpr int GaugeStepMs = 50;

int gaugeUnits(qint64 bytes)
{
    return static_cast<int>(qBound(qint64(0), bytes, qint64(std::numeric_limits<int>::max())));
}

} // namespace

// --- Page fetcher ----------------------------------------------------------

void MainWindow::createFetcher()
{
    m_fetcher = new PageFetcher(this);
    m_fetcher->setObjectName("IdHTTP1");
    connect(m_fetcher, &PageFetcher::transferStarted, this, &MainWindow::showPageStarted);
    connect(m_fetcher, &PageFetcher::transferProgress, this, &MainWindow::showPageProgress);
    connect(m_fetcher, &PageFetcher::transferFinished, this, &MainWindow::showPageFinished);
    m_runDisplayTimer = new QTimer(this);
    m_runDisplayTimer->setSingleShot(true);
    connect(m_runDisplayTimer, &QTimer::timeout, this, &MainWindow::showRunDisplayNow);
}

bool MainWindow::downloadPage(const QByteArray& url, QByteArray& page)
{
    if (m_runs.stopRequested())
        return false;
    // Two fetches never share the client or the scratch file; the run guards
    // keep this from happening, so a nested call is simply refused.
    if (m_fetcher->isBusy())
        return false;
    page.clear();

    ScratchFile scratch = createScratchFile();
    if (!scratch.isOpen()) {
        // Ends the calling run like a connection error, naming file and reason.
        stopFetching();
        setStatusText(scratch.error());
        return false;
    }

    const QPointer<MainWindow> alive(this);
    m_statusText->setToolTip({}); // the last failure's reason is stale now
    setStatusText(tr("Getting URL: %1...").arg(QString::fromLatin1(url)).toUtf8());
    m_gauge->setValue(0);
    QCoreApplication::processEvents(); // paint the status before the wait
    if (!alive)
        return false;
    if (m_runs.stopRequested()) {
        // Stopped before the request went out. Sent anyway, a silent server
        // would hold the run with the Stop button already used up.
        scratch.close();
        setStatusText(runText(RunAbortedText));
        return false;
    }

    const bool arrived = m_fetcher->get(url, scratch.device());
    if (!alive)
        return false;
    const bool written = scratch.close();
    m_fetcher->abort();

    if (arrived && written && m_runs.stopRequested()) {
        // Stopped, but the transfer still ended normally.
        setStatusText(runText(RunAbortedText));
        return false;
    }
    QByteArray status = runText(RunConnectionErrorText);
    QString reason = m_fetcher->errorString();
    if (arrived && written) {
        // A large page is read back in blocks, the window answering between
        // them, so a Stop is not held up by the rest of the page.
        PageReadBack readBack = scratch.pageText([this, alive] {
            QCoreApplication::processEvents();
            return alive && !m_runs.stopRequested();
        });
        if (!alive)
            return false;
        if (!readBack.ok && m_runs.stopRequested()) {
            setStatusText(runText(RunAbortedText));
            return false;
        }
        if (readBack.ok) {
            page = std::move(readBack.page);
            setStatusText(runText(RunCompletedText));
            return true;
        }
        reason = QString::fromUtf8(readBack.error);
    } else if (!written || m_fetcher->failure().kind == FetchFailure::Kind::WriteFailed) {
        // Not the network's fault: say which file and why.
        status = written ? scratchWriteError(scratch.fileName(), m_fetcher->failure().detail)
                         : scratch.error();
        reason = QString::fromUtf8(status);
    } else if (m_fetcher->failure().kind == FetchFailure::Kind::TooLarge) {
        status = reason.toUtf8();
    }
    stopFetching();
    setStatusText(status);
    reportFetchFailure(url, reason);
    return false;
}

void MainWindow::reportFetchFailure(const QByteArray& url, const QString& reason)
{
    // The status keeps its usual words; the address and the reason go to the
    // panel's tooltip and to stderr, where a user or a log can find them.
    const QString line = toDisplay(url) + QStringLiteral(": ") + reason;
    m_statusText->setToolTip(line);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void MainWindow::showPageStarted(qint64 total)
{
    // Without an announced size the gauge shows that something moves. No
    // pumping here: the fetch waits in an event loop that already does, and
    // pumping from inside the reply's signal lets a fast server starve the
    // Stop click.
    m_gauge->setRange(0, gaugeUnits(total));
    m_gauge->setValue(0);
    m_gaugeClock.start();
}

void MainWindow::showPageProgress(qint64 countSoFar)
{
    // A stop request cuts the transfer at every progress event it sees.
    if (m_runs.stopRequested()) {
        m_fetcher->abort();
        return;
    }
    // At loopback speed progress comes thousands of times a second; a gauge
    // moved a few times a second looks the same and costs nothing.
    if (m_gaugeClock.isValid() && m_gaugeClock.elapsed() < GaugeStepMs)
        return;
    m_gaugeClock.start();
    const int maximum = m_gauge->maximum();
    m_gauge->setValue(maximum > 0 ? qMin(gaugeUnits(countSoFar), maximum) : 0);
}

void MainWindow::showPageFinished()
{
    m_gaugeClock.invalidate();
    if (m_gauge->maximum() == 0)
        m_gauge->setRange(0, 100);
    m_gauge->setValue(m_gauge->maximum());
    QCoreApplication::processEvents();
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
    // Only the first box counts: both ticked is precise, neither is broad.
    const bool broad = !dialog.m_preciseBox->isChecked();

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
    m_broadSearch = broad;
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
        if (!m_statusText->toolTip().isEmpty())
            m_statusText->setToolTip({}); // the last failure's reason is stale now
        m_runAddressSoon = url;           // put in words only if shown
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
    m_gauge->setRange(0, qMax(1, planned));
    m_gauge->setValue(qMin(done, qMax(1, planned)));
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
