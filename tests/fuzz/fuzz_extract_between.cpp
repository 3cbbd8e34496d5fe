// extractBetween walked over a page, call after call, against a plain
// search on an upper-cased copy.
#include "FuzzSupport.h"

#include "util/TextUtils.h"

#include <algorithm>

using namespace zanthe;
using namespace zanthe::fuzz;

namespace {

// Reference model of the cursor: the page, an ASCII-folded copy of it for case-blind search, and
// the offset each call starts from and leaves behind for the next.
struct NaiveCursor {
    QByteArray page;
    QByteArray folded;
    qsizetype offset = 0;

    qsizetype find(const QByteArray& marker, qsizetype from) const
    {
        // An empty marker never matches, and a start past the page end gives -1 without calling
        // indexOf.
        if (marker.isEmpty() || from > page.size())
            return -1;
        return folded.indexOf(foldAscii(marker), from);
    }

    QByteArray extract(const QByteArray& start, const QByteArray& end, int skip)
    {
        const qsizetype startPos = find(start, offset);
        if (startPos < 0)
            return {};
        const qsizetype afterStart = startPos + start.size();
        // Skip may move back, but never before the offset, and never past the page end: start
        // "<b>" found at 10 with offset 0 and skip -8 gives 13 - 8 = 5.
        const qsizetype from = std::clamp<qsizetype>(afterStart + skip, offset, page.size());
        const qsizetype endPos = find(end, from);
        // A missing end marker still moves the offset just past the start marker, so the next call
        // searches after it.
        if (endPos < 0) {
            offset = afterStart;
            return {};
        }
        // After a match the offset lands at the end marker plus skip, clamped to no earlier than
        // where the text began.
        offset = std::clamp<qsizetype>(endPos + skip, from, page.size());
        return page.mid(from, endPos - from);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    struct Call {
        QByteArray start;
        QByteArray end;
        int skip;
    };
    // One to four calls are made in turn, each starting from the offset the previous one left.
    std::vector<Call> calls(input.ConsumeIntegralInRange<size_t>(1, 4));
    for (Call& call : calls) {
        call.start = takeBytes(input, 80); // past 64 bytes the search uses its large buffers
        call.end = takeBytes(input, 80);
        call.skip = input.ConsumeIntegralInRange<int>(-8, 40);
    }
    const QByteArray page = restOf(input);

    PageCursor cursor(page);
    NaiveCursor naive{page, foldAscii(page)};
    for (const Call& call : calls) {
        const QByteArray got = extractBetween(call.start, call.end, call.skip, cursor);
        const QByteArray want = naive.extract(call.start, call.end, call.skip);
        FUZZ_CHECK(got == want);
        // Offset and remaining bytes must agree after every call, not just the extracted text.
        FUZZ_CHECK(cursor.offset() == naive.offset);
        FUZZ_CHECK(cursor.remaining() == page.mid(naive.offset));
    }
    return 0;
}
