#pragma once

#include "research/RequestQueue.h"
#include "research/ServicesConfig.h"
#include "table/RowStore.h"
#include "web/RequestPacing.h"

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zanthe {

class HttpSession;
class KeywordTableModel;

// Gather Volumes: asks the volume service (services.ini's first [Volume
// NAME]) for the monthly searches of the rows whose Searches cell is empty,
// BatchSize keywords a request, and writes them (and the CPC and competition
// when the table has those columns) into the rows as answers arrive. Such
// services charge per request, so the front ends say first what the run will
// ask (plan(), questionText()). A keyword the answer does not hold, or holds
// in a form that is not a volume, gets a note saying why.
//
// Works without widgets; finished() comes from the event loop exactly once
// per started run (RequestQueue's contract), as CountRun's does.
class VolumeRun final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        VolumeService service;
        RequestPacing pacing;
        // The positions to consider, in this order; empty: every row. The
        // run keeps the rows themselves, so a sort meanwhile moves nothing
        // an answer lands in.
        std::vector<int> rows;
    };
    struct Plan {
        int keywords = 0; // rows to ask: an empty Searches cell and a keyword
        int requests = 0; // batches of BatchSize
    };
    struct Outcome {
        RequestQueue::End end = RequestQueue::End::Done;
        QByteArray status; // the status bar's sentence
        QString failure;   // after a failure: where, why, what was kept
        QString notice;    // keywords without a volume, items refused
    };

    // %1 the service's name, %2 the keywords, %3 the requests.
    static constexpr const char* QuestionText = QT_TRANSLATE_NOOP(
        "zanthe::VolumeRun", "Ask %1 for the volume of %2 keywords in %3 requests?");
    // %1 the service's name.
    static constexpr const char* MissingNote = QT_TRANSLATE_NOOP(
        "zanthe::VolumeRun", "No volume: the answer of %1 does not hold this keyword");
    // %1: what the answer or its item lacked ("not JSON (...)", "no number at \"x\"").
    static constexpr const char* UnreadNote =
        QT_TRANSLATE_NOOP("zanthe::VolumeRun", "No volume in the answer: %1");
    static constexpr const char* NotAskedNote =
        QT_TRANSLATE_NOOP("zanthe::VolumeRun", "Not asked: the run ended before this row");

    VolumeRun(KeywordTableModel& table, std::shared_ptr<HttpSession> session, Settings settings,
              QObject* parent = nullptr);

    static Settings settingsFrom(const ServicesConfig& services);
    // What a run with these settings would ask of the table as it is now.
    static Plan plan(const KeywordTableModel& table, const Settings& settings);
    // The question before a run, numbers grouped as `locale` groups them;
    // `sentence` is QuestionText, translated or not.
    static QString questionText(const QString& sentence, const QByteArray& serviceName,
                                const Plan& plan, const QLocale& locale);

    // Plans the batches and starts; with nothing to ask the run is over when
    // this returns, finished() following from the event loop.
    void start();
    void stop();
    bool isRunning() const { return m_queue->isRunning(); }
    const Outcome& outcome() const { return m_outcome; }
    RequestQueue& queue() { return *m_queue; }

signals:
    // Rows whose batch was answered, of the rows planned.
    void rowsProgressed(int rowsDone, int rowsPlanned);
    // The service's host waits before asking again, in a sentence for the status bar.
    void waiting(const QString& text);
    void finished();

private:
    struct Figures; // what one item of an answer gave
    void planRows();
    std::optional<RequestQueue::Request> nextRequest();
    QByteArray requestUrl(const QByteArrayList& keywords) const;
    QByteArray requestBody(const QByteArrayList& keywords) const;
    int positionOf(size_t asked) const;
    void pageArrived(const RequestQueue::Request& request, const QByteArray& page);
    // Every row of the batch gets `note`; none has an answer.
    void noteBatch(size_t batch, const QString& note);
    void finishBatch(size_t batch);
    void queueEnded(RequestQueue::End end);
    void noteRowsNotReached();

    KeywordTableModel& m_table;
    Settings m_settings;
    RequestQueue* m_queue;
    int m_cpcText = -1; // the table's text index, -1 when it has no such column
    int m_competitionText = -1;
    std::vector<RowId> m_asked;  // the rows asked, in their order
    std::vector<bool> m_pending; // per row asked: no answer yet
    size_t m_nextBatch = 0;
    bool m_started = false;
    int m_rowsDone = 0;
    int m_missing = 0; // keywords the answers did not give a volume for
    int m_refused = 0; // items refused: a keyword not asked, a wrong type
    Outcome m_outcome;
};

} // namespace zanthe
