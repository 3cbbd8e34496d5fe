// The table's rows column by column: numbers as integers, texts as
// TextColumns, check marks as bytes.
#include "RowStore.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace zanthe {

namespace {

// The caption's number when the caption is exactly how that number is
// written ("12", "-3"), so that it can be stored as an integer and written
// back byte for byte; "012", "+3", "1,200" or "abc" stay texts.
std::optional<qint64> plainNumber(QByteArrayView caption)
{
    // Rejected before parsing: a qint64 takes at most 19 digits plus a sign, so no plain number is
    // longer than 20 bytes.
    if (caption.isEmpty() || caption.size() > 20)
        return std::nullopt;
    qint64 value = 0;
    const char* first = caption.data();
    const char* last = first + caption.size();
    // from_chars takes no leading '+' or spaces, and `end != last` turns away trailing bytes, so
    // "1,200" stops at the comma and stays text.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value == std::numeric_limits<qint64>::min())
        return std::nullopt; // the lowest value marks a caption kept as text
    // The round trip turns away what parses but is written differently: "012" and "-0" give 12 and
    // 0, which write back as "12" and "0", so they stay texts; 24 bytes hold any 20-character
    // result.
    char written[24];
    const auto back = std::to_chars(written, written + sizeof written, value);
    if (QByteArrayView(written, back.ptr - written) != caption)
        return std::nullopt;
    return value;
}

} // namespace

// At least one text column is always kept, so m_texts[0], the keyword column the list constructor
// fills, exists even for a count of zero.
RowStore::RowStore(int textCount)
    : m_texts(size_t(std::max(1, textCount)))
{}

RowStore::RowStore(TextColumn keywords, qint64 firstNumber, int textCount)
    : RowStore(textCount)
{
    // Numbers run on from firstNumber: 5 with three keywords gives 5, 6, 7, and each caption is
    // that number, so m_captions only gets an empty entry per row to keep one entry for each.
    const auto n = size_t(keywords.size());
    m_numbers.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_numbers[i] = firstNumber + qint64(i);
    m_captions.appendEmpty(qsizetype(n));
    m_texts[0] = std::move(keywords);
    for (size_t t = 1; t < m_texts.size(); ++t)
        m_texts[t].appendEmpty(qsizetype(n));
    m_checked.assign(n, 0);
    m_links.appendRows(qsizetype(n));
    // Identities 0 to n-1 equal the kept indexes with m_idBase 0, so no m_ids list is needed yet.
    m_nextId = RowId(n);
}

RowStore RowStore::withTexts(const std::vector<int>& from) &&
{
    // m_positions is not carried over; it is rebuilt when next asked.
    RowStore out(int(from.size()));
    out.m_order = std::move(m_order);
    out.m_numbers = std::move(m_numbers);
    out.m_captions = std::move(m_captions);
    out.m_checked = std::move(m_checked);
    out.m_links = std::move(m_links).withTexts(from);
    out.m_ids = std::move(m_ids);
    out.m_idsKept = m_idsKept;
    out.m_idBase = m_idBase;
    out.m_nextId = m_nextId;
    const auto n = qsizetype(out.m_checked.size());
    for (size_t t = 0; t < from.size(); ++t) {
        const int source = from[t];
        // A source text is taken only if its index exists and it has one entry per row; otherwise
        // the new text is n empty cells, so every column keeps the row count.
        if (source >= 0 && size_t(source) < m_texts.size() && m_texts[size_t(source)].size() == n)
            out.m_texts[t] = std::move(m_texts[size_t(source)]);
        else
            out.m_texts[t].appendEmpty(n);
    }
    return out;
}

int RowStore::positionOf(RowId id) const
{
    size_t at = size_t(id - m_idBase);
    if (!m_idsKept) {
        if (id < m_idBase || at >= m_checked.size())
            return NoPosition;
    } else {
        // m_ids rises, because identities are handed out in rising order and removals keep the
        // survivors' order, so a binary search finds the kept index.
        const auto found = std::lower_bound(m_ids.begin(), m_ids.end(), id);
        if (found == m_ids.end() || *found != id)
            return NoPosition;
        at = size_t(found - m_ids.begin());
    }
    if (m_order.empty())
        return int(at);
    // The cache is stale when its size differs, as after orderChanged clears it; an m_order of {2,
    // 0, 1} builds positions {1, 2, 0}.
    if (m_positions.size() != m_order.size()) {
        m_positions.assign(m_order.size(), NoPosition);
        for (size_t position = 0; position < m_order.size(); ++position)
            m_positions[size_t(m_order[position])] = int(position);
    }
    return m_positions[at];
}

