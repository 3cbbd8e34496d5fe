#include "TableRows.h"

#include "ByteText.h"
#include "CsvExport.h"

#include <QSet>

#include <algorithm>

namespace zanthe {

namespace {

// Sorted, without repeats and without positions outside the table.
std::vector<int> validPositions(std::vector<int> positions, int count)
{
    std::erase_if(positions, [count](int p) { return p < 0 || p >= count; });
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

// The cell guarded as the spreadsheet forms guard theirs, then kept to one
// cell.
QString oneCell(QString text)
{
    // Only a cell that starts like a formula, or with an apostrophe, can get
    // a guard: the others, nearly all, are not converted.
    if (!text.isEmpty() && QStringView(u"'=+-@\t\r").contains(text.front()))
        text = toDisplay(guardFormula(text.toUtf8()));
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

} // namespace

QString keywordIdentity(const QByteArray& keyword)
{
    return toDisplay(keyword).trimmed().toCaseFolded();
}

std::vector<int> duplicateKeywordPositions(const RowStore& rows)
{
    std::vector<int> every(static_cast<size_t>(rows.size()));
    for (size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<int>(i);
    return duplicateKeywordPositions(rows, every);
}

std::vector<int> duplicateKeywordPositions(const RowStore& rows, const std::vector<int>& among)
{
    std::vector<int> duplicates;
    QSet<QString> seen;
    seen.reserve(static_cast<qsizetype>(among.size()));
    for (const int i : among) {
        const QString identity =
            keywordIdentity(rows.text(i, KeywordTableModel::KeywordText).toByteArray());
        if (seen.contains(identity))
            duplicates.push_back(i);
        else
            seen.insert(identity);
    }
    return duplicates;
}

int removeRowsAt(KeywordTableModel& model, std::vector<int> positions)
{
    positions = validPositions(std::move(positions), model.count());
    const int removed = static_cast<int>(positions.size());
    // A few rows go one by one, which keeps the view where it is; many rows
    // go in one pass, as one removal each would close up the rest of the
    // table.
    if (removed <= 64) {
        for (auto it = positions.rbegin(); it != positions.rend(); ++it)
            model.removeAt(*it);
        return removed;
    }
    model.removeAt(positions);
    return removed;
}

QString rowsAsTabSeparated(const KeywordTableModel& model, std::vector<int> positions)
{
    positions = validPositions(std::move(positions), model.count());
    QString out;
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            out += u'\t';
        out += oneCell(model.headerData(c, Qt::Horizontal).toString());
    }
    out += u'\n';
    for (int row : positions) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out += u'\t';
            out += oneCell(model.data(model.index(row, c)).toString());
        }
        out += u'\n';
    }
    return out;
}

} // namespace zanthe
