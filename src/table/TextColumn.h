#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QList>

#include <vector>

namespace zanthe {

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
    QByteArrayView view(qsizetype i) const;
    QByteArray at(qsizetype i) const { return view(i).toByteArray(); }
    QByteArrayList toList() const;

    void append(QByteArrayView text);
    void appendEmpty(qsizetype count);
    void append(const TextColumn& other);
    void set(qsizetype i, QByteArrayView text);
    void clear();
    // Keeps the texts whose flag in `drop` is 0, in their order.
    void removeFlagged(const std::vector<quint8>& drop);
    // Text i becomes the text that was at order[i].
    void permute(const std::vector<int>& order);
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
