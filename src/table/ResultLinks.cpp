/*
 * Decides which result addresses are kept and how they compare, then interns them and stores them
 * per row and text. isKeptLink filters an address, linkKey strips it to the part two addresses are
 * compared by, and keptLinks and splitLinks apply both to a list or a blank-separated text.
 * LinkTable puts every address into one byte buffer and finds it through two open-addressing
 * tables, one by address and one by key. LinkStore holds, per text, a span per row into fixed-size
 * chunks of ids from its own LinkTable; set interns and stores a row's list, and compact rebuilds
 * a text once most of its chunk room is dead ids.
 */
#include "ResultLinks.h"

#include <QHash>

#include <algorithm>

namespace zanthe {

namespace {

bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    // A text shorter than the prefix is false before any slicing.
    return text.size() >= prefix.size() &&
           text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

qsizetype schemeLength(QByteArrayView address)
{
    if (startsWithNoCase(address, "https://"))
        return 8;
    if (startsWithNoCase(address, "http://"))
        return 7;
    return 0;
}

} // namespace

bool isKeptLink(QByteArrayView address)
{
    const qsizetype scheme = schemeLength(address);
    if (scheme == 0 || address.size() <= scheme || address.size() > MaxLinkBytes)
        return false;
    const char host = address[scheme];
    if (host == '/' || host == '?' || host == '#')
        return false;
    // Only bytes up to the blank and DEL are refused; bytes from 0x80 up pass.
    return std::none_of(address.begin(), address.end(),
                        [](char c) { return uchar(c) <= 0x20 || uchar(c) == 0x7f; });
}

QByteArrayView linkKey(QByteArrayView address)
{
    QByteArrayView key = address.sliced(schemeLength(address));
    if (startsWithNoCase(key, "www."))
        key = key.sliced(4);
    if (key.endsWith('/'))
        key.chop(1);
    return key;
}

QByteArray joinLinks(const QByteArrayList& links)
{
    return links.join(' ');
}

QByteArrayList keptLinks(const QByteArrayList& found, int limit)
{
    QByteArrayList kept;
    for (const QByteArray& link : found) {
        // A limit above MaxLinksPerAnswer is capped, and a limit of 0 or less keeps nothing.
        if (kept.size() >= std::min(limit, MaxLinksPerAnswer))
            break;
        if (!isKeptLink(link))
            continue;
        const QByteArrayView key = linkKey(link);
        if (std::none_of(kept.begin(), kept.end(),
                         [&key](const QByteArray& k) { return linkKey(k) == key; }))
            kept << link;
    }
    return kept;
}

QByteArrayList splitLinks(QByteArrayView text)
{
    QByteArrayList found;
    qsizetype at = 0;
    while (at < text.size()) {
        const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (at < text.size() && isSpace(text[at]))
            ++at;
        qsizetype end = at;
        while (end < text.size() && !isSpace(text[end]))
            ++end;
        // Runs of separators produce no empty entries, so leading, trailing or doubled blanks add
        // nothing.
        if (end > at)
            found << text.sliced(at, end - at).toByteArray();
        at = end;
    }
    return keptLinks(found, MaxLinksPerAnswer);
}

QByteArrayView LinkTable::address(LinkId id) const
{
    const Entry& entry = m_entries.at(id);
    return QByteArrayView(m_bytes.constData() + entry.start, entry.size);
}

template <typename TextOf>
qsizetype LinkTable::findSlot(const QList<quint32>& probe, QByteArrayView text, TextOf textOf) const
{
    // The probe size is 64 times a power of two, so the mask wraps the index. Because grow keeps
    // the table at most half full, an empty slot always ends the loop.
    const auto mask = size_t(probe.size() - 1);
    for (size_t at = qHash(text) & mask;; at = (at + 1) & mask) {
        const quint32 slot = probe.constData()[at];
        // Returns the slot holding `text` or the empty slot where it would go; a slot holds id +
        // 1, so 0 means empty.
        if (slot == 0 || textOf(slot - 1) == text)
            return qsizetype(at);
    }
}

void LinkTable::grow()
{
    // Kept at most half full, so a probe ends soon.
    const qsizetype size = std::max<qsizetype>(64, m_bySlot.size() * 2);
    // Every slot's place depends on the mask, so both tables are rebuilt from the entries rather
    // than copied.
    m_bySlot = QList<quint32>(size, 0);
    m_byKeySlot = QList<quint32>(size, 0);
    for (LinkId id = 0; id < LinkId(m_entries.size()); ++id) {
        const auto byAddress = [this](LinkId other) { return address(other); };
        m_bySlot[findSlot(m_bySlot, address(id), byAddress)] = id + 1;
        // Only an address that owns its key is put in the key table, so a key always leads to its
        // first address.
        if (m_entries.at(id).keyId == id) {
            const auto byKey = [this](LinkId other) { return key(other); };
            m_byKeySlot[findSlot(m_byKeySlot, key(id), byKey)] = id + 1;
        }
    }
}

LinkId LinkTable::intern(QByteArrayView address)
{
    Q_ASSERT(address.size() <= MaxLinkBytes);
    // Grows before the insert: 32 entries fit in 64 slots, and the 33rd ((32 + 1) * 2 = 66 > 64)
    // doubles the table to 128.
    if ((m_entries.size() + 1) * 2 > m_bySlot.size())
        grow();
    const auto byAddress = [this](LinkId id) { return this->address(id); };
    const qsizetype at = findSlot(m_bySlot, address, byAddress);
    // A known address returns its old id and adds nothing.
    if (m_bySlot.at(at) != 0)
        return m_bySlot.at(at) - 1;
    const auto id = LinkId(m_entries.size());
    const auto byKey = [this](LinkId other) { return key(other); };
    // The key is looked up before the bytes are appended. A new key makes this address its owner;
    // otherwise the entry takes the owner's id.
    const qsizetype keyAt = findSlot(m_byKeySlot, linkKey(address), byKey);
    // start is the offset in m_bytes; size fits quint16 because addresses are at most
    // MaxLinkBytes.
    Entry entry{quint32(m_bytes.size()), quint16(address.size()), id};
    if (m_byKeySlot.at(keyAt) != 0)
        entry.keyId = m_byKeySlot.at(keyAt) - 1;
    else
        m_byKeySlot[keyAt] = id + 1;
    m_bytes += address;
    m_entries << entry;
    m_bySlot[at] = id + 1;
    return id;
}

qsizetype LinkTable::memoryBytes() const
{
    return m_bytes.capacity() + m_entries.capacity() * qsizetype(sizeof(Entry)) +
           (m_bySlot.capacity() + m_byKeySlot.capacity()) * qsizetype(sizeof(quint32));
}

LinkStore::Column* LinkStore::column(int textIndex)
{
    if (textIndex < 0)
        return nullptr;
    // The non-const lookup grows the column list to reach `textIndex`; the const one below returns
    // null instead.
    if (size_t(textIndex) >= m_columns.size())
        m_columns.resize(size_t(textIndex) + 1);
    return &m_columns[size_t(textIndex)];
}

const LinkStore::Column* LinkStore::column(int textIndex) const
{
    if (textIndex < 0 || size_t(textIndex) >= m_columns.size())
        return nullptr;
    return &m_columns[size_t(textIndex)];
}

bool LinkStore::hasLinks(int textIndex) const
{
    const Column* c = column(textIndex);
    return c && c->linked > 0;
}

std::span<const LinkId> LinkStore::ids(qsizetype row, int textIndex) const
{
    const Column* c = column(textIndex);
    if (!c || c->spans.isEmpty())
        return {};
    const Span span = c->spans.at(row);
    if (span.count == 0)
        return {};
    // start / ChunkIds picks the chunk and the remainder the offset: start 16390 is chunk 1,
    // offset 6.
    const QList<LinkId>& chunk = c->chunks.at(span.start / ChunkIds);
    return {chunk.constData() + span.start % ChunkIds, span.count};
}

QByteArrayList LinkStore::links(qsizetype row, int textIndex) const
{
    QByteArrayList out;
    for (const LinkId id : ids(row, textIndex))
        out << m_table.address(id).toByteArray();
    return out;
}

void LinkStore::store(Column& c, qsizetype row, std::span<const LinkId> ids)
{
    // A column's spans are created on its first store, one per row.
    if (c.spans.isEmpty())
        c.spans = QList<Span>(m_rows);
    Span& span = c.spans[row];
    // The old ids stay in their chunk and are only counted out of `used`; compact reclaims them.
    if (span.count > 0) {
        c.used -= span.count;
        --c.linked;
        --m_linked;
    }
    span = {};
    if (ids.empty())
        return;
    // A row's ids never straddle two chunks, so a row reads them in one piece.
    if (c.chunks.isEmpty() || c.chunks.constLast().size() + qsizetype(ids.size()) > ChunkIds) {
        c.chunks.append(QList<LinkId>());
        c.chunks.last().reserve(ChunkIds);
    }
    QList<LinkId>& chunk = c.chunks.last();
    // E.g. a list placed at offset 100 of the second chunk gets start 16384 + 100.
    span.start = quint32((c.chunks.size() - 1) * ChunkIds + chunk.size());
    span.count = quint32(ids.size());
    for (const LinkId id : ids)
        chunk.append(id);
    c.used += qsizetype(ids.size());
    ++c.linked;
    ++m_linked;
}

void LinkStore::compact(Column& c)
{
    // Lists replaced or rows removed leave ids behind; copied out once they
    // are more than half of a few chunks.
    const qsizetype held = c.chunks.size() * ChunkIds;
    // E.g. with 5 chunks (81920 ids held) and 40000 used, 80000 is not above 81920, so the column
    // is rebuilt. Four chunks or fewer are never rebuilt.
    if (held <= 4 * ChunkIds || c.used * 2 > held)
        return;
    Column fresh;
    if (c.linked > 0) {
        fresh.spans = QList<Span>(c.spans.size());
        for (qsizetype row = 0; row < c.spans.size(); ++row) {
            const Span span = c.spans.at(row);
            if (span.count == 0)
                continue;
            const QList<LinkId>& chunk = c.chunks.at(span.start / ChunkIds);
            const std::span<const LinkId> ids(chunk.constData() + span.start % ChunkIds,
                                              span.count);
            // store counts each row into m_linked again, but these pairs are already counted, so
            // the total is put back.
            const qsizetype linked = m_linked;
            store(fresh, row, ids);
            m_linked = linked;
        }
    }
    c = std::move(fresh);
}

void LinkStore::set(qsizetype row, int textIndex, const QByteArrayList& links)
{
    Q_ASSERT(row >= 0 && row < m_rows);
    Column* c = column(textIndex);
    // An empty list for a text that has never had links needs no spans and is skipped.
    if (!c || (links.isEmpty() && c->spans.isEmpty()))
        return;
    std::vector<LinkId> ids;
    ids.reserve(size_t(links.size()));
    for (const QByteArray& link : links)
        if (ids.size() < size_t(MaxLinksPerAnswer) && isKeptLink(link))
            ids.push_back(m_table.intern(link));
    store(*c, row, ids);
    compact(*c);
}

void LinkStore::appendRows(qsizetype count)
{
    m_rows += count;
    // Texts without spans stay empty; store sizes them from m_rows when first used.
    for (Column& c : m_columns)
        if (!c.spans.isEmpty())
            c.spans.resize(m_rows);
}

void LinkStore::append(const LinkStore& other)
{
    const qsizetype first = m_rows;
    appendRows(other.rowCount());
    for (size_t t = 0; t < other.m_columns.size(); ++t) {
        if (!other.hasLinks(int(t)))
            continue;
        Column& c = *column(int(t));
        for (qsizetype row = 0; row < other.rowCount(); ++row) {
            const std::span<const LinkId> theirs = other.ids(row, int(t));
            if (theirs.empty())
                continue;
            std::vector<LinkId> ids;
            for (const LinkId id : theirs)
                ids.push_back(m_table.intern(other.m_table.address(id)));
            store(c, first + row, ids);
        }
    }
}

void LinkStore::removeFlagged(const std::vector<quint8>& drop)
{
    qsizetype kept = 0;
    for (size_t i = 0; i < drop.size() && qsizetype(i) < m_rows; ++i)
        kept += drop[i] ? 0 : 1;
    for (Column& c : m_columns) {
        if (c.spans.isEmpty())
            continue;
        // Kept spans move down in order; the ids of dropped rows stay in the chunks until compact.
        qsizetype at = 0;
        for (qsizetype i = 0; i < c.spans.size(); ++i) {
            const Span span = c.spans.at(i);
            if (size_t(i) < drop.size() && drop[size_t(i)]) {
                if (span.count > 0) {
                    c.used -= span.count;
                    --c.linked;
                    --m_linked;
                }
                continue;
            }
            c.spans[at++] = span;
        }
        c.spans.resize(at);
        // A text left without linked rows is reset, which frees its chunks.
        if (c.linked == 0)
            c = Column();
        else
            compact(c);
    }
    m_rows = kept;
}

LinkStore LinkStore::withTexts(const std::vector<int>& from) &&
{
    LinkStore out;
    // The table moves whole, so the ids in the moved columns stay valid.
    out.m_table = std::move(m_table);
    out.m_rows = m_rows;
    for (size_t t = 0; t < from.size(); ++t) {
        const int source = from[t];
        // A source out of range or without links leaves text t empty.
        if (source < 0 || size_t(source) >= m_columns.size() ||
            m_columns[size_t(source)].linked == 0)
            continue;
        Column& c = *out.column(int(t));
        c = std::move(m_columns[size_t(source)]);
        m_columns[size_t(source)] = Column();
        // Only the moved columns are summed, so links of texts not named in `from` are not
        // counted.
        out.m_linked += c.linked;
    }
    return out;
}

void LinkStore::clear()
{
    *this = LinkStore();
}

qsizetype LinkStore::memoryBytes() const
{
    qsizetype bytes = m_table.memoryBytes();
    for (const Column& c : m_columns) {
        bytes += c.spans.capacity() * qsizetype(sizeof(Span));
        // Capacity rather than size, so reserved but unused chunk room is counted.
        for (const QList<LinkId>& chunk : c.chunks)
            bytes += chunk.capacity() * qsizetype(sizeof(LinkId));
    }
    return bytes;
}

} // namespace zanthe
