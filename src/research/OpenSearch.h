#pragma once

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

// serviceUrl + "?" + key + "=" + the encoded query; "&" instead of "?" when
// the address already carries a query of its own.
QByteArray openSearchRequestUrl(const QByteArray& serviceUrl, const QByteArray& key,
                                const QByteArray& query);

// An OpenSearch suggestions answer: ["query", ["phrase", ...], ...]. Members
// after the phrase list (descriptions, addresses) are ignored.
struct OpenSearchAnswer {
    bool ok = false;
    QByteArrayList phrases; // UTF-8, in the order sent, blank ones left out
    QString error;          // why the answer is not of that shape
};
OpenSearchAnswer parseOpenSearchAnswer(const QByteArray& body);

// Appends one row per phrase not in `added` yet (which it then records):
// numbered on from the table's row count, the phrase, and four empty texts.
// Returns how many rows it added.
int appendNewPhrases(const QByteArrayList& phrases, QSet<QByteArray>& added,
                     KeywordTableModel& table, const RowAdded& rowAdded = {});

} // namespace zanthe
