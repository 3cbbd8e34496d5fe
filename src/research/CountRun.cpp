#include "CountRun.h"

#include "table/KeywordTableModel.h"

#include <algorithm>

namespace zanthe {

namespace {

std::vector<int> allRows(const KeywordTableModel& table, const std::vector<int>& rows)
{
    if (!rows.empty())
        return rows;
    std::vector<int> every(size_t(table.count()));
    for (int i = 0; i < table.count(); ++i)
        every[size_t(i)] = i;
    return every;
}

bool hasCount(const KeywordTableModel& table, int row, const SearchEngine& engine)
{
    return !table.rows().text(row, engine.text).isEmpty();
}

} // namespace

CountRun::CountRun(KeywordTableModel& table, std::shared_ptr<HttpSession> session,
                   Settings settings, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_settings(std::move(settings))
    , m_queue(new RequestQueue(std::move(session), m_settings.pacing, this))
{
    connect(m_queue, &RequestQueue::answered, this, &CountRun::pageArrived);
    connect(m_queue, &RequestQueue::waiting, this,
            [this](const RequestQueue::Request& request, qint64 ms, const FetchFailure& failure) {
                const SearchEngine& engine = m_settings.engines[size_t(request.tag % TagsPerRow)];
                emit waiting(RequestQueue::waitText(QString::fromUtf8(engine.name), ms, failure));
            });
    connect(m_queue, &RequestQueue::finished, this, &CountRun::queueEnded);
}

CountRun::Settings CountRun::settingsFrom(const ServicesConfig& services,
                                          const Endpoints& endpoints, bool broadSearch)
{
    Settings settings;
    settings.endpoints = endpoints;
    settings.engines = services.engines;
    settings.broadSearch = broadSearch;
    settings.pacing = services.requests.pacing;
    return settings;
}

int CountRun::rowsMissingCounts(const KeywordTableModel& table, const std::vector<int>& rows)
{
    int missing = 0;
    for (const int row : allRows(table, rows)) {
        for (const SearchEngine& engine : searchEngines()) {
            if (!hasCount(table, row, engine)) {
                ++missing;
                break;
            }
        }
    }
    return missing;
}

bool CountRun::anyCount(const KeywordTableModel& table, const std::vector<int>& rows)
{
    for (const int row : allRows(table, rows)) {
        for (const SearchEngine& engine : searchEngines()) {
            if (hasCount(table, row, engine))
                return true;
        }
    }
    return false;
}

void CountRun::start()
{
    m_settings.rows = allRows(m_table, m_settings.rows);
    m_requestsLeft.assign(size_t(m_table.count()), 0);
    m_unanswered.assign(size_t(m_table.count()), 0);
    // Row by row, engine by engine; each host keeps its own line, so the
    // engines are asked side by side.
    for (const int row : m_settings.rows) {
        if (row < 0 || row >= m_table.count())
            continue;
        const QByteArray keyword = m_table.text(row, KeywordTableModel::KeywordText);
        for (size_t e = 0; e < m_settings.engines.size(); ++e) {
            const SearchEngine& engine = m_settings.engines[e];
            if (m_settings.onlyMissing && hasCount(m_table, row, engine))
                continue;
            m_queue->add(searchUrl(m_settings.endpoints, engine, keyword, m_settings.broadSearch),
                         qint64(row) * TagsPerRow + qint64(e));
            m_rowsPlanned += m_requestsLeft[size_t(row)]++ == 0 ? 1 : 0;
            m_unanswered[size_t(row)] |= quint8(1u << e);
        }
    }
    emit rowsProgressed(0, m_rowsPlanned);
    m_queue->start();
}

void CountRun::stop()
{
    m_queue->stop();
}

void CountRun::pageArrived(const RequestQueue::Request& request, const QByteArray& page)
{
    const int row = int(request.tag / TagsPerRow);
    const size_t e = size_t(request.tag % TagsPerRow);
    // Rows do not move during a run (the window keeps its table still); a
    // row that went anyway is left alone.
    if (row >= m_table.count())
        return;
    const SearchEngine& engine = m_settings.engines[e];
    const QByteArray count = readEngineCount(page, engine);
    ++m_pages[e];
    if (size_t(row) < m_unanswered.size())
        m_unanswered[size_t(row)] &= quint8(~(1u << e));
    m_table.setText(row, engine.text, count);
    if (count.isEmpty()) {
        ++m_pagesWithout[e];
        m_table.setCellNote(row, engine.text, tr(NoCountNote));
    }
    if (size_t(row) < m_requestsLeft.size() && --m_requestsLeft[size_t(row)] == 0)
        emit rowsProgressed(++m_rowsDone, m_rowsPlanned);
}

void CountRun::queueEnded(RequestQueue::End end)
{
    m_outcome = {};
    m_outcome.end = end;
    m_outcome.noCountNotice = noCountText();
    // The failed cell's own note (below) replaces this one.
    if (end != RequestQueue::End::Done)
        noteCellsNotReached();
    switch (end) {
    case RequestQueue::End::Done:
        m_outcome.status = m_outcome.noCountNotice.isEmpty() ? runText(RunCompletedText)
                                                             : m_outcome.noCountNotice.toUtf8();
        break;
    case RequestQueue::End::Stopped:
        m_outcome.status = runText(RunAbortedText);
        break;
    case RequestQueue::End::Failed: {
        const RequestQueue::Failure& failure = m_queue->failure();
        const int row = int(failure.request.tag / TagsPerRow);
        const SearchEngine& engine = m_settings.engines[size_t(failure.request.tag % TagsPerRow)];
        if (row < m_table.count())
            m_table.setCellNote(row, engine.text, failure.reason);
        m_outcome.status = failure.status();
        m_outcome.failure = failureText();
        break;
    }
    }
    emit finished();
}

void CountRun::noteCellsNotReached()
{
    // An empty cell or an old count would otherwise pass for this run's
    // answer. The bits are the engines' text indexes, as the table keeps them.
    std::vector<quint8> cells(m_unanswered.size(), 0);
    for (size_t row = 0; row < m_unanswered.size(); ++row) {
        for (size_t e = 0; m_unanswered[row] != 0 && e < m_settings.engines.size(); ++e) {
            if (m_unanswered[row] & (1u << e))
                cells[row] |= quint8(1u << m_settings.engines[e].text);
        }
    }
    m_table.markCells(cells, tr(NotAskedNote));
}

QString CountRun::failureText() const
{
    const RequestQueue::Failure& failure = m_queue->failure();
    const int row = int(failure.request.tag / TagsPerRow);
    const auto at = std::find(m_settings.rows.begin(), m_settings.rows.end(), row);
    const int runRow = int(at - m_settings.rows.begin()) + 1;
    int complete = 0;
    for (const int r : m_settings.rows) {
        if (r >= m_table.count())
            continue;
        bool all = true;
        for (const SearchEngine& engine : m_settings.engines)
            all = all && hasCount(m_table, r, engine);
        complete += all ? 1 : 0;
    }
    return tr("Gather Data stopped at row %1 of %2: %3. %4 of the rows have all their counts; "
              "Gather Data again asks only the rest.")
        .arg(QString::number(runRow), QString::number(m_settings.rows.size()), failure.where(),
             QString::number(complete));
}

QString CountRun::noCountText() const
{
    QStringList parts;
    bool allOfOne = false;
    for (size_t e = 0; e < m_settings.engines.size(); ++e) {
        if (m_pagesWithout[e] == 0)
            continue;
        parts << tr("%1 showed no count on %2 of %3 pages")
                     .arg(QString::fromUtf8(m_settings.engines[e].name))
                     .arg(m_pagesWithout[e])
                     .arg(m_pages[e]);
        allOfOne = allOfOne || m_pagesWithout[e] == m_pages[e];
    }
    if (parts.isEmpty())
        return {};
    // Every page of an engine without its markers: its page has most likely
    // changed; a few: those keywords may simply have no results.
    return parts.join(QStringLiteral("; ")) +
           (allOfOne ? tr("; its page may have changed (see docs/services.md).")
                     : QStringLiteral("."));
}

} // namespace zanthe
