#include "ResultsFile.h"

#include <QCoreApplication>

#include "KeywordTableModel.h"

#include <algorithm>

namespace zanthe {

namespace {

constexpr char ByteOrderMark[] = "\xef\xbb\xbf";

// Reads RFC 4180 records with one delimiter, a record at a time.
class RecordReader final {
public:
    RecordReader(const QByteArray& bytes, qsizetype start, char delimiter)
        : m_bytes(bytes)
        , m_at(start)
        , m_delimiter(delimiter)
    {}

    bool atEnd() const { return m_at >= m_bytes.size(); }
    // The line the next record starts on, counted from 1.
    qsizetype line() const { return m_line; }

    // The next record's fields; false with `error` when it is malformed.
    bool next(QByteArrayList& fields, QString& error)
    {
        fields.clear();
        const qsizetype size = m_bytes.size();
        for (;;) {
            QByteArray field;
            if (m_at < size && m_bytes[m_at] == '"') {
                ++m_at;
                for (;;) {
                    const qsizetype quote = m_bytes.indexOf('"', m_at);
                    if (quote < 0) {
                        error = QCoreApplication::translate("zanthe::ResultsFile",
                                                            "a quoted field is not closed");
                        return false;
                    }
                    const QByteArrayView part = QByteArrayView(m_bytes).sliced(m_at, quote - m_at);
                    if (field.size() + part.size() > MaxResultsFieldBytes)
                        return tooLong(error);
                    m_line += part.count('\n');
                    field += part;
                    m_at = quote + 1;
                    if (m_at < size && m_bytes[m_at] == '"') {
                        field += '"';
                        ++m_at;
                        continue;
                    }
                    break;
                }
                if (m_at < size && m_bytes[m_at] != m_delimiter && m_bytes[m_at] != '\r' &&
                    m_bytes[m_at] != '\n') {
                    error = QCoreApplication::translate("zanthe::ResultsFile",
                                                        "text follows a closing quote");
                    return false;
                }
            } else {
                qsizetype end = m_at;
                const qsizetype limit = std::min(size, m_at + MaxResultsFieldBytes + 1);
                while (end < limit && m_bytes[end] != m_delimiter && m_bytes[end] != '\r' &&
                       m_bytes[end] != '\n')
                    ++end;
                if (end - m_at > MaxResultsFieldBytes)
                    return tooLong(error);
                field = m_bytes.mid(m_at, end - m_at);
                m_at = end;
            }
            fields << field;
            if (m_at < size && m_bytes[m_at] == m_delimiter) {
                ++m_at;
                continue;
            }
            // The record's end: CR LF, LF, a lone CR, or the end of the file.
            if (m_at < size && m_bytes[m_at] == '\r')
                ++m_at;
            if (m_at < size && m_bytes[m_at] == '\n')
                ++m_at;
            ++m_line;
            return true;
        }
    }

private:
    // Refused before it is copied: no field that long is a keyword or a
    // count, and the copy would double the file's memory.
    static bool tooLong(QString& error)
    {
        error = QCoreApplication::translate("zanthe::ResultsFile", "a field is longer than 1 MiB");
        return false;
    }

