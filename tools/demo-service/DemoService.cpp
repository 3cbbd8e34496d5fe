/*
 * Serves the demo service's pages over cpp-httplib. One catch-all GET handler passes each target
 * and Host header to handle(), which splits the path from the query and picks a route. Engine
 * routes answer with an HTML page holding a formatted search count, and autocomplete routes with
 * JSON phrase lists. The /suggest routes run a challenge flow: a seed's first request gets a form
 * and a stored five-character challenge, the image route draws it, and a correct answer marks the
 * seed solved so later requests get the suggestion table. The challenge map, the solved seeds and
 * the random generator are shared between handler calls and are read and changed only under
 * m_mutex.
 */
#include "DemoService.h"

#include "ChallengeImage.h"
#include "DemoData.h"
#include "web/QueryEncoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>
#include <httplib.h>
#include <optional>

namespace zanthe::demo {

namespace {

constexpr char HtmlType[] = "text/html";

// Query keys and values, decoded, in the order sent.
struct Query {
    // Kept as a list rather than a map, so repeated keys and their order survive; value() returns
    // the first match.
    QList<std::pair<QByteArray, QByteArray>> items;

    static Query parse(const QByteArray& text)
    {
        Query query;
        // Empty items, as in "a=1&&b", are skipped. An item with no "=" gets an empty value, so
        // "b" yields (b, empty).
        for (const QByteArray& item : text.split('&')) {
            if (item.isEmpty())
                continue;
            const qsizetype eq = item.indexOf('=');
            const QByteArray key = eq < 0 ? item : item.left(eq);
            const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
            query.items.append({decodeQueryValue(key), decodeQueryValue(value)});
        }
        return query;
    }

