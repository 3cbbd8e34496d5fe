#pragma once

#include "ColumnSet.h"
#include "RowStore.h"
#include "TableChangeListener.h"

#include <QAbstractTableModel>
#include <QByteArray>

#include <QHash>
#include <QLocale>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace zanthe {

// The keyword table. Rows live column by column in a RowStore (no per-row
// objects), so that a million rows cost little more than their text.
class KeywordTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // A bit per text of one row (markCells).
    using CellBits = quint16;
    // A cell shows at most this many bytes of its text.
    static constexpr qsizetype MaxShownCellBytes = 4096;

    // The fixed columns, then the engines' count columns (columns()). Google,
    // Yahoo and Msn are where the built-in set has its engines.
    enum Column { No = 0, Keywords, Searches, FirstEngine, Google = FirstEngine, Yahoo, Msn };
    // Index of a row's text for a column (column k shows text k - 1).
    enum Text {
        KeywordText = 0,
        SearchesText,
        FirstEngineText,
        GoogleText = FirstEngineText,
        YahooText,
        MsnText
    };
    // A cell's note (a QString): why a run could not fill it. The cell shows
    // it as its tooltip; the view draws such a cell muted.
    static constexpr int CellNoteRole = Qt::UserRole + 1;

    explicit KeywordTableModel(QObject* parent = nullptr);

    // The columns the table shows and its rows hold.
    const ColumnSet& columns() const { return m_columns; }
    // Takes another column set: each row keeps the texts whose header the
    // new set has too, the others are dropped (as are notes). Files and
    // copies with more engines go through ColumnSet::merged first.
    void setColumns(const ColumnSet& columns);
    // The rows in this table's columns: texts matched by header.
    RowStore fitted(RowStore rows, const ColumnSet& from) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The flags of every cell of a column: they do not depend on the row.
    static Qt::ItemFlags columnFlags(int column);

    // The digit grouping counts are shown with (the language the window
    // speaks; English until told). A count cell whose text is a whole number
    // (plain digits, or digits grouped by commas in threes) shows that
    // number in this grouping; its bytes, the files and the sort keep the
    // text as it is.
    void setCountLocale(const QLocale& locale);
    const QLocale& countLocale() const { return m_countLocale; }

    // Told of every change to the rows (the recovery copy); none when null.
    void setChangeListener(TableChangeListener* listener) { m_listener = listener; }

    int count() const { return m_rows.size(); }
    // A row's identity, which stays its own while rows are sorted or
    // deleted (runs address their rows by it), and where that row is now:
    // RowStore::NoPosition once it is gone.
    RowId rowId(int position) const { return m_rows.id(requireRow(position)); }
    int positionOf(RowId id) const { return m_rows.positionOf(id); }
    KeywordRow row(int position) const { return m_rows.row(requireRow(position)); }
    // The rows, for range-for as KeywordRow values, and column by column.
    const RowStore& rows() const { return m_rows; }

    // Appends one row with its number (caption) and its texts, in column
    // order; missing ones are empty.
    void appendRow(const QByteArray& caption, const std::vector<QByteArray>& texts);
    // Appends many rows in one model change (imports). A failed allocation
    // leaves the rows and the view as they were. Rows of another text count
    // are fitted first (fitted()) when their columns are known, else texts
    // are taken in order.
    void appendRows(RowStore rows);
    void appendRows(const std::vector<KeywordRow>& rows);
    // Rows of another column set (a results file, a recovery copy): the
    // table first takes the count columns it lacks (ColumnSet::merged), then
    // each row's texts by header, so no count is lost.
    void appendRows(RowStore rows, const ColumnSet& columns);
    void replaceRows(RowStore rows, const ColumnSet& columns);
    // Puts these rows in place of all rows in one model change; allocates
    // nothing, so it cannot fail half-way. The rows must have this table's
    // text count (fitted()).
    void replaceRows(RowStore rows);
    // Writing a text drops the cell's note.
    void setText(int position, int textIndex, const QByteArray& text);
    // Why a run tried the cell and could not fill it; the note moves with its
    // row and goes with it (never saved: it belongs to this sitting).
    void setCellNote(int position, int textIndex, const QString& note);
    // One note on many cells at once (those a run never reached, say), kept
    // as a bit per cell so that a million rows cost a byte each: `cells`
    // holds, per position, bit i for text i. Adds to the cells marked
    // before; a cell's own note (setCellNote) shows in its place.
    void markCells(const std::vector<CellBits>& cells, const QString& note);
    QString cellNote(int position, int textIndex) const;
    // The keyword cell's tooltip (the sources that gave the phrase, say): a
    // word about the row, not a fault, so the cell is not drawn muted. It
    // moves with its row like a note and is never saved.
    void setKeywordTip(int position, const QString& tip);
    QString keywordTip(int position) const;
    QByteArray text(int position, int textIndex) const;
    // The result addresses an engine's answer gave the row, kept per count
    // text (an engine's); they move with the row and are saved with it.
    // Only addresses isKeptLink takes are kept, at most MaxLinksPerAnswer.
    void setLinks(int position, int textIndex, const QByteArrayList& links);
    QByteArrayList links(int position, int textIndex) const
    {
        return m_rows.links(requireRow(position), textIndex);
    }
    // The same as interned ids; linkTable().keyId(id) is what rows that
    // share a result have in common (linkKey).
    std::span<const LinkId> linkIds(int position, int textIndex) const
    {
        return m_rows.linkIds(requireRow(position), textIndex);
    }
    const LinkTable& linkTable() const { return m_rows.links().table(); }
    // The keyword cell's tooltip shows a row's links, at most this many
    // characters of them.
    static constexpr qsizetype MaxLinksTipChars = 3000;
    void setCaption(int position, const QByteArray& caption);
    void setChecked(int position, bool checked);
    bool isChecked(int position) const { return m_rows.isChecked(requireRow(position)); }
    // Ticks or unticks the rows at these positions (each valid) as one
    // change: one dataChanged from the first to the last, however many.
    void setChecked(std::vector<int> positions, bool checked);

    void setAllChecked(bool checked);
    // Deletes every checked row in one pass; returns how many.
    int removeChecked();
    void removeAt(int position);
    // Removes the rows at these positions (each valid) in one pass and one
    // model reset.
    void removeAt(const std::vector<int>& positions);
    void clear();

    // Puts the rows in the order given: order[i] is the old position of the
    // row that ends at position i. Check marks and numbers move with rows.
    // `sortedBy` names the column and direction when the order is the
    // table's own sort of that column, which lets a listener replay it.
    struct SortedBy {
        int column = 0;
        bool ascending = true;
    };
    void applyOrder(std::vector<int> order, std::optional<SortedBy> sortedBy = {});

    // What a job working on a copy of the rows compares when it is done:
    // `layout` moves when rows are removed, replaced or reordered, `change`
    // on every change to the rows.
    struct Versions {
        quint64 layout = 0;
        quint64 change = 0;
    };
    Versions versions() const { return m_versions; }
    // An order found on `copy`, a copy of the rows taken at `since`. Applied
    // as it is when no row has moved or gone since (rows added since go to
    // the end), else row by row through the rows' identities, rows not in
    // the copy at the end. The listener hears of a sort only when nothing
    // changed since: replaying the sort on the rows as they are now would
    // give another order.
    void applyFoundOrder(std::vector<int> order, const RowStore& copy, Versions since,
                         SortedBy sortedBy);

