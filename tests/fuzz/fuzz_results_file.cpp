// The results reader on any bytes: it never crashes, and what it accepts
// goes back out and in again unchanged. The same bytes, cut into cells,
// make a table that every form writes and the reader takes back: the
// formula guard of the spreadsheet forms undoes exactly, so each cell comes
// back as the form wrote it, byte for byte.
#include "FuzzSupport.h"

#include "table/ByteText.h"
#include "table/CsvExport.h"
#include "table/KeywordTableModel.h"
#include "table/ResultsFile.h"

#include <QBuffer>

using namespace zanthe;
using namespace zanthe::fuzz;

namespace {

QByteArray written(const KeywordTableModel& model, ResultsForm form)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FUZZ_CHECK(writeResults(&buffer, model, form).ok);
    return buffer.data();
}

bool sameRows(const RowStore& a, const RowStore& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const KeywordRow x = a.row(i);
        const KeywordRow y = b.row(i);
        if (x.caption != y.caption || x.texts != y.texts)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);

    // As a file.
    const ResultsRead read = readResults(bytes);
    if (read.ok) {
        // In the file's own columns, whatever engines it names.
        KeywordTableModel model;
        model.setColumns(read.columns);
        model.appendRows(read.rows);
        for (const ResultsForm form : {ResultsForm::Csv, ResultsForm::TabSeparated}) {
            const QByteArray out = written(model, form);
            const ResultsRead again = readResults(out);
            FUZZ_CHECK(again.ok);
            FUZZ_CHECK(sameRows(again.rows, read.rows));
        }
        // The spreadsheet form decodes once: its second save is its first.
        const QByteArray excel = written(model, ResultsForm::ExcelCsv);
        const ResultsRead once = readResults(excel);
        FUZZ_CHECK(once.ok);
        FUZZ_CHECK(once.columns == read.columns);
        KeywordTableModel again;
        again.setColumns(once.columns);
        again.appendRows(once.rows);
        FUZZ_CHECK(written(again, ResultsForm::ExcelCsv) == excel);
    } else {
        FUZZ_CHECK(read.error.startsWith("line "));
        FUZZ_CHECK(read.rows.isEmpty());
    }

    // As cells: rows of six fields split at 0x01 and 0x02; numbers and
    // counts made valid, as the table would hold them.
    KeywordTableModel model;
    RowStore asExcel; // the cells as the spreadsheet form holds them: UTF-8, plain counts
    int number = 1;
    for (const QByteArray& line : bytes.split('\x02')) {
        QByteArrayList cells = line.split('\x01');
        while (cells.size() < 5)
            cells << QByteArray();
        std::vector<QByteArray> texts(5);
        for (int t = 0; t < 5; ++t) {
            QByteArray cell = cells[t];
            if (t > 0 && !isCountText(cell))
                cell = QByteArray::number(cell.size());
            texts[size_t(t)] = cell;
            // The guard is undone exactly, and a guarded cell never starts
            // as a formula.
            const QByteArray guarded = guardFormula(cell);
            FUZZ_CHECK(unguardFormula(guarded) == cell);
            FUZZ_CHECK(guarded.isEmpty() || !QByteArrayView("=+-@\t\r").contains(guarded[0]));
        }
        std::vector<QByteArray> excelTexts(5);
        for (int t = 0; t < 5; ++t)
            excelTexts[size_t(t)] =
                toDisplay(t == 0 ? texts[0] : plainCount(texts[size_t(t)])).toUtf8();
        asExcel.append(KeywordRow{QByteArray::number(number), excelTexts, false});
        model.appendRow(QByteArray::number(number++), texts);
    }
    for (const ResultsForm form :
         {ResultsForm::Csv, ResultsForm::ExcelCsv, ResultsForm::TabSeparated}) {
        const QByteArray out = written(model, form);
        FUZZ_CHECK(resultsFormOf(out) == form);
        const ResultsRead back = readResults(out);
        FUZZ_CHECK(back.ok);
        FUZZ_CHECK(back.rows.size() == model.count());
        FUZZ_CHECK(sameRows(back.rows, form == ResultsForm::ExcelCsv ? asExcel : model.rows()));
        KeywordTableModel again;
        again.appendRows(back.rows);
        FUZZ_CHECK(written(again, form) == out);
    }
    return 0;
}
