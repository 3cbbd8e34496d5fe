#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QList>

#include <span>
#include <vector>

namespace zanthe {

// The result addresses an engine's answer named for a row: at most
// MaxLinksPerAnswer, each kept exactly as given and interned, so that an
// address many rows share is held once.
inline constexpr int MaxLinksPerAnswer = 20;
inline constexpr int DefaultLinksPerAnswer = 10;
// No result address worth keeping is longer (and a row of twenty stays small).
inline constexpr qsizetype MaxLinkBytes = 2048;

// Whether `address` may be kept: http or https, at most MaxLinkBytes, a host
// after the scheme, no blank or control character (files and the recovery
// copy separate addresses by a blank).
bool isKeptLink(QByteArrayView address);

// What two addresses are compared by: the address without its scheme, a
// leading "www." and a trailing "/" ("https://www.a.com/x/" and
// "http://a.com/x" are the same result). Always a part of the address itself.
QByteArrayView linkKey(QByteArrayView address);

// Addresses as files and the recovery copy hold them: joined by one blank.
QByteArray joinLinks(const QByteArrayList& links);
// The kept addresses of such a text (blanks, tabs and line breaks separate),
// repeats by linkKey and those beyond MaxLinksPerAnswer left out.
QByteArrayList splitLinks(QByteArrayView text);
// Kept addresses of `found`, in order, each key once, at most `limit`.
QByteArrayList keptLinks(const QByteArrayList& found, int limit);

// An interned address.
using LinkId = quint32;

// Every address a table's rows name, each once. An address has an id for
// good (ids are never reused while the table lives); addresses with the same
// linkKey share a key id, the id of the first of them, which is what
// grouping rows by their results compares.
class LinkTable final {
public:
    // The id of `address` (which isKeptLink), added when new.
    LinkId intern(QByteArrayView address);
    qsizetype size() const { return m_entries.size(); }
    QByteArrayView address(LinkId id) const;
    QByteArrayView key(LinkId id) const { return linkKey(address(id)); }
    LinkId keyId(LinkId id) const { return m_entries.at(id).keyId; }
    // The bytes the table holds, reserved room included.
    qsizetype memoryBytes() const;

private:
    struct Entry {
        quint32 start = 0;
        quint16 size = 0;
        LinkId keyId = 0;
    };
    // Open addressing over ids (slot value id + 1; 0 empty), by the bytes
    // that `textOf` gives for an id.
    template <typename TextOf>
    qsizetype findSlot(const QList<quint32>& probe, QByteArrayView text, TextOf textOf) const;
    void grow();

    QByteArray m_bytes; // the addresses back to back
    QList<Entry> m_entries;
    QList<quint32> m_bySlot;    // by address
    QList<quint32> m_byKeySlot; // by key, the key's first address
};

// The links of a table's rows, per row and text (an engine's count column),
// indexed like a TextColumn: by where a row is kept, not by its position.
// Per row and text: a span of ids in chunks of a fixed size, so that the
// ids never take twice their room while they grow. Texts nobody gave links
// hold nothing; copies share everything until one changes (implicit sharing).
class LinkStore final {
public:
    bool isEmpty() const { return m_linked == 0; }
    // Whether any row has links in this text.
    bool hasLinks(int textIndex) const;
    qsizetype rowCount() const { return m_rows; }

    std::span<const LinkId> ids(qsizetype row, int textIndex) const;
    QByteArrayList links(qsizetype row, int textIndex) const;
    const LinkTable& table() const { return m_table; }

    // Replaces the row's links in a text; `links` are kept addresses
    // (isKeptLink), at most MaxLinksPerAnswer.
    void set(qsizetype row, int textIndex, const QByteArrayList& links);
    // Rows without links, appended.
    void appendRows(qsizetype count);
    // Another store's rows, appended after these (its addresses interned here).
    void append(const LinkStore& other);
    void removeFlagged(const std::vector<quint8>& drop);
    // Text t takes the old text from[t]'s links; -1 none.
    LinkStore withTexts(const std::vector<int>& from) &&;
    void clear();
    // The bytes the links of every row take, reserved room included.
    qsizetype memoryBytes() const;

    static constexpr qsizetype ChunkIds = 16384;

private:
    struct Span {
        quint32 start = 0; // in the column's chunks, ChunkIds each
        quint32 count = 0;
    };
    struct Column {
        QList<Span> spans; // one per row once any row has links; else empty
        QList<QList<LinkId>> chunks;
        qsizetype used = 0; // ids that spans point to
        qsizetype linked = 0;
    };
    Column* column(int textIndex);
    const Column* column(int textIndex) const;
    void store(Column& column, qsizetype row, std::span<const LinkId> ids);
    void compact(Column& column);

    LinkTable m_table;
    std::vector<Column> m_columns;
    qsizetype m_rows = 0;
    qsizetype m_linked = 0; // row and text pairs with links
};

} // namespace zanthe