    std::optional<QByteArray> value(const QByteArray& key) const
    {
        for (const auto& [k, v] : items)
            if (k == key)
                return v;
        return std::nullopt;
    }
};

// Replaces &, <, > and the double quote with entities; every other byte passes unchanged.
QByteArray escapeHtml(const QByteArray& text)
{
    QByteArray out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

Reply htmlReply(const QByteArray& body)
{
    Reply reply;
    reply.status = 200;
    reply.contentType = HtmlType;
    reply.body = body;
    return reply;
}

// Every page starts with this head and the made-up-answers note; callers close body and html
// themselves.
QByteArray pageHead(const QByteArray& title)
{
    return "<html>\n<head><title>" + escapeHtml(title) +
           "</title></head>\n<body>\n"
           "<p><small>Zanthe demo service: made-up answers for testing, no real service "
           "was asked.</small></p>\n";
}

// The three engines' result pages, each carrying its own count markers.
QByteArray enginePage(Engine engine, const QByteArray& shownQuery, const QByteArray& count)
{
    // The raw query goes into the title, which pageHead escapes itself; the body uses this escaped
    // copy.
    const QByteArray query = escapeHtml(shownQuery);
    switch (engine) {
    case Engine::Google:
        return pageHead(shownQuery + " - Google Search") +
               "<table width=100% border=0 cellpadding=0 cellspacing=0><tr><td bgcolor=#e5ecf9>"
               "<font size=-1>Results <b>1</b> - <b>10</b> of about <b>" +
               count + "</b> for <b>" + query +
               "</b>. (<b>0.21</b> seconds)</font></td></tr></table>\n</body>\n</html>\n";
    case Engine::Yahoo:
        return pageHead(shownQuery + " - Yahoo! Search Results") +
               "<div id=\"info\"><p id=\"infotext\">1 - 10 of " + count + " for <strong>" + query +
               "</strong> - 0.14 sec.</p></div>\n</body>\n</html>\n";
    case Engine::Msn:
        return pageHead("Live Search: " + shownQuery) +
               "<div id=\"results_area\"><h5><span id=\"count\">1-10 of " + count +
               "</span> containing <strong>" + query + "</strong></h5></div>\n</body>\n</html>\n";
    }
    return {};
}

// The results-count markup of today's engines: the count inside a span,
// with words on both sides. Same numbers as /msn.
QByteArray countSpanPage(const QByteArray& shownQuery, const QByteArray& count)
{
    // The raw query goes to pageHead, which escapes the title, and is escaped again here for the
    // list item.
    return pageHead(shownQuery + " - Search") +
           "<div id=\"b_content\"><div id=\"b_tween\"><span class=\"sb_count\">About " + count +
           " results</span></div>\n<ol id=\"b_results\"><li>" + escapeHtml(shownQuery) +
           "</li></ol></div>\n</body>\n</html>\n";
}

Reply engineReply(Engine engine, const QByteArray& value, bool countSpan = false)
{
    // A precise search comes as the keyword between double quotes.
    const bool precise = value.size() >= 2 && value.startsWith('"') && value.endsWith('"');
    // For "\"golf clubs\"" the keyword is golf clubs, counted as precise. A lone quote is too
    // short to count as precise, so it is counted broadly with the quote included. The page still
    // shows the query with its quotes.
    const QByteArray keyword = precise ? value.mid(1, value.size() - 2) : value;
    const QByteArray count = withThousands(searchCount(engine, keyword, precise));
    // countSpan changes only the layout and keeps the engine's count, which is why /bing/search
    // with Engine::Msn gives the same numbers as /msn.
    return htmlReply(countSpan ? countSpanPage(value, count) : enginePage(engine, value, count));
}

// ["query", ["phrase", ...]]: the OpenSearch suggestions format.
Reply openSearchReply(const QByteArray& query)
{
    QJsonArray phrases;
    // For the query golf the body is ["golf",["golf", ...]], with up to 8 phrases.
    for (const QByteArray& phrase : autocompleteFor(query))
        phrases.append(QString::fromUtf8(phrase));
    Reply reply;
    reply.status = 200;
    reply.contentType = "application/x-suggestions+json";
    reply.body =
        QJsonDocument(QJsonArray{QString::fromUtf8(query), phrases}).toJson(QJsonDocument::Compact);
    return reply;
}

// The answer shapes of other autocomplete services, read with services.ini's
// Path: [{"phrase": ...}] ("[].phrase") and {"query": ..., "suggestions":
// [{"value": ...}]} ("suggestions[].value").
Reply jsonReply(const QJsonDocument& document)
{
    Reply reply;
    reply.status = 200;
    reply.contentType = "application/json";
    reply.body = document.toJson(QJsonDocument::Compact);
    return reply;
}

Reply phraseObjectsReply(const QByteArray& query)
{
    QJsonArray list;
    // Both JSON shapes carry secondAutocompleteFor's phrases, one object per phrase, and differ
    // only in key and wrapping.
    for (const QByteArray& phrase : secondAutocompleteFor(query))
        list.append(QJsonObject{{QStringLiteral("phrase"), QString::fromUtf8(phrase)}});
    return jsonReply(QJsonDocument(list));
}

Reply suggestionsObjectReply(const QByteArray& query)
{
    QJsonArray list;
    for (const QByteArray& phrase : secondAutocompleteFor(query))
        list.append(QJsonObject{{QStringLiteral("value"), QString::fromUtf8(phrase)}});
    return jsonReply(QJsonDocument(QJsonObject{{QStringLiteral("query"), QString::fromUtf8(query)},
                                               {QStringLiteral("suggestions"), list}}));
}

} // namespace

// Seeded from std::random_device, so challenge ids and answers differ from run to run.
DemoService::DemoService(bool revealAnswers, int port)
    : m_revealAnswers(revealAnswers)
    , m_port(port)
    , m_random(std::random_device{}())
{}

void DemoService::attach(httplib::Server& server)
{
    // ".*" matches every GET path. Routing is left to handle(), which gets the full target with
    // its query.
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        const Reply reply = handle(QByteArray::fromStdString(request.target),
                                   QByteArray::fromStdString(request.get_header_value("Host")));
        response.status = reply.status;
        // The answer header is sent only with revealAnswers set, and only on replies that carry an
        // answer: the challenge page and its image.
        if (m_revealAnswers && !reply.revealedAnswer.isEmpty())
            response.set_header("X-Demo-Answer", reply.revealedAnswer.toStdString());
        response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    });
}

