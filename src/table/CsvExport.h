#pragma once

#include "KeywordTableModel.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <QLocale>
#include <QString>

class QIODevice;

namespace zanthe {

class JobControl;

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
    // Not ok because a JobControl asked the write to stop.
    bool stopped = false;
};

// The rows a save writes: table positions in the order written (a filtered
// view's rows); null: every row in table order.
using RowsWritten = const std::vector<int>*;

// The texts (engines' count columns) whose result links a save writes: each
// engine that gave any row links, in column order. None when no row has
// links, and then every form is written as if links did not exist.
std::vector<int> linkTexts(const ColumnSet& columns, const RowStore& rows);
// The header a save writes: the columns', then "NAME Links" for each of
// linkTexts (ColumnSet::linksHeader). A links field holds the row's
// addresses as given, joined by one blank (joinLinks).
QByteArrayList resultsHeader(const ColumnSet& columns, const std::vector<int>& linkTexts);

// Writes the header line and every row in display order. Fails as soon as
// a write does not take all its bytes.
CsvWriteResult writeCsv(QIODevice* device, const KeywordTableModel& model,
                        RowsWritten only = nullptr);

// The same in another form (ResultsForm::Csv is writeCsv).
CsvWriteResult writeResults(QIODevice* device, const KeywordTableModel& model, ResultsForm form,
                            RowsWritten only = nullptr);
// The same from rows and their columns (a copy of the table's, written on a
// thread of its own): stops between blocks once `control` asks, and tells
// it the rows written.
CsvWriteResult writeResults(QIODevice* device, const ColumnSet& columns, const RowStore& rows,
                            ResultsForm form, RowsWritten only = nullptr,
                            JobControl* control = nullptr);

// Why results cannot be saved to `path`, in a clause that names what it is
// ("it is a named pipe (FIFO); ..."); empty for a regular file or a new name.
// A link counts as what it leads to. A device, pipe, socket or folder would
// be replaced by a plain file (or block the save), so none is ever written.
QString saveTargetProblem(const QString& path);

// Writes the table to `path` through a save file: the target gets the whole
// new file or keeps what it had. Only a regular file or a new name is
// written (saveTargetProblem).
CsvWriteResult saveCsvFile(const QString& path, const KeywordTableModel& model,
                           ResultsForm form = ResultsForm::Csv, RowsWritten only = nullptr);
// The same from rows and their columns; a stopped write leaves the target
// as it was.
CsvWriteResult saveCsvFile(const QString& path, const ColumnSet& columns, const RowStore& rows,
                           ResultsForm form, RowsWritten only = nullptr,
                           JobControl* control = nullptr);

// A count cell as plain digits ("69,762" -> "69762"); any other text as it is.
QByteArray plainCount(QByteArrayView cell);
// True when a count cell holds a count: digits, grouped or not by blanks,
// commas, dots, apostrophes or no-break spaces, or nothing at all.
bool isCountText(QByteArrayView cell);

// The name with the ending of this form in place of any ending a form
// gives (".csv", " (Excel).csv", ".tsv" or ".txt"): the chooser's name when
// the user picks another form. An empty name stays empty.
QString withFormEnding(const QString& name, ResultsForm form);

// The save dialog's extension rule: ".csv" is appended to the whole name
// unless it already ends in ".csv" in any letter case (for tab-separated
// text: ".tsv" unless it ends in ".tsv" or ".txt").
QString withCsvExtension(const QString& path, ResultsForm form = ResultsForm::Csv);

// The name Save Results suggests: the main keyword (or "keywords" without
// one) made safe for a file name, the date, and the form's ending: ".csv",
// " (Excel).csv" or ".tsv".
QString suggestedResultsName(const QByteArray& mainKeyword, const QDate& date,
                             ResultsForm form = ResultsForm::Csv);

// "Saved 1,234 rows to NAME", the count grouped as `numbers` groups digits.
QString savedText(int rows, const QString& fileName,
                  const QLocale& numbers = QLocale(QLocale::English, QLocale::UnitedStates));
// "Read 52 rows from NAME": a results file read back.
QString readText(int rows, const QString& fileName,
                 const QLocale& numbers = QLocale(QLocale::English, QLocale::UnitedStates));

} // namespace zanthe
