/*
 * Presents a store of keyword rows as a flat Qt table: the No column shows each row's caption and
 * check box, and every later column c shows the row's text c - 1. Each change first goes into
 * m_rows, then to the optional m_listener, and is then announced through the model's signals. The
 * constructor counts those signals in m_versions, which applyFoundOrder uses to fit an order
 * computed on an older copy to the current rows. Per-cell notes and marks are keyed by row
 * position, so every removal or reordering runs moveNotes while count() is still the old count and
 * before m_rows changes.
 */
#include "KeywordTableModel.h"

#include "ByteText.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zanthe {

namespace {
// Numbers line up on their last digit; keywords read from the left.
QVariant columnAlignment(int column)
{
    // The Keywords column is left-aligned and every other column, the No column included, is
    // right-aligned; all cells are centred vertically.
    const Qt::Alignment horizontal =
        column == KeywordTableModel::Keywords ? Qt::AlignLeft : Qt::AlignRight;
    return static_cast<int>(horizontal | Qt::AlignVCenter);
}
} // namespace

// m_versions.change counts every announced change, and m_versions.layout counts only those that
// can move existing rows or columns. rowsInserted counts as a plain change because rows are only
// ever appended at the end here, so positions already handed out stay valid.
KeywordTableModel::KeywordTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    // Every change a view hears of is counted; none can slip past a job.
    const auto changed = [this] { ++m_versions.change; };
    // Bumps both counters, so change is never behind layout.
    const auto moved = [this] {
        ++m_versions.layout;
        ++m_versions.change;
    };
    connect(this, &QAbstractItemModel::dataChanged, this, changed);
    connect(this, &QAbstractItemModel::rowsInserted, this, changed);
    connect(this, &QAbstractItemModel::columnsInserted, this, moved);
    connect(this, &QAbstractItemModel::columnsRemoved, this, moved);
    connect(this, &QAbstractItemModel::rowsRemoved, this, moved);
    connect(this, &QAbstractItemModel::rowsMoved, this, moved);
    connect(this, &QAbstractItemModel::layoutChanged, this, moved);
    connect(this, &QAbstractItemModel::modelReset, this, moved);
}

// An equal column set is a no-op, with no reset.
void KeywordTableModel::setColumns(const ColumnSet& columns)
{
    if (columns == m_columns)
        return;
    beginResetModel();
    // The texts are remapped from the old columns before m_columns is overwritten, because
    // textsFrom needs the old layout. Notes and marks are then dropped because their slots name
    // text indexes of that old layout.
    m_rows = std::move(m_rows).withTexts(columns.textsFrom(m_columns));
    m_columns = columns;
    m_notes.clear();
    m_marked.clear();
    if (m_listener)
        m_listener->rowsReplaced();
    endResetModel();
}

// Returns the rows untouched only when they already use the current layout and text count;
// otherwise their texts are remapped from `from` to m_columns.
RowStore KeywordTableModel::fitted(RowStore rows, const ColumnSet& from) const
{
    if (from == m_columns && rows.textCount() == m_columns.textCount())
        return rows;
    return std::move(rows).withTexts(m_columns.textsFrom(from));
}

// Throws std::out_of_range for any index outside [0, textCount).
void KeywordTableModel::checkText(int textIndex) const
{
    if (textIndex < 0 || textIndex >= m_rows.textCount())
        throw std::out_of_range("KeywordTableModel: no text " + std::to_string(textIndex));
}

// Only the displayed text of count cells depends on the locale, so only DisplayRole is announced,
// from column Searches to the last column of every row.
void KeywordTableModel::setCountLocale(const QLocale& locale)
{
    if (locale == m_countLocale)
        return;
    m_countLocale = locale;
    if (count() > 0)
        emit dataChanged(index(0, Searches), index(count() - 1, m_columns.count() - 1),
                         {Qt::DisplayRole});
}

// The table is flat: any valid parent has no rows or columns.
int KeywordTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int KeywordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns.count();
}

