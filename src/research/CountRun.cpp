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
        if (columns.isCount(c) && table.rows().text(row, c - 1).isEmpty())
            return false;
    return true;
}

bool hasAnyCount(const KeywordTableModel& table, int row)
{
    const ColumnSet& columns = table.columns();
    for (int c = ColumnSet::FirstEngineColumn; c < columns.count(); ++c)
        if (columns.isCount(c) && !table.rows().text(row, c - 1).isEmpty())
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
    // no column for, or that services.ini refused, is not asked.
    if (m_settings.engines.size() > size_t(ColumnSet::MaxEngines))
        m_settings.engines.resize(size_t(ColumnSet::MaxEngines));
    for (const SearchEngine& engine : m_settings.engines) {
        const int column = m_table.columns().columnOf(engine.name);
        m_texts.push_back(m_table.columns().isCount(column) &&
                                  column >= ColumnSet::FirstEngineColumn && !engine.refused
                              ? column - 1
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
    // One pass over the rows, a few bytes each: the requests themselves are
    // made as they are sent (nextRequest), so that a run of a million rows
    // starts at once and holds no more than the table.
    const int count = m_table.count();
    std::vector<int> requests(m_settings.engines.size());
    std::vector<bool> listed(static_cast<size_t>(count));
    const auto plan = [&](int row) {
        // A position twice, or one past the table, is asked once or never.
        if (row < 0 || row >= count || listed[size_t(row)])
            return;
        listed[size_t(row)] = true;
        Cells cells = 0;
        for (size_t e = 0; e < m_settings.engines.size(); ++e) {
            if (m_texts[e] < 0 ||
                (m_settings.onlyMissing && !m_table.rows().text(row, m_texts[e]).isEmpty()))
                continue;
            cells |= Cells(1u << e);
            ++requests[e];
        }
        m_asked.push_back(m_table.rowId(row));
        m_unanswered.push_back(cells);
        m_rowsPlanned += cells != 0 ? 1 : 0;
    };
    if (m_settings.rows.empty()) {
        m_asked.reserve(size_t(count));
        m_unanswered.reserve(size_t(count));
        for (int row = 0; row < count; ++row)
            plan(row);
    } else {
        for (const int row : m_settings.rows)
            plan(row);
    }
    m_settings.rows = {};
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
    for (; cursor.asked < m_asked.size(); ++cursor.asked, cursor.engine = 0) {
        // A row deleted meanwhile is not asked.
        const int row = positionOf(cursor.asked);
        if (row == RowStore::NoPosition)
            continue;
        while (cursor.engine < cursor.engines.size()) {
            const size_t e = cursor.engines[cursor.engine++];
            if ((m_unanswered[cursor.asked] & (1u << e)) == 0)
                continue;
            const QByteArray keyword = m_table.text(row, KeywordTableModel::KeywordText);
            return RequestQueue::Request{
                searchUrl(m_settings.engines[e], keyword, m_settings.broadSearch),
                qint64(cursor.asked) * TagsPerRow + qint64(e), m_settings.engines[e].headers};
        }
    }
    return std::nullopt;
}

int CountRun::positionOf(size_t asked) const
{
    return asked < m_asked.size() ? m_table.positionOf(m_asked[asked]) : RowStore::NoPosition;
}

void CountRun::stop()
{
    m_queue->stop();
}

void CountRun::pageArrived(const RequestQueue::Request& request, const QByteArray& page)
{
    const auto asked = size_t(request.tag / TagsPerRow);
    const size_t e = size_t(request.tag % TagsPerRow);
    if (asked >= m_unanswered.size())
        return;
    const SearchEngine& engine = m_settings.engines[e];
    const CountRead answer = readEngineAnswer(page, engine);
    const QByteArray& count = answer.count;
    ++m_pages[e];
    Cells& cells = m_unanswered[asked];
    const bool rowDone = cells == (1u << e);
    cells &= Cells(~(1u << e));
    // The row may have moved since it was asked (a sort): the answer goes
    // where it is now; a row deleted meanwhile takes none.
    const int row = positionOf(asked);
    if (row != RowStore::NoPosition) {
        // An engine that gives links replaces the row's old ones, with none
        // when this answer names none.
        if (gathersLinks(engine))
            m_table.setLinks(row, m_texts[e], answer.links);
        m_table.setText(row, m_texts[e], count);
        if (count.isEmpty())
            m_table.setCellNote(row, m_texts[e],
                                answer.why.isEmpty() ? tr(NoCountNote)
                                                     : tr(NoJsonCountNote).arg(answer.why));
    }
    if (count.isEmpty())
        ++m_pagesWithout[e];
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
        const int row = positionOf(size_t(failure.request.tag / TagsPerRow));
        const size_t e = size_t(failure.request.tag % TagsPerRow);
        if (row != RowStore::NoPosition)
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
    std::vector<KeywordTableModel::CellBits> cells(size_t(m_table.count()), 0);
    for (size_t asked = 0; asked < m_unanswered.size(); ++asked) {
        if (m_unanswered[asked] == 0)
            continue;
        const int row = positionOf(asked);
        if (row == RowStore::NoPosition)
            continue;
        for (size_t e = 0; e < m_settings.engines.size(); ++e) {
            if (m_unanswered[asked] & (1u << e))
                cells[size_t(row)] |= KeywordTableModel::CellBits(1u << m_texts[e]);
        }
    }
    m_table.markCells(cells, tr(NotAskedNote));
}

QString CountRun::failureText() const
{
    const RequestQueue::Failure& failure = m_queue->failure();
    const auto at = size_t(failure.request.tag / TagsPerRow);
    int complete = 0;
    for (size_t asked = 0; asked < m_asked.size(); ++asked) {
        const int row = positionOf(asked);
        if (row != RowStore::NoPosition)
            complete += hasEveryCount(m_table, row) ? 1 : 0;
    }
    return tr("Gather Data stopped at row %1 of %2: %3. %4 of the rows have all their counts; "
              "Gather Data again asks only the rest.")
        .arg(QString::number(at + 1), QString::number(m_asked.size()), failure.where(),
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
