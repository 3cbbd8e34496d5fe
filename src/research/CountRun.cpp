#include "CountRun.h"

#include "table/KeywordTableModel.h"

#include <algorithm>

namespace zanthe {

namespace {

// Calls `visit` with each of `rows` (every row when empty) until it returns
// false.
template <typename Visit>
void forEachRow(const KeywordTableModel& table, const std::vector<int>& rows, Visit visit)
{
    if (rows.empty()) {
        for (int row = 0; row < table.count(); ++row)
            if (!visit(row))
                return;
        return;
    }
    for (const int row : rows)
        if (!visit(row))
            return;
}

// Whether the row has a count in every engine column of the table.
bool hasEveryCount(const KeywordTableModel& table, int row)
{
    const ColumnSet& columns = table.columns();
    for (int c = ColumnSet::FirstEngineColumn; c < columns.count(); ++c)
        if (table.rows().text(row, c - 1).isEmpty())
            return false;
    return true;
}

bool hasAnyCount(const KeywordTableModel& table, int row)
{
    const ColumnSet& columns = table.columns();
    for (int c = ColumnSet::FirstEngineColumn; c < columns.count(); ++c)
        if (!table.rows().text(row, c - 1).isEmpty())
            return true;
    return false;
}

} // namespace

CountRun::CountRun(KeywordTableModel& table, std::shared_ptr<HttpSession> session,
                   Settings settings, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_settings(std::move(settings))
    , m_queue(new RequestQueue(std::move(session), m_settings.pacing, this))
{
    // Each engine writes to the column of its name; an engine the table has
    // no column for is not asked.
    if (m_settings.engines.size() > size_t(ColumnSet::MaxEngines))
        m_settings.engines.resize(size_t(ColumnSet::MaxEngines));
    for (const SearchEngine& engine : m_settings.engines) {
        const int column = m_table.columns().columnOf(engine.name);
        m_texts.push_back(
            m_table.columns().isCount(column) && column >= ColumnSet::FirstEngineColumn ? column - 1
                                                                                        : -1);
    }
    m_pages.assign(m_settings.engines.size(), 0);
    m_pagesWithout.assign(m_settings.engines.size(), 0);
    connect(m_queue, &RequestQueue::answered, this, &CountRun::pageArrived);
    connect(m_queue, &RequestQueue::waiting, this,
            [this](const RequestQueue::Request& request, qint64 ms, const FetchFailure& failure) {
                const SearchEngine& engine = m_settings.engines[size_t(request.tag % TagsPerRow)];
                emit waiting(RequestQueue::waitText(QString::fromUtf8(engine.name), ms, failure));
            });
    connect(m_queue, &RequestQueue::finished, this, &CountRun::queueEnded);
}

CountRun::Settings CountRun::settingsFrom(const ServicesConfig& services, bool broadSearch)
{
    Settings settings;
    settings.engines = services.engines;
    settings.broadSearch = broadSearch;
    settings.pacing = services.requests.pacing;
    return settings;
}

int CountRun::rowsMissingCounts(const KeywordTableModel& table, const std::vector<int>& rows)
{
    int missing = 0;
    forEachRow(table, rows, [&](int row) {
        missing += hasEveryCount(table, row) ? 0 : 1;
        return true;
    });
    return missing;
}

bool CountRun::anyCount(const KeywordTableModel& table, const std::vector<int>& rows)
{
    bool any = false;
    forEachRow(table, rows, [&](int row) {
        any = hasAnyCount(table, row);
        return !any;
    });
    return any;
}

void CountRun::start()
{
    if (std::exchange(m_started, true))
        return;
    feedHosts(planCells());
    emit rowsProgressed(0, m_rowsPlanned);
    m_queue->start();
}

std::vector<int> CountRun::planCells()
{
    // One pass over the rows, a byte each: the requests themselves are made
    // as they are sent (nextRequest), so that a run of a million rows starts
    // at once and holds no more than the table.
    const int count = m_table.count();
    m_unanswered.assign(size_t(count), 0);
    std::vector<int> requests(m_settings.engines.size());
    const auto plan = [&](int row) {
        // A position twice, or one past the table, is asked once or never.
        if (row < 0 || row >= count || m_unanswered[size_t(row)] != 0)
            return false;
        Cells cells = Listed;
        for (size_t e = 0; e < m_settings.engines.size(); ++e) {
            if (m_texts[e] < 0 ||
                (m_settings.onlyMissing && !m_table.rows().text(row, m_texts[e]).isEmpty()))
                continue;
            cells |= Cells(1u << e);
            ++requests[e];
        }
        m_unanswered[size_t(row)] = cells;
        m_rowsPlanned += (cells & EngineBits) != 0 ? 1 : 0;
        return true;
    };
    m_everyRow = m_settings.rows.empty();
    if (m_everyRow) {
        for (int row = 0; row < count; ++row)
            plan(row);
    } else {
        std::vector<int>& rows = m_settings.rows;
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int row) { return !plan(row); }),
                   rows.end());
    }
    return requests;
}