namespace {
// The number a count cell's text stands for when it is one the way a count
// is written: digits without a leading zero, ungrouped or grouped by commas
// in threes. Anything else (other separators, words, 19 digits and more) is
// shown as it is.
std::optional<qint64> wholeCount(QByteArrayView text)
{
    // The bound of 24 leaves room for 18 grouped digits plus their 5 commas; the loop enforces the
    // 18-digit cap itself, which keeps value below the qint64 limit. A lone "0" is accepted, but
    // "012" is rejected.
    const qsizetype size = text.size();
    if (size == 0 || size > 24 || text[0] < '0' || text[0] > '9' || (text[0] == '0' && size > 1))
        return std::nullopt;
    // With commas, the first group holds 1 to 3 digits and every later group holds exactly 3. For
    // example, "1,234,567" has its first comma at 1 and (9 - 1) % 4 == 0, so it passes. "12,34"
    // fails because (5 - 2) % 4 != 0, and "1234,567" fails because its first comma is past 3.
    const qsizetype firstComma = text.indexOf(',');
    const bool grouped = firstComma >= 0;
    if (grouped && (firstComma == 0 || firstComma > 3 || (size - firstComma) % 4 != 0))
        return std::nullopt;
    qint64 value = 0;
    int digits = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        // Every fourth byte from the first comma must be a comma. In "1,234,567" these are bytes 1
        // and 5, and the loop yields 1234567.
        if (grouped && i >= firstComma && (i - firstComma) % 4 == 0) {
            if (c != ',')
                return std::nullopt;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 18)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Cut at a character's start, so the prefix of UTF-8 stays UTF-8.
QByteArray shownPrefix(const QByteArray& text)
{
    // Callers pass only texts longer than MaxShownCellBytes, so text[size] exists. The loop steps
    // back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so first(size) ends
    // just before a character's lead byte.
    qsizetype size = KeywordTableModel::MaxShownCellBytes;
    while (size > 0 && (uchar(text[size]) & 0xC0) == 0x80)
        --size;
    return text.first(size);
}
} // namespace

QVariant KeywordTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int position = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: {
        // When a row has result links, the keyword tooltip puts its own tip, if it has one, first,
        // then a blank line, then the links.
        if (role == Qt::ToolTipRole && column == Keywords && !m_rows.links().isEmpty()) {
            const QString links = linksTip(position);
            if (!links.isEmpty()) {
                const QString tip =
                    hasNotes() ? m_notes.value(noteKey(position, KeywordTipSlot)) : QString();
                return tip.isEmpty() ? links : tip + QStringLiteral("\n\n") + links;
            }
        }
        // An explicit note wins over a mark, and every marked cell without a note shows the shared
        // m_markNote. The keyword column reads its tip from the separate KeywordTipSlot; the text
        // columns use their text index.
        if (role == Qt::ToolTipRole && column >= Keywords && hasNotes()) {
            const int slot = column == Keywords ? KeywordTipSlot : column - 1;
            const auto note = m_notes.constFind(noteKey(position, slot));
            if (note != m_notes.cend())
                return *note;
            if (isMarked(position, slot))
                return m_markNote;
        }
        // Regrouping applies to DisplayRole only; the editor and tooltip still get the raw stored
        // text.
        if (role == Qt::DisplayRole && m_columns.isCount(column)) {
            // Only counts are regrouped; a cell that is no plain count shows
            // its text below.
            if (const auto count = wholeCount(m_rows.text(position, column - 1)))
                return m_countLocale.toString(*count);
        }
        const QByteArray text = column == No ? m_rows.caption(position)
                                             : m_rows.text(position, column - 1).toByteArray();
        // A short text is shown in full in the cell, so it gets no tooltip of its own.
        if (text.size() <= MaxShownCellBytes)
            return role == Qt::ToolTipRole ? QVariant() : toDisplay(text);
        // A cell shows the start of a text too long for any column (laying
        // out all of it could take more memory than there is); its tooltip,
        // the editor and the files keep it whole.
        if (role != Qt::DisplayRole)
            return toDisplay(text);
        return toDisplay(shownPrefix(text)) + QChar(0x2026);
    }
    // Only the No column carries a check state.
    case Qt::CheckStateRole:
        if (column == No)
            return m_rows.isChecked(position) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return columnAlignment(column);
    case CellNoteRole:
        // The No column has no note and gets an empty string.
        return column > No ? cellNote(position, column - 1) : QString();
    default:
        return {};
    }
}

// Any check state other than Qt::Checked, Qt::PartiallyChecked included, unchecks the row.
bool KeywordTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    if (role == Qt::CheckStateRole && index.column() == No) {
        setChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    // Only the number column is editable in place; nothing checks what is typed.
    if (role == Qt::EditRole && index.column() == No) {
        setCaption(index.row(), fromUser(value.toString()));
        return true;
    }
    return false;
}

