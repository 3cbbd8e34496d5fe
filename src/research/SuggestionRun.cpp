/*
 * Runs Gather Keywords against either the result-table service or a set of autocomplete sources,
 * all through one RequestQueue that this object owns. start() builds the sources and queues the
 * first requests; each request's tag says which page it is, and pageArrived() routes the answer by
 * that tag. New phrases become table rows once each, keyed by phraseKey(), and with Depth 2 they
 * may queue more queries. requestSkipped() drops a failing source, and queueEnded() turns the
 * queue's end into the Outcome before emitting finished().
 */
#include "SuggestionRun.h"

#include "research/JsonPath.h"
#include "research/OpenSearch.h"
#include "research/Suggestions.h"
#include "table/KeywordTableModel.h"

namespace zanthe {

namespace {

// Negative tags mark result-table pages; autocomplete tags are queryIndex * sources + source,
// never below zero, so the two kinds cannot collide.
constexpr qint64 FirstPageTag = -1;
constexpr qint64 AnswerPageTag = -2;

// Joins the texts as quoted items: {a, b c} gives "a", "b c" with the quotes; an empty list gives
// an empty array.
QByteArray quotedList(const QByteArrayList& texts)
{
    QByteArray out;
    for (const QByteArray& text : texts)
        out += (out.isEmpty() ? "\"" : ", \"") + text + '"';
    return out;
}

} // namespace

// The queue is parented to this run, so it is deleted with the run and its signals cannot outlive
// it.
SuggestionRun::SuggestionRun(KeywordTableModel& table, std::shared_ptr<HttpSession> session,
                             Settings settings, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_settings(std::move(settings))
    , m_queue(new RequestQueue(std::move(session), m_settings.pacing, this))
{
    connect(m_queue, &RequestQueue::answered, this, &SuggestionRun::pageArrived);
    connect(m_queue, &RequestQueue::waiting, this,
            [this](const RequestQueue::Request&, qint64 ms, const FetchFailure& failure) {
                emit waiting(RequestQueue::waitText(tr("The suggestion service"), ms, failure));
            });
    connect(m_queue, &RequestQueue::skipped, this, &SuggestionRun::requestSkipped);
    connect(m_queue, &RequestQueue::finished, this, &SuggestionRun::queueEnded);
}

SuggestionRun::Settings SuggestionRun::settingsFrom(const ServicesConfig& services,
                                                    const Endpoints& endpoints,
                                                    const QByteArray& seed)
{
    Settings settings;
    settings.serviceBase = endpoints.suggest;
    settings.service = services.suggest;
    settings.seed = seed;
    settings.pacing = services.requests.pacing;
    return settings;
}

void SuggestionRun::start()
{
    // Kept so a failure can report how many rows this run added, not how many the table holds.
    m_rowsAtStart = m_table.count();
    const SuggestService& service = m_settings.service;
    const auto filled = [&service](const QByteArray& url) {
        return fillPlaceholders(url, service.language, service.country);
    };
    // [Suggest] goes in first, so when it is an autocomplete source it is index 0 and its tooltip
    // name is MainSourceName.
    if (service.format != SuggestFormat::Table)
        m_sources << Source{MainSourceName, filled(m_settings.serviceBase), service.format,
                            service.key,    parseJsonPath(service.path),    service.headers};
    // A [Suggest] left as the result table is not asked beside autocomplete
    // sources: its security image would hold them all.
    for (const SuggestSource& named : service.namedSources)
        m_sources << Source{named.name, filled(named.url),         named.format,
                            named.key,  parseJsonPath(named.path), named.headers};
    // No autocomplete source: one request for the result-table page, whose later pages and
    // challenge answers follow from tablePageArrived().
    if (m_sources.isEmpty()) {
        m_queue->add(suggestionRequestUrl(filled(m_settings.serviceBase), m_settings.seed),
                     FirstPageTag, service.headers);
        m_queue->start();
        return;
    }
    // With several sources one that fails costs its own phrases only.
    m_queue->setSkipsFailedRequests(m_sources.size() > 1);
    // Each seed query's key is recorded so a found phrase equal to one of them is not asked a
    // second time.
    const QByteArrayList queries = suggestionQueries(m_settings.seed, service.expand);
    for (const QByteArray& query : queries) {
        m_asked.insert(phraseKey(query));
        m_queries << query;
        ask(m_queries.size() - 1);
    }
    // Queries with an index below this count are first level; only their phrases may be asked
    // again.
    m_firstLevelQueries = m_queries.size();
    // Second-level requests are added only as phrases arrive, so the queue is told up front to
    // plan for the bound.
    if (service.depth > 1)
        m_queue->planAtLeast(service.maxRequests);
    m_queue->start();
}

// Asks every source that is still asked; a request's tag is its query and
// its source.
void SuggestionRun::ask(qsizetype queryIndex)
{
    // The tag packs both indexes: with 3 sources, query 4 to source 2 is tag 4 * 3 + 2 = 14. Once
    // m_requestsAdded reaches MaxRequests, no further source or query is added, so a late query
    // may reach only some sources.
    for (qsizetype s = 0; s < m_sources.size(); ++s) {
        const Source& source = m_sources[s];
        if (source.failed || m_requestsAdded >= m_settings.service.maxRequests)
            continue;
        ++m_requestsAdded;
        m_queue->add(openSearchRequestUrl(source.url, source.key, m_queries[queryIndex]),
                     queryIndex * m_sources.size() + s, source.headers);
    }
}

void SuggestionRun::stop()
{
    m_queue->stop();
}

void SuggestionRun::answerChallenge(const QByteArray& password, const QByteArray& randomValue,
                                    const QByteArray& seedValue)
{
    // A challenge answered after the run ended is ignored.
    if (!m_queue->isRunning())
        return;
    m_queue->add(answerRequestUrl(m_settings.serviceBase, password, randomValue, seedValue),
                 AnswerPageTag, m_settings.service.headers);
    // Resumes the queue that tablePageArrived() held for the challenge.
    m_queue->release();
}

void SuggestionRun::giveUp()
{
    if (!m_queue->isRunning())
        return;
    // Read by queueEnded() so the run reports itself aborted rather than completed.
    m_gaveUp = true;
    m_queue->release(); // nothing left to ask: the run ends
}

void SuggestionRun::pageArrived(const RequestQueue::Request& request, const QByteArray& page)
{
    // Negative tags are result-table pages; AnswerPageTag marks the page that follows a challenge
    // answer.
    if (request.tag < 0) {
        tablePageArrived(page, request.tag == AnswerPageTag);
        return;
    }
    autocompleteArrived(request, page);
}

void SuggestionRun::autocompleteArrived(const RequestQueue::Request& request,
                                        const QByteArray& page)
{
    // Undoes ask()'s packing: tag 14 with 3 sources gives source 14 % 3 = 2 and query 14 / 3 = 4.
    const qsizetype sourceIndex = request.tag % m_sources.size();
    const qsizetype queryIndex = request.tag / m_sources.size();
    const Source& source = m_sources[sourceIndex];
    const QByteArray& query = m_queries.at(queryIndex);
    const OpenSearchAnswer answer = source.format == SuggestFormat::Json
                                        ? readJsonPhrases(page, source.path)
                                        : parseOpenSearchAnswer(page);
    if (!answer.ok) {
        // One odd answer costs its query, not the run.
        m_skipped << query;
        // Kept twice: the plain list feeds the single-source end sentence, the pairs the
        // per-source grouping of endOfAutocompleteRun().
        m_skippedAnswers.append({sourceIndex, query});
        if (m_sources.size() > 1)
            emit statusChanged(
                tr("Skipped the answer of %1 for \"%2\": %3.")
                    .arg(QString::fromUtf8(source.name), QString::fromUtf8(query), answer.error)
                    .toUtf8());
        else
            emit statusChanged(tr("Skipped the answer for \"%1\": %2.")
                                   .arg(QString::fromUtf8(query), answer.error)
                                   .toUtf8());
        return;
    }
    ++m_answersRead;
    m_tooLong += answer.tooLong;
    for (const QByteArray& phrase : answer.phrases)
        addPhrase(phrase, sourceIndex, queryIndex < m_firstLevelQueries);
}

// A phrase already found only gains the new source's name, once, and its tooltip is rewritten,
// e.g. "Sources: Suggest, B". A new phrase becomes a row numbered one past the current count, and
// the row's id is kept rather than its position, because rows may move or go.
void SuggestionRun::addPhrase(const QByteArray& phrase, qsizetype sourceIndex, bool fromFirstLevel)
{
    const QByteArray& sourceName = m_sources[sourceIndex].name;
    const QByteArray key = phraseKey(phrase);
    const auto tipFor = [](const Found& found) {
        return tr("Sources: %1").arg(QString::fromUtf8(found.sources.join(", ")));
    };
    if (const auto known = m_found.find(key); known != m_found.end()) {
        if (known->sources.contains(sourceName))
            return;
        known->sources << sourceName;
        const int position = m_table.positionOf(known->row);
        // NoPosition means the row is no longer in the table, so there is no tooltip to update.
        if (position != RowStore::NoPosition)
            m_table.setKeywordTip(position, tipFor(*known));
        return;
    }
    const int position = m_table.count();
    m_table.appendRow(QByteArray::number(position + 1), {phrase, {}, {}, {}, {}});
    Found found{phrase, m_table.rowId(position), {sourceName}};
    m_table.setKeywordTip(position, tipFor(found));
    m_found.insert(key, found);
    emit rowsAdded(m_table.count());
    // The second level: each phrase found once more, within the bound.
    if (m_settings.service.depth > 1 && fromFirstLevel && !m_asked.contains(key) &&
        m_requestsAdded < m_settings.service.maxRequests) {
        m_asked.insert(key);
        m_queries << phrase;
        ask(m_queries.size() - 1);
    }
}

void SuggestionRun::requestSkipped(const RequestQueue::Request& request,
                                   const RequestQueue::Failure& failure)
{
    const qsizetype count = m_sources.size();
    // Only the first failure of a source counts; later skipped requests of a source already marked
    // failed change nothing.
    const qsizetype sourceIndex = request.tag % count;
    Source& source = m_sources[sourceIndex];
    if (source.failed)
        return;
    // A source that failed once would most likely fail its other requests
    // too, each after its retries.
    source.failed = true;
    m_sourceFailures << QStringLiteral("%1: %2").arg(QString::fromUtf8(source.name),
                                                     failure.where());
    // Removes the source's queued requests by the same modulus that ask() packed into the tag.
    m_queue->dropWaiting([count, sourceIndex](const RequestQueue::Request& r) {
        return r.tag % count == sourceIndex;
    });
    emit statusChanged(tr("%1 failed (%2); the other sources go on.")
                           .arg(QString::fromUtf8(source.name), failure.reason)
                           .toUtf8());
}

// Builds the end sentence of a multi-source run, e.g. Skipped answers that are not suggestion
// lists: B for "seed a", "seed b". Failure sentences follow; with neither, the plain completion
// text.
QByteArray SuggestionRun::endOfAutocompleteRun() const
{
    QStringList sentences;
    if (!m_skippedAnswers.isEmpty()) {
        // Grouped by source, in the order the sources are listed.
        QStringList groups;
        for (qsizetype s = 0; s < m_sources.size(); ++s) {
            QByteArrayList queries;
            for (const auto& [source, query] : m_skippedAnswers)
                if (source == s)
                    queries << query;
            if (!queries.isEmpty())
                groups << tr("%1 for %2")
                              .arg(QString::fromUtf8(m_sources[s].name),
                                   QString::fromUtf8(quotedList(queries)));
        }
        sentences << tr("Skipped answers that are not suggestion lists: %1.")
                         .arg(groups.join(QStringLiteral("; ")));
    }
    if (!m_sourceFailures.isEmpty())
        sentences << tr("Not asked further after a failure: %1. The other sources' phrases are "
                        "in the table.")
                         .arg(m_sourceFailures.join(QStringLiteral("; ")));
    return sentences.isEmpty() ? runText(RunCompletedText)
                               : sentences.join(QLatin1Char(' ')).toUtf8();
}

void SuggestionRun::tablePageArrived(const QByteArray& page, bool answered)
{
    // The answered flag becomes challengeAsked's `again`, telling the user the previous characters
    // were wrong.
    if (isChallengePage(page)) {
        // The run waits for the characters (or for the user to give up).
        m_queue->hold();
        emit challengeAsked(page, answered);
        return;
    }
    int tooLong = 0;
    // A page that yields no rows and no over-long phrases is taken as having no results table;
    // rows all left out for length are not.
    if (parseSuggestionTable(
            page, m_table, [this](int rowCount) { emit rowsAdded(rowCount); }, &tooLong) == 0 &&
        tooLong == 0)
        m_noTable = true;
    m_tooLong += tooLong;
}

void SuggestionRun::queueEnded(RequestQueue::End end)
{
    // Reset so an earlier run's failure text or nothingRead cannot carry over.
    m_outcome = {};
    m_outcome.end = end;
    switch (end) {
    case RequestQueue::End::Done:
        // The order decides which sentence wins: giving up first, then the multi-source summary,
        // then one source's skipped queries, then a missing table.
        if (m_gaveUp)
            m_outcome.status = runText(RunAbortedText);
        else if (m_sources.size() > 1)
            m_outcome.status = endOfAutocompleteRun();
        else if (!m_skipped.isEmpty())
            m_outcome.status = tr("Skipped answers that are not suggestion lists, for %1.")
                                   .arg(QString::fromUtf8(quotedList(m_skipped)))
                                   .toUtf8();
        else if (m_noTable)
            m_outcome.status = tr(NoTableText).toUtf8();
        else
            m_outcome.status = runText(RunCompletedText);
        // Only autocomplete runs can set this; a result-table run reads pages, not answers.
        m_outcome.nothingRead = !m_sources.isEmpty() && m_answersRead == 0;
        break;
    case RequestQueue::End::Stopped:
        m_outcome.status = runText(RunAbortedText);
        break;
    case RequestQueue::End::Failed: {
        const RequestQueue::Failure& failure = m_queue->failure();
        m_outcome.status = failure.status();
        // done() + 1 is the request that failed, e.g. after 40 done it reports request 41 of the
        // planned count.
        m_outcome.failure =
            tr("Gather Keywords stopped at request %1 of %2: %3. The %4 phrases found so far are "
               "in the table.")
                .arg(QString::number(m_queue->done() + 1), QString::number(m_queue->planned()),
                     failure.where(), QString::number(m_table.count() - m_rowsAtStart));
        break;
    }
    }
    // Over-long phrases are reported whatever way the run ended.
    if (m_tooLong > 0)
        m_outcome.status += ' ' + tr(TooLongText).arg(m_tooLong).toUtf8();
    emit finished();
}

} // namespace zanthe