void RowStore::addId()
{
    if (m_idsKept)
        m_ids.push_back(m_nextId);
    ++m_nextId;
}

void RowStore::keepIds()
{
    // The second and later calls do nothing, because exchange returns the flag's old value.
    if (std::exchange(m_idsKept, true))
        return;
    // Filled with m_idBase, m_idBase+1, …, the same identities the rows had while they were
    // implicit.
    m_ids.resize(m_checked.size());
    std::iota(m_ids.begin(), m_ids.end(), m_idBase);
}

void RowStore::followIds(const RowStore& before)
{
    // Every identity moves past those `before` handed out: if it gave 0 to 9 (next 10), rows 0 to
    // 2 here become 10 to 12, and the next id is 13.
    const RowId base = before.m_nextId;
    if (m_idsKept)
        for (RowId& id : m_ids)
            id += base;
    else
        m_idBase += base;
    m_nextId += base;
}

void RowStore::clear()
{
    // The fresh store drops rows, order, links and ids, but the counter is carried over so that
    // identities already given are never reused.
    const RowId next = m_nextId;
    *this = RowStore(textCount());
    m_idBase = next;
    m_nextId = next;
}

KeywordRow RowStore::row(int i) const
{
    KeywordRow r;
    r.caption = caption(i);
    r.texts.resize(m_texts.size());
    for (int t = 0; t < textCount(); ++t)
        r.texts[size_t(t)] = text(i, t).toByteArray();
    r.checked = isChecked(i);
    return r;
}

QByteArray RowStore::caption(int i) const
{
    const size_t at = stored(i);
    const qint64 n = m_numbers[at];
    // A numeric caption is written back from the integer; plainNumber let in only captions that
    // this gives back byte for byte.
    return n == NotANumber ? m_captions.at(qsizetype(at)) : QByteArray::number(n);
}

void RowStore::append(const KeywordRow& row)
{
    // The views point into `row`, which outlives the call that copies them.
    std::vector<QByteArrayView> texts(row.texts.begin(), row.texts.end());
    append(row.caption, texts, row.checked);
}

void RowStore::append(QByteArrayView caption, const std::vector<QByteArrayView>& texts,
                      bool checked)
{
    // With a table order in place, the new row goes last in the table: its kept index and its
    // position are both the old size. The position cache is only extended while it is current.
    if (!m_order.empty()) {
        if (m_positions.size() == m_order.size())
            m_positions.push_back(int(m_order.size()));
        m_order.push_back(size());
    }
    addId();
    const std::optional<qint64> n = plainNumber(caption);
    m_numbers.push_back(n.value_or(NotANumber));
    // A numeric caption leaves an empty entry, so m_captions keeps one entry per kept row.
    m_captions.append(n ? QByteArrayView() : caption);
    for (size_t t = 0; t < m_texts.size(); ++t)
        m_texts[t].append(t < texts.size() ? texts[t] : QByteArrayView());
    m_checked.push_back(checked);
    m_links.appendRows(1);
}

void RowStore::reserve(int rows, const std::vector<qsizetype>& textBytes)
{
    const size_t total = m_checked.size() + size_t(rows);
    m_numbers.reserve(total);
    m_checked.reserve(total);
    if (!m_order.empty())
        m_order.reserve(total);
    if (m_idsKept)
        m_ids.reserve(total);
    for (size_t t = 0; t < m_texts.size(); ++t)
        m_texts[t].reserve(rows, t < textBytes.size() ? textBytes[t] : 0);
}

void RowStore::append(RowStore other)
{
    // A store with another text count is reshaped to this one's count, keeping its columns 0 to
    // textCount()-1; extra columns are dropped and missing ones come back empty.
    if (other.textCount() != textCount())
        other = std::move(other).withTexts([&] {
            std::vector<int> same(static_cast<size_t>(textCount()));
            std::iota(same.begin(), same.end(), 0);
            return same;
        }());
    // An empty store that never handed out an identity takes the other whole, its identities
    // included.
    if (isEmpty() && m_nextId == 0) {
        *this = std::move(other);
        return;
    }
    const int oldSize = size();
    // The rows that come in get identities after this store's own.
    if (m_idsKept) {
        m_ids.reserve(m_ids.size() + size_t(other.size()));
        for (int i = 0; i < other.size(); ++i)
            m_ids.push_back(m_nextId++);
    } else {
        m_nextId += RowId(other.size());
    }
    orderChanged();
    // The other store's order is shifted by oldSize: its table row i, kept at index k, becomes
    // kept row oldSize+k. This store first gets an identity order if it had none.
    if (!m_order.empty() || !other.m_order.empty()) {
        if (m_order.empty()) {
            m_order.resize(size_t(oldSize));
            std::iota(m_order.begin(), m_order.end(), 0);
        }
        for (int i = 0; i < other.size(); ++i)
            m_order.push_back(oldSize + int(other.stored(i)));
    }
    m_numbers.insert(m_numbers.end(), other.m_numbers.begin(), other.m_numbers.end());
    m_captions.append(other.m_captions);
    for (size_t t = 0; t < m_texts.size(); ++t)
        m_texts[t].append(other.m_texts[t]);
    m_checked.insert(m_checked.end(), other.m_checked.begin(), other.m_checked.end());
    m_links.append(other.m_links);
}

