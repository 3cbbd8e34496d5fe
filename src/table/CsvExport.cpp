#include "CsvExport.h"

#include <QSaveFile>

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
                        : QString("only %1 of %2 bytes could be written (%3)")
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

CsvWriteResult writeCsv(QIODevice* device, const KeywordTableModel& model)
{
    QString error;
    QByteArrayList header;
    for (int c = 0; c < KeywordTableModel::ColumnCount; ++c)
        header << KeywordTableModel::headerText(c);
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
    const RowStore& rows = model.rows();
    // Columns without a double quote anywhere are copied without a search.
    std::array<bool, KeywordTableModel::ColumnCount> quoted{};
    for (int t = 0; t < RowStore::TextCount; ++t)
        quoted[size_t(t) + 1] = rows.textsMayContain(t, '"');
    char number[24];
    // Out of the loop: every field is set for every row, and clearing six
    // views per row cost a fifth of the formatting.
    std::array<QByteArrayView, KeywordTableModel::ColumnCount> fields;
    for (int i = 0; i < rows.size(); ++i) {
        QByteArray caption;
        if (rows.hasNumber(i)) {
            const auto end = std::to_chars(number, number + sizeof number, rows.number(i)).ptr;
            fields[0] = QByteArrayView(number, end - number);
        } else {
            caption = rows.caption(i);
            fields[0] = caption;
        }
        qsizetype worst = 2;
        for (int t = 0; t < RowStore::TextCount; ++t)
            fields[size_t(t) + 1] = rows.text(i, t);
        for (const QByteArrayView f : fields)
            worst += 2 * f.size() + 3;
        if (used + worst > block.size()) {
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
    return {true, {}};
}

CsvWriteResult saveCsvFile(const QString& path, const KeywordTableModel& model)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write shows at the write() that made it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    const CsvWriteResult written = writeCsv(&file, model);
    if (!written.ok) {
        file.cancelWriting();
        file.commit(); // discards the partial copy; the target is untouched
        return written;
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

QString withCsvExtension(const QString& path)
{
    if (path.endsWith(".csv", Qt::CaseInsensitive))
        return path;
    return path + ".csv";
}

} // namespace zanthe
