#pragma once

#include "cli/CliArguments.h"
#include "cli/CliProgress.h"
#include "research/RequestQueue.h"
#include "research/ServicesConfig.h"
#include "table/KeywordTableModel.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTimer;

namespace zanthe {

class CountRun;
class HttpSession;
class SuggestionRun;
class VolumeRun;

// One run of the command line: reads the services file and the input, runs
// Gather Data (counts), Gather Volumes (volumes) or Gather Keywords (suggest)
// on the core's run objects,
// writes the results in the Save Results format (to --out through a save
// file, else to stdout) and tells the exit status. The results are written
// however the run ends: done, tries spent, or interrupted.
class CliRun final : public QObject {
    Q_OBJECT
public:
    enum ExitStatus { Done = 0, TriesSpent = 1, InputError = 2, Interrupted = 130 };
    // suggest could read none of the answers it was given: the run gave
    // nothing to trust, as when tries are spent.
    static constexpr ExitStatus NothingRead = TriesSpent;
    // While a run with --out goes on, the file is rewritten this often, so a
    // machine that goes down costs at most this much of a long run.
    static constexpr int CheckpointMs = 60000;

    CliRun(CliOptions options, CliProgress::Mode progressMode, QObject* parent = nullptr);
    ~CliRun() override;

    // Reads what the run needs and starts it. ended() comes once, maybe
    // before this returns (an input error, nothing to ask).
    void start();
    // SIGINT or SIGTERM: the run stops, what was done is written, and
    // ended(Interrupted) follows.
    void interrupt();

signals:
    void ended(int exitStatus);

private:
    bool readServices();
    bool checkOut();
    bool prepareCounts();
    bool prepareSuggestions();
    std::optional<RowStore> readRows(const QString& path, bool resultsOnly);
    void startCounts();
    void startSuggestions();
    void startVolumes();
    void showQueue(RequestQueue& queue);
    void runEnded(RequestQueue::End end, const RequestQueue::Failure& failure);
    bool writeOut(QString& error);
    void endWith(int status);
    void error(const QString& text);

    CliOptions m_options;
    CliProgress m_progress;
    ServicesRead m_services;
    KeywordTableModel m_table;
    std::shared_ptr<HttpSession> m_session;
    CountRun* m_countRun = nullptr;
    SuggestionRun* m_suggestionRun = nullptr;
    VolumeRun* m_volumeRun = nullptr;
    QTimer* m_checkpoint = nullptr;
    bool m_onlyMissing = false;
    bool m_interrupted = false;
    bool m_challenged = false;
    bool m_nothingRead = false;
    bool m_ended = false;
};

} // namespace zanthe
