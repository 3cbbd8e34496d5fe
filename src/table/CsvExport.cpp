#include "CsvExport.h"

#include <QCoreApplication>

#include "ByteText.h"
#include "TableJob.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace zanthe {

namespace {

constexpr qsizetype BlockSize = 1024 * 1024;

// The one quoting rule: the value between double quotes, a double quote
// inside it written twice. Writes at `out`, which has room for twice the
// value plus its quotes; returns the end.
char* putField(char* out, QByteArrayView value)
{
    *out++ = '"';
    const char* p = value.data();
    const char* end = p + value.size();
    while (p < end) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
        const char* stop = quote ? quote + 1 : end;
        std::memcpy(out, p, size_t(stop - p));
        out += stop - p;
        if (quote)
            *out++ = '"';
        p = stop;
    }
    *out++ = '"';
    return out;
}

void appendField(QByteArray& line, QByteArrayView value)
{
    const qsizetype start = line.size();
    line.resize(start + 2 * value.size() + 2);
    char* end = putField(line.data() + start, value);
    line.truncate(end - line.constData());
}

bool writeAll(QIODevice* device, const QByteArray& bytes, QString& error)
{
    const qint64 written = device->write(bytes);
    if (written == bytes.size())
        return true;
    error = written < 0 ? device->errorString()
                        : QCoreApplication::translate("zanthe::CsvExport",
                                                      "only %1 of %2 bytes could be written (%3)")
                              .arg(written)
                              .arg(bytes.size())
                              .arg(device->errorString());
    return false;
}

} // namespace

QByteArray csvLine(const QByteArrayList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        appendField(line, fields[i]);
    }
    line += "\r\n";
    return line;
}

namespace {

// Between blocks: whether the write goes on, the rows written so far told.
bool goOn(JobControl* control, int done, int total)
{
    if (!control)
        return true;
    control->setProgress(done, total);
    return !control->stopRequested();
}

CsvWriteResult stoppedWrite()
{
    return {false, QCoreApplication::translate("zanthe::CsvExport", "the save was stopped"), true};
}

} // namespace

std::vector<int> linkTexts(const ColumnSet& columns, const RowStore& rows)
{
    std::vector<int> texts;
    if (rows.links().isEmpty())
        return texts;
    for (int c = ColumnSet::FirstEngineColumn; c < columns.count(); ++c)
        if (columns.at(c).source == ColumnSource::Engine && rows.links().hasLinks(c - 1))
            texts.push_back(c - 1);
    return texts;
}

QByteArrayList resultsHeader(const ColumnSet& columns, const std::vector<int>& linkTexts)
{
    QByteArrayList header = columns.headers();
    for (const int t : linkTexts)
        header << ColumnSet::linksHeader(columns.header(t + 1));
    return header;
}

