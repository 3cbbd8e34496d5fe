#pragma once

#include "outside/ServicesConfig.h"
#include "research/RequestQueue.h"
#include "web/RequestPacing.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace zanthe {

class HttpSession;
class KeywordTableModel;

// Gather Keywords: asks the suggestion service for phrases related to the
// seed and appends them to the table as they arrive, at the run's pace and
// with its retries. An autocomplete service is asked 27 times (the seed, then
// the seed with each letter); the result-table service once, with a security
// image in between when it asks for one: challengeAsked() then waits for
// answerChallenge() or giveUp(). Works without widgets.
class SuggestionRun final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QByteArray serviceBase; // the suggestion service's address
        SuggestService service;
        QByteArray seed;
        RequestPacing pacing;
    };
    struct Outcome {
        RequestQueue::End end = RequestQueue::End::Done;
        QByteArray status; // the status bar's sentence
        QString failure;   // after a failure: where, why, what was kept
    };
    static constexpr const char* NoTableText =
        "No suggestions on the page: its results table was not found.";

    SuggestionRun(KeywordTableModel& table, std::shared_ptr<HttpSession> session, Settings settings,
                  QObject* parent = nullptr);

    void start();
    void stop();
    // The characters of the security image and the page's two hidden values.
    void answerChallenge(const QByteArray& password, const QByteArray& randomValue,
                         const QByteArray& seedValue);
    // The user gave up on the security image: the run ends, adding nothing.
    void giveUp();

    bool isRunning() const { return m_queue->isRunning(); }
    const Outcome& outcome() const { return m_outcome; }
    RequestQueue& queue() const { return *m_queue; }

signals:
    void requestStarted(const QByteArray& url);
    void progressed(int done, int planned);
    void waiting(const QString& text);
    // A sentence for the status bar during the run.
    void statusChanged(const QByteArray& text);
    void rowsAdded(int rowCount);
    // The page asks for the characters of a security image; `again` after a
    // wrong answer.
    void challengeAsked(const QByteArray& page, bool again);
    void finished();

private:
    void pageArrived(const RequestQueue::Request& request, const QByteArray& page);
    void tablePageArrived(const QByteArray& page, bool answered);
    void queueEnded(RequestQueue::End end);

    KeywordTableModel& m_table;
    Settings m_settings;
    RequestQueue* m_queue;
    QByteArrayList m_queries;
    QSet<QByteArray> m_added;
    QByteArrayList m_skipped;
    bool m_gaveUp = false;
    bool m_noTable = false;
    int m_rowsAtStart = 0;
    Outcome m_outcome;
};

} // namespace zanthe
