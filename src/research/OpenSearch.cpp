#include "OpenSearch.h"

#include "table/KeywordTableModel.h"
#include "web/QueryEncoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace zanthe {

QByteArrayList openSearchQueries(const QByteArray& seed)
{
    QByteArrayList queries{seed};
    for (char letter = 'a'; letter <= 'z'; ++letter)
        queries << seed + ' ' + letter;
    return queries;
}

QByteArrayList suggestionQueries(const QByteArray& seed, SuggestExpand expand)
{
    QByteArrayList queries{seed};
    switch (expand) {
    case SuggestExpand::Letters:
        return openSearchQueries(seed);
    case SuggestExpand::Digits:
        for (char digit = '0'; digit <= '9'; ++digit)
            queries << seed + ' ' + digit;
        break;
    case SuggestExpand::Questions:
        for (const char* word : QuestionWords)
            queries << word + (' ' + seed);
        break;
    case SuggestExpand::None:
        break;
    }
    return queries;
}

QByteArray phraseKey(const QByteArray& phrase)
{
    return QString::fromUtf8(phrase).simplified().toCaseFolded().toUtf8();
}

QByteArray fillPlaceholders(const QByteArray& url, const QByteArray& language,
                            const QByteArray& country)
{
    QByteArray filled = url;
    return filled.replace("{lang}", encodeQueryValue(language))
        .replace("{country}", encodeQueryValue(country));
}

QByteArray openSearchRequestUrl(const QByteArray& serviceUrl, const QByteArray& key,
                                const QByteArray& query)
{
    const char join = serviceUrl.contains('?') ? '&' : '?';
    return serviceUrl + join + key + '=' + encodeQueryValue(query);
}

OpenSearchAnswer parseOpenSearchAnswer(const QByteArray& body)
{
    OpenSearchAnswer answer;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        answer.error = QStringLiteral("not JSON (%1)").arg(parseError.errorString());
        return answer;
    }
    const QJsonArray top = document.array();
    if (!document.isArray() || top.size() < 2 || !top.at(0).isString() || !top.at(1).isArray()) {
        answer.error = QStringLiteral("not a [query, [phrases]] list");
        return answer;
    }
    for (const QJsonValue& item : top.at(1).toArray()) {
        // One odd member makes the whole list doubtful.
        if (!item.isString()) {
            answer.error = QStringLiteral("a phrase that is not text");
            answer.phrases.clear();
            return answer;
        }
        const QByteArray phrase = item.toString().toUtf8();
        if (phrase.size() > MaxPhraseBytes)
            ++answer.tooLong;
        else if (!phrase.trimmed().isEmpty())
            answer.phrases << phrase;
    }
    answer.ok = true;
    return answer;
}

int appendNewPhrases(const QByteArrayList& phrases, QSet<QByteArray>& added,
                     KeywordTableModel& table, const RowAdded& rowAdded)
{
    int count = 0;
    for (const QByteArray& phrase : phrases) {
        const QByteArray key = phraseKey(phrase);
        if (added.contains(key))
            continue;
        added.insert(key);
        table.appendRow(QByteArray::number(table.count() + 1), {phrase, {}, {}, {}, {}});
        ++count;
        if (rowAdded)
            rowAdded(table.count());
    }
    return count;
}

} // namespace zanthe
