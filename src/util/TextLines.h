#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <cstring>

namespace zanthe {

// The one line-splitting rule for 8-bit text from files and pages: a line
// ends at CR LF, at a lone CR or at a lone LF (LF CR is two line ends); a
// break after the last line adds no line; the text ends at the first NUL.
QByteArrayList splitTextLines(const QByteArray& bytes);

// The same rule for callers that keep the bytes whole: calls
// line(start, size) for each line of `bytes` in order.
template <typename Line> void forEachTextLine(QByteArrayView bytes, Line line)
{
    const char* data = bytes.data();
    const qsizetype nul = bytes.indexOf('\0');
    const qsizetype end = nul < 0 ? bytes.size() : nul;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            line(start, i - start);
            i += (c == '\r' && i + 1 < end && data[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < end)
        line(start, end - start);
}

// Page text: the lines joined again with CR LF after every line.
QByteArray toPageText(const QByteArray& raw);

// The same page text built from bytes that come in blocks (a file read piece
// by piece), so the raw bytes and the page never have to be whole at once.
// A counting builder only adds up the page's size, so that a second pass can
// reserve it exactly: growing a large array on the way copies it.
class PageTextBuilder final {
public:
    enum class Mode { Build, Count };
    explicit PageTextBuilder(Mode mode = Mode::Build)
        : m_counting(mode == Mode::Count)
    {}
    void reserve(qsizetype size);
    // Builds into `buffer`'s memory (an earlier page's, say) when no one
    // else holds it: no fresh pages for the system to hand out and take back
    // at every page.
    void reuse(QByteArray buffer);
    void append(QByteArrayView block);
    QByteArray finish();
    // The size of the page text so far (with the final line end once finished).
    qsizetype size() const { return m_size; }

private:
    // Written into room made ahead, not appended: a page has thousands of
    // lines, each two writes.
    void put(const char* data, qsizetype size)
    {
        if (!m_counting) {
            if (m_page.size() - m_size < size)
                makeRoom(size);
            std::memcpy(m_room + m_size, data, size_t(size));
        }
        m_size += size;
    }
    void makeRoom(qsizetype size);

    bool m_counting;
    qsizetype m_size = 0;
    QByteArray m_page; // its size is the room made; m_size of it are written
    char* m_room = nullptr;
    bool m_ended = false;    // a NUL ended the text
    bool m_lineOpen = false; // bytes since the last line end
    bool m_afterCr = false;  // an LF next belongs to this CR
};

} // namespace zanthe
