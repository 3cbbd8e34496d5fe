#pragma once

#include "KeywordTableModel.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <QString>

class QIODevice;

namespace zanthe {

// One CSV line: every field between double quotes, a double quote inside a
// field written twice, fields joined by commas, CR LF at the end.
QByteArray csvLine(const QByteArrayList& fields);

// The forms Save Results writes. Csv: the table's bytes as they are, every
// field quoted. ExcelCsv: what a spreadsheet reads right: UTF-8 after a
// byte-order mark, counts as plain digits. TabSeparated: fields joined by
// tabs, quoted only where they hold a tab, a quote or a line break. The two
// forms meant for spreadsheets guard their cells with guardFormula().
enum class ResultsForm { Csv, ExcelCsv, TabSeparated };

// True for the forms whose cells go through guardFormula().
constexpr bool isGuardedForm(ResultsForm form)
{
    return form != ResultsForm::Csv;
}

// A cell as a spreadsheet must take it as text, never as a formula: one
// that starts with '=', '+', '-', '@', a tab or a carriage return gets a
// leading apostrophe, and so does one that starts with apostrophes before
// one of those (which keeps the guard reversible). Counts start with a digit
// and stay as they are.
QByteArray guardFormula(QByteArrayView cell);
// The cell guardFormula() was given: unguardFormula(guardFormula(x)) == x
// for all bytes x.
QByteArray unguardFormula(QByteArrayView cell);

struct CsvWriteResult {
    bool ok = false;
    QString error;
};

// Writes the header line and every row in display order. Fails as soon as
// a write does not take all its bytes.
CsvWriteResult writeCsv(QIODevice* device, const KeywordTableModel& model);

// The same in another form (ResultsForm::Csv is writeCsv).
CsvWriteResult writeResults(QIODevice* device, const KeywordTableModel& model, ResultsForm form);

// Writes the table to `path` through a save file: the target gets the whole
// new file or keeps what it had.
CsvWriteResult saveCsvFile(const QString& path, const KeywordTableModel& model,
                           ResultsForm form = ResultsForm::Csv);

// A count cell as plain digits ("69,762" -> "69762"); any other text as it is.
QByteArray plainCount(QByteArrayView cell);
// True when a count cell holds a count: digits, grouped or not by blanks,
// commas, dots, apostrophes or no-break spaces, or nothing at all.
bool isCountText(QByteArrayView cell);

// The save dialog's extension rule: ".csv" is appended to the whole name
// unless it already ends in ".csv" in any letter case (for tab-separated
// text: ".tsv" unless it ends in ".tsv" or ".txt").
QString withCsvExtension(const QString& path, ResultsForm form = ResultsForm::Csv);

// The name Save Results suggests: the main keyword (or "keywords" without
// one) made safe for a file name, the date, ".csv" or ".tsv".
QString suggestedResultsName(const QByteArray& mainKeyword, const QDate& date,
                             ResultsForm form = ResultsForm::Csv);

// "Saved 1,234 rows to NAME".
QString savedText(int rows, const QString& fileName);

} // namespace zanthe
