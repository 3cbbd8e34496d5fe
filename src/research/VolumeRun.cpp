/*
 * Asks a volume service for the monthly searches of table rows and writes the answers back into
 * those rows. start() picks the rows through forEachRow and asksRow and keeps their RowIds in
 * m_asked, with m_pending marking each as unanswered; the RequestQueue then pulls one batch at a
 * time from nextRequest(), tagging each request with its batch index. Each answer comes back
 * through pageArrived() (or noteBatch() when it cannot be read), which finds the batch's rows
 * again from that tag and writes to them through positionOf(), since rows may be sorted or deleted
 * meanwhile. queueEnded() builds the Outcome once the queue reports its end.
 */
#include "VolumeRun.h"

#include "research/JsonPath.h"
#include "research/SearchCounts.h"
#include "table/KeywordTableModel.h"
#include "web/QueryEncoding.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace zanthe {

namespace {

// A CPC or competition given as text: short and on one line, or not taken.
constexpr qsizetype MaxFigureBytes = 64;

// The Searches cell must be empty, so a row already holding any text there, "0" included, is not
// asked again.
bool asksRow(const KeywordTableModel& table, int row)
{
    return table.text(row, KeywordTableModel::SearchesText).isEmpty() &&
           !table.text(row, KeywordTableModel::KeywordText).trimmed().isEmpty();
}

// With no positions given, every row is visited in table order; otherwise the given order is kept.
// Example: rows {3, 1, 3, 9} in a 5-row table visit 3, then 1.
template <typename Visit>
void forEachRow(const KeywordTableModel& table, const std::vector<int>& rows, Visit visit)
{
    if (rows.empty()) {
        for (int row = 0; row < table.count(); ++row)
            visit(row);
        return;
    }
    std::vector<bool> seen(size_t(table.count()));
    for (const int row : rows) {
        // A position twice, or one past the table, is asked once or never.
        if (row < 0 || row >= table.count() || seen[size_t(row)])
            continue;
        seen[size_t(row)] = true;
        visit(row);
    }
}

// Quotes inside the path are not escaped; the text only goes into notes.
QString quoted(const QByteArray& path)
{
    return QStringLiteral("\"%1\"").arg(QString::fromUtf8(path));
}

// The one value a path without "[]" reaches in an item; why not, when none.
std::optional<QJsonValue> valueAt(const QJsonValue& item, const QByteArray& path, QString& why)
{
    // When the path fails, `why` takes the reach's own error; when it succeeds but reaches
    // nothing, it names the path. Of several values, only the first is used.
    const JsonReach reach = reachJsonValue(item, parseJsonPath(path));
    if (!reach.ok() || reach.values.isEmpty()) {
        why = reach.ok() ? QStringLiteral("nothing at %1").arg(quoted(path)) : reach.error;
        return std::nullopt;
    }
    return reach.values.front();
}

// The monthly searches: a whole number, or text a page would print as one.
QByteArray volumeOf(const QJsonValue& value)
{
    // toInteger gives -1 for a double that is not a whole number, so 1234.5 and negative numbers
    // both give an empty volume.
    if (value.isDouble()) {
        const qint64 n = value.toInteger(-1);
        return n < 0 ? QByteArray() : QByteArray::number(n);
    }
    if (value.isString()) {
        // The trimmed text is kept as the service wrote it, not reformatted as a number.
        const QByteArray text = value.toString().toUtf8().trimmed();
        if (looksLikeCount(text))
            return text;
    }
    return {};
}

// A CPC or competition as the service gave it: a number, or a short text
// ("LOW"). Null is no figure; anything else is not one.
std::optional<QByteArray> figureOf(const QJsonValue& value)
{
    // Null yields an empty figure that is written to the cell, unlike nullopt, which makes the
    // caller leave a note instead.
    if (value.isNull())
        return QByteArray();
    // Up to 12 significant digits: 0.35 gives "0.35", and a large value may come out as "1e+20".
    if (value.isDouble() && std::isfinite(value.toDouble()))
        return QByteArray::number(value.toDouble(), 'g', 12);
    if (value.isString()) {
        const QByteArray text = value.toString().toUtf8().trimmed();
        // Only control bytes and DEL are refused; the unsigned cast lets the UTF-8 bytes of
        // non-ASCII letters pass.
        const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
        });
        if (text.size() <= MaxFigureBytes && plain)
            return text;
    }
    return std::nullopt;
}

} // namespace

