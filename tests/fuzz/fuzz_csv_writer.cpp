// The CSV writer on any table, read back by a small RFC 4180 parser: the
// header line and every cell come back byte for byte, in order.
#include "FuzzSupport.h"

#include "table/CsvExport.h"
#include "table/KeywordTableModel.h"

#include <QBuffer>

using namespace zanthe;
using namespace zanthe::fuzz;

namespace {

// RFC 4180: records end with CR LF; a field in double quotes may hold
// commas, CR, LF and doubled quotes; an unquoted field holds none of those.
// Returns false on anything malformed.
bool parseCsv(const QByteArray& text, QList<QByteArrayList>& records)
{
    records.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        QByteArrayList record;
        for (;;) {
            QByteArray field;
            if (i < n && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= n)
                        return false; // quote never closed
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text[i++];
                }
            } else {
                while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                    if (text[i] == '"')
                        return false;
                    field += text[i++];
                }
            }
            record << field;
            if (i < n && text[i] == ',') {
                ++i;
                continue;
            }
            if (i + 1 < n && text[i] == '\r' && text[i + 1] == '\n') {
                i += 2;
                break;
            }
            return false; // every record, the last included, ends with CR LF
        }
        records << record;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    KeywordTableModel table;
    QList<QByteArrayList> expected;
    expected << table.columns().headers();
    while (input.remaining_bytes() > 0 && table.count() < 200) {
        const QByteArray caption = takeBytes(input, 8);
        std::vector<QByteArray> texts(size_t(table.columns().textCount()));
        for (QByteArray& text : texts)
            text = takeBytes(input, 40);
        table.appendRow(caption, texts);
        table.setChecked(table.count() - 1, input.ConsumeBool());
        QByteArrayList record{caption};
        for (const QByteArray& text : texts)
            record << text;
        expected << record;
    }

    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    const CsvWriteResult result = writeCsv(&buffer, table);
    FUZZ_CHECK(result.ok && result.error.isEmpty());

    QList<QByteArrayList> records;
    FUZZ_CHECK(parseCsv(written, records));
    FUZZ_CHECK(records == expected);
    return 0;
}
