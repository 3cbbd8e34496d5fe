#include "SearchCounts.h"

#include "table/KeywordTableModel.h"
#include "web/QueryEncoding.h"
#include "web/TextUtils.h"

namespace zanthe {

const SearchEngines& searchEngines()
{
    static const SearchEngines engines = {{
        {"Google", &Endpoints::google, "/search?q=", "%22", "<font size=-1>Results", "of about <b>",
         "</b>", KeywordTableModel::GoogleText},
        {"Yahoo", &Endpoints::yahoo, "/search?p=", "%22", "\"infotext\">", "of ", " for ",
         KeywordTableModel::YahooText},
        {"Msn", &Endpoints::msn, "/results.aspx?q=", "%22", "<span id=\"count\">", " of ",
         "</span>", KeywordTableModel::MsnText},
    }};
    return engines;
}

QByteArray searchUrl(const Endpoints& endpoints, const SearchEngine& engine,
                     const QByteArray& keyword, bool broadSearch)
{
    const QByteArray quote = broadSearch ? QByteArray() : engine.quote;
    return endpoints.*engine.address + engine.pathAndKey + quote + encodeQueryValue(keyword) +
           quote;
}

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the separator at the start of text, 0 when there is none.
qsizetype separatorLength(QByteArrayView text)
{
    if (text.startsWith(" ") || text.startsWith(",") || text.startsWith(".") ||
        text.startsWith("'") || text.startsWith("\xA0"))
        return 1;
    if (text.startsWith("\xC2\xA0"))
        return 2;
    if (text.startsWith("\xE2\x80\xAF"))
        return 3;
    return 0;
}
} // namespace

bool looksLikeCount(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > MaxCountBytes || !isDigit(text.front()) ||
        !isDigit(text.back()))
        return false;
    for (qsizetype i = 0; i < text.size();) {
        if (isDigit(text[i])) {
            ++i;
            continue;
        }
        const qsizetype length = separatorLength(text.sliced(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QByteArray readEngineCount(const QByteArray& page, const SearchEngine& engine)
{
    PageCursor cursor(page);
    // The first call only moves the cursor onto the marker before the count.
    extractBetween(engine.leadIn, engine.beforeCount, 0, cursor);
    const QByteArray count = extractBetween(engine.beforeCount, engine.afterCount, 0, cursor);
    return looksLikeCount(count) ? count : QByteArray();
}

void setEngineCount(KeywordTableModel& items, int row, int text, const QByteArray& count,
                    const std::function<void()>& pump)
{
    items.setText(row, text, count);
    if (pump)
        pump();
}

void collectSearchCounts(KeywordTableModel& items, const SearchCountRun& run)
{
    const int rowCount = items.count();
    if (run.progress)
        run.progress(0, rowCount);
    for (int row = 0; row < rowCount && !run.aborted(); ++row) {
        for (const SearchEngine& engine : run.engines) {
            // A fetch refused because of the flag would change nothing, so the
            // run ends here; after a pump the window may even be gone.
            if (run.aborted() || row >= items.count())
                return;
            const QByteArray keyword = items.text(row, KeywordTableModel::KeywordText);
            QByteArray page;
            if (!run.fetch(searchUrl(run.endpoints, engine, keyword, run.broadSearch), page))
                continue;
            setEngineCount(items, row, engine.text, readEngineCount(page, engine), run.pump);
        }
        if (run.progress)
            run.progress(row + 1, rowCount);
    }
}

} // namespace zanthe
