#pragma once

#include "ColumnSet.h"
#include "ResultLinks.h"
#include "TextColumn.h"

#include <QByteArray>

#include <limits>
#include <optional>
#include <vector>

namespace zanthe {

// One keyword row: its number (caption), its texts in the order of its
// column set (Keyword, Searches, then one count per engine), and its check
// mark. Cells are bytes exactly as put in.
struct KeywordRow {
    QByteArray caption;
    std::vector<QByteArray> texts = std::vector<QByteArray>(ColumnSet::BuiltInTextCount);
    bool checked = false;
};

// A row's identity within its store: it stays the row's while rows are
// sorted or others deleted, and is never given to another row.
using RowId = quint32;

// The rows of the keyword table kept column by column: numbers as
// integers, each text column as one byte buffer with spans, check marks as
// bytes. A million imported keywords cost about their bytes plus 40 bytes
// a row. Columns stay in the order rows came in; the table's order is a
// list of row indexes, so a sort rewrites that list and nothing else.
class RowStore final {
public:
    static constexpr int NoPosition = -1;

    // Rows of the built-in column set.
    RowStore()
        : RowStore(ColumnSet::BuiltInTextCount)
    {}
    // Rows of `textCount` texts each.
    explicit RowStore(int textCount);
    // Rows numbered from firstNumber on with the given keywords and every
    // other text empty (list imports).
    RowStore(TextColumn keywords, qint64 firstNumber, int textCount = ColumnSet::BuiltInTextCount);

    int textCount() const { return int(m_texts.size()); }
    // The same rows with these texts: text t is the old text from[t], or
    // empty where from[t] is -1. The texts are moved, not copied.
    RowStore withTexts(const std::vector<int>& from) &&;

    int size() const { return static_cast<int>(m_checked.size()); }
    bool isEmpty() const { return m_checked.empty(); }

    // The identity of the row at position i, and the position of a row by
    // its identity (NoPosition once it is gone). Rows appended later get
    // higher ones; appending another store's rows gives them new ones.
    RowId id(int i) const { return m_idsKept ? m_ids[stored(i)] : m_idBase + RowId(stored(i)); }
    int positionOf(RowId id) const;
    // Gives these rows identities after every one `before` gave, so rows
    // that take another's place are never taken for them.
    void followIds(const RowStore& before);

    KeywordRow row(int i) const;
    QByteArray caption(int i) const;
    // The caption's number when the caption is a plain decimal number.
    bool hasNumber(int i) const { return m_numbers[stored(i)] != NotANumber; }
    qint64 number(int i) const { return m_numbers[stored(i)]; }
    QByteArrayView text(int i, int textIndex) const
    {
        return m_texts[size_t(textIndex)].view(qsizetype(stored(i)));
    }
    bool isChecked(int i) const { return m_checked[stored(i)] != 0; }
    // False when no text in that column holds byte c.
    bool textsMayContain(int textIndex, char c) const
    {
        return m_texts[size_t(textIndex)].mayContain(c);
    }

    // The result addresses an engine's answer gave the row, for the engine's
    // count text; they move with the row like its texts.
    QByteArrayList links(int i, int textIndex) const
    {
        return m_links.links(qsizetype(stored(i)), textIndex);
    }
    // The same as interned ids (links().table() says what each is).
    std::span<const LinkId> linkIds(int i, int textIndex) const
    {
        return m_links.ids(qsizetype(stored(i)), textIndex);
    }
    const LinkStore& links() const { return m_links; }
    // Replaces the row's links in a text (only addresses isKeptLink takes).
    void setLinks(int i, int textIndex, const QByteArrayList& links);

    // A row with fewer texts than the store gets empty ones; texts beyond
    // the store's are not kept.
    void append(const KeywordRow& row);
    // The same row from views of its cells (a file being read holds them).
    void append(QByteArrayView caption, const std::vector<QByteArrayView>& texts, bool checked);
    // Rows of the same text count.
    void append(RowStore other);
    // Room for this many more rows, with these bytes in each text column,
    // so that rows appended one by one never grow the storage by doubling
    // (a table's worth of memory that would be held twice for a moment).
    void reserve(int rows, const std::vector<qsizetype>& textBytes = {});
    void setCaption(int i, QByteArrayView caption);
    void setText(int i, int textIndex, QByteArrayView text);
    void setChecked(int i, bool checked) { m_checked[stored(i)] = checked; }
    void setAllChecked(bool checked);
    // Deletes the checked rows in one pass; returns how many went.
    int removeChecked();
    void removeAt(int i);
    // Removes the rows at these table positions (each valid) in one pass.
    void removeAt(const std::vector<int>& positions);
    // No rows; identities given before are not given again.
    void clear();
    // Row i becomes the row that was at order[i]. The first order is kept
    // as it is handed over, not copied.
    void permute(std::vector<int> order);

    // Range-for over the rows as KeywordRow values.
    class Iterator {
    public:
        Iterator(const RowStore* store, int i)
            : m_store(store)
            , m_i(i)
        {}
        KeywordRow operator*() const { return m_store->row(m_i); }
        Iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_i != other.m_i; }

    private:
        const RowStore* m_store;
        int m_i;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    KeywordRow operator[](int i) const { return row(i); }

private:
    static constexpr qint64 NotANumber = std::numeric_limits<qint64>::min();
    // Where row i of the table is kept.
    size_t stored(int i) const { return m_order.empty() ? size_t(i) : size_t(m_order[size_t(i)]); }
    // Deletes the rows flagged by where they are kept.
    void removeStored(const std::vector<quint8>& drop);
    // A new row's identity, kept once rows are no longer their own index.
    void addId();
    // From now on identities are kept apart from indexes.
    void keepIds();
    // The table order changed: positions are found afresh when next asked.
    void orderChanged() { m_positions.clear(); }

    std::vector<int> m_order;      // table row -> kept row; empty: the same
    std::vector<qint64> m_numbers; // NotANumber: the caption is in m_captions
    TextColumn m_captions;         // captions that are no plain number
    std::vector<TextColumn> m_texts;
    std::vector<quint8> m_checked;
    LinkStore m_links;
    // Kept row -> identity, rising; not kept while every row's identity is
    // m_idBase plus its kept index (no row deleted yet), which costs nothing.
    std::vector<RowId> m_ids;
    bool m_idsKept = false;
    RowId m_idBase = 0;
    RowId m_nextId = 0;
    // Kept row -> table position, built when first asked after a sort.
    mutable std::vector<int> m_positions;
};

} // namespace zanthe
