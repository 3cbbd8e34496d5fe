#pragma once

#include "research/Endpoints.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include "table/ColumnSet.h"
#include "table/ResultLinks.h"

#include <vector>

namespace zanthe {

struct JsonAnswer;

// One search engine of the count run: where it is asked and where its result
// page shows the number of results. Data, not code, so that services.ini can
// follow an engine that changed its page without a rebuild.
struct SearchEngine {
    QByteArray name; // its count column's header; its section in services.ini
    QByteArray url;  // base address: scheme, host, optional port and path prefix
    QByteArray pathAndKey;
    QByteArray quote;       // around the keyword of a precise search
    QByteArray leadIn;      // marker somewhere before the count
    QByteArray beforeCount; // marker right in front of the count
    QByteArray afterCount;  // marker right after the count
    // "Name: value" lines sent with each of its requests (an API key, say).
    QByteArrayList headers{};
    // Format = json: the count is the number where this path says (JsonPath.h)
    // in a JSON answer, not text between the markers.
    bool json = false;
    QByteArray countPath{};
    // The result addresses kept per answer: at most `links` (services.ini
    // Links), where linksPath says in a JSON answer, or each text between
    // linkStart and linkEnd on a page. Neither set: none are gathered.
    int links = DefaultLinksPerAnswer;
    QByteArray linksPath{};
    QByteArray linkStart{};
    QByteArray linkEnd{};
    // services.ini named it but it cannot be asked as written (a secret
    // missing from the environment): its column stays, not asked.
    bool refused = false;
};
// Asked in this order for every row; at most ColumnSet::MaxEngines.
using SearchEngines = std::vector<SearchEngine>;

// The built-in Google, Yahoo and MSN.
const SearchEngines& searchEngines();

// The table's columns for these engines, in their order.
ColumnSet columnsFor(const SearchEngines& engines);

// The variable that replaces an engine's address at start:
// ZANTHE_<NAME>_URL, NAME in capitals with anything but letters and digits
// as "_" (ZANTHE_GOOGLE_URL).
QByteArray addressVariable(const QByteArray& engineName);

// Applies each engine's address variable (addressVariable) that is set;
// refused ones (not http or https, or holding a password) are added to
// `refusals` and to stderr, the address before them staying in place.
void applyAddressVariables(SearchEngines& engines, QByteArrayList& refusals);

// The address asked for one keyword: engine address, path and query key,
// then the engine's quote text (nothing for a broad search), the encoded
// keyword and the quote text again.
QByteArray searchUrl(const SearchEngine& engine, const QByteArray& keyword, bool broadSearch);

// Whether text read between an engine's markers is a result count, at most
// MaxCountBytes long: plain digits, or digits grouped as pages print them,
// every group of three after a first of one to three (1,234,567) or the
// Indian groups of two before a last of three (1,23,45,678), with one and the
// same separator throughout (blank, comma, dot, apostrophe, no-break space in
// UTF-8 or Latin-1, narrow no-break space in UTF-8). Dates, decimals and phone
// numbers are not counts.
inline constexpr qsizetype MaxCountBytes = 24;
bool looksLikeCount(QByteArrayView text);

// The count on a result page, exactly as the page shows it: from the lead-in
// marker to the marker before the count (thrown away), then from there to the
// marker after it. Empty when the markers are not found or what lies between
// them is not a count, so a changed page never puts stray text into a cell.
QByteArray readEngineCount(const QByteArray& page, const SearchEngine& engine);

// An engine's answer read as its Format says: between the markers, or in a
// JSON answer at its count path (a whole number, or text that
// looksLikeCount). `why` says what a JSON answer lacked (not JSON, nested
// too deeply, too large, no count at the path); empty for a page of markers,
// whose cells say so in a note of their own.
// With the count come the answer's result addresses when the engine
// gathers them (gathersLinks): the first engine.links kept ones (isKeptLink),
// each key (linkKey) once, in the answer's order.
struct CountRead {
    QByteArray count; // empty when none was found
    QString why;
    QByteArrayList links;
};
CountRead readEngineAnswer(const QByteArray& page, const SearchEngine& engine);

// Whether the engine's answers give result links (services.ini says where).
bool gathersLinks(const SearchEngine& engine);

// The texts between every linkStart and the linkEnd after it, in page
// order; a start marker without its end (a page cut short) ends the walk.
// "&amp;" in them is read as "&", as a page writes it in an attribute.
QByteArrayList readPageLinks(const QByteArray& page, const SearchEngine& engine);
// The texts at linksPath in a parsed JSON answer; members that are not
// text or lack the path are passed over.
QByteArrayList readJsonLinks(const JsonAnswer& answer, const SearchEngine& engine);

} // namespace zanthe