void RowStore::setCaption(int i, QByteArrayView caption)
{
    const size_t at = stored(i);
    // An edit can switch a row between a stored number and a stored text; the other side is
    // cleared so that only one of them holds the caption.
    const std::optional<qint64> n = plainNumber(caption);
    m_numbers[at] = n.value_or(NotANumber);
    m_captions.set(qsizetype(at), n ? QByteArrayView() : caption);
}

void RowStore::setText(int i, int textIndex, QByteArrayView text)
{
    m_texts.at(size_t(textIndex)).set(qsizetype(stored(i)), text);
}

void RowStore::setLinks(int i, int textIndex, const QByteArrayList& links)
{
    // A text index outside the store is ignored without error.
    if (textIndex >= 0 && textIndex < textCount())
        m_links.set(qsizetype(stored(i)), textIndex, links);
}

void RowStore::setAllChecked(bool checked)
{
    std::fill(m_checked.begin(), m_checked.end(), quint8(checked));
}

int RowStore::removeChecked()
{
    const auto removed = int(std::count(m_checked.begin(), m_checked.end(), quint8(1)));
    // When nothing is checked, nothing is removed, so the identities are not made explicit for no
    // reason.
    if (removed > 0)
        removeStored(m_checked);
    return removed;
}

void RowStore::removeAt(int i)
{
    // The flags are indexed by kept index, not by table position, which is what removeStored
    // expects.
    std::vector<quint8> drop(m_checked.size());
    drop[stored(i)] = 1;
    removeStored(drop);
}

void RowStore::removeAt(const std::vector<int>& positions)
{
    std::vector<quint8> drop(m_checked.size());
    for (const int i : positions)
        drop[stored(i)] = 1;
    removeStored(drop);
}

void RowStore::removeStored(const std::vector<quint8>& drop)
{
    // `drop` may be m_checked itself, which therefore closes up last.
    keepIds();
    // keepIds has just made m_ids explicit: after a deletion, identities no longer equal m_idBase
    // plus the index.
    size_t keptId = 0;
    for (size_t i = 0; i < drop.size(); ++i)
        if (!drop[i])
            m_ids[keptId++] = m_ids[i];
    m_ids.resize(keptId);
    orderChanged();
    m_captions.removeFlagged(drop);
    for (TextColumn& t : m_texts)
        t.removeFlagged(drop);
    m_links.removeFlagged(drop);
    if (!m_order.empty()) {
        // Where each kept row goes, for the table's order.
        std::vector<int> newIndex(drop.size(), -1);
        // Drop flags {0, 1, 0} map kept rows to {0, -1, 1}, so an order of {2, 1, 0} becomes {1,
        // 0}.
        int next = 0;
        for (size_t i = 0; i < drop.size(); ++i)
            if (!drop[i])
                newIndex[i] = next++;
        size_t at = 0;
        for (const int old : m_order)
            if (newIndex[size_t(old)] >= 0)
                m_order[at++] = newIndex[size_t(old)];
        m_order.resize(at);
    }
    // m_numbers is a plain vector, so it is compacted here by hand, like m_checked after it.
    size_t kept = 0;
    for (size_t i = 0; i < drop.size(); ++i)
        if (!drop[i])
            m_numbers[kept++] = m_numbers[i];
    m_numbers.resize(kept);
    // Writes land at or before the flag being read, so aliasing is safe.
    kept = 0;
    for (size_t i = 0; i < m_checked.size(); ++i)
        if (!drop[i])
            m_checked[kept++] = m_checked[i];
    m_checked.resize(kept);
}

void RowStore::permute(std::vector<int> order)
{
    orderChanged();
    // With no order yet, the one given is the mapping itself: table row i is kept row order[i].
    if (m_order.empty()) {
        m_order = std::move(order);
        return;
    }
    std::vector<bool> done;
    permuteInPlace(m_order.data(), order, done);
}

} // namespace zanthe
