#pragma once

#include "app/RunPresenter.h"

#include <QCoreApplication>
#include <QObject>

#include <vector>

namespace zanthe {

class VolumeRun;

// "Gather Volumes" (the table's menu, Ctrl+Shift+V): says what it will ask
// of the volume service and, on Yes, runs a VolumeRun over the rows whose
// Searches are empty. It fills the same kind of cells as Gather Data, so it
// runs as a data run: the Gather Data button and Esc are its Stop.
class GatherVolumesPresenter final : public QObject {
    // Its texts are the window's, translated under its name.
    Q_DECLARE_TR_FUNCTIONS(zanthe::MainWindow)
public:
    GatherVolumesPresenter(RunPresenter& runs, const RunParts& parts, QObject* parent = nullptr);

    // These table positions; empty: the rows shown (every row unless a
    // filter hides some).
    void gatherVolumesFor(std::vector<int> rows);
    // Ends the volume run under way, if any, at once.
    void stop();
    bool isRunning() const { return m_volumeRun != nullptr; }

private:
    void volumeRunEnded();

    RunPresenter& m_runs;
    KeywordTableModel* m_model;
    KeywordTableView* m_table;
    PageFetcher* m_fetcher;
    MessageBox* m_messages;
    const ServicesConfig& m_services;
    MainWindow* m_window;
    VolumeRun* m_volumeRun = nullptr; // while Gather Volumes runs
};

} // namespace zanthe
