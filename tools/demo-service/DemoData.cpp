/*
 * Computes the demo service's made-up answers from hashes of their input, so every count,
 * suggestion list and autocomplete list is the same for the same request. hashOf feeds everything.
 * Search counts hash the engine tag with the keyword. Suggestion lists sort fixed prefix and
 * suffix phrases by hash and take a hash-chosen number of them. Autocomplete sorts a fixed word
 * list by hash. withThousands and decodeQueryValue are the formatting and parsing helpers used
 * around these.
 */
#include "DemoData.h"

#include <algorithm>
#include <array>

namespace zanthe::demo {

namespace {

// FNV-1a followed by a finaliser, so that near-identical keywords still get
// unrelated numbers.
quint64 hashOf(const QByteArray& text)
{
    // 64-bit FNV-1a: XOR each byte in, then multiply. The shift and multiply steps after the loop
    // spread the bits further.
    quint64 h = 14695981039346656037ULL;
    for (const char ch : text) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed.
        h ^= static_cast<unsigned char>(ch);
        h *= 1099511628211ULL;
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

const char* engineTag(Engine engine)
{
    switch (engine) {
    case Engine::Google:
        return "google";
    case Engine::Yahoo:
        return "yahoo";
    case Engine::Msn:
        return "msn";
    }
    return "";
}

constexpr std::array Prefixes{"best",      "cheap",   "buy",          "used",       "discount",
                              "new",       "free",    "top",          "custom",     "affordable",
                              "wholesale", "vintage", "professional", "lightweight"};
constexpr std::array Suffixes{"reviews", "for sale", "online",        "prices",  "deals",
                              "store",   "guide",    "comparison",    "ratings", "accessories",
                              "parts",   "sale",     "for beginners", "catalog"};

// Words an autocomplete adds after the seed; no word starts with some letters.
constexpr std::array NextWords{
    "reviews", "for sale",  "online",    "prices",  "deals",   "store",      "guide",
    "bag",     "brands",    "clearance", "driver",  "fitting", "grips",      "history",
    "irons",   "junior",    "kit",       "lessons", "near me", "outlet",     "putter",
    "rental",  "set",       "tips",      "used",    "vs",      "women",      "youth",
    "cheap",   "for women", "for kids",  "sets",    "bags",    "left handed"};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

quint64 searchCount(Engine engine, const QByteArray& keyword, bool precise)
{
    // The NUL keeps tag and keyword apart, and the tag gives each engine its own count for the
    // same keyword.
    const quint64 h = hashOf(QByteArray(engineTag(engine)) + '\0' + keyword);
    // Broad counts spread over 4 to 10 digits; 10-digit ones mostly lie above
    // 2,147,483,647, which a 32-bit reader would get wrong.
    const int digits = 4 + static_cast<int>(h % 7);
    // low is 10 to the power digits-1, so broad lies in [low, 10*low). With 4 digits it is 1000 to
    // 9999; with 10 digits it is 1,000,000,000 to 9,999,999,999.
    quint64 low = 1;
    for (int i = 1; i < digits; ++i)
        low *= 10;
    const quint64 broad = low + (h >> 8) % (9 * low);
    // The divisor below is 2 to 40: a broad count of 1000 divided by 40 still gives 25.
    if (!precise)
        return broad;
    // An exact phrase finds fewer pages than its loose words; broad >= 1000,
    // so the precise count is never zero and never equal to the broad one.
    return broad / (2 + (h >> 40) % 39);
}

QByteArray withThousands(quint64 value)
{
    const QByteArray digits = QByteArray::number(value);
    QByteArray out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three:
        // 12345 gives 12,345, and 0 gives 0.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits.at(i);
    }
    return out;
}

QList<Suggestion> suggestionsFor(const QByteArray& seed)
{
    // simplified() trims and collapses blanks, so "  golf   clubs " and "golf clubs" give the same
    // list.
    const QByteArray base = seed.simplified();
    if (base.isEmpty())
        return {};

    // There are 28 single-modifier phrases (14 prefixes and 14 suffixes) and 196
    // prefix-plus-suffix phrases.
    QByteArrayList singles;
    for (const char* prefix : Prefixes)
        singles += QByteArray(prefix) + ' ' + base;
    for (const char* suffix : Suffixes)
        singles += base + ' ' + suffix;
    QByteArrayList combined;
    for (const char* prefix : Prefixes)
        for (const char* suffix : Suffixes)
            combined += QByteArray(prefix) + ' ' + base + ' ' + suffix;

    // Which phrases appear depends on the seed, but always the same way.
    const auto byHash = [](const QByteArray& a, const QByteArray& b) {
        return hashOf(a) < hashOf(b);
    };
    std::sort(singles.begin(), singles.end(), byHash);
    std::sort(combined.begin(), combined.end(), byHash);

    // Between 20 and 50 rows in all, the seed included.
    const int wanted = 20 + static_cast<int>(hashOf(base) % 31);
    QList<Suggestion> out;
    // The seed itself is the most searched phrase and always above 1,000, so
    // every page carries a thousands separator.
    out.append({base, 5000 + hashOf(base + "#count") % 95000});
    // Singles fill first. With the seed they make at most 29 rows, so only lists wanting more than
    // 29 draw on combined phrases.
    for (const QByteArray& phrase : singles) {
        if (out.size() == wanted)
            break;
        // Singles get 50 to 4999 searches and combined phrases 1 to 900. Both stay below the
        // seed's 5000 or more, which keeps the seed first after sorting.
        out.append({phrase, 50 + hashOf(phrase + "#count") % 4950});
    }
    for (const QByteArray& phrase : combined) {
        if (out.size() == wanted)
            break;
        out.append({phrase, 1 + hashOf(phrase + "#count") % 900});
    }
    // A stable sort, so equal counts keep their hash order.
    std::stable_sort(out.begin(), out.end(), [](const Suggestion& a, const Suggestion& b) {
        return a.searches > b.searches;
    });
    return out;
}

QByteArrayList autocompleteFor(const QByteArray& query)
{
    const QByteArray typed = query.simplified();
    if (typed.isEmpty())
        return {};
    // "seed x": complete a next word that starts with x.
    const qsizetype blank = typed.lastIndexOf(' ');
    // In "golf d" the last blank is two characters from the end, so the seed is "golf" and only
    // words starting with d follow: "golf deals" and "golf driver" in hash order. A plain "golf"
    // keeps all 34 words and is put in front itself.
    const bool letter = blank > 0 && typed.size() - blank == 2;
    const QByteArray seed = letter ? typed.left(blank) : typed;
    QByteArrayList phrases;
    for (const char* word : NextWords)
        if (!letter || word[0] == typed.back())
            phrases += seed + ' ' + word;
    std::sort(phrases.begin(), phrases.end(),
              [](const QByteArray& a, const QByteArray& b) { return hashOf(a) < hashOf(b); });
    if (!letter)
        phrases.prepend(seed);
    // Keeps at most 8: for a plain seed, the seed and 7 phrases.
    return phrases.mid(0, 8);
}

QByteArrayList secondAutocompleteFor(const QByteArray& query)
{
    const QByteArray typed = query.simplified();
    const QByteArrayList first = autocompleteFor(typed);
    const qsizetype blank = typed.lastIndexOf(' ');
    // For "golf d", the same phrases in reverse.
    if (blank > 0 && typed.size() - blank == 2)
        return QByteArrayList(first.rbegin(), first.rend());
    if (typed.isEmpty())
        return {};
    // For a plain seed: two fixed phrases, then autocompleteFor's list from index 3 (5 of its 8),
    // which gives 7 in all.
    return QByteArrayList{"best " + typed, typed + " near me"} + first.mid(3);
}

QByteArray decodeQueryValue(const QByteArray& value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        // Only a literal + becomes a blank. %2B decodes to + and stays +, so "a%2Bb+c" gives "a+b
        // c".
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < value.size() && hexValue(value.at(i + 1)) >= 0 &&
                   hexValue(value.at(i + 2)) >= 0) {
            // i += 2, together with the loop's ++i, steps past both hex digits.
            out += static_cast<char>(hexValue(value.at(i + 1)) * 16 + hexValue(value.at(i + 2)));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace zanthe::demo
