#include "TextLines.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zanthe {

namespace {

// The first CR, LF or NUL in [data, end), or end. Sixteen bytes at a time
// where the processor can: a results page is a few long runs of text
// between line ends, and this scan is most of the work of making it page
// text.
const char* findLineEndOrNul(const char* data, const char* end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    while (end - data >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                         _mm_cmpeq_epi8(v, nul));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return data + __builtin_ctz(unsigned(mask));
        data += 16;
    }
#endif
    while (data < end && *data != '\r' && *data != '\n' && *data != '\0')
        ++data;
    return data;
}

} // namespace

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
    // Each lone CR or LF gains a byte. Lines are rarely that short, so this
    // room is enough but for odd pages, which grow once.
    builder.reserve(raw.size() + raw.size() / 8 + 2);
    builder.append(raw);
    return builder.finish();
}

void PageTextBuilder::reserve(qsizetype size)
{
    if (!m_counting && size > m_page.size()) {
        m_page.resize(size); // the new bytes are left as they are
        m_room = m_page.data();
    }
}

void PageTextBuilder::reuse(QByteArray buffer)
{
    if (m_counting || m_size > 0 || !buffer.isDetached())
        return;
    m_page = std::move(buffer);
    m_page.resize(m_page.capacity());
    m_room = m_page.data();
}

void PageTextBuilder::makeRoom(qsizetype size)
{
    reserve(std::max(m_size + size, m_page.size() + m_page.size() / 2 + 64));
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
            const qsizetype end = findLineEndOrNul(data + i + 1, data + size) - data;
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
    if (m_counting)
        return {};
    m_page.resize(m_size);
    m_room = nullptr;
    return std::move(m_page);
}

} // namespace zanthe
