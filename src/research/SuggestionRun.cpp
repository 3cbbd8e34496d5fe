#include "SuggestionRun.h"

#include "research/OpenSearch.h"
#include "research/Suggestions.h"
#include "table/KeywordTableModel.h"

#include <QPointer>

namespace zanthe {

namespace {

constexpr qint64 FirstPageTag = -1;
constexpr qint64 AnswerPageTag = -2;

QByteArray quotedList(const QByteArrayList& texts)
{
    QByteArray out;
    for (const QByteArray& text : texts)
        out += (out.isEmpty() ? "\"" : ", \"") + text + '"';
    return out;
}

} // namespace

SuggestionRun::SuggestionRun(KeywordTableModel& table, std::shared_ptr<HttpSession> session,
                             Settings settings, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_settings(std::move(settings))
    , m_queue(new RequestQueue(std::move(session), m_settings.pacing, this))
{
    connect(m_queue, &RequestQueue::requestStarted, this, &SuggestionRun::requestStarted);
    connect(m_queue, &RequestQueue::progressed, this, &SuggestionRun::progressed);
    connect(m_queue, &RequestQueue::answered, this, &SuggestionRun::pageArrived);
    connect(m_queue, &RequestQueue::waiting, this,
            [this](const RequestQueue::Request&, qint64 ms, const FetchFailure& failure) {
                emit waiting(
                    RequestQueue::waitText(QStringLiteral("The suggestion service"), ms, failure));
            });
    connect(m_queue, &RequestQueue::finished, this, &SuggestionRun::queueEnded);
}

void SuggestionRun::start()
{
    m_rowsAtStart = m_table.count();
    if (m_settings.service.format == SuggestFormat::OpenSearch) {
        m_queries = openSearchQueries(m_settings.seed);
        for (qsizetype i = 0; i < m_queries.size(); ++i)
            m_queue->add(
                openSearchRequestUrl(m_settings.serviceBase, m_settings.service.key, m_queries[i]),
                i);
    } else {
        m_queue->add(suggestionRequestUrl(m_settings.serviceBase, m_settings.seed), FirstPageTag);
    }
    m_queue->start();
}

void SuggestionRun::stop()
{
    m_queue->stop();
}

void SuggestionRun::answerChallenge(const QByteArray& password, const QByteArray& randomValue,
                                    const QByteArray& seedValue)
{
    if (!m_queue->isRunning())
        return;
    m_queue->add(answerRequestUrl(m_settings.serviceBase, password, randomValue, seedValue),
                 AnswerPageTag);
    m_queue->release();
}

void SuggestionRun::giveUp()
{
    if (!m_queue->isRunning())
        return;
    m_gaveUp = true;
    m_queue->release(); // nothing left to ask: the run ends
}

void SuggestionRun::pageArrived(const RequestQueue::Request& request, const QByteArray& page)
{
    if (request.tag < 0) {
        tablePageArrived(page, request.tag == AnswerPageTag);
        return;
    }
    const QByteArray& query = m_queries.at(request.tag);
    const OpenSearchAnswer answer = parseOpenSearchAnswer(page);
    if (!answer.ok) {
        // One odd answer costs its letter, not the run.
        m_skipped << query;
        emit statusChanged("Skipped the answer for \"" + query + "\": " + answer.error.toUtf8() +
                           '.');
        return;
    }
    appendNewPhrases(answer.phrases, m_added, m_table,
                     [this](int rowCount) { emit rowsAdded(rowCount); });
}

void SuggestionRun::tablePageArrived(const QByteArray& page, bool answered)
{
    if (isChallengePage(page)) {
        // The run waits for the characters (or for the user to give up).
        m_queue->hold();
        emit challengeAsked(page, answered);
        return;
    }
    if (parseSuggestionTable(page, m_table, [this](int rowCount) { emit rowsAdded(rowCount); }) ==
        0)
        m_noTable = true;
}

void SuggestionRun::queueEnded(RequestQueue::End end)
{
    m_outcome = {};
    m_outcome.end = end;
    switch (end) {
    case RequestQueue::End::Done:
        if (m_gaveUp)
            m_outcome.status = RunAbortedText;
        else if (!m_skipped.isEmpty())
            m_outcome.status =
                "Skipped answers that are not suggestion lists, for " + quotedList(m_skipped) + '.';
        else if (m_noTable)
            m_outcome.status = NoTableText;
        else
            m_outcome.status = RunCompletedText;
        break;
    case RequestQueue::End::Stopped:
        m_outcome.status = RunAbortedText;
        break;
    case RequestQueue::End::Failed: {
        const RequestQueue::Failure& failure = m_queue->failure();
        m_outcome.status = failure.status();
        m_outcome.failure =
            QStringLiteral("Gather Keywords stopped at request %1 of %2: %3. The "
                           "%4 phrases found so far are in the table.")
                .arg(QString::number(m_queue->done() + 1), QString::number(m_queue->planned()),
                     failure.where(), QString::number(m_table.count() - m_rowsAtStart));
        break;
    }
    }
    emit finished();
}

} // namespace zanthe
