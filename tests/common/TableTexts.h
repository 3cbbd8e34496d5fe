#pragma once

#include "table/KeywordTableModel.h"

#include <QByteArrayList>

// The table's rows as lists of texts the tests compare.
namespace zanthe::test {

// Each row's caption, in row order.
inline QByteArrayList captions(const KeywordTableModel& model)
{
    QByteArrayList out;
    for (const KeywordRow& r : model.rows())
        out << r.caption;
    return out;
}

// Each row's caption with "*" after it when the row is checked.
inline QByteArrayList checkedCaptions(const KeywordTableModel& model)
{
    QByteArrayList out;
    for (const KeywordRow& r : model.rows())
        out << r.caption + (r.checked ? "*" : "");
    return out;
}

// The three search engines' texts of one row.
inline QByteArrayList engineTexts(const KeywordTableModel& model, int row)
{
    return {model.text(row, KeywordTableModel::GoogleText),
            model.text(row, KeywordTableModel::YahooText),
            model.text(row, KeywordTableModel::MsnText)};
}

} // namespace zanthe::test
