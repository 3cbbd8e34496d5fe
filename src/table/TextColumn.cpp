// Texts of one column as spans of one byte buffer: appends, edits in
// place, deletions and reorderings that move spans, never bytes.
#include "TextColumn.h"

#include "util/TextLines.h"

#include <cstring>

namespace zanthe {

TextColumn TextColumn::fromTextLines(QByteArray bytes)
{
    TextColumn column;
    // Line ends are few next to the bytes of the lines: counting them first
    // lets the spans take one allocation of the right size.
    const auto* data = bytes.constData();
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        breaks += (data[i] == '\n') | (data[i] == '\r');
    column.m_spans.reserve(breaks + 1);
    qsizetype used = 0;
    forEachTextLine(bytes, [&](qsizetype start, qsizetype size) {
        column.m_spans.append({start, size});
        used += size;
    });
    column.m_count = column.m_spans.size();
    column.m_unused = bytes.size() - used;
    column.m_bytes = std::move(bytes);
    if (used == 0)
        column.m_spans.clear(); // only empty lines
    return column;
}

QByteArrayList TextColumn::toList() const
{
    QByteArrayList list;
    list.reserve(m_count);
    for (qsizetype i = 0; i < m_count; ++i)
        list.append(at(i));
    return list;
}

void TextColumn::materialize()
{
    if (m_spans.isEmpty() && m_count > 0)
        m_spans.resize(m_count);
}

TextColumn::Span TextColumn::storeBytes(QByteArrayView text)
{
    if (text.isEmpty())
        return {};
    const Span s{m_bytes.size(), text.size()};
    m_bytes.append(text);
    return s;
}

void TextColumn::append(QByteArrayView text)
{
    if (!text.isEmpty() || !m_spans.isEmpty()) {
        materialize();
        m_spans.append(storeBytes(text));
    }
    ++m_count;
}

void TextColumn::reserve(qsizetype texts, qsizetype bytes)
{
    if (bytes <= 0)
        return;
    m_bytes.reserve(m_bytes.size() + bytes);
    m_spans.reserve(m_count + texts);
}

void TextColumn::appendEmpty(qsizetype count)
{
    if (!m_spans.isEmpty())
        m_spans.resize(m_count + count);
    m_count += count;
}

void TextColumn::append(const TextColumn& other)
{
    if (other.m_spans.isEmpty()) {
        appendEmpty(other.m_count);
        return;
    }
    if (m_count == 0) {
        *this = other;
        return;
    }
    materialize();
    m_spans.reserve(m_count + other.m_count);
    for (qsizetype i = 0; i < other.m_count; ++i)
        m_spans.append(storeBytes(other.view(i)));
    m_count += other.m_count;
}

void TextColumn::set(qsizetype i, QByteArrayView text)
{
    Q_ASSERT(i >= 0 && i < m_count);
    if (m_spans.isEmpty()) {
        if (text.isEmpty())
            return;
        materialize();
    }
    const Span old = m_spans[i];
    if (text.size() <= old.size) {
        // Fits where the old text was: no new bytes.
        if (!text.isEmpty())
            std::memmove(m_bytes.data() + old.start, text.data(), size_t(text.size()));
        m_spans[i].size = text.size();
        m_unused += old.size - text.size();
    } else {
        m_spans[i] = storeBytes(text);
        m_unused += old.size;
        compactIfWasteful();
    }
}

void TextColumn::clear()
{
    *this = TextColumn();
}

void TextColumn::removeFlagged(const std::vector<quint8>& drop)
{
    Q_ASSERT(qsizetype(drop.size()) == m_count);
    qsizetype kept = 0;
    if (m_spans.isEmpty()) {
        for (const quint8 d : drop)
            kept += !d;
        m_count = kept;
        return;
    }
    Span* spans = m_spans.data();
    for (qsizetype i = 0; i < m_count; ++i) {
        if (drop[size_t(i)])
            m_unused += spans[i].size;
        else
            spans[kept++] = spans[i];
    }
    m_spans.resize(kept);
    m_count = kept;
    compactIfWasteful();
}

void TextColumn::compactIfWasteful()
{
    // Rewritten once the dead bytes outweigh the live ones, so that edits
    // and deletions cost at most twice the live text.
    if (m_unused < 4096 || m_unused < m_bytes.size() / 2)
        return;
    QByteArray bytes;
    bytes.reserve(m_bytes.size() - m_unused);
    for (Span& s : m_spans) {
        const qint64 start = bytes.size();
        bytes.append(m_bytes.constData() + s.start, s.size);
        s.start = start;
    }
    m_bytes = std::move(bytes);
    m_unused = 0;
}

} // namespace zanthe
