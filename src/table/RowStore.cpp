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
    if (caption.isEmpty() || caption.size() > 20)
        return std::nullopt;
    qint64 value = 0;
    const char* first = caption.data();
    const char* last = first + caption.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value == std::numeric_limits<qint64>::min())
        return std::nullopt; // the lowest value marks a caption kept as text
    char written[24];
    const auto back = std::to_chars(written, written + sizeof written, value);
    if (QByteArrayView(written, back.ptr - written) != caption)
        return std::nullopt;
    return value;
}

} // namespace

RowStore::RowStore(TextColumn keywords, qint64 firstNumber)
{
    const auto n = size_t(keywords.size());
    m_numbers.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_numbers[i] = firstNumber + qint64(i);
    m_captions.appendEmpty(qsizetype(n));
    m_texts[0] = std::move(keywords);
    for (int t = 1; t < TextCount; ++t)
        m_texts[size_t(t)].appendEmpty(qsizetype(n));
    m_checked.assign(n, 0);
}

KeywordRow RowStore::row(int i) const
{
    KeywordRow r;
    r.caption = caption(i);
    for (int t = 0; t < TextCount; ++t)
        r.texts[size_t(t)] = text(i, t).toByteArray();
    r.checked = isChecked(i);
    return r;
}

QByteArray RowStore::caption(int i) const
{
    const size_t at = stored(i);
    const qint64 n = m_numbers[at];
    return n == NotANumber ? m_captions.at(qsizetype(at)) : QByteArray::number(n);
}

void RowStore::append(const KeywordRow& row)
{
    std::array<QByteArrayView, TextCount> texts;
    for (int t = 0; t < TextCount; ++t)
        texts[size_t(t)] = row.texts[size_t(t)];
    append(row.caption, texts, row.checked);
}

void RowStore::append(QByteArrayView caption, const std::array<QByteArrayView, TextCount>& texts,
                      bool checked)
{
    if (!m_order.empty())
        m_order.push_back(size());
    const std::optional<qint64> n = plainNumber(caption);
    m_numbers.push_back(n.value_or(NotANumber));
    m_captions.append(n ? QByteArrayView() : caption);
    for (int t = 0; t < TextCount; ++t)
        m_texts[size_t(t)].append(texts[size_t(t)]);
    m_checked.push_back(checked);
}

void RowStore::reserve(int rows, const std::array<qsizetype, TextCount>& textBytes)
{
    const size_t total = m_checked.size() + size_t(rows);
    m_numbers.reserve(total);
    m_checked.reserve(total);
    if (!m_order.empty())
        m_order.reserve(total);
    for (int t = 0; t < TextCount; ++t)
        m_texts[size_t(t)].reserve(rows, textBytes[size_t(t)]);
}

void RowStore::append(RowStore other)
{
    if (isEmpty()) {
        *this = std::move(other);
        return;
    }
    const int oldSize = size();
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
    for (int t = 0; t < TextCount; ++t)
        m_texts[size_t(t)].append(other.m_texts[size_t(t)]);
    m_checked.insert(m_checked.end(), other.m_checked.begin(), other.m_checked.end());
}

void RowStore::setCaption(int i, QByteArrayView caption)
{
    const size_t at = stored(i);
    const std::optional<qint64> n = plainNumber(caption);
    m_numbers[at] = n.value_or(NotANumber);
    m_captions.set(qsizetype(at), n ? QByteArrayView() : caption);
}

void RowStore::setText(int i, int textIndex, QByteArrayView text)
{
    m_texts.at(size_t(textIndex)).set(qsizetype(stored(i)), text);
}

void RowStore::setAllChecked(bool checked)
{
    std::fill(m_checked.begin(), m_checked.end(), quint8(checked));
}

int RowStore::removeChecked()
{
    const auto removed = int(std::count(m_checked.begin(), m_checked.end(), quint8(1)));
    if (removed > 0)
        removeStored(m_checked);
    return removed;
}

void RowStore::removeAt(int i)
{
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
    m_captions.removeFlagged(drop);
    for (TextColumn& t : m_texts)
        t.removeFlagged(drop);
    if (!m_order.empty()) {
        // Where each kept row goes, for the table's order.
        std::vector<int> newIndex(drop.size(), -1);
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
    if (m_order.empty()) {
        m_order = std::move(order);
        return;
    }
    std::vector<bool> done;
    permuteInPlace(m_order.data(), order, done);
}

} // namespace zanthe
