#include "CsvExport.h"

#include <QSaveFile>

#include <charconv>

namespace zanthe {

namespace {

constexpr qsizetype BlockSize = 1024 * 1024;

void appendField(QByteArray& line, QByteArrayView value)
{
    line += '"';
    for (qsizetype quote; (quote = value.indexOf('"')) >= 0; value = value.sliced(quote + 1)) {
        line.append(value.first(quote + 1));
        line += '"';
    }
    line.append(value);
    line += '"';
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
    QByteArray block;
    block.reserve(BlockSize + 4096);
    block += csvLine(header);
    const RowStore& rows = model.rows();
    char number[24];
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.hasNumber(i)) {
            const auto end = std::to_chars(number, number + sizeof number, rows.number(i)).ptr;
            appendField(block, QByteArrayView(number, end - number));
        } else {
            appendField(block, rows.caption(i));
        }
        for (int t = 0; t < RowStore::TextCount; ++t) {
            block += ',';
            appendField(block, rows.text(i, t));
        }
        block += "\r\n";
        if (block.size() >= BlockSize) {
            if (!writeAll(device, block, error))
                return {false, error};
            block.resize(0);
        }
    }
    if (!writeAll(device, block, error))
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