QVariant KeywordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Out-of-range horizontal sections get no header text and no alignment.
    const bool column = section >= 0 && section < m_columns.count();
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return column ? QVariant(m_columns.displayHeader(section)) : QVariant();
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole && column)
        return columnAlignment(section);
    // Vertical headers are 1-based row numbers, independent of the captions.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags KeywordTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? columnFlags(index.column()) : Qt::NoItemFlags;
}

// The flags match what setData accepts: only the No column is checkable and editable.
Qt::ItemFlags KeywordTableModel::columnFlags(int column)
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (column == No)
        f |= Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
    return f;
}

// Returns the position it was given, so that a check can wrap the argument of a call.
int KeywordTableModel::requireRow(int position) const
{
    if (position < 0 || position >= count())
        throw std::out_of_range("KeywordTableModel: no row " + std::to_string(position));
    return position;
}

// The listener runs between begin and end, after the new unchecked row is already in m_rows at
// position `at`.
void KeywordTableModel::appendRow(const QByteArray& caption, const std::vector<QByteArray>& texts)
{
    const int at = count();
    beginInsertRows({}, at, at);
    m_rows.append(KeywordRow{caption, texts, false});
    if (m_listener)
        m_listener->rowsAppended(m_rows, at);
    endInsertRows();
}

void KeywordTableModel::appendRows(RowStore rows)
{
    if (rows.isEmpty())
        return;
    // Rows with a different text count are reshaped to the table's own count with the identity
    // map; for 3 texts this is {0, 1, 2}, so text t comes from text t.
    if (rows.textCount() != m_rows.textCount())
        rows = std::move(rows).withTexts([this] {
            std::vector<int> same(static_cast<size_t>(m_rows.textCount()));
            for (size_t t = 0; t < same.size(); ++t)
                same[t] = int(t);
            return same;
        }());
    const int at = count();
    if (at == 0) {
        // Into an empty table the rows are taken as they are, not copied.
        beginInsertRows({}, 0, rows.size() - 1);
        // followIds gets the store that is being replaced while it still exists, just before the
        // move drops it.
        rows.followIds(m_rows);
        m_rows = std::move(rows);
        if (m_listener)
            m_listener->rowsAppended(m_rows, 0);
        endInsertRows();
        return;
    }
    // Joined aside first: a failed allocation leaves the rows and the view
    // as they were.
    RowStore joined = m_rows;
    joined.append(std::move(rows));
    beginInsertRows({}, at, joined.size() - 1);
    m_rows = std::move(joined);
    if (m_listener)
        m_listener->rowsAppended(m_rows, at);
    endInsertRows();
}

// Builds one store with the table's text count, so the RowStore overload needs no reshaping.
void KeywordTableModel::appendRows(const std::vector<KeywordRow>& rows)
{
    RowStore store(m_rows.textCount());
    for (const KeywordRow& r : rows)
        store.append(r);
    appendRows(std::move(store));
}

void KeywordTableModel::appendRows(RowStore rows, const ColumnSet& columns)
{
    // The columns are merged first, which may reset the model, so that fitted can place every text
    // of `columns` in the merged layout.
    setColumns(m_columns.merged(columns));
    appendRows(fitted(std::move(rows), columns));
}

void KeywordTableModel::replaceRows(RowStore rows, const ColumnSet& columns)
{
    setColumns(m_columns.merged(columns));
    replaceRows(fitted(std::move(rows), columns));
}

// Expects rows that already fit the current columns, as the assertion checks. All notes and marks
// are dropped because their positions refer to the old rows.
void KeywordTableModel::replaceRows(RowStore rows)
{
    beginResetModel();
    m_notes.clear();
    m_marked.clear();
    rows.followIds(m_rows);
    m_rows = std::move(rows);
    Q_ASSERT(m_rows.textCount() == m_columns.textCount());
    if (m_listener)
        m_listener->rowsReplaced();
    endResetModel();
}

void KeywordTableModel::setText(int position, int textIndex, const QByteArray& text)
{
    checkText(textIndex);
    m_rows.setText(requireRow(position), textIndex, text);
    if (m_listener)
        m_listener->textWritten(position, textIndex, text);
    // A note or mark described the old text, so writing a new text removes both. Only then does
    // the signal also cover the tooltip and note roles.
    bool hadNote = !m_notes.isEmpty() && m_notes.remove(noteKey(position, textIndex)) > 0;
    if (isMarked(position, textIndex)) {
        m_marked[size_t(position)] &= CellBits(~(1u << textIndex));
        hadNote = true;
    }
    const QModelIndex cell = index(position, textIndex + 1);
    if (hadNote)
        emit dataChanged(cell, cell,
                         {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, CellNoteRole});
    else
        emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
}

