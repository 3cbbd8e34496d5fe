#pragma once

#include "research/Endpoints.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <functional>

namespace zanthe {

class KeywordTableModel;

// One search engine of the count run: where it is asked and where its result
// page shows the number of results. Data, not code, so that services.ini can
// follow an engine that changed its page without a rebuild.
struct SearchEngine {
    QByteArray name;                // also the engine's section in services.ini
    QByteArray Endpoints::*address; // the engine's base address in Endpoints
    QByteArray pathAndKey;
    QByteArray quote;       // around the keyword of a precise search
    QByteArray leadIn;      // marker somewhere before the count
    QByteArray beforeCount; // marker right in front of the count
    QByteArray afterCount;  // marker right after the count
    int text;               // the row text the count goes to
};
using SearchEngines = std::array<SearchEngine, 3>;

// The built-in Google, Yahoo and MSN, asked in this order for every row.
const SearchEngines& searchEngines();

// The address asked for one keyword: engine address, path and query key,
// then the engine's quote text (nothing for a broad search), the encoded
// keyword and the quote text again.
QByteArray searchUrl(const Endpoints& endpoints, const SearchEngine& engine,
                     const QByteArray& keyword, bool broadSearch);

// Whether text read between an engine's markers is a result count: digits,
// possibly grouped by the separators engines print (blank, comma, dot,
// apostrophe, no-break space in UTF-8 or Latin-1, narrow no-break space in
// UTF-8), beginning and ending with a digit, at most MaxCountBytes long.
inline constexpr qsizetype MaxCountBytes = 24;
bool looksLikeCount(QByteArrayView text);

// The count on a result page, exactly as the page shows it: from the lead-in
// marker to the marker before the count (thrown away), then from there to the
// marker after it. Empty when the markers are not found or what lies between
// them is not a count, so a changed page never puts stray text into a cell.
QByteArray readEngineCount(const QByteArray& page, const SearchEngine& engine);

// Stores one count into a row's engine text, then lets the window repaint.
void setEngineCount(KeywordTableModel& items, int row, int text, const QByteArray& count,
                    const std::function<void()>& pump);

// What a count run needs from its window.
struct SearchCountRun {
    Endpoints endpoints;
    SearchEngines engines = searchEngines();
    bool broadSearch = false;
    // downloadPage: the address in, the success flag and the page text out.
    std::function<bool(const QByteArray& url, QByteArray& page)> fetch;
    // The abort flag (also true once the window is gone).
    std::function<bool()> aborted;
    // Lets pending window events run (after every stored count).
    std::function<void()> pump;
    // Optional: told the rows done and the row count at the start and after
    // every row.
    std::function<void(int rowsDone, int rowCount)> progress;
};

// Asks every engine for every row, in the table's order at the start, and
// writes the counts into the rows. The row count is taken once; the run ends
// at the first test that finds the abort flag set. A failed fetch leaves the
// engine's text as it was.
void collectSearchCounts(KeywordTableModel& items, const SearchCountRun& run);

} // namespace zanthe