    const QByteArray& m_bytes;
    qsizetype m_at;
    char m_delimiter;
    qsizetype m_line = 1;
};

} // namespace

std::optional<ResultsLayout> resultsLayoutOf(const QByteArrayList& header)
{
    const ColumnSet none = ColumnSet::withEngines({});
    // The engines (CPC and Competition among them), then a links column per
    // engine at most.
    if (header.size() < none.count() ||
        header.size() > none.count() + ColumnSet::MaxAfterSearches + ColumnSet::MaxEngines)
        return std::nullopt;
    for (int c = 0; c < none.count(); ++c)
        if (header[c] != none.header(c))
            return std::nullopt;
    // The engines, then any links columns: from the first header that names
    // an engine before it with " Links", every one does.
    QByteArrayList engines;
    std::vector<int> linkTexts;
    for (qsizetype c = none.count(); c < header.size(); ++c) {
        const QByteArray& name = header[c];
        const auto named = std::find_if(engines.begin(), engines.end(), [&name](const auto& e) {
            return ColumnSet::linksHeader(e) == name;
        });
        if (named == engines.end() && !linkTexts.empty())
            return std::nullopt;
        if (named == engines.end()) {
            engines << name;
            continue;
        }
        const int text = int(named - engines.begin()) + ColumnSet::FirstEngineColumn - 1;
        // An engine's links once.
        if (std::find(linkTexts.begin(), linkTexts.end(), text) != linkTexts.end())
            return std::nullopt;
        linkTexts.push_back(text);
    }
    const ColumnSet columns = ColumnSet::withEngines(engines);
    // A repeated or empty engine name would lose its column; an engine
    // after CPC or Competition would move.
    if (columns.count() != none.count() + engines.size() ||
        !std::equal(engines.begin(), engines.end(), columns.headers().begin() + none.count(),
                    [](const QByteArray& a, const QByteArray& b) {
                        return a.compare(b, Qt::CaseInsensitive) == 0;
                    }))
        return std::nullopt;
    return ResultsLayout{columns, linkTexts};
}

std::optional<ColumnSet> resultsColumnsOf(const QByteArrayList& header)
{
    const std::optional<ResultsLayout> layout = resultsLayoutOf(header);
    return layout ? std::optional<ColumnSet>(layout->columns) : std::nullopt;
}

namespace {

// The spreadsheet forms guard the header as they guard every cell: an
// engine named "=x" is written "'=x" and read back as "=x".
void unguardFields(QByteArrayList& fields)
{
    for (QByteArray& field : fields)
        if (field.startsWith('\'')) // only such a field can carry a guard
            field = unguardFormula(field);
}

std::optional<ResultsLayout> headerColumns(QByteArrayList fields, bool guarded)
{
    if (guarded)
        unguardFields(fields);
    return resultsLayoutOf(fields);
}

ResultsRead notResults()
{
    return {
        false,
        {},
        QCoreApplication::translate("zanthe::ResultsFile",
                                    "line 1: it does not start with the header of a results file"),
        {}};
}

std::optional<ResultsLayout> headerAt(const QByteArray& bytes, qsizetype start, char delimiter,
                                      bool guarded)
{
    // Only the first line matters: a list file of a million lines is not
    // parsed to find out that it is one.
    // A header line is short: a first line of a gigabyte is not copied whole.
    constexpr qsizetype LongestHeader = 4096;
    const qsizetype lineEnd =
        QByteArrayView(bytes).first(std::min(bytes.size(), start + LongestHeader)).indexOf('\n');
    const QByteArray firstLine =
        bytes.mid(start, lineEnd < 0 ? LongestHeader : lineEnd + 1 - start);
    RecordReader reader(firstLine, 0, delimiter);
    QByteArrayList fields;
    QString error;
    if (!reader.next(fields, error))
        return std::nullopt;
    return headerColumns(fields, guarded);
}

bool isDecimalNumber(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::optional<ResultsForm> resultsFormOf(const QByteArray& bytes)
{
    const bool marked = bytes.startsWith(ByteOrderMark);
    const qsizetype start = marked ? 3 : 0;
    if (headerAt(bytes, start, ',',
                 isGuardedForm(marked ? ResultsForm::ExcelCsv : ResultsForm::Csv)))
        return marked ? ResultsForm::ExcelCsv : ResultsForm::Csv;
    if (headerAt(bytes, start, '\t', isGuardedForm(ResultsForm::TabSeparated)))
        return ResultsForm::TabSeparated;
    return std::nullopt;
}

ResultsRead readResults(const QByteArray& bytes)
{
    const std::optional<ResultsForm> form = resultsFormOf(bytes);
    if (!form)
        return notResults();
    const qsizetype start = bytes.startsWith(ByteOrderMark) ? 3 : 0;
    RecordReader reader(bytes, start, *form == ResultsForm::TabSeparated ? '\t' : ',');
    QByteArrayList fields;
    QString error;
    reader.next(fields, error); // the header, checked above
    const bool guarded = isGuardedForm(*form);
    ResultsRead read;
    const std::optional<ResultsLayout> layout = headerColumns(fields, guarded);
    if (!layout) // resultsFormOf read the same header; kept safe all the same
        return notResults();
    read.columns = layout->columns;
    const int countFields = read.columns.count();
    const int fieldCount = countFields + int(layout->linkTexts.size());
    read.rows = RowStore(read.columns.textCount());
    std::vector<QByteArrayView> texts(static_cast<size_t>(read.columns.textCount()));
    while (!reader.atEnd()) {
        const qsizetype line = reader.line();
        const auto failed = [line](const QString& why) {
            return ResultsRead{false,
                               {},
                               QCoreApplication::translate("zanthe::ResultsFile", "line %1: %2")
                                   .arg(line)
                                   .arg(why),
                               {}};
        };
        if (!reader.next(fields, error))
            return failed(error);
        // Blank lines at the very end are what editors leave.
        if (fields == QByteArrayList{QByteArray()}) {
            bool onlyBlanks = true;
            while (onlyBlanks && !reader.atEnd())
                onlyBlanks = reader.next(fields, error) && fields == QByteArrayList{QByteArray()};
            if (onlyBlanks)
                break;
            return failed(QCoreApplication::translate("zanthe::ResultsFile", "the line is empty"));
        }
        if (fields.size() != fieldCount)
            return failed(QCoreApplication::translate("zanthe::ResultsFile",
                                                      "it has %1 fields where %2 are expected")
                              .arg(fields.size())
                              .arg(fieldCount));
        if (guarded)
            unguardFields(fields);
        if (!isDecimalNumber(fields[0]))
            return failed(QCoreApplication::translate("zanthe::ResultsFile",
                                                      "its number \"%1\" is not a number")
                              .arg(QString::fromUtf8(fields[0].left(40))));
        for (int c = 1; c < countFields; ++c)
            if (read.columns.isCount(c) && !isCountText(fields[c]))
                return failed(QCoreApplication::translate("zanthe::ResultsFile",
                                                          "its %1 count \"%2\" is not a number")
                                  .arg(QString::fromUtf8(read.columns.header(c)),
                                       QString::fromUtf8(fields[c].left(40))));
        for (int c = 1; c < countFields; ++c)
            texts[size_t(c - 1)] = fields[c];
        read.rows.append(fields[0], texts, false);
        for (size_t l = 0; l < layout->linkTexts.size(); ++l)
            if (!fields[countFields + qsizetype(l)].isEmpty())
                read.rows.setLinks(read.rows.size() - 1, layout->linkTexts[l],
                                   splitLinks(fields[countFields + qsizetype(l)]));
    }
    read.ok = true;
    return read;
}

} // namespace zanthe
