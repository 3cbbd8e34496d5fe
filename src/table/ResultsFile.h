#pragma once

#include "CsvExport.h"
#include "RowStore.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zanthe {

// The form of a results file whose first line is the header Save Results
// writes (quoted or not, after a byte-order mark or not, commas or tabs);
// none for any other file, which is then a keyword list.
std::optional<ResultsForm> resultsFormOf(const QByteArray& bytes);

// A field longer than this refuses the file, as a list line that long does.
inline constexpr qsizetype MaxResultsFieldBytes = 1 << 20;

struct ResultsRead {
    bool ok = false;
    RowStore rows;     // in `columns`
    QString error;     // "line N: why", when !ok
    ColumnSet columns; // the file's: No, Keywords, Searches, its engines
};

// What a results header names: "No", "Keywords", "Searches", up to
// ColumnSet::MaxEngines engine names, each once, then optionally
// "NAME Links" for some of those engines, each once (resultsHeader). None
// for any other line.
struct ResultsLayout {
    ColumnSet columns;          // without the links columns
    std::vector<int> linkTexts; // per links column, its engine's text
};
std::optional<ResultsLayout> resultsLayoutOf(const QByteArrayList& header);
// Its columns alone.
std::optional<ColumnSet> resultsColumnsOf(const QByteArrayList& header);

// Reads a results file back: RFC 4180 records (fields in double quotes or
// not, a doubled quote inside a quoted field, commas, tabs and line breaks
// inside quotes, CR LF or LF line ends), each row's number, keyword and
// counts into their columns, as bytes, and the links columns' addresses
// (splitLinks) as the rows' links; in the forms meant for spreadsheets
// each field without its formula guard (unguardFormula). A row with the
// wrong number of fields, a quote left open, a field over
// MaxResultsFieldBytes or a number column that holds no number makes the
// whole file unreadable, naming the line; nothing is half read.
ResultsRead readResults(const QByteArray& bytes);

} // namespace zanthe
