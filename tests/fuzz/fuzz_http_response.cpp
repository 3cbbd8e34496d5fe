// The answer parser fed one answer whole and in the slices the input picks:
// how the connection slices the bytes never changes the outcome, the body
// or the status, and a done answer's body never exceeds its announced size.
#include "FuzzSupport.h"

#include "web/HttpResponseParser.h"

#include <algorithm>
#include <vector>

using namespace zanthe;
using namespace zanthe::fuzz;

namespace {

// What one run leaves behind, compared field by field between the whole feed and the sliced one.
struct Outcome {
    bool done = false;
    bool failed = false;
    HttpResponseParser::Error error = HttpResponseParser::Error::None;
    int status = 0;
    qint64 length = -1;
    QByteArray body;
};

Outcome run(const QByteArray& answer, const std::vector<size_t>& cuts, bool close)
{
    Outcome out;
    HttpResponseParser parser;
    int heads = 0;
    // Only the first head is accepted; a second call would return false.
    parser.onHead = [&] { return ++heads == 1; };
    parser.onBody = [&](QByteArrayView bytes) {
        // Body bytes must only arrive after exactly one head.
        FUZZ_CHECK(heads == 1);
        out.body += bytes;
        return true;
    };
    size_t at = 0;
    for (const size_t cut : cuts) {
        // Each cut is kept no earlier than the last slice's end and no later than the answer's
        // end: size 10 with cuts {3, 4096} feeds [0,3), then [3,10), then nothing.
        const size_t end = std::min<size_t>(std::max(cut, at), size_t(answer.size()));
        parser.feed(QByteArrayView(answer).sliced(qsizetype(at), qsizetype(end - at)));
        at = end;
    }
    // The rest after the last cut is fed, so every byte goes in exactly once.
    parser.feed(QByteArrayView(answer).sliced(qsizetype(at)));
    // Finishing stands for the connection closing; without it an answer may stay neither done nor
    // failed.
    if (close)
        parser.finish();
    out.done = parser.isDone();
    out.failed = parser.hasFailed();
    out.error = parser.error();
    out.status = parser.status();
    out.length = parser.contentLength();
    FUZZ_CHECK(!(out.done && out.failed));
    FUZZ_CHECK(!close || out.done || out.failed);
    // A length of -1 means no size was announced, so only announced sizes are checked.
    if (out.done && out.length >= 0)
        FUZZ_CHECK(out.body.size() == out.length);
    // The body gathered through onBody must match the parser's own byte count.
    FUZZ_CHECK(out.body.size() == parser.bodyReceived());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool close = input.ConsumeBool();
    std::vector<size_t> cuts(input.ConsumeIntegralInRange<size_t>(0, 8));
    for (size_t& cut : cuts)
        cut = input.ConsumeIntegralInRange<size_t>(0, 4096);
    // Sorted so the slices run forward through the answer.
    std::sort(cuts.begin(), cuts.end());
    const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
    const QByteArray answer = bytesOf(rest.data(), rest.size());
    // One feed of all the bytes is the reference the sliced run must equal.
    const Outcome whole = run(answer, {}, close);
    const Outcome sliced = run(answer, cuts, close);
    FUZZ_CHECK(whole.done == sliced.done);
    FUZZ_CHECK(whole.failed == sliced.failed);
    FUZZ_CHECK(whole.error == sliced.error);
    FUZZ_CHECK(whole.status == sliced.status);
    FUZZ_CHECK(whole.body == sliced.body);
    return 0;
}