void CountRun::feedHosts(const std::vector<int>& requests)
{
    // Each host keeps its own line, so the engines are asked side by side;
    // engines sharing a host take turns row by row.
    QByteArrayList hosts;
    for (size_t e = 0; e < m_settings.engines.size(); ++e) {
        // The host is the engine's base address's: the keyword only follows
        // its path.
        const QByteArray host =
            RequestQueue::hostOf(searchUrl(m_settings.engines[e], {}, m_settings.broadSearch));
        const qsizetype at = hosts.indexOf(host);
        if (at >= 0) {
            m_cursors[size_t(at)].engines.push_back(e);
            continue;
        }
        hosts << host;
        m_cursors.push_back({{e}});
    }
    for (size_t i = 0; i < m_cursors.size(); ++i) {
        int count = 0;
        for (const size_t e : m_cursors[i].engines)
            count += requests[e];
        m_queue->addFeed(hosts[qsizetype(i)], count,
                         [this, i] { return nextRequest(m_cursors[i]); });
    }
}

std::optional<RequestQueue::Request> CountRun::nextRequest(Cursor& cursor)
{
    for (; cursor.position < rowCount(); ++cursor.position, cursor.engine = 0) {
        const int row = rowAt(cursor.position);
        // Rows do not move during a run; one that went anyway is not asked.
        if (row >= m_table.count())
            continue;
        while (cursor.engine < cursor.engines.size()) {
            const size_t e = cursor.engines[cursor.engine++];
            if ((m_unanswered[size_t(row)] & (1u << e)) == 0)
                continue;
            const QByteArray keyword = m_table.text(row, KeywordTableModel::KeywordText);
            return RequestQueue::Request{
                searchUrl(m_settings.engines[e], keyword, m_settings.broadSearch),
                qint64(row) * TagsPerRow + qint64(e)};
        }
    }
    return std::nullopt;
}

size_t CountRun::rowCount() const
{
    return m_everyRow ? m_unanswered.size() : m_settings.rows.size();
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
    if (row >= m_table.count() || size_t(row) >= m_unanswered.size())
        return;
    const SearchEngine& engine = m_settings.engines[e];
    const QByteArray count = readEngineCount(page, engine);
    ++m_pages[e];
    Cells& cells = m_unanswered[size_t(row)];
    const bool rowDone = (cells & EngineBits) == (1u << e);
    cells &= Cells(~(1u << e));
    m_table.setText(row, m_texts[e], count);
    if (count.isEmpty()) {
        ++m_pagesWithout[e];
        m_table.setCellNote(row, m_texts[e], tr(NoCountNote));
    }
    if (rowDone)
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
        const size_t e = size_t(failure.request.tag % TagsPerRow);
        if (row < m_table.count())
            m_table.setCellNote(row, m_texts[e], failure.reason);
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
    std::vector<KeywordTableModel::CellBits> cells(m_unanswered.size(), 0);
    for (size_t row = 0; row < m_unanswered.size(); ++row) {
        for (size_t e = 0; m_unanswered[row] != 0 && e < m_settings.engines.size(); ++e) {
            if (m_unanswered[row] & (1u << e))
                cells[row] |= KeywordTableModel::CellBits(1u << m_texts[e]);
        }
    }
    m_table.markCells(cells, tr(NotAskedNote));
}

QString CountRun::failureText() const
{
    const RequestQueue::Failure& failure = m_queue->failure();
    const int row = int(failure.request.tag / TagsPerRow);
    size_t at = size_t(row);
    if (!m_everyRow)
        at = size_t(std::find(m_settings.rows.begin(), m_settings.rows.end(), row) -
                    m_settings.rows.begin());
    int complete = 0;
    for (size_t position = 0; position < rowCount(); ++position) {
        const int r = rowAt(position);
        if (r >= m_table.count())
            continue;
        complete += hasEveryCount(m_table, r) ? 1 : 0;
    }
    return tr("Gather Data stopped at row %1 of %2: %3. %4 of the rows have all their counts; "
              "Gather Data again asks only the rest.")
        .arg(QString::number(at + 1), QString::number(rowCount()), failure.where(),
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
