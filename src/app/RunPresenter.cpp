#include "app/RunPresenter.h"

#include "app/GatherDataPresenter.h"
#include "app/GatherKeywordsPresenter.h"
#include "app/GatherVolumesPresenter.h"
#include "app/KeywordTableView.h"
#include "app/MainWindow.h"
#include "dialogs/MessageBox.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace zanthe {

namespace {

constexpr const char* StopCaption = QT_TRANSLATE_NOOP("zanthe::MainWindow", "Stop");

// The texts runs show are the window's, translated under its name.
QString windowText(const char* text)
{
    return QCoreApplication::translate("zanthe::MainWindow", text);
}

} // namespace

RunPresenter::RunPresenter(const RunParts& parts, QObject* parent)
    : QObject(parent)
    , m_parts(parts)
{
    setObjectName("runPresenter");
    m_display = new RunDisplay(parts, this);
    connect(m_display, &RunDisplay::requestStarted, this, &RunPresenter::requestStarted);
    m_gatherData = new GatherDataPresenter(*this, parts, this);
    m_gatherKeywords = new GatherKeywordsPresenter(*this, parts, this);
    m_gatherVolumes = new GatherVolumesPresenter(*this, parts, this);

    // A run button's click is decided by when it began (RunGuard).
    for (auto [button, run] : {std::pair{parts.gatherKeywordsButton, Run::Suggestions},
                               std::pair{parts.gatherDataButton, Run::Counts}}) {
        connect(button, &QPushButton::pressed, this, [this, run] { m_runs.buttonPressed(run); });
        connect(button, &QPushButton::clicked, this, [this, run] { runButtonClicked(run); });
    }
}

// --- Run guards ----------------------------------------------------------

void RunPresenter::stopFetching()
{
    m_runs.requestStop();
    // A run ends at once; its end is handled from the event loop.
    m_gatherData->stop();
    m_gatherVolumes->stop();
    m_gatherKeywords->stop();
}

void RunPresenter::runButtonClicked(Run run)
{
    // A click that began on Stop, or just after the button stopped reading
    // Stop, was aimed at the run that has ended since: it starts nothing.
    if (!m_runs.stoppable(run) && !m_runs.clickMayStart(run))
        return;
    if (run == Run::Counts)
        m_gatherData->gatherData();
    else
        m_gatherKeywords->gatherKeywords();
}

bool RunPresenter::stopRun(Run run)
{
    if (!m_runs.stoppable(run))
        return false;
    m_runs.stopShownEnded(run);
    // Every transfer and wait of the run is dropped: it ends now.
    stopFetching();
    if (currentRun() == run) {
        // Not ended yet (its end is on the way): the Stop is used up.
        QPushButton* button =
            run == Run::Counts ? m_parts.gatherDataButton : m_parts.gatherKeywordsButton;
        if (run == Run::Counts)
            showGatherDataRunning(false);
        else
            showGatherKeywordsRunning(false);
        button->setEnabled(false);
    }
    return true;
}

void RunPresenter::showGatherDataRunning(bool running)
{
    QPushButton* button = m_parts.gatherDataButton;
    button->setText(windowText(running ? StopCaption : GatherDataCaption));
    button->setAccessibleName(button->text());
    // The style sheet colours the button while a count run is under way.
    button->setProperty("running", running);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void RunPresenter::showGatherKeywordsRunning(bool running)
{
    QPushButton* button = m_parts.gatherKeywordsButton;
    button->setText(windowText(running ? StopCaption : GatherKeywordsCaption));
    button->setAccessibleName(button->text());
}

void RunPresenter::beginRun(Run run)
{
    m_runs.begin(run);
    if (run == Run::Counts)
        showGatherDataRunning(true);
    if (run == Run::Suggestions)
        showGatherKeywordsRunning(true);
    // Only one run goes at a time, and rows are neither added nor deleted
    // under it; sorting stays (a run addresses its rows by identity), as
    // does Save Results: it writes the table as it stands and the run goes
    // on.
    for (QPushButton* b :
         {m_parts.mainKeywordButton, m_parts.gatherKeywordsButton, m_parts.addKeywordsButton,
          m_parts.checkUpdatesButton, m_parts.deleteCheckedButton, m_parts.deleteAllButton})
        b->setEnabled(false);
    m_parts.gatherDataButton->setEnabled(run == Run::Counts);
    // Each run's own button is its Stop button.
    m_parts.gatherKeywordsButton->setEnabled(run == Run::Suggestions);
    m_parts.table->setRowsLocked(true);
    m_display->runBegan();
}

void RunPresenter::endRun()
{
    // The run's last progress is shown, and the caption comes back.
    m_display->runEnded();
    if (currentRun() != Run::None)
        m_runs.stopShownEnded(currentRun());
    m_runs.end();
    showGatherDataRunning(false);
    showGatherKeywordsRunning(false);
    for (QPushButton* b :
         {m_parts.mainKeywordButton, m_parts.addKeywordsButton, m_parts.saveResultsButton,
          m_parts.checkUpdatesButton, m_parts.deleteCheckedButton, m_parts.deleteAllButton})
        b->setEnabled(true);
    // The run buttons come back once the events already queued are handled:
    // a Stop click made while the button still said Stop must not start a
    // new run when it arrives after the end.
    m_parts.gatherDataButton->setEnabled(false);
    m_parts.gatherKeywordsButton->setEnabled(false);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (currentRun() != Run::None)
                return;
            m_parts.gatherDataButton->setEnabled(true);
            m_parts.gatherKeywordsButton->setEnabled(true);
        },
        Qt::QueuedConnection);
    m_parts.table->setRowsLocked(false);
    // A close asked for during the run (closeAfterRun) happens once it has
    // returned.
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        QTimer::singleShot(0, m_parts.window, &QWidget::close);
    }
}

bool RunPresenter::closeAfterRun()
{
    if (currentRun() == Run::None)
        return false;
    // The run is stopped first; the close follows once it has ended
    // (endRun), and asks about unsaved results.
    m_closeAfterRun = true;
    stopFetching();
    return true;
}

void RunPresenter::endRunWith(RequestQueue::End end, const QByteArray& status,
                              const RequestQueue::Failure& failure, const QString& message)
{
    m_parts.window->setStatusText(status);
    if (end == RequestQueue::End::Failed)
        m_display->reportFetchFailure(failure.request.url, failure.reason);
    endRun();
    // Where and why, in words, once the controls are back. Queued: the run
    // that ended is still in its own signal, and a message box's event loop
    // would delete it under its feet.
    if (end == RequestQueue::End::Failed && !message.isEmpty() && !m_closeAfterRun)
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                m_parts.messages->showMessage(message, MessageBox::Kind::Warning,
                                              MessageBox::Buttons::Ok);
            },
            Qt::QueuedConnection);
}

} // namespace zanthe