void KeywordTableModel::setLinks(int position, int textIndex, const QByteArrayList& links)
{
    checkText(textIndex);
    const int row = requireRow(position);
    // Clearing links that are already empty changes nothing, so it neither reaches the listener
    // nor emits a signal.
    if (links.isEmpty() && m_rows.linkIds(row, textIndex).empty())
        return;
    m_rows.setLinks(row, textIndex, links);
    // The listener gets the links as stored after setLinks, joined by joinLinks, not the list as
    // passed in.
    if (m_listener)
        m_listener->linksWritten(position, textIndex, joinLinks(m_rows.links(row, textIndex)));
    // Links are shown in the keyword tooltip (see linksTip), so that is the cell announced,
    // whatever textIndex was.
    const QModelIndex cell = index(position, Keywords);
    emit dataChanged(cell, cell, {Qt::ToolTipRole});
}

QString KeywordTableModel::linksTip(int position) const
{
    QString tip;
    // Builds one block per column from FirstEngine on that has links: a header line, then one
    // address per line.
    for (int c = FirstEngine; c < m_columns.count(); ++c) {
        const std::span<const LinkId> ids = m_rows.linkIds(position, c - 1);
        if (ids.empty())
            continue;
        if (!tip.isEmpty())
            tip += '\n';
        tip += tr("Result links of %1:").arg(m_columns.displayHeader(c));
        for (const LinkId id : ids) {
            // A tooltip too long to lay out would be of no use; the files
            // keep every address whole.
            if (tip.size() > MaxLinksTipChars) {
                tip += QStringLiteral("\n") + QChar(0x2026);
                return tip;
            }
            tip += '\n' + toDisplay(m_rows.links().table().address(id).toByteArray());
        }
    }
    return tip;
}

void KeywordTableModel::setCellNote(int position, int textIndex, const QString& note)
{
    checkText(textIndex);
    requireRow(position);
    // An empty note removes the cell's note instead of storing an empty one; an existing mark
    // stays.
    if (note.isEmpty())
        m_notes.remove(noteKey(position, textIndex));
    else
        m_notes.insert(noteKey(position, textIndex), note);
    const QModelIndex cell = index(position, textIndex + 1);
    emit dataChanged(cell, cell, {Qt::ToolTipRole, CellNoteRole});
}

QString KeywordTableModel::cellNote(int position, int textIndex) const
{
    const auto note = m_notes.constFind(noteKey(position, textIndex));
    if (note != m_notes.cend())
        return *note;
    return isMarked(position, textIndex) ? m_markNote : QString();
}

// textBits keeps one bit per text index; for 3 texts it is 0b111. Bits for other indexes are
// dropped, and entries past the last row are ignored.
void KeywordTableModel::markCells(const std::vector<CellBits>& cells, const QString& note)
{
    const auto textBits = CellBits((1u << m_rows.textCount()) - 1);
    int first = -1;
    int last = -1;
    for (int position = 0; position < std::min(int(cells.size()), count()); ++position) {
        const CellBits bits = cells[size_t(position)] & textBits;
        if (bits == 0)
            continue;
        // m_marked grows to the row count only once some row actually gets a mark.
        if (m_marked.size() < size_t(count()))
            m_marked.resize(size_t(count()), 0);
        // Marks are only added here, never cleared; setText clears a cell's mark.
        m_marked[size_t(position)] |= bits;
        first = first < 0 ? position : first;
        last = position;
    }
    if (first < 0)
        return;
    // One note is shared by all marked cells, so this replaces the note of earlier marks as well.
    m_markNote = note;
    emit dataChanged(index(first, Keywords), index(last, m_columns.count() - 1),
                     {Qt::ToolTipRole, CellNoteRole});
}

// The keyword tip lives in m_notes under KeywordTipSlot, so it moves and is dropped together with
// the cell notes.
void KeywordTableModel::setKeywordTip(int position, const QString& tip)
{
    requireRow(position);
    if (tip.isEmpty())
        m_notes.remove(noteKey(position, KeywordTipSlot));
    else
        m_notes.insert(noteKey(position, KeywordTipSlot), tip);
    const QModelIndex cell = index(position, Keywords);
    emit dataChanged(cell, cell, {Qt::ToolTipRole});
}