Reply DemoService::handle(const QByteArray& target, const QByteArray& host)
{
    // Everything after the first "?" is the query; a target without one has an empty query.
    const qsizetype mark = target.indexOf('?');
    const QByteArray path = mark < 0 ? target : target.left(mark);
    const Query query = Query::parse(mark < 0 ? QByteArray() : target.mid(mark + 1));

    struct Route {
        const char* path;
        const char* key;
        Engine engine;
    };
    // Each engine has its own path and query key: Yahoo reads p, the other two read q.
    static constexpr Route Engines[] = {{"/google/search", "q", Engine::Google},
                                        {"/yahoo/search", "p", Engine::Yahoo},
                                        {"/msn/results.aspx", "q", Engine::Msn}};
    for (const Route& route : Engines) {
        if (path == route.path) {
            // A known path without its key gets a default Reply, as does any unknown path below.
            if (const auto value = query.value(route.key))
                return engineReply(route.engine, *value);
            return {};
        }
    }

    if (path == "/bing/search") {
        if (const auto value = query.value("q"))
            return engineReply(Engine::Msn, *value, true);
        return {};
    }
    if (path == "/complete/search") {
        if (const auto value = query.value("q"))
            return openSearchReply(*value);
        return {};
    }
    if (path == "/complete/objects" || path == "/complete/suggestions") {
        if (const auto value = query.value("q"))
            return path == "/complete/objects" ? phraseObjectsReply(*value)
                                               : suggestionsObjectReply(*value);
        return {};
    }

    if (path == "/suggest/" || path == "/suggest") {
        // A missing or empty seed gets a default Reply. The seed is passed on as decoded, without
        // simplifying blanks.
        if (const auto seed = query.value("seed"); seed && !seed->isEmpty())
            return suggestion(*seed, host);
        return {};
    }
    if (path == "/suggest/keyword-suggestion-tool.html") {
        const auto password = query.value("password");
        const auto random = query.value("random");
        // The form's answer needs both the typed text and the challenge id. The seed is optional
        // and is used only when the id is unknown.
        if (!password || !random)
            return {};
        return answer(*password, *random, query.value("seed").value_or(QByteArray()), host);
    }
    if (path == "/suggest/challenge.png") {
        if (const auto random = query.value("random"))
            return image(*random);
        return {};
    }
    return {};
}

Reply DemoService::suggestion(const QByteArray& seed, const QByteArray& host)
{
    // The lock covers only the lookup. Nothing removes a seed from the set, so it stays solved for
    // the service's lifetime.
    bool solved = false;
    {
        std::lock_guard lock(m_mutex);
        solved = m_solvedSeeds.contains(seed);
    }
    // Only the first request for a seed is challenged, so both paths of the
    // program can be seen in one session.
    return solved ? results(seed, host) : newChallenge(seed, host);
}

Reply DemoService::answer(const QByteArray& password, const QByteArray& random,
                          const QByteArray& seed, const QByteArray& host)
{
    // People type such answers in any case and with stray blanks.
    const auto normalised = [](const QByteArray& text) {
        QByteArray out = text.toUpper();
        out.replace(' ', QByteArray());
        return out;
    };
    std::optional<Challenge> challenge;
    {
        std::lock_guard lock(m_mutex);
        // The challenge is removed whether or not the answer is right, so the same id cannot be
        // tried twice.
        if (const auto it = m_challenges.constFind(random); it != m_challenges.constEnd()) {
            challenge = *it;
            // Every challenge can be tried once; a wrong answer gets a new one.
            m_challenges.erase(it);
        }
        // The seed is marked solved under the same lock as the removal.
        if (challenge && normalised(password) == challenge->answer)
            m_solvedSeeds.insert(challenge->seed);
    }
    // An unknown or already used id gets a fresh challenge for the seed sent with the form.
    if (!challenge)
        return newChallenge(seed, host);
    // A wrong answer gets a fresh challenge for the seed the old challenge was made for.
    if (normalised(password) != challenge->answer)
        return newChallenge(challenge->seed, host);
    return results(challenge->seed, host);
}

Reply DemoService::image(const QByteArray& random)
{
    // Drawing the image does not use up the challenge; it can be fetched any number of times until
    // an answer is tried.
    QByteArray answer;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_challenges.constFind(random);
        if (it == m_challenges.constEnd())
            return {};
        answer = it->answer;
    }
    Reply reply;
    reply.status = 200;
    reply.contentType = "image/png";
    reply.body = challengePng(answer, qHash(random));
    reply.revealedAnswer = answer;
    return reply;
}