// The queue is parented to this object, so it is deleted with it.
VolumeRun::VolumeRun(KeywordTableModel& table, std::shared_ptr<HttpSession> session,
                     Settings settings, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_settings(std::move(settings))
    , m_queue(new RequestQueue(std::move(session), m_settings.pacing, this))
{
    // Clamped once here, so every later division by the batch size has a divisor of at least 1.
    m_settings.service.batchSize =
        std::clamp(m_settings.service.batchSize, 1, VolumeService::MaxBatchSize);
    // Figures go only where the table has their column and the service reads them.
    const ColumnSet& columns = m_table.columns();
    const int cpc = columns.columnOf(ColumnSet::CpcHeader);
    const int competition = columns.columnOf(ColumnSet::CompetitionHeader);
    // A text index is the column index minus one, so a column found at 0 or not found (a value
    // below 1) leaves the figure unwritten.
    if (cpc > 0 && !m_settings.service.cpcPath.isEmpty())
        m_cpcText = cpc - 1;
    if (competition > 0 && !m_settings.service.competitionPath.isEmpty())
        m_competitionText = competition - 1;
    connect(m_queue, &RequestQueue::answered, this, &VolumeRun::pageArrived);
    connect(m_queue, &RequestQueue::waiting, this,
            [this](const RequestQueue::Request&, qint64 ms, const FetchFailure& failure) {
                emit waiting(RequestQueue::waitText(QString::fromUtf8(m_settings.service.name), ms,
                                                    failure));
            });
    connect(m_queue, &RequestQueue::finished, this, &VolumeRun::queueEnded);
}

// Rows stay empty, so a run with these settings considers every row.
VolumeRun::Settings VolumeRun::settingsFrom(const ServicesConfig& services)
{
    Settings settings;
    settings.service = services.volume;
    settings.pacing = services.requests.pacing;
    return settings;
}

// Uses the same row choice as planRows(), so the question matches what start() asks when the table
// does not change in between. Example: 25 keywords with a batch size of 10 give (25 + 9) / 10 = 3
// requests.
VolumeRun::Plan VolumeRun::plan(const KeywordTableModel& table, const Settings& settings)
{
    Plan plan;
    forEachRow(table, settings.rows,
               [&](int row) { plan.keywords += asksRow(table, row) ? 1 : 0; });
    const int batch = std::clamp(settings.service.batchSize, 1, VolumeService::MaxBatchSize);
    plan.requests = (plan.keywords + batch - 1) / batch;
    return plan;
}

// All three values are filled in a single pass, so a service name containing "%2" is not
// substituted again.
QString VolumeRun::questionText(const QString& sentence, const QByteArray& serviceName,
                                const Plan& plan, const QLocale& locale)
{
    return sentence.arg(QString::fromUtf8(serviceName), locale.toString(plan.keywords),
                        locale.toString(plan.requests));
}

void VolumeRun::start()
{
    // A second call does nothing; the first one flips m_started.
    if (std::exchange(m_started, true))
        return;
    planRows();
    const int batch = m_settings.service.batchSize;
    // The feed's count is an upper bound: nextRequest() skips batches whose rows are all gone and
    // ends early.
    const int requests = int((m_asked.size() + size_t(batch) - 1) / size_t(batch));
    // One service, one host: the batches go one after another at its pace.
    m_queue->addFeed(RequestQueue::hostOf(requestUrl({})), requests,
                     [this] { return nextRequest(); });
    // Progress starts at 0 of the rows planned before any answer arrives.
    emit rowsProgressed(0, int(m_asked.size()));
    m_queue->start();
}

// Keeps RowIds rather than positions; the positions in the settings are cleared because nothing
// reads them after this point.
void VolumeRun::planRows()
{
    forEachRow(m_table, m_settings.rows, [&](int row) {
        if (asksRow(m_table, row))
            m_asked.push_back(m_table.rowId(row));
    });
    m_pending.assign(m_asked.size(), true);
    m_settings.rows = {};
}

// Returns NoPosition both for an index past m_asked and for a row deleted since planning.
int VolumeRun::positionOf(size_t asked) const
{
    return asked < m_asked.size() ? m_table.positionOf(m_asked[asked]) : RowStore::NoPosition;
}

// The batch index grows even for a skipped batch, so a request's tag always equals the index that
// pageArrived() uses to find its rows. Example: batch size 10 and 23 rows give tags 0, 1 and 2,
// and the last batch holds 3 rows.
std::optional<RequestQueue::Request> VolumeRun::nextRequest()
{
    const auto batch = size_t(m_settings.service.batchSize);
    while (m_nextBatch * batch < m_asked.size()) {
        const size_t at = m_nextBatch++;
        QByteArrayList keywords;
        for (size_t a = at * batch; a < std::min(m_asked.size(), (at + 1) * batch); ++a) {
            const int row = positionOf(a);
            // A row deleted meanwhile is not asked; a keyword twice, once.
            if (row == RowStore::NoPosition)
                continue;
            const QByteArray keyword = m_table.text(row, KeywordTableModel::KeywordText);
            if (!keywords.contains(keyword))
                keywords << keyword;
        }
        // A batch whose rows are all deleted sends no request; the loop moves on to the next one.
        if (keywords.isEmpty())
            continue;
        RequestQueue::Request request{requestUrl(keywords), qint64(at), m_settings.service.headers};
        if (m_settings.service.post) {
            request.postBody = requestBody(keywords);
            // Any configured header line starting with "content-type:" in any letter case counts
            // as a type, and then the JSON type is not added.
            const bool typed = std::any_of(
                request.headers.begin(), request.headers.end(),
                [](const QByteArray& line) { return line.toLower().startsWith("content-type:"); });
            if (!typed)
                request.headers << "Content-Type: application/json";
        }
        return request;
    }
    return std::nullopt;
}

QByteArray VolumeRun::requestUrl(const QByteArrayList& keywords) const
{
    const VolumeService& service = m_settings.service;
    QByteArray url = service.url;
    url.replace("{language}", encodeQueryValue(service.language))
        .replace("{country}", encodeQueryValue(service.country));
    // For POST, the keywords go into the body, so the URL keeps only language and country.
    if (service.post)
        return url;
    // Each keyword query-encoded (its own commas as %2C), then joined by
    // commas: the list a GET of such services takes.
    QByteArrayList encoded;
    for (const QByteArray& keyword : keywords)
        encoded << encodeQueryValue(keyword);
    return url.replace("{keywords}", encoded.join(','));
}

QByteArray VolumeRun::requestBody(const QByteArrayList& keywords) const
{
    const VolumeService& service = m_settings.service;
    QJsonArray list;
    for (const QByteArray& keyword : keywords)
        list.append(QString::fromUtf8(keyword));
    // The keywords become one compact JSON array, such as ["red shoes","blue"], which replaces
    // {keywords} in the body template.
    const QByteArray array = QJsonDocument(list).toJson(QJsonDocument::Compact);
    // Language and Country hold letters, digits, "-" and "_" only
    // (services.ini refuses others): nothing in them needs escaping.
    QByteArray body = service.body;
    return body.replace("{language}", service.language)
        .replace("{country}", service.country)
        .replace("{keywords}", array);
}

// The run's end is recorded later, when the queue reports it to queueEnded().
void VolumeRun::stop()
{
    m_queue->stop();
}

// An unset cpc or competition means that column is not written; nullopt from figureOf means a
// note.
struct VolumeRun::Figures {
    QByteArray volume;
    QString why; // why no volume
    std::optional<QByteArray> cpc, competition;
};

void VolumeRun::pageArrived(const RequestQueue::Request& request, const QByteArray& page)
{
    const auto batch = size_t(request.tag);
    const auto size = size_t(m_settings.service.batchSize);
    // A tag whose batch would start past the asked rows is ignored.
    if (batch * size >= m_asked.size())
        return;
    const VolumeService& service = m_settings.service;
    const JsonPath itemsPath = parseJsonPath(service.itemsPath);
    const JsonReach reach = reachJsonPath(page, itemsPath);
    // If the items path cannot be read, every pending row of the batch gets the same note and the
    // batch is finished.
    if (!reach.ok()) {
        noteBatch(batch, tr(UnreadNote).arg(reach.error));
        return;
    }
    // "tasks[0].result" names the list; "tasks[].result[]" its items.
    QList<QJsonValue> items = reach.values;
    // With an Each step the reach already lists the items; without one it must reach exactly one
    // array, whose members become the items.
    const bool each =
        std::any_of(itemsPath.steps.begin(), itemsPath.steps.end(),
                    [](const JsonPathStep& s) { return s.kind == JsonPathStep::Kind::Each; });
    if (!each) {
        if (items.size() != 1 || !items.front().isArray()) {
            noteBatch(
                batch,
                tr(UnreadNote).arg(QStringLiteral("no list at %1").arg(quoted(service.itemsPath))));
            return;
        }
        const QJsonArray list = reach.values.front().toArray();
        items.clear();
        for (const QJsonValue& member : list)
            items << member;
    }

    // The batch's rows by keyword: the exact bytes first, then without
    // regard to letter case, as services often give a keyword back in
    // their own case.
    QHash<QByteArray, std::vector<size_t>> exact;
    QHash<QString, std::vector<size_t>> folded;
    // Only rows still present and pending are keyed; repeated keywords share one vector, so a
    // single item answers all of them. Example: an item "Red Shoes" misses the exact key "red
    // shoes" but matches it case-folded.
    for (size_t a = batch * size; a < std::min(m_asked.size(), (batch + 1) * size); ++a) {
        const int row = positionOf(a);
        if (row == RowStore::NoPosition || !m_pending[a])
            continue;
        const QByteArray keyword = m_table.text(row, KeywordTableModel::KeywordText);
        exact[keyword].push_back(a);
        folded[QString::fromUtf8(keyword).toCaseFolded()].push_back(a);
    }
    QHash<size_t, Figures> found;
    for (const QJsonValue& item : items) {
        QString why;
        const std::optional<QJsonValue> named = valueAt(item, service.keywordPath, why);
        if (!named || !named->isString()) {
            ++m_refused; // whose it is cannot be told
            continue;
        }
        const QString keyword = named->toString();
        const std::vector<size_t>* rows = nullptr;
        if (const auto e = exact.constFind(keyword.toUtf8()); e != exact.cend())
            rows = &*e;
        else if (const auto f = folded.constFind(keyword.toCaseFolded()); f != folded.cend())
            rows = &*f;
        // The first item for a set of rows wins; a later item matching the same rows is counted as
        // refused.
        if (!rows || found.contains(rows->front())) {
            ++m_refused; // a keyword not asked, or one answered already
            continue;
        }
        Figures figures;
        // `why` keeps valueAt's reason when the path fails, or is replaced when the value is not a
        // count; it is read only when the volume is empty.
        if (const std::optional<QJsonValue> volume = valueAt(item, service.volumePath, why)) {
            figures.volume = volumeOf(*volume);
            if (figures.volume.isEmpty())
                why = QStringLiteral("no number at %1").arg(quoted(service.volumePath));
        }
        figures.why = why;
        // A path that reaches nothing yields an empty figure, which clears the cell; a value that
        // is not a figure yields nullopt and a note.
        const auto figure = [&item](const QByteArray& path) -> std::optional<QByteArray> {
            QString ignored;
            const std::optional<QJsonValue> value = valueAt(item, path, ignored);
            return value ? figureOf(*value) : QByteArray();
        };
        if (m_cpcText >= 0)
            figures.cpc = figure(service.cpcPath);
        if (m_competitionText >= 0)
            figures.competition = figure(service.competitionPath);
        for (const size_t a : *rows)
            found.insert(a, figures);
    }

    // A second pass over the batch, so rows that no item named get MissingNote and are counted in
    // m_missing.
    for (size_t a = batch * size; a < std::min(m_asked.size(), (batch + 1) * size); ++a) {
        const int row = positionOf(a);
        if (row == RowStore::NoPosition || !m_pending[a])
            continue;
        const auto figures = found.constFind(a);
        if (figures == found.cend()) {
            ++m_missing;
            m_table.setCellNote(row, KeywordTableModel::SearchesText,
                                tr(MissingNote).arg(QString::fromUtf8(service.name)));
            continue;
        }
        if (figures->volume.isEmpty()) {
            ++m_missing;
            m_table.setCellNote(row, KeywordTableModel::SearchesText,
                                tr(UnreadNote).arg(figures->why));
        } else {
            m_table.setText(row, KeywordTableModel::SearchesText, figures->volume);
        }
        // CPC and competition are still written when the volume is missing.
        const auto put = [&](int text, const std::optional<QByteArray>& value,
                             const QByteArray& path) {
            if (text < 0)
                return;
            if (value)
                m_table.setText(row, text, *value);
            else
                m_table.setCellNote(
                    row, text,
                    tr(UnreadNote).arg(QStringLiteral("no figure at %1").arg(quoted(path))));
        };
        put(m_cpcText, figures->cpc, service.cpcPath);
        put(m_competitionText, figures->competition, service.competitionPath);
    }
    // Every pending row of the batch is marked done, answered or not.
    finishBatch(batch);
}

void VolumeRun::noteBatch(size_t batch, const QString& note)
{
    const auto size = size_t(m_settings.service.batchSize);
    for (size_t a = batch * size; a < std::min(m_asked.size(), (batch + 1) * size); ++a) {
        const int row = positionOf(a);
        if (row == RowStore::NoPosition || !m_pending[a])
            continue;
        ++m_missing;
        m_table.setCellNote(row, KeywordTableModel::SearchesText, note);
    }
    finishBatch(batch);
}

// Only rows still pending are counted, so a batch finished twice does not add to m_rowsDone again.
void VolumeRun::finishBatch(size_t batch)
{
    const auto size = size_t(m_settings.service.batchSize);
    for (size_t a = batch * size; a < std::min(m_asked.size(), (batch + 1) * size); ++a) {
        if (m_pending[a]) {
            m_pending[a] = false;
            ++m_rowsDone;
        }
    }
    emit rowsProgressed(m_rowsDone, int(m_asked.size()));
}

// Rows of the failed batch are set to not pending without being counted, so m_rowsDone - m_missing
// counts just the rows that got a volume. Example: batch size 10, 23 rows and a failure on tag 1
// read "request 2 of 3".
void VolumeRun::queueEnded(RequestQueue::End end)
{
    m_outcome = {};
    m_outcome.end = end;
    const QString name = QString::fromUtf8(m_settings.service.name);
    QStringList notices;
    if (m_missing > 0)
        notices << tr("%1 gave no volume for %2 of %3 keywords")
                       .arg(name)
                       .arg(m_missing)
                       .arg(m_rowsDone);
    if (m_refused > 0)
        notices << tr("%1 items of its answers were refused (a keyword not asked, or no keyword)")
                       .arg(m_refused);
    if (!notices.isEmpty())
        m_outcome.notice = notices.join(QStringLiteral("; ")) + QLatin1Char('.');
    switch (end) {
    case RequestQueue::End::Done:
        m_outcome.status =
            m_outcome.notice.isEmpty() ? runText(RunCompletedText) : m_outcome.notice.toUtf8();
        break;
    case RequestQueue::End::Stopped:
        noteRowsNotReached();
        m_outcome.status = runText(RunAbortedText);
        break;
    case RequestQueue::End::Failed: {
        const RequestQueue::Failure& failure = m_queue->failure();
        // The failed batch's rows say why; the rest that they were not reached.
        const auto batch = size_t(failure.request.tag);
        const auto size = size_t(m_settings.service.batchSize);
        for (size_t a = batch * size; a < std::min(m_asked.size(), (batch + 1) * size); ++a) {
            const int row = positionOf(a);
            if (row != RowStore::NoPosition && m_pending[a]) {
                m_pending[a] = false;
                m_table.setCellNote(row, KeywordTableModel::SearchesText, failure.reason);
            }
        }
        noteRowsNotReached();
        m_outcome.status = failure.status();
        m_outcome.failure =
            tr("Gather Volumes stopped at request %1 of %2: %3. %4 of the %5 keywords asked have "
               "their volume; Gather Volumes again asks only the rest.")
                .arg(QString::number(batch + 1),
                     QString::number((m_asked.size() + size - 1) / size), failure.where(),
                     QString::number(m_rowsDone - m_missing), QString::number(m_asked.size()));
        break;
    }
    }
    emit finished();
}

// Collects one bit per row in the Searches column for every row still pending and present, then
// marks them all in a single markCells call; the vector is sized to the current row count, which
// is what the positions index.
void VolumeRun::noteRowsNotReached()
{
    // An empty cell would otherwise pass for a keyword without a volume.
    std::vector<KeywordTableModel::CellBits> cells(size_t(m_table.count()), 0);
    bool any = false;
    for (size_t a = 0; a < m_asked.size(); ++a) {
        const int row = positionOf(a);
        if (row == RowStore::NoPosition || !m_pending[a])
            continue;
        cells[size_t(row)] |= KeywordTableModel::CellBits(1u << KeywordTableModel::SearchesText);
        any = true;
    }
    if (any)
        m_table.markCells(cells, tr(NotAskedNote));
}

} // namespace zanthe
