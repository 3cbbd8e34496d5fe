// "Gather Keywords": what a click on it starts.
#include "app/GatherKeywordsPresenter.h"

#include "app/MainWindow.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SecurityImageDialog.h"
#include "research/SuggestionRun.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"

#include <memory>

namespace zanthe {

using Run = RunPresenter::Run;

GatherKeywordsPresenter::GatherKeywordsPresenter(RunPresenter& runs, const RunParts& parts,
                                                 QObject* parent)
    : QObject(parent)
    , m_runs(runs)
    , m_model(parts.model)
    , m_fetcher(parts.fetcher)
    , m_messages(parts.messages)
    , m_endpoints(*parts.endpoints)
    , m_services(*parts.services)
    , m_window(parts.window)
{}

void GatherKeywordsPresenter::stop()
{
    if (m_suggestionRun)
        m_suggestionRun->stop();
}

void GatherKeywordsPresenter::gatherKeywords()
{
    // The Stop click, by the rule Gather Data's Stop follows.
    if (m_runs.stopRun(Run::Suggestions))
        return;
    // One run at a time: the buttons are off during a run; this covers a
    // click that arrives some other way.
    if (m_runs.currentRun() != Run::None)
        return;
    m_runs.clearStop();
    if (m_window->mainKeyword().isEmpty()) {
        m_messages->showMessage(tr("Please enter a main keyword before gather keywords."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    m_runs.beginRun(Run::Suggestions);
    m_suggestionRun = new SuggestionRun(
        *m_model, m_fetcher->session(),
        SuggestionRun::settingsFrom(m_services, m_endpoints, m_window->mainKeyword()), this);
    m_runs.showRunRequests(m_suggestionRun->queue());
    connect(m_suggestionRun, &SuggestionRun::waiting, this,
            [this](const QString& text) { m_window->setStatusText(text.toUtf8()); });
    connect(m_suggestionRun, &SuggestionRun::statusChanged, m_window, &MainWindow::setStatusText);
    connect(m_suggestionRun, &SuggestionRun::rowsAdded, this,
            [this](int rowCount) { m_window->setItemCountText(itemsListedText(rowCount)); });
    // The dialog opens once the run's signal has returned: the run waits
    // for the answer meanwhile.
    connect(m_suggestionRun, &SuggestionRun::challengeAsked, this,
            &GatherKeywordsPresenter::answerChallenge, Qt::QueuedConnection);
    connect(m_suggestionRun, &SuggestionRun::finished, this,
            &GatherKeywordsPresenter::suggestionRunEnded);
    m_suggestionRun->start();
}

void GatherKeywordsPresenter::answerChallenge(const QByteArray& page, bool again)
{
    // The window lets go of the run when its end arrives; a Stop or a close
    // during a dialog below ends it at once.
    if (!m_suggestionRun || !m_suggestionRun->isRunning())
        return;
    if (again && m_messages->showMessage(
                     tr("Wrong password. Do you want try again?"), MessageBox::Kind::Information,
                     MessageBox::Buttons::OkCancel) == MessageBox::ResultCancel) {
        if (m_suggestionRun)
            m_suggestionRun->giveUp();
        return;
    }
    m_runs.showRunProgress(tr("security image"));
    // A fresh dialog for every challenge; the picture comes over the
    // window's own connections, cookies and proxy.
    auto dialog = std::make_unique<SecurityImageDialog>(m_messages, m_endpoints.suggest);
    dialog->setPage(page);
    dialog->useSession(m_fetcher->session());
    const bool answered = execModal(dialog.get()) == SecurityImageDialog::ResultOk;
    // A Stop or a close while the dialog was open ended the run already.
    if (!m_suggestionRun || !m_suggestionRun->isRunning())
        return;
    if (!answered) {
        m_suggestionRun->giveUp();
        return;
    }
    m_runs.showRunProgress(tr("waiting for the service"));
    m_suggestionRun->answerChallenge(dialog->password(), dialog->randomValue(),
                                     dialog->seedValue());
}

void GatherKeywordsPresenter::suggestionRunEnded()
{
    SuggestionRun* run = std::exchange(m_suggestionRun, nullptr);
    if (!run)
        return;
    run->deleteLater(); // it is still emitting
    const SuggestionRun::Outcome outcome = run->outcome();
    m_runs.endRunWith(outcome.end, outcome.status, run->queue().failure(), outcome.failure);
}

} // namespace zanthe