Reply DemoService::newChallenge(const QByteArray& seed, const QByteArray& host)
{
    // No 0/O, 1/I or similar look-alikes; the first character is a letter so
    // the answer never turns up among the page's digits by chance.
    static constexpr char Letters[] = "ACDEFHJKLMNPRTUVWXY";
    static constexpr char Symbols[] = "ACDEFHJKLMNPRTUVWXY34679";
    QByteArray random;
    QByteArray answer;
    {
        std::lock_guard lock(m_mutex);
        // Ids are 10-digit numbers from 1,000,000,000 to 9,999,999,999, drawn again while one is
        // already in use.
        do {
            random = QByteArray::number(
                std::uniform_int_distribution<quint64>(1000000000ULL, 9999999999ULL)(m_random));
        } while (m_challenges.contains(random));
        // sizeof counts the terminating NUL, so the last index is sizeof - 2: 0 to 18 for the 19
        // letters and 0 to 23 for the 24 symbols. The answer is one letter followed by four
        // symbols.
        answer += Letters[std::uniform_int_distribution<int>(0, sizeof Letters - 2)(m_random)];
        while (answer.size() < 5)
            answer += Symbols[std::uniform_int_distribution<int>(0, sizeof Symbols - 2)(m_random)];
        m_challenges.insert(random, {seed, answer});
    }

    // The host goes through safeHost because it is written into the page. The & is written as
    // &amp; because the URL sits inside an HTML attribute.
    const QByteArray imageUrl =
        "http://" + safeHost(host) + "/suggest/challenge.png?random=" + random + "&amp;v=1";
    Reply reply =
        htmlReply(pageHead("Free Keyword Suggestion Tool") +
                  "<form action=\"/suggest/keyword-suggestion-tool.html\" method=\"get\">\n"
                  "<p>Please enter the characters in the image</p>\n"
                  "<input type=\"hidden\" name=\"random\" value=\"" +
                  random +
                  "\">\n"
                  "<input type=\"hidden\" name=\"seed\" value=\"" +
                  escapeHtml(seed) +
                  "\">\n"
                  "<img src=\"" +
                  imageUrl +
                  "\" width=\"200\" height=\"70\" alt=\"security image\"><br>\n"
                  "<input type=\"text\" name=\"password\" size=\"10\">\n"
                  "<input type=\"submit\" value=\"Ok\">\n"
                  "</form>\n</body>\n</html>\n");
    reply.revealedAnswer = answer;
    return reply;
}

Reply DemoService::results(const QByteArray& seed, const QByteArray& host) const
{
    // Reads no shared state and takes no lock; the table comes from suggestionsFor alone, so the
    // same seed always gives the same rows.
    const QList<Suggestion> rows = suggestionsFor(seed);
    QByteArray page = pageHead("Keyword suggestions for " + seed) +
                      "<table class=\"results\" border=\"1\">\n"
                      "<thead><tr><th>Searches</th><th>Keyword</th></tr></thead>\n"
                      "<tfoot><tr><th colspan=\"2\">" +
                      QByteArray::number(rows.size()) + " phrases related to " + escapeHtml(seed) +
                      "</th></tr></tfoot>\n<tbody>\n";
    for (const Suggestion& row : rows) {
        // Each phrase links to its own suggestions, as the real pages did.
        const QByteArray link = "http://" + safeHost(host) +
                                "/suggest/?seed=" + encodeQueryValue(row.phrase) +
                                "&amp;adult_filter=remove_offensive&amp;suggest=Hit+Me";
        // In the link text only & is turned into an entity.
        QByteArray phrase = row.phrase;
        phrase.replace('&', "&amp;");
        page += "<tr><td><b>" + withThousands(row.searches) + "</b></td><td><a href=\"" + link +
                "\">" + phrase + "</a></td></tr>\n";
    }
    page += "</tbody>\n</table>\n</body>\n</html>\n";
    return htmlReply(page);
}

QByteArray DemoService::safeHost(const QByteArray& host) const
{
    // The Host header ends up in a page; take it only when it looks like one.
    bool plain = !host.isEmpty();
    for (const char c : host)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' ||
                          c == '-' || c == '[' || c == ']');
    return plain ? host : "127.0.0.1:" + QByteArray::number(m_port);
}

} // namespace zanthe::demo
