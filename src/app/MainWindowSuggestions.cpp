// Keyword suggestion run.
#include "app/MainWindow.h"

#include "dialogs/ImageView.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SecurityImageDialog.h"
#include "research/Suggestions.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"

#include <QPushButton>

#include <memory>

namespace zanthe {

namespace {

struct ChallengeAnswer {
    QByteArray password;
    QByteArray randomValue;
    QByteArray seedValue;
};

// Shows a fresh security-image dialog for one challenge page. False when the
// user gave up. The dialog belongs to the run, not to the window, and is gone
// before the answer is sent.
bool askChallenge(MainWindow& window, PageFetcher* fetcher, MessageBox* messages,
                  const QByteArray& page, ChallengeAnswer& answer)
{
    auto dialog = std::make_unique<SecurityImageDialog>(messages, window.endpoints().suggest);
    dialog->m_pageHtml = page;
    // The picture comes over the window's own connections, cookies and proxy.
    dialog->m_imageView->useSession(fetcher->session());
    if (execModal(dialog.get()) != SecurityImageDialog::ResultOk)
        return false;
    answer = {dialog->password(), dialog->m_randomValue, dialog->m_seedValue};
    return true;
}

} // namespace

void MainWindow::gatherKeywords()
{
    // The Stop click, by the rule Gather Data's Stop follows.
    if (stopRun(Run::Suggestions))
        return;
    // One run at a time: the buttons are off during a run; this covers a
    // click that arrives some other way, and one queued behind the Stop.
    if (currentRun() != Run::None)
        return;
    m_runs.clearStop();
    if (m_mainKeyword.isEmpty()) {
        m_messages->showMessage(QByteArray("Please enter a main keyword before gather keywords."),
                                MessageBox::Kind::Information, MessageBox::Buttons::Ok);
        return;
    }
    RunScope run(*this, Run::Suggestions);
    if (m_services.suggest.format == SuggestFormat::OpenSearch) {
        gatherAutocompleteSuggestions();
        return;
    }

    QByteArray page;
    showRunProgress("waiting for the service");
    if (!downloadPage(suggestionRequestUrl(m_endpoints.suggest, m_mainKeyword), page))
        return;
    while (isChallengePage(page)) {
        ChallengeAnswer answer;
        showRunProgress("security image");
        if (!askChallenge(*this, m_fetcher, m_messages, page, answer) || !run.windowAlive())
            return;
        // A failed fetch has nothing to parse. Ending here also covers a
        // fetch refused because the run was stopped, which leaves the old
        // challenge page in hand and would otherwise ask again and again.
        showRunProgress("waiting for the service");
        if (!downloadPage(answerRequestUrl(m_endpoints.suggest, answer.password, answer.randomValue,
                                           answer.seedValue),
                          page) ||
            !run.windowAlive())
            return;
        if (isChallengePage(page) &&
            m_messages->showMessage(QByteArray("Wrong password. Do you want try again?"),
                                    MessageBox::Kind::Information,
                                    MessageBox::Buttons::OkCancel) == MessageBox::ResultCancel)
            return;
    }
    showRunProgress("reading results");
    parseSuggestionTable(page, *m_model,
                         [this](int rowCount) { setItemCountText(itemsListedText(rowCount)); });
}

} // namespace zanthe