QString KeywordTableModel::keywordTip(int position) const
{
    return m_notes.value(noteKey(position, KeywordTipSlot));
}

// newPosition maps an old position to its new one, or to -1 for a dropped row. Callers run this
// before m_rows changes.
void KeywordTableModel::moveNotes(const std::function<int(int)>& newPosition)
{
    if (!m_marked.empty()) {
        // count() is still the old row count at this point, so every target fits into `moved`.
        // newPosition is only asked about rows that have marks.
        std::vector<CellBits> moved(std::max(m_marked.size(), size_t(count())), 0);
        for (size_t from = 0; from < m_marked.size(); ++from) {
            const int to = m_marked[from] != 0 ? newPosition(int(from)) : -1;
            if (to >= 0)
                moved[size_t(to)] = m_marked[from];
        }
        m_marked = std::move(moved);
    }
    if (m_notes.isEmpty())
        return;
    QHash<qint64, QString> moved;
    for (auto it = m_notes.cbegin(); it != m_notes.cend(); ++it) {
        // A key is read back as position = key / NoteSlots and slot = key % NoteSlots; notes of
        // dropped rows are discarded.
        const int to = newPosition(int(it.key() / NoteSlots));
        if (to >= 0)
            moved.insert(noteKey(to, int(it.key() % NoteSlots)), it.value());
    }
    m_notes = std::move(moved);
}

QByteArray KeywordTableModel::text(int position, int textIndex) const
{
    checkText(textIndex);
    return m_rows.text(requireRow(position), textIndex).toByteArray();
}

// As in setData, the caption is stored unchecked.
void KeywordTableModel::setCaption(int position, const QByteArray& caption)
{
    m_rows.setCaption(requireRow(position), caption);
    if (m_listener)
        m_listener->captionWritten(position, caption);
    const QModelIndex cell = index(position, No);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
}

void KeywordTableModel::setChecked(int position, bool checked)
{
    m_rows.setChecked(requireRow(position), checked);
    if (m_listener)
        m_listener->checksSet({position}, checked);
    const QModelIndex cell = index(position, No);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void KeywordTableModel::setChecked(std::vector<int> positions, bool checked)
{
    if (positions.empty())
        return;
    // Sorted and unique, the front and back are the lowest and highest positions, so checking both
    // validates all of them before anything is written. The one dataChanged then spans from the
    // lowest to the highest row, including any rows between them that did not change.
    if (!std::is_sorted(positions.begin(), positions.end()))
        std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    requireRow(positions.front());
    requireRow(positions.back());
    for (const int position : positions)
        m_rows.setChecked(position, checked);
    if (m_listener)
        m_listener->checksSet(positions, checked);
    emit dataChanged(index(positions.front(), No), index(positions.back(), No),
                     {Qt::CheckStateRole});
}

void KeywordTableModel::setAllChecked(bool checked)
{
    if (m_rows.isEmpty())
        return;
    m_rows.setAllChecked(checked);
    if (m_listener)
        m_listener->allChecksSet(checked);
    emit dataChanged(index(0, No), index(count() - 1, No), {Qt::CheckStateRole});
}

// Returns the number of rows removed. With nothing checked, it returns 0 and the view sees no
// reset.
int KeywordTableModel::removeChecked()
{
    bool any = false;
    for (int i = 0; i < count() && !any; ++i)
        any = m_rows.isChecked(i);
    if (!any)
        return 0;
    // One pass and one reset: removing each run of rows on its own shifts
    // the tail and updates the view once per run.
    beginResetModel();
    if (hasNotes()) {
        // Rows that stay are numbered in order and checked rows map to -1. For checks on rows 1
        // and 3 of 5, the map is {0, -1, 1, -1, 2}.
        std::vector<int> newPosition(size_t(count()), -1);
        int kept = 0;
        for (int i = 0; i < count(); ++i) {
            if (!m_rows.isChecked(i))
                newPosition[size_t(i)] = kept++;
        }
        moveNotes([&newPosition](int from) { return newPosition[size_t(from)]; });
    }
    const int removed = m_rows.removeChecked();
    if (m_listener)
        m_listener->checkedRowsRemoved();
    endResetModel();
    return removed;
}

void KeywordTableModel::removeAt(int position)
{
    // Unlike requireRow, an out-of-range position is ignored silently.
    if (position < 0 || position >= count())
        return;
    beginRemoveRows({}, position, position);
    // The removed row's notes go, and every later row moves up by one.
    moveNotes([position](int from) {
        return from == position ? -1 : (from > position ? from - 1 : from);
    });
    m_rows.removeAt(position);
    if (m_listener)
        m_listener->rowsRemoved({position});
    endRemoveRows();
}

void KeywordTableModel::removeAt(const std::vector<int>& positions)
{
    if (positions.empty())
        return;
    beginResetModel();
    if (hasNotes()) {
        // Positions may be unsorted or repeated: each is first marked -1, then the rest are
        // renumbered. For {3, 1, 3} out of 5 rows, the map is {0, -1, 1, -1, 2}.
        std::vector<int> newPosition(size_t(count()), 0);
        for (const int position : positions)
            newPosition[size_t(position)] = -1;
        int kept = 0;
        for (int& to : newPosition)
            to = to < 0 ? -1 : kept++;
        moveNotes([&newPosition](int from) { return newPosition[size_t(from)]; });
    }
    m_rows.removeAt(positions);
    if (m_listener) {
        // The listener always gets the removed positions ascending and without repeats.
        std::vector<int> ascending = positions;
        std::sort(ascending.begin(), ascending.end());
        ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
        m_listener->rowsRemoved(ascending);
    }
    endResetModel();
}

void KeywordTableModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_notes.clear();
    m_marked.clear();
    m_rows.clear();
    if (m_listener)
        m_listener->rowsReplaced();
    endResetModel();
}

