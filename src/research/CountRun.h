#pragma once

#include "research/Endpoints.h"
#include "research/RequestQueue.h"
#include "research/SearchCounts.h"
#include "research/ServicesConfig.h"
#include "web/RequestPacing.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace zanthe {

class HttpSession;
class KeywordTableModel;

// Gather Data: asks every engine for the rows' keywords and writes the counts
// into the table as pages arrive. The engines' hosts are asked side by side,
// each at the run's pace; a page without a count, or a cell whose tries were
// spent, gets a note saying why. Works without widgets: the window and the
// command line both start one.
//
// finished() always comes from the event loop, never inside start() or
// stop() (RequestQueue's contract): exactly once per started run, and not
// at all from a run deleted before it. The requests' own signals
// (requestStarted, progressed, pausing...) are queue()'s.
class CountRun final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        Endpoints endpoints;
        SearchEngines engines = searchEngines();
        bool broadSearch = false;
        RequestPacing pacing;
        std::vector<int> rows;    // the positions asked, in this order; empty: every row
        bool onlyMissing = false; // ask only cells without a count
    };
    // How the run ended, in words for the status bar and, after a failure,
    // for a message.
    struct Outcome {
        RequestQueue::End end = RequestQueue::End::Done;
        QByteArray status;     // the status bar's sentence
        QString failure;       // after a failure: where, why, what was kept
        QString noCountNotice; // engines whose pages showed no count
    };

    static constexpr const char* NoCountNote =
        QT_TRANSLATE_NOOP("zanthe::CountRun", "No count on the page: the markers were not found");
    static constexpr const char* NotAskedNote =
        QT_TRANSLATE_NOOP("zanthe::CountRun", "Not asked: the run ended before this row");

    CountRun(KeywordTableModel& table, std::shared_ptr<HttpSession> session, Settings settings,
             QObject* parent = nullptr);

    // What services.ini gives a run (the engines, the pace) and the kind of
    // search; the rows to ask are the caller's. The window and the command
    // line both start from this.
    static Settings settingsFrom(const ServicesConfig& services, const Endpoints& endpoints,
                                 bool broadSearch);

    // Rows among `rows` (every row when empty) that lack a count of at
    // least one engine, and whether any row has a count at all.
    static int rowsMissingCounts(const KeywordTableModel& table, const std::vector<int>& rows);
    static bool anyCount(const KeywordTableModel& table, const std::vector<int>& rows);

    // Plans the requests and starts them; with nothing to ask the run is
    // over when this returns, finished() following from the event loop.
    void start();
    // Ends the run at once (isRunning() false on return); finished() follows
    // from the event loop.
    void stop();
    bool isRunning() const { return m_queue->isRunning(); }
    int planned() const { return m_queue->planned(); }
    const Outcome& outcome() const { return m_outcome; }
    RequestQueue& queue() { return *m_queue; }
    const RequestQueue& queue() const { return *m_queue; }

signals:
    // Rows whose every planned request was answered, of the rows with any
    // request planned; told once the run is planned and at each such row.
    void rowsProgressed(int rowsDone, int rowsPlanned);
    // A host waits before asking again, in a sentence for the status bar.
    void waiting(const QString& text);
    void finished();

private:
    static constexpr int TagsPerRow = 4;
    const SearchEngine* engineOfHost(const QByteArray& host) const;
    void pageArrived(const RequestQueue::Request& request, const QByteArray& page);
    void queueEnded(RequestQueue::End end);
    // Notes every planned cell without an answer, but the one that failed.
    void noteCellsNotReached();
    QString failureText() const;
    QString noCountText() const;

    KeywordTableModel& m_table;
    Settings m_settings;
    RequestQueue* m_queue;
    std::array<int, 3> m_pages{};        // answered per engine
    std::array<int, 3> m_pagesWithout{}; // of those, without a count
    std::vector<int> m_requestsLeft;     // per table row, until it is done
    std::vector<quint8> m_unanswered;    // per table row, a bit per engine still to answer
    int m_rowsPlanned = 0;
    int m_rowsDone = 0;
    Outcome m_outcome;
};

} // namespace zanthe
