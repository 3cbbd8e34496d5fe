#include "JsonPath.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace zanthe {

namespace {

bool nameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '$' || c == '@' || c == ':';
}

QString stepText(const JsonPathStep& step, bool first)
{
    switch (step.kind) {
    case JsonPathStep::Kind::Member:
        return first ? step.name : '.' + step.name;
    case JsonPathStep::Kind::Index:
        return QStringLiteral("[%1]").arg(step.index);
    case JsonPathStep::Kind::Each:
        break;
    }
    return QStringLiteral("[]");
}

} // namespace

JsonPath parseJsonPath(QByteArrayView text)
{
    JsonPath path;
    const auto failAt = [&path](qsizetype at, const QString& why) {
        path.steps.clear();
        path.error = QStringLiteral("%1 at character %2").arg(why).arg(at + 1);
        return path;
    };
    if (text.isEmpty()) {
        path.error = QStringLiteral("is empty");
        return path;
    }
    qsizetype at = 0;
    while (at < text.size()) {
        if (path.steps.size() == MaxJsonPathSteps)
            return failAt(at, QStringLiteral("more than %1 steps").arg(MaxJsonPathSteps));
        JsonPathStep step;
        const char c = text[at];
        if (c == '[') {
            qsizetype end = at + 1;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            if (end >= text.size() || text[end] != ']')
                return failAt(at, QStringLiteral("\"[\" without a number or nothing, then \"]\","));
            const qsizetype digits = end - at - 1;
            if (digits > 9)
                return failAt(at, QStringLiteral("a list position too large"));
            if (digits == 0) {
                step.kind = JsonPathStep::Kind::Each;
            } else {
                step.kind = JsonPathStep::Kind::Index;
                step.index = text.sliced(at + 1, digits).toLongLong();
            }
            at = end + 1;
        } else if (c == '.' || (at == 0 && nameByte(c))) {
            const qsizetype start = c == '.' ? at + 1 : at;
            qsizetype end = start;
            while (end < text.size() && nameByte(text[end]))
                ++end;
            if (end == start)
                return failAt(at, QStringLiteral("\".\" without a name"));
            step.kind = JsonPathStep::Kind::Member;
            step.name = QString::fromLatin1(text.sliced(start, end - start));
            at = end;
        } else {
            return failAt(at, QStringLiteral("\"%1\" where \".\" or \"[\" was expected")
                                  .arg(QString::fromLatin1(QByteArray(1, c))));
        }
        path.steps << step;
    }
    return path;
}

JsonAnswer parseJsonAnswer(const QByteArray& body)
{
    JsonAnswer answer;
    if (body.size() > MaxJsonAnswerBytes) {
        answer.error = QStringLiteral("too large (%1 bytes; at most %2)")
                           .arg(body.size())
                           .arg(MaxJsonAnswerBytes);
        return answer;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::DeepNesting) {
        answer.error = QStringLiteral("nested too deeply");
        return answer;
    }
    if (parseError.error != QJsonParseError::NoError) {
        answer.error = QStringLiteral("not JSON (%1)").arg(parseError.errorString());
        return answer;
    }
    answer.top = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return answer;
}

JsonReach reachJsonPath(const QByteArray& body, const JsonPath& path)
{
    if (!path.ok() || path.steps.isEmpty())
        return {{}, QStringLiteral("no path to read")};
    return reachJsonPath(parseJsonAnswer(body), path);
}

JsonReach reachJsonPath(const JsonAnswer& answer, const JsonPath& path, JsonMissing missing)
{
    JsonReach reach;
    if (!path.ok() || path.steps.isEmpty()) {
        reach.error = QStringLiteral("no path to read");
        return reach;
    }
    if (!answer.ok()) {
        reach.error = answer.error;
        return reach;
    }
    QList<QJsonValue> values{answer.top};
    QString walked;
    for (const JsonPathStep& step : path.steps) {
        walked += stepText(step, walked.isEmpty());
        QList<QJsonValue> next;
        for (const QJsonValue& value : values) {
            bool found = false;
            switch (step.kind) {
            case JsonPathStep::Kind::Member:
                found = value.isObject() && value.toObject().contains(step.name);
                if (found)
                    next << value.toObject().value(step.name);
                break;
            case JsonPathStep::Kind::Index:
                found = value.isArray() && step.index < value.toArray().size();
                if (found)
                    next << value.toArray().at(step.index);
                break;
            case JsonPathStep::Kind::Each:
                found = value.isArray();
                if (found) {
                    const QJsonArray list = value.toArray();
                    for (const QJsonValue& member : list)
                        next << member;
                }
                break;
            }
            if (!found && missing == JsonMissing::Fails) {
                reach.error = QStringLiteral("nothing at \"%1\"").arg(walked);
                return reach;
            }
        }
        values = std::move(next);
    }
    reach.values = std::move(values);
    return reach;
}

JsonReach reachJsonValue(const QJsonValue& root, const JsonPath& path)
{
    JsonAnswer answer;
    answer.top = root;
    return reachJsonPath(answer, path);
}

OpenSearchAnswer readJsonPhrases(const QByteArray& body, const JsonPath& path)
{
    OpenSearchAnswer answer;
    JsonReach reach = reachJsonPath(body, path);
    if (!reach.ok()) {
        answer.error = reach.error;
        return answer;
    }
    QString walked;
    for (const JsonPathStep& step : path.steps)
        walked += stepText(step, walked.isEmpty());
    const QList<QJsonValue>& values = reach.values;
    for (const QJsonValue& value : values) {
        // One odd member makes the whole list doubtful.
        if (!value.isString()) {
            answer.error = QStringLiteral("a phrase that is not text at \"%1\"").arg(walked);
            answer.phrases.clear();
            return answer;
        }
        const QByteArray phrase = value.toString().toUtf8();
        if (phrase.size() > MaxPhraseBytes)
            ++answer.tooLong;
        else if (!phrase.trimmed().isEmpty())
            answer.phrases << phrase;
    }
    answer.ok = true;
    return answer;
}

} // namespace zanthe
