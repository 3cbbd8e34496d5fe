#pragma once

#include "research/JsonPath.h"
#include "research/RequestQueue.h"
#include "research/ServicesConfig.h"
#include "table/RowStore.h"
#include "web/RequestPacing.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace zanthe {

class HttpSession;
class KeywordTableModel;

// Gather Keywords: asks the suggestion services for phrases related to the
// seed and appends them to the table as they arrive, at the run's pace and
// with its retries. Autocomplete sources ([Suggest] as opensearch or json,
// and every [Suggest NAME]) are each asked the seed and what Expand adds (27
// queries for letters), with Depth = 2 each phrase found once more, never
// more than MaxRequests in all; the table gets their union, each phrase once,
// its keyword tooltip naming the sources that gave it. With several sources
// a source whose request fails is dropped and the others go on. The
// result-table service is asked once, with a security image in between when
// it asks for one: challengeAsked() then waits for answerChallenge() or
// giveUp(). A phrase longer than MaxPhraseBytes, from any source, is no row:
// the end's sentence counts them. Works without widgets.
//
// finished() always comes from the event loop, never inside start(),
// stop(), answerChallenge() or giveUp() (RequestQueue's contract): exactly
// once per started run, and not at all from a run deleted before it. The
// requests' own signals (requestStarted, progressed, pausing...) are
// queue()'s; the run tells what is its own.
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
        // An autocomplete run that ended without one answer it could read,
        // from any source: nothing it found can be trusted to be complete.
        bool nothingRead = false;
    };
    // The name a keyword tooltip gives [Suggest] among the sources.
    static constexpr const char* MainSourceName = "Suggest";
    static constexpr const char* NoTableText = QT_TRANSLATE_NOOP(
        "zanthe::SuggestionRun", "No suggestions on the page: its results table was not found.");
    static constexpr const char* TooLongText =
        QT_TRANSLATE_NOOP("zanthe::SuggestionRun", "Phrases longer than 1 KiB skipped: %1.");

    SuggestionRun(KeywordTableModel& table, std::shared_ptr<HttpSession> session, Settings settings,
                  QObject* parent = nullptr);

    // What services.ini gives a run (the sources, the pace) for the seed.
    // The window and the command line both start from this.
    static Settings settingsFrom(const ServicesConfig& services, const Endpoints& endpoints,
                                 const QByteArray& seed);

    // Plans the requests and starts them; finished() follows from the event
    // loop, even when the run is over at once.
    void start();
    // Ends the run at once (isRunning() false on return).
    void stop();
    // The characters of the security image and the page's two hidden values.
    void answerChallenge(const QByteArray& password, const QByteArray& randomValue,
                         const QByteArray& seedValue);
    // The user gave up on the security image: the run ends, adding nothing
    // (isRunning() false on return).
    void giveUp();

    bool isRunning() const { return m_queue->isRunning(); }
    const Outcome& outcome() const { return m_outcome; }
    RequestQueue& queue() { return *m_queue; }
    const RequestQueue& queue() const { return *m_queue; }

signals:
    // The service waits before asking again, in a sentence for the status bar.
    void waiting(const QString& text);
    // A sentence for the status bar during the run.
    void statusChanged(const QByteArray& text);
    void rowsAdded(int rowCount);
    // The page asks for the characters of a security image; `again` after a
    // wrong answer.
    void challengeAsked(const QByteArray& page, bool again);
    void finished();

private:
    struct Source {
        QByteArray name;
        QByteArray url; // placeholders filled in
        SuggestFormat format = SuggestFormat::OpenSearch;
        QByteArray key;
        JsonPath path;
        QByteArrayList headers;
        bool failed = false;
    };
    struct Found {
        QByteArray phrase; // as the row shows it
        RowId row = 0;     // the row added for it (rows may move since)
        QByteArrayList sources;
    };

    void ask(qsizetype queryIndex);
    void autocompleteArrived(const RequestQueue::Request& request, const QByteArray& page);
    void addPhrase(const QByteArray& phrase, qsizetype sourceIndex, bool fromFirstLevel);
    void requestSkipped(const RequestQueue::Request& request, const RequestQueue::Failure& failure);
    QByteArray endOfAutocompleteRun() const;
    void pageArrived(const RequestQueue::Request& request, const QByteArray& page);
    void tablePageArrived(const QByteArray& page, bool answered);
    void queueEnded(RequestQueue::End end);

    KeywordTableModel& m_table;
    Settings m_settings;
    RequestQueue* m_queue;
    QList<Source> m_sources;  // the autocomplete sources; none: the result-table service
    QByteArrayList m_queries; // the first level's, then the second's
    qsizetype m_firstLevelQueries = 0;
    int m_requestsAdded = 0;
    QSet<QByteArray> m_asked;         // phrase keys of the queries
    QHash<QByteArray, Found> m_found; // by phrase key
    QByteArrayList m_skipped;
    QList<QPair<qsizetype, QByteArray>> m_skippedAnswers; // source, query
    QStringList m_sourceFailures;
    int m_answersRead = 0;
    int m_tooLong = 0; // phrases over MaxPhraseBytes, left out
    bool m_gaveUp = false;
    bool m_noTable = false;
    int m_rowsAtStart = 0;
    Outcome m_outcome;
};

} // namespace zanthe