// order[i] is the old position of the row that ends up at i, so newPosition is its inverse; order
// {2, 0, 1} gives newPosition {1, 2, 0}. Persistent indexes, and with them selections, follow
// their rows.
void KeywordTableModel::applyOrder(std::vector<int> order, std::optional<SortedBy> sortedBy)
{
    Q_ASSERT(order.size() == size_t(count()));
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty() || hasNotes()) {
        std::vector<int> newPosition(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            newPosition[static_cast<size_t>(order[i])] = static_cast<int>(i);
        moveNotes([&newPosition](int from) { return newPosition[size_t(from)]; });
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& idx : before)
            after.append(index(newPosition[static_cast<size_t>(idx.row())], idx.column()));
        changePersistentIndexList(before, after);
    }
    m_rows.permute(std::move(order));
    // Only an order given with a column and direction is reported as a sort; any other reordering
    // reaches the listener as a replacement.
    if (m_listener && sortedBy)
        m_listener->sorted(sortedBy->column, sortedBy->ascending);
    else if (m_listener)
        m_listener->rowsReplaced();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// `order` was computed on `copy`, whose state is described by `since`. If rows have moved since
// then, each ordered row is found again by its id. Rows that are gone are skipped, and rows not in
// the copy are appended in their current order.
void KeywordTableModel::applyFoundOrder(std::vector<int> order, const RowStore& copy,
                                        Versions since, SortedBy sortedBy)
{
    const int n = count();
    if (m_versions.layout != since.layout) {
        std::vector<int> mapped;
        mapped.reserve(size_t(n));
        std::vector<quint8> placed(size_t(n), 0);
        for (const int old : order) {
            const int position = positionOf(copy.id(old));
            if (position != RowStore::NoPosition) {
                mapped.push_back(position);
                placed[size_t(position)] = 1;
            }
        }
        for (int position = 0; position < n; ++position)
            if (!placed[size_t(position)])
                mapped.push_back(position);
        order = std::move(mapped);
    } else {
        // With no layout change since, the only new rows are ones appended at the end, so they are
        // appended at the end of the order too.
        for (int position = int(order.size()); position < n; ++position)
            order.push_back(position);
    }
    // The sort is reported only if nothing at all has changed since the copy; after any edit,
    // values may have moved out of order.
    const bool unchanged = m_versions.change == since.change;
    applyOrder(std::move(order), unchanged ? std::optional(sortedBy) : std::nullopt);
}

// Translated in KeywordTableModel's context and returned as UTF-8.
QByteArray itemsListedText(int count)
{
    return KeywordTableModel::tr("%1 items listed").arg(count).toUtf8();
}

QByteArray totalText(int count)
{
    return KeywordTableModel::tr("Total: %1").arg(count).toUtf8();
}

} // namespace zanthe
