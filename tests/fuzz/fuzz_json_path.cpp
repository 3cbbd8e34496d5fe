// The json path reader on any path and any answer (the path is the input's
// first line, the answer the rest): a path is either refused with a reason
// or made of at most MaxJsonPathSteps steps; an answer is either read, with
// phrases that are not blank, or skipped with a reason, never both.
#include "FuzzSupport.h"

#include "research/JsonPath.h"

using namespace zanthe;
using namespace zanthe::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = bytesOf(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray pathText = lineEnd < 0 ? input : input.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);

    const JsonPath path = parseJsonPath(pathText);
    if (pathText.isEmpty())
        FUZZ_CHECK(!path.ok());
    FUZZ_CHECK(path.ok() ? !path.steps.isEmpty() && path.steps.size() <= MaxJsonPathSteps
                         : path.steps.isEmpty());
    for (const JsonPathStep& step : path.steps) {
        FUZZ_CHECK(step.index >= 0 && step.index <= 999999999);
        if (step.kind == JsonPathStep::Kind::Member)
            FUZZ_CHECK(!step.name.isEmpty());
    }

    const OpenSearchAnswer answer = readJsonPhrases(body, path);
    FUZZ_CHECK(answer.ok == answer.error.isEmpty());
    if (!answer.ok)
        FUZZ_CHECK(answer.phrases.isEmpty());
    for (const QByteArray& phrase : answer.phrases)
        FUZZ_CHECK(!phrase.trimmed().isEmpty());
    if (!path.ok())
        FUZZ_CHECK(!answer.ok);
    return 0;
}
