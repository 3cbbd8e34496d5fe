#include "TextLines.h"

namespace zanthe {

QByteArrayList splitTextLines(const QByteArray& bytes)
{
    QByteArrayList lines;
    forEachTextLine(bytes,
                    [&](qsizetype start, qsizetype size) { lines.append(bytes.mid(start, size)); });
    return lines;
}

QByteArray toPageText(const QByteArray& raw)
{
    PageTextBuilder builder;
    // Each lone CR or LF gains a byte: room for all of them at once, so the
    // page is never copied on the way (a results page has thousands).
    builder.reserve(raw.size() + raw.count('\n') + raw.count('\r') + 2);
    builder.append(raw);
    return builder.finish();
}

void PageTextBuilder::put(const char* data, qsizetype size)
{
    if (m_counting)
        m_count += size;
    else
        m_page.append(data, size);
}

void PageTextBuilder::append(QByteArrayView block)
{
    const char* data = block.data();
    const qsizetype size = block.size();
    qsizetype i = 0;
    while (i < size && !m_ended) {
        const char c = data[i];
        if (c == '\0') {
            m_ended = true;
        } else if (c == '\n' && m_afterCr) {
            m_afterCr = false; // the LF of a CR LF
            ++i;
        } else if (c == '\r' || c == '\n') {
            put("\r\n", 2);
            m_lineOpen = false;
            m_afterCr = c == '\r';
            ++i;
        } else {
            // Copy the run up to the next line end or NUL at once.
            qsizetype end = i + 1;
            while (end < size && data[end] != '\r' && data[end] != '\n' && data[end] != '\0')
                ++end;
            put(data + i, end - i);
            m_lineOpen = true;
            m_afterCr = false;
            i = end;
        }
    }
}

QByteArray PageTextBuilder::finish()
{
    if (m_lineOpen)
        put("\r\n", 2);
    m_lineOpen = false;
    return std::move(m_page);
}

} // namespace zanthe
