#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QList>

#include <vector>

namespace zanthe {

// values[i] becomes the value that was at order[i], moved along the cycles
// of the permutation: no second array, so a million rows need no fresh
// memory (first touches of fresh pages cost more than the moves here).
// `done` is scratch, left all false as it was found.
template <typename T>
void permuteInPlace(T* values, const std::vector<int>& order, std::vector<bool>& done)
{
    done.resize(order.size());
    for (size_t start = 0; start < order.size(); ++start) {
        if (done[start])
            continue;
        T held = std::move(values[start]);
        size_t at = start;
        for (;;) {
            done[at] = true;
            const auto from = static_cast<size_t>(order[at]);
            if (from == start) {
                values[at] = std::move(held);
                break;
            }
            values[at] = std::move(values[from]);
            at = from;
        }
    }
    done.assign(order.size(), false);
}

// One column of texts kept as spans of a single byte buffer: a million
// short texts cost their bytes and one span each, not an object each. A
// column whose texts are all empty holds no spans at all. Copies share the
// buffer and the spans until one of them changes (implicit sharing).
class TextColumn final {
public:
    TextColumn() = default;

    // The lines of a list file, by the one line rule of splitTextLines; the
    // file's own bytes become the buffer, nothing is copied.
    static TextColumn fromTextLines(QByteArray bytes);

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // Inline: an export or a sort asks for millions of these.
    QByteArrayView view(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < m_count);
        if (m_spans.isEmpty())
            return {};
        const Span& s = m_spans.constData()[i];
        return QByteArrayView(m_bytes.constData() + s.start, s.size);
    }
    QByteArray at(qsizetype i) const { return view(i).toByteArray(); }
    QByteArrayList toList() const;
    // False when no text of the column holds byte c (one scan of the buffer,
    // which may also hold bytes of texts gone: then it can answer true).
    bool mayContain(char c) const { return m_bytes.contains(c); }

    void append(QByteArrayView text);
    // Room for `texts` more texts of `bytes` bytes in all, so that texts
    // appended one by one never move the buffer (none is made when all of
    // them will be empty).
    void reserve(qsizetype texts, qsizetype bytes);
    void appendEmpty(qsizetype count);
    void append(const TextColumn& other);
    void set(qsizetype i, QByteArrayView text);
    void clear();
    // Keeps the texts whose flag in `drop` is 0, in their order.
    void removeFlagged(const std::vector<quint8>& drop);
    // Bytes in the buffer that no span uses any more.
    qsizetype unusedBytes() const { return m_unused; }

private:
    struct Span {
        qint64 start = 0;
        qint64 size = 0;
    };
    void materialize();
    Span storeBytes(QByteArrayView text);
    void compactIfWasteful();

    QByteArray m_bytes;
    QList<Span> m_spans; // empty while every text is empty
    qsizetype m_count = 0;
    qsizetype m_unused = 0;
};

} // namespace zanthe
