#pragma once

#include "app/RunPresenter.h"

#include <QCoreApplication>
#include <QObject>

namespace zanthe {

class SuggestionRun;

// "Gather Keywords": a SuggestionRun from the main keyword, and the
// security-image dialog it may ask for; RunPresenter shows it and puts the
// controls back at its end.
class GatherKeywordsPresenter final : public QObject {
    // Its texts are the window's, translated under its name.
    Q_DECLARE_TR_FUNCTIONS(zanthe::MainWindow)
public:
    GatherKeywordsPresenter(RunPresenter& runs, const RunParts& parts, QObject* parent = nullptr);

    void gatherKeywords();
    // Ends the suggestion run under way, if any, at once.
    void stop();

private:
    void answerChallenge(const QByteArray& page, bool again);
    void suggestionRunEnded();

    RunPresenter& m_runs;
    KeywordTableModel* m_model;
    PageFetcher* m_fetcher;
    MessageBox* m_messages;
    const Endpoints& m_endpoints;
    const ServicesConfig& m_services;
    MainWindow* m_window;
    SuggestionRun* m_suggestionRun = nullptr; // while Gather Keywords runs
};

} // namespace zanthe
