// The suggestion results page parser on any page: rows are appended after
// those already in the table, numbered on, each with a count, reported one
// by one, and the page is never read past its end.
#include "FuzzSupport.h"

#include "research/Suggestions.h"
#include "table/KeywordTableModel.h"

using namespace zanthe;
using namespace zanthe::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray page = bytesOf(data, size);
    KeywordTableModel table;
    const int before = int(size % 3);
    for (int i = 1; i <= before; ++i)
        table.appendRow(QByteArray::number(i), {"kept", "1", {}, {}, {}});

    std::vector<int> reported;
    const int added =
        parseSuggestionTable(page, table, [&](int rowCount) { reported.push_back(rowCount); });

    FUZZ_CHECK(added >= 0 && table.count() == before + added);
    FUZZ_CHECK(int(reported.size()) == added);
    for (int i = 0; i < table.count(); ++i) {
        const KeywordRow& row = table.row(i);
        FUZZ_CHECK(row.caption == QByteArray::number(i + 1));
        if (i < before)
            continue;
        FUZZ_CHECK(reported[size_t(i - before)] == i + 1);
        const QByteArray& count = row.texts[KeywordTableModel::SearchesText];
        FUZZ_CHECK(!count.isEmpty() && uchar(count.front()) > 32 && uchar(count.back()) > 32);
        for (int t = KeywordTableModel::GoogleText; t <= KeywordTableModel::MsnText; ++t)
            FUZZ_CHECK(row.texts[size_t(t)].isEmpty());
    }
    if (!page.contains("</tfoot>"))
        FUZZ_CHECK(added == 0);
    return 0;
}
