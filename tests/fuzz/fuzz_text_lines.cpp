// The line splitter against the rule written out byte by byte, and the list
// import's rows made from its lines.
#include "FuzzSupport.h"

#include "table/KeywordFile.h"
#include "util/TextLines.h"

using namespace zanthe;
using namespace zanthe::fuzz;

namespace {

// CR LF, a lone CR or a lone LF ends a line; the text ends at the first NUL;
// a break after the last line adds no line.
QByteArrayList naiveLines(const QByteArray& bytes)
{
    QByteArrayList lines;
    QByteArray line;
    bool open = false; // bytes read since the last line end
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n') {
            lines.append(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line.append(c);
            open = true;
        }
    }
    if (open)
        lines.append(line);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const QByteArrayList lines = splitTextLines(bytes);
    FUZZ_CHECK(lines == naiveLines(bytes));

    QByteArray expectedPage;
    for (const QByteArray& line : lines)
        expectedPage += line + "\r\n";
    FUZZ_CHECK(toPageText(bytes) == expectedPage);
    // The same page built from two pieces, as a page arrives.
    PageTextBuilder builder;
    const qsizetype cut = size == 0 ? 0 : qsizetype(data[0]) % qsizetype(size + 1);
    builder.append(QByteArrayView(bytes).first(cut));
    builder.append(QByteArrayView(bytes).sliced(cut));
    FUZZ_CHECK(builder.finish() == expectedPage);

    // The list import's own split keeps the file's bytes and must agree.
    const TextColumn column = TextColumn::fromTextLines(bytes);
    FUZZ_CHECK(column.toList() == lines);

    const int firstNumber = int(size % 5) + 1;
    const RowStore rows = keywordRowsFromLines(column, firstNumber);
    FUZZ_CHECK(rows.size() == lines.size());
    for (int i = 0; i < rows.size(); ++i) {
        const KeywordRow row = rows.row(i);
        FUZZ_CHECK(row.caption == QByteArray::number(firstNumber + qint64(i)));
        FUZZ_CHECK(row.texts[0] == lines[i]);
        for (size_t t = 1; t < row.texts.size(); ++t)
            FUZZ_CHECK(row.texts[t].isEmpty());
        FUZZ_CHECK(!row.checked);
    }
    return 0;
}