namespace {

CsvWriteResult csvRows(QIODevice* device, const ColumnSet& columns, const RowStore& rows,
                       RowsWritten only, JobControl* control)
{
    QString error;
    const std::vector<int> linked = linkTexts(columns, rows);
    const QByteArrayList header = resultsHeader(columns, linked);
    // Rows are formatted straight into one large block, written whenever it
    // fills: no list or string per row, few system calls.
    QByteArray block = csvLine(header);
    qsizetype used = block.size();
    block.resize(std::max<qsizetype>(BlockSize, used));
    const auto flush = [&] {
        const bool ok = writeAll(device, QByteArray::fromRawData(block.constData(), used), error);
        used = 0;
        return ok;
    };
    // Columns without a double quote anywhere are copied without a search.
    const int textCount = rows.textCount();
    std::vector<bool> quoted(size_t(textCount) + 1);
    for (int t = 0; t < textCount; ++t)
        quoted[size_t(t) + 1] = rows.textsMayContain(t, '"');
    char number[24];
    // Out of the loop: every field is set for every row, and clearing six
    // views per row cost a fifth of the formatting.
    std::vector<QByteArrayView> fields(size_t(textCount) + 1 + linked.size());
    std::vector<QByteArray> links(linked.size());
    // An address may hold a quote: link fields always take the quoting rule.
    quoted.resize(fields.size(), true);
    const int written = only ? int(only->size()) : rows.size();
    for (int k = 0; k < written; ++k) {
        const int i = only ? (*only)[size_t(k)] : k;
        QByteArray caption;
        if (rows.hasNumber(i)) {
            const auto end = std::to_chars(number, number + sizeof number, rows.number(i)).ptr;
            fields[0] = QByteArrayView(number, end - number);
        } else {
            caption = rows.caption(i);
            fields[0] = caption;
        }
        qsizetype worst = 2;
        for (int t = 0; t < textCount; ++t)
            fields[size_t(t) + 1] = rows.text(i, t);
        for (size_t l = 0; l < linked.size(); ++l) {
            links[l] = joinLinks(rows.links(i, linked[l]));
            fields[size_t(textCount) + 1 + l] = links[l];
        }
        for (const QByteArrayView f : fields)
            worst += 2 * f.size() + 3;
        if (used + worst > block.size()) {
            if (!goOn(control, k, written))
                return stoppedWrite();
            if (!flush())
                return {false, error};
            if (worst > block.size())
                block.resize(worst);
        }
        quoted[0] = !caption.isEmpty();
        char* out = block.data() + used;
        for (size_t f = 0; f < fields.size(); ++f) {
            if (f > 0)
                *out++ = ',';
            if (quoted[f]) {
                out = putField(out, fields[f]);
            } else {
                *out++ = '"';
                if (!fields[f].isEmpty()) // empty views may hold no pointer
                    std::memcpy(out, fields[f].data(), size_t(fields[f].size()));
                out += fields[f].size();
                *out++ = '"';
            }
        }
        *out++ = '\r';
        *out++ = '\n';
        used = out - block.constData();
    }
    if (!flush())
        return {false, error};
    goOn(control, written, written);
    return {true, {}};
}

} // namespace

CsvWriteResult writeCsv(QIODevice* device, const KeywordTableModel& model, RowsWritten only)
{
    return csvRows(device, model.columns(), model.rows(), only, nullptr);
}

namespace {

// A tab-separated field: as it is, unless a tab, a quote or a line break in
// it needs the quoting rule.
void appendTabField(QByteArray& line, QByteArrayView value)
{
    if (value.contains('\t') || value.contains('"') || value.contains('\n') || value.contains('\r'))
        appendField(line, value);
    else
        line += value;
}

} // namespace

