#pragma once

#include "research/ServicesConfig.h"
#include "research/Suggestions.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QSet>
#include <QString>

namespace zanthe {

class KeywordTableModel;

// The queries of one autocomplete run: the seed, then the seed followed by a
// blank and each letter a to z, so the service completes every next word.
QByteArrayList openSearchQueries(const QByteArray& seed);

// The words Expand = questions puts before the seed.
inline constexpr const char* QuestionWords[] = {"how", "what",  "why", "where", "when",
                                                "who", "which", "can", "is",    "best",
                                                "vs",  "for",   "near"};

// The queries of one source at the first level: the seed first, then what
// `expand` adds (letters: as openSearchQueries; digits: "seed 0" to "seed 9";
// questions: "how seed", ...; none: nothing).
QByteArrayList suggestionQueries(const QByteArray& seed, SuggestExpand expand);

// What two phrases are compared by: case folded, runs of blanks made one,
// blanks at the ends dropped ("Golf  Clubs " and "golf clubs" are one phrase).
QByteArray phraseKey(const QByteArray& phrase);

// The address with {lang} and {country} replaced by the encoded values
// (empty values leave them empty).
QByteArray fillPlaceholders(const QByteArray& url, const QByteArray& language,
                            const QByteArray& country);

// serviceUrl + "?" + key + "=" + the encoded query; "&" instead of "?" when
// the address already carries a query of its own.
QByteArray openSearchRequestUrl(const QByteArray& serviceUrl, const QByteArray& key,
                                const QByteArray& query);

// An OpenSearch suggestions answer: ["query", ["phrase", ...], ...]. Members
// after the phrase list (descriptions, addresses) are ignored; phrases
// longer than MaxPhraseBytes are left out and counted.
struct OpenSearchAnswer {
    bool ok = false;
    QByteArrayList phrases; // UTF-8, in the order sent, blank ones left out
    int tooLong = 0;        // phrases left out as longer than MaxPhraseBytes
    QString error;          // why the answer is not of that shape
};
OpenSearchAnswer parseOpenSearchAnswer(const QByteArray& body);

// Appends one row per phrase whose phraseKey is not in `added` yet (which it
// then records):
// numbered on from the table's row count, the phrase, and four empty texts.
// Returns how many rows it added.
int appendNewPhrases(const QByteArrayList& phrases, QSet<QByteArray>& added,
                     KeywordTableModel& table, const RowAdded& rowAdded = {});

} // namespace zanthe
