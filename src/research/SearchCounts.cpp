#include "SearchCounts.h"

#include "research/JsonPath.h"
#include "table/KeywordTableModel.h"
#include "util/TextUtils.h"
#include "web/QueryEncoding.h"

#include <algorithm>
#include <vector>

namespace zanthe {

const SearchEngines& searchEngines()
{
    static const SearchEngines engines = {
        {"Google", "http://www.google.com", "/search?q=", "%22", "<font size=-1>Results",
         "of about <b>", "</b>"},
        {"Yahoo", "http://search.yahoo.com", "/search?p=", "%22", "\"infotext\">", "of ", " for "},
        {"Msn", "http://search.msn.com", "/results.aspx?q=", "%22", "<span id=\"count\">", " of ",
         "</span>"},
    };
    return engines;
}

ColumnSet columnsFor(const SearchEngines& engines)
{
    QByteArrayList names;
    for (const SearchEngine& engine : engines)
        names << engine.name;
    return ColumnSet::withEngines(names);
}

QByteArray addressVariable(const QByteArray& engineName)
{
    QByteArray name = engineName.toUpper();
    for (char& c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            c = '_';
    return "ZANTHE_" + name + "_URL";
}

void applyAddressVariables(SearchEngines& engines, QByteArrayList& refusals)
{
    for (SearchEngine& engine : engines)
        applyAddressVariable(engine.url, addressVariable(engine.name).constData(), refusals);
}

QByteArray searchUrl(const SearchEngine& engine, const QByteArray& keyword, bool broadSearch)
{
    const QByteArray quote = broadSearch ? QByteArray() : engine.quote;
    return engine.url + engine.pathAndKey + quote + encodeQueryValue(keyword) + quote;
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
    // Digit groups and the one separator between them.
    std::vector<qsizetype> groups{0};
    QByteArrayView separator;
    for (qsizetype i = 0; i < text.size();) {
        if (isDigit(text[i])) {
            ++groups.back();
            ++i;
            continue;
        }
        const qsizetype length = separatorLength(text.sliced(i));
        if (length == 0 || groups.back() == 0)
            return false;
        const QByteArrayView found = text.sliced(i, length);
        if (!separator.isEmpty() && found != separator)
            return false; // "12.03,2024" is no way of printing a number
        separator = found;
        groups.push_back(0);
        i += length;
    }
    if (groups.size() == 1)
        return true;
    // Thousands: a first group of 1 to 3, then groups of exactly 3
    // (1,234,567). Indian: a first group of 1 or 2, groups of 2, a last of 3
    // (1,23,45,678). Anything else (a date, a decimal, a phone number) is not
    // a count.
    const qsizetype last = groups.back();
    const bool thousands =
        groups.front() <= 3 &&
        std::all_of(groups.begin() + 1, groups.end(), [](qsizetype size) { return size == 3; });
    const bool indian =
        groups.size() > 2 && groups.front() <= 2 && last == 3 &&
        std::all_of(groups.begin() + 1, groups.end() - 1, [](qsizetype size) { return size == 2; });
    return thousands || indian;
}

QByteArray readEngineCount(const QByteArray& page, const SearchEngine& engine)
{
    PageCursor cursor(page);
    // The first call only moves the cursor onto the marker before the count.
    extractBetween(engine.leadIn, engine.beforeCount, 0, cursor);
    const QByteArray count = extractBetween(engine.beforeCount, engine.afterCount, 0, cursor);
    return looksLikeCount(count) ? count : QByteArray();
}

bool gathersLinks(const SearchEngine& engine)
{
    if (engine.links <= 0)
        return false;
    return engine.json ? !engine.linksPath.isEmpty()
                       : !engine.linkStart.isEmpty() && !engine.linkEnd.isEmpty();
}

QByteArrayList readPageLinks(const QByteArray& page, const SearchEngine& engine)
{
    QByteArrayList found;
    const QByteArrayView view(page);
    // Repeats and refused texts are dropped later; this bound only keeps a
    // page of a million markers from costing a list that long.
    const int most = 4 * MaxLinksPerAnswer;
    qsizetype at = 0;
    while (found.size() < most) {
        const qsizetype start = findMarker(view, at, engine.linkStart);
        if (start < 0)
            break;
        const qsizetype from = start + engine.linkStart.size();
        const qsizetype end = findMarker(view, from, engine.linkEnd);
        if (end < 0)
            break;
        // Never more than an address can be: a missing end marker further
        // on must not make one text of the rest of the page.
        if (end - from <= MaxLinkBytes * 5)
            found << view.sliced(from, end - from).toByteArray().trimmed().replace("&amp;", "&");
        at = end + engine.linkEnd.size();
    }
    return found;
}

QByteArrayList readJsonLinks(const JsonAnswer& answer, const SearchEngine& engine)
{
    QByteArrayList found;
    const JsonReach reach =
        reachJsonPath(answer, parseJsonPath(engine.linksPath), JsonMissing::Skipped);
    for (const QJsonValue& value : reach.values) {
        if (found.size() >= 4 * MaxLinksPerAnswer)
            break;
        if (value.isString())
            found << value.toString().toUtf8().trimmed();
    }
    return found;
}

CountRead readEngineAnswer(const QByteArray& page, const SearchEngine& engine)
{
    const bool links = gathersLinks(engine);
    if (!engine.json) {
        CountRead read{readEngineCount(page, engine), {}, {}};
        if (links)
            read.links = keptLinks(readPageLinks(page, engine), engine.links);
        return read;
    }
    const JsonAnswer parsed = parseJsonAnswer(page);
    CountRead read;
    if (links && parsed.ok())
        read.links = keptLinks(readJsonLinks(parsed, engine), engine.links);
    const JsonReach reach = reachJsonPath(parsed, parseJsonPath(engine.countPath));
    if (!reach.ok()) {
        read.why = reach.error;
        return read;
    }
    // Without "[]" a path reaches one value at most.
    const QJsonValue value = reach.values.value(0);
    const QString where = QString::fromLatin1(engine.countPath);
    if (value.isDouble()) {
        // JSON numbers are doubles; a count is whole and fits one exactly.
        const qint64 n = value.toInteger(-1);
        if (n < 0)
            read.why = QStringLiteral("no whole number at \"%1\"").arg(where);
        else
            read.count = QByteArray::number(n);
        return read;
    }
    if (value.isString()) {
        const QByteArray text = value.toString().toUtf8().trimmed();
        if (looksLikeCount(text)) {
            read.count = text;
            return read;
        }
    }
    read.why = QStringLiteral("no number at \"%1\"").arg(where);
    return read;
}

} // namespace zanthe
