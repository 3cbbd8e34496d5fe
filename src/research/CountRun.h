#pragma once

#include "research/Endpoints.h"
#include "research/RequestQueue.h"
#include "research/SearchCounts.h"
#include "research/ServicesConfig.h"
#include "table/RowStore.h"
#include "web/RequestPacing.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <tuple>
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
        // Each writes the count column of its name (KeywordTableModel::columns()).
        SearchEngines engines = searchEngines();
        bool broadSearch = false;
        RequestPacing pacing;
        // The positions asked, in this order; empty: every row. The run
        // keeps the rows themselves: sorting the table meanwhile moves them,
        // and each answer still lands in its row.
        std::vector<int> rows;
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
    // %1: what the answer lacked ("not JSON (...)", "no number at \"total\"").
    static constexpr const char* NoJsonCountNote =
        QT_TRANSLATE_NOOP("zanthe::CountRun", "No count in the answer: %1");
    static constexpr const char* NotAskedNote =
        QT_TRANSLATE_NOOP("zanthe::CountRun", "Not asked: the run ended before this row");

    CountRun(KeywordTableModel& table, std::shared_ptr<HttpSession> session, Settings settings,
             QObject* parent = nullptr);

    // What services.ini gives a run (the engines, the pace) and the kind of
    // search; the rows to ask are the caller's. The window and the command
    // line both start from this.
    static Settings settingsFrom(const ServicesConfig& services, bool broadSearch);

    // Rows among `rows` (every row when empty) that lack a count in at
    // least one engine column, and whether any row has a count at all.
    static int rowsMissingCounts(const KeywordTableModel& table, const std::vector<int>& rows);
    static bool anyCount(const KeywordTableModel& table, const std::vector<int>& rows);

    // Marks the cells to ask (a byte a row) and starts the run; each request
    // is built only as its host is about to send it. With nothing to ask
    // the run is over when this returns, finished() following from the
    // event loop.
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
    static constexpr int TagsPerRow = ColumnSet::MaxEngines;
    // A bit per engine still to ask.
    using Cells = quint16;
    static constexpr Cells EngineBits = (1u << ColumnSet::MaxEngines) - 1;
    static_assert(ColumnSet::MaxEngines <= 16);
    // One host's way through the rows asked: row by row, its engines in
    // their order, each cell still to answer becoming a request only when
    // the host is about to send it.
    struct Cursor {
        std::vector<size_t> engines;
        size_t asked = 0;  // of the rows asked
        size_t engine = 0; // of `engines`, in that row
    };
    // Marks the rows asked and their cells; returns the requests per engine.
    std::vector<int> planCells();
    void feedHosts(const std::vector<int>& requests);
    std::optional<RequestQueue::Request> nextRequest(Cursor& cursor);
    // Where the asked row is now; RowStore::NoPosition once it is gone.
    int positionOf(size_t asked) const;
    void pageArrived(const RequestQueue::Request& request, const QByteArray& page);
    void queueEnded(RequestQueue::End end);
    // Notes every planned cell without an answer, but the one that failed.
    void noteCellsNotReached();
    QString failureText() const;
    QString noCountText() const;

    KeywordTableModel& m_table;
    Settings m_settings;
    RequestQueue* m_queue;
    std::vector<int> m_texts;        // per engine: its column's text, -1 for none
    std::vector<int> m_pages;        // answered per engine
    std::vector<int> m_pagesWithout; // of those, without a count
    std::vector<RowId> m_asked;      // the rows asked, in their order
    // Per row asked: a bit per engine still to answer.
    std::vector<Cells> m_unanswered;
    std::vector<Cursor> m_cursors; // one per host
    bool m_started = false;
    int m_rowsPlanned = 0;
    int m_rowsDone = 0;
    Outcome m_outcome;
};

} // namespace zanthe
