#pragma once

#include "app/RunPresenter.h"

#include <QCoreApplication>
#include <QObject>

#include <optional>
#include <vector>

namespace zanthe {

class CountRun;

// "Gather Data": the search-type dialog, the question whether to ask only
// the rows missing counts, and a CountRun over the table's rows; RunPresenter
// shows it and puts the controls back at its end.
class GatherDataPresenter final : public QObject {
    // Its texts are the window's, translated under its name.
    Q_DECLARE_TR_FUNCTIONS(zanthe::MainWindow)
public:
    GatherDataPresenter(RunPresenter& runs, const RunParts& parts, QObject* parent = nullptr);

    // Gather Data for every row, or for the rows shown while a filter hides some.
    void gatherData();
    // Gather Data for these rows only (the table's menu); every row when empty.
    void gatherDataFor(std::vector<int> rows);
    // Ends the count run under way, if any, at once.
    void stop();

private:
    void countRunEnded();

    RunPresenter& m_runs;
    KeywordTableModel* m_model;
    KeywordTableView* m_table;
    PageFetcher* m_fetcher;
    MessageBox* m_messages;
    KeywordTableActions* m_tableActions;
    const Endpoints& m_endpoints;
    const ServicesConfig& m_services;
    MainWindow* m_window;
    CountRun* m_countRun = nullptr; // while Gather Data runs
    // Whether the table's counts are broad ones (none: not known, such as
    // counts read from a file).
    std::optional<bool> m_countsBroad;
};

} // namespace zanthe
