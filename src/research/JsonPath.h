#pragma once

#include "research/OpenSearch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zanthe {

// Where the phrases are in a JSON answer, as services.ini writes it:
//   name   a member of an object (only as the first step; later ".name")
//   .name  a member of an object (letters, digits and _ - $ @ :)
//   [N]    the member N of a list, counted from 0
//   []     every member of a list
// "[].phrase" reads [{"phrase": "a"}, ...]; "suggestions[].value" reads
// {"suggestions": [{"value": "a"}, ...]}; "[1][]" reads ["q", ["a", ...]];
// "[1][][0]" reads ["q", [["a", 0], ...]]. What the path reaches must be
// text, one phrase each.
struct JsonPathStep {
    enum class Kind { Member, Index, Each };
    Kind kind = Kind::Each;
    QString name;        // Member
    qsizetype index = 0; // Index
};

struct JsonPath {
    QList<JsonPathStep> steps;
    QString error; // why the text is not a path; empty when it is one
    bool ok() const { return error.isEmpty(); }
};

// A path has at most this many steps (no answer worth reading is deeper).
inline constexpr int MaxJsonPathSteps = 32;

JsonPath parseJsonPath(QByteArrayView text);

// A JSON answer larger than this is not parsed: no answer worth reading is,
// and a service that sends one has gone wrong.
inline constexpr qsizetype MaxJsonAnswerBytes = 8 * 1024 * 1024;

// What a path reaches in a JSON answer: its values in document order, or why
// none (too large, not JSON, nested too deeply, a step that finds nothing).
// The parse is bounded: MaxJsonAnswerBytes, and Qt's nesting limit.
struct JsonReach {
    QList<QJsonValue> values;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
JsonReach reachJsonPath(const QByteArray& body, const JsonPath& path);
// The same within a value already parsed (an item of a list an answer held).
JsonReach reachJsonValue(const QJsonValue& root, const JsonPath& path);

// A JSON answer parsed once, for reading more than one path of it: its
// top value, or why there is none (the bounds of reachJsonPath).
struct JsonAnswer {
    QJsonValue top;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
JsonAnswer parseJsonAnswer(const QByteArray& body);
// Fails: a step that finds nothing in any value makes the whole reach fail;
// Skipped: that value is passed over (a result without an address).
enum class JsonMissing { Fails, Skipped };
JsonReach reachJsonPath(const JsonAnswer& answer, const JsonPath& path,
                        JsonMissing missing = JsonMissing::Fails);

// The phrases of a JSON answer where `path` says, in document order, blank
// ones left out and those longer than MaxPhraseBytes counted in tooLong. An answer the path does
// not fit (not JSON, a step that finds nothing, a phrase that is not text) is not ok and says why.
OpenSearchAnswer readJsonPhrases(const QByteArray& body, const JsonPath& path);

} // namespace zanthe