namespace {

// True when the cell, after any apostrophes, starts with a character that
// a spreadsheet may take as the start of a formula.
bool opensFormula(QByteArrayView cell)
{
    qsizetype i = 0;
    while (i < cell.size() && cell[i] == '\'')
        ++i;
    if (i == cell.size())
        return false;
    const char c = cell[i];
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

} // namespace

QByteArray guardFormula(QByteArrayView cell)
{
    if (!opensFormula(cell))
        return cell.toByteArray();
    QByteArray guarded;
    guarded.reserve(cell.size() + 1);
    guarded += '\'';
    guarded += cell;
    return guarded;
}

QByteArray unguardFormula(QByteArrayView cell)
{
    // Only a guard adds an apostrophe before apostrophes and such a
    // character: a cell of that shape without one never leaves guardFormula.
    if (cell.startsWith('\'') && opensFormula(cell))
        return cell.sliced(1).toByteArray();
    return cell.toByteArray();
}

QByteArray plainCount(QByteArrayView cell)
{
    if (cell.isEmpty() || !isCountText(cell))
        return cell.toByteArray();
    QByteArray digits;
    digits.reserve(cell.size());
    for (const char c : cell)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

bool isCountText(QByteArrayView cell)
{
    if (cell.isEmpty())
        return true;
    if (cell[0] < '0' || cell[0] > '9')
        return false;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if ((c >= '0' && c <= '9') || c == ',' || c == '.' || c == ' ' || c == '\'')
            continue;
        // A no-break space as Latin-1, or U+00A0 and U+202F in UTF-8.
        if (c == '\xa0')
            continue;
        if (cell.sliced(i).startsWith("\xc2\xa0")) {
            ++i;
            continue;
        }
        if (cell.sliced(i).startsWith("\xe2\x80\xaf")) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

CsvWriteResult writeResults(QIODevice* device, const KeywordTableModel& model, ResultsForm form,
                            RowsWritten only)
{
    return writeResults(device, model.columns(), model.rows(), form, only);
}

CsvWriteResult writeResults(QIODevice* device, const ColumnSet& columns, const RowStore& rows,
                            ResultsForm form, RowsWritten only, JobControl* control)
{
    if (form == ResultsForm::Csv)
        return csvRows(device, columns, rows, only, control);
    QString error;
    const bool excel = form == ResultsForm::ExcelCsv;
    // Both forms here are read by spreadsheets: every cell is guarded.
    const auto put = [form](QByteArray& line, QByteArrayView value, bool first) {
        if (!first)
            line += form == ResultsForm::TabSeparated ? '\t' : ',';
        const QByteArray guarded = opensFormula(value) ? guardFormula(value) : QByteArray();
        const QByteArrayView cell = guarded.isEmpty() ? value : QByteArrayView(guarded);
        if (form == ResultsForm::TabSeparated)
            appendTabField(line, cell);
        else
            appendField(line, cell);
    };
    QByteArray block = excel ? QByteArray("\xef\xbb\xbf") : QByteArray();
    const std::vector<int> linked = linkTexts(columns, rows);
    const QByteArrayList header = resultsHeader(columns, linked);
    for (qsizetype c = 0; c < header.size(); ++c)
        put(block, header[c], c == 0);
    block += "\r\n";
    const int written = only ? int(only->size()) : rows.size();
    for (int k = 0; k < written; ++k) {
        const int i = only ? (*only)[size_t(k)] : k;
        put(block, excel ? toDisplay(rows.caption(i)).toUtf8() : rows.caption(i), true);
        for (int t = 0; t < rows.textCount(); ++t) {
            const QByteArrayView cell = rows.text(i, t);
            if (!excel)
                put(block, cell, false);
            else if (!columns.isCount(t + 1))
                put(block, toDisplay(cell.toByteArray()).toUtf8(), false);
            else
                put(block, toDisplay(plainCount(cell)).toUtf8(), false);
        }
        for (const int t : linked) {
            const QByteArray links = joinLinks(rows.links(i, t));
            put(block, excel ? toDisplay(links).toUtf8() : links, false);
        }
        block += "\r\n";
        if (block.size() >= BlockSize) {
            if (!goOn(control, k, written))
                return stoppedWrite();
            if (!writeAll(device, block, error))
                return {false, error};
            block.clear();
        }
    }
    if (!writeAll(device, block, error))
        return {false, error};
    goOn(control, written, written);
    return {true, {}};
}

QString saveTargetProblem(const QString& path)
{
    struct stat info {};
    // A name that leads nowhere (not there yet, or a link to nothing) is new.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("zanthe::CsvExport", text);
    };
    if (S_ISDIR(info.st_mode))
        return tr(QT_TRANSLATE_NOOP("zanthe::CsvExport", "it is a folder; results are saved only "
                                                         "to a regular file or a new name"));
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return tr(QT_TRANSLATE_NOOP("zanthe::CsvExport", "it is a device; results are saved only "
                                                         "to a regular file or a new name"));
    if (S_ISFIFO(info.st_mode))
        return tr(QT_TRANSLATE_NOOP("zanthe::CsvExport",
                                    "it is a named pipe (FIFO); results are saved only to a "
                                    "regular file or a new name"));
    if (S_ISSOCK(info.st_mode))
        return tr(QT_TRANSLATE_NOOP("zanthe::CsvExport", "it is a socket; results are saved only "
                                                         "to a regular file or a new name"));
    return tr(QT_TRANSLATE_NOOP("zanthe::CsvExport", "it is not a regular file; results are saved "
                                                     "only to a regular file or a new name"));
}

CsvWriteResult saveCsvFile(const QString& path, const KeywordTableModel& model, ResultsForm form,
                           RowsWritten only)
{
    return saveCsvFile(path, model.columns(), model.rows(), form, only);
}

CsvWriteResult saveCsvFile(const QString& path, const ColumnSet& columns, const RowStore& rows,
                           ResultsForm form, RowsWritten only, JobControl* control)
{
    // Decided before anything is written: the save file would take the
    // place of a device or pipe, or block on a pipe nobody reads.
    if (const QString problem = saveTargetProblem(path); !problem.isEmpty())
        return {false, problem};
    QSaveFile file(path);
    // Unbuffered, so that a short write shows at the write() that made it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    const CsvWriteResult written = writeResults(&file, columns, rows, form, only, control);
    if (!written.ok) {
        file.cancelWriting();
        file.commit(); // discards the partial copy; the target is untouched
        return written;
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

QString withCsvExtension(const QString& path, ResultsForm form)
{
    if (form == ResultsForm::TabSeparated) {
        if (path.endsWith(".tsv", Qt::CaseInsensitive) ||
            path.endsWith(".txt", Qt::CaseInsensitive))
            return path;
        return path + ".tsv";
    }
    if (path.endsWith(".csv", Qt::CaseInsensitive))
        return path;
    return path + ".csv";
}

namespace {
constexpr QLatin1StringView ExcelMark(" (Excel)");
} // namespace

QString withFormEnding(const QString& name, ResultsForm form)
{
    if (name.isEmpty())
        return name;
    QString stem = name;
    for (const QLatin1StringView ending :
         {QLatin1StringView(".csv"), QLatin1StringView(".tsv"), QLatin1StringView(".txt")})
        if (stem.endsWith(ending, Qt::CaseInsensitive)) {
            stem.chop(ending.size());
            break;
        }
    if (stem.endsWith(ExcelMark, Qt::CaseInsensitive))
        stem.chop(ExcelMark.size());
    switch (form) {
    case ResultsForm::Csv:
        return stem + ".csv";
    case ResultsForm::ExcelCsv:
        return stem + ExcelMark + ".csv";
    case ResultsForm::TabSeparated:
        return stem + ".tsv";
    }
    return name;
}

QString suggestedResultsName(const QByteArray& mainKeyword, const QDate& date, ResultsForm form)
{
    QString name;
    // Characters that some system refuses in a file name become blanks.
    for (const QChar c : toDisplay(mainKeyword))
        name += c.isPrint() && !QStringLiteral("/\\:*?\"<>|").contains(c) ? c : QChar(' ');
    name = name.simplified().left(80).trimmed();
    if (name.isEmpty() || name.startsWith('.'))
        name = "keywords";
    // Each form its own name, so that saving the table in two forms keeps both.
    return withFormEnding(name + ' ' + date.toString(Qt::ISODate), form);
}

QString savedText(int rows, const QString& fileName, const QLocale& numbers)
{
    if (rows == 1)
        return QCoreApplication::translate("zanthe::CsvExport", "Saved 1 row to %1").arg(fileName);
    return QCoreApplication::translate("zanthe::CsvExport", "Saved %1 rows to %2")
        .arg(numbers.toString(rows), fileName);
}

QString readText(int rows, const QString& fileName, const QLocale& numbers)
{
    if (rows == 1)
        return QCoreApplication::translate("zanthe::CsvExport", "Read 1 row from %1").arg(fileName);
    return QCoreApplication::translate("zanthe::CsvExport", "Read %1 rows from %2")
        .arg(numbers.toString(rows), fileName);
}

} // namespace zanthe