private:
    // The position itself; throws std::out_of_range when there is no such row.
    int requireRow(int position) const;
    static constexpr int NoteSlots = 16;
    static qint64 noteKey(int position, int textIndex)
    {
        return qint64(position) * NoteSlots + textIndex;
    }
    // The keyword tip's place among a row's notes, after the texts' own.
    static constexpr int KeywordTipSlot = NoteSlots - 1;
    static_assert(ColumnSet::MaxEngines + 2 < KeywordTipSlot);
    void checkText(int textIndex) const;
    // The row's links for its keyword cell's tooltip; empty without any.
    QString linksTip(int position) const;
    // Moves every note to its row's new position (-1: the row is gone).
    void moveNotes(const std::function<int(int)>& newPosition);
    bool hasNotes() const { return !m_notes.isEmpty() || !m_marked.empty(); }
    bool isMarked(int position, int textIndex) const
    {
        return size_t(position) < m_marked.size() && textIndex < m_rows.textCount() &&
               (m_marked[size_t(position)] >> textIndex & 1) != 0;
    }
    ColumnSet m_columns;
    RowStore m_rows{m_columns.textCount()};
    QHash<qint64, QString> m_notes; // few: cells a run could not fill, phrases it found
    std::vector<CellBits> m_marked; // markCells: per position, a bit per text; empty when none
    QString m_markNote;
    TableChangeListener* m_listener = nullptr;
    QLocale m_countLocale{QLocale::English, QLocale::UnitedStates};
    Versions m_versions;
};

// Item-count texts of the status bar.
QByteArray itemsListedText(int count); // n " items listed"
QByteArray totalText(int count);       // "Total: " n
inline constexpr const char* InitialItemCountText =
    QT_TRANSLATE_NOOP("zanthe::KeywordTableModel", "0 item listed");

} // namespace zanthe
