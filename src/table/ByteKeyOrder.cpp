// Sorting by byte keys four bytes at a time, stable: the fast part of every
// keyword sort.
#include "ByteKeyOrder.h"

#include "TableJob.h"

#include <algorithm>
#include <vector>

namespace zanthe {

void sortByKeyChunks(int* begin, int* end, bool ascending, KeyChunks keys,
                     const JobControl* control)
{
    // Each position is sorted with the chunk at the present depth as one
    // 64-bit number (chunk, position), so comparisons never leave this array
    // and ties fall to the position; only a group sharing a chunk, with keys
    // that go on past it, is sorted again by the next chunk. Even when all
    // keywords begin alike (every suggestion holds the seed phrase) that is
    // one pass of 8 bytes a row per 4 key bytes.
    constexpr size_t Ahead = 8;
    const size_t n = size_t(end - begin);
    if (n < 2)
        return;
    std::vector<quint64> entries(n);
    struct Group {
        size_t begin;
        size_t end;
        size_t depth;
    };
    std::vector<Group> groups{{0, n, 0}};
    while (!groups.empty()) {
        if (control && control->stopRequested())
            return;
        const Group group = groups.back();
        groups.pop_back();
        for (size_t i = group.begin; i < group.end; ++i) {
            if (i + Ahead < group.end)
                __builtin_prefetch(keys.address(keys.keys, begin[i + Ahead]));
            const quint32 chunk = keys.chunkAt(keys.keys, begin[i], group.depth);
            entries[i] = quint64(ascending ? chunk : ~chunk) << 32 | quint32(begin[i]);
        }
        std::sort(entries.begin() + qsizetype(group.begin), entries.begin() + qsizetype(group.end));
        for (size_t i = group.begin; i < group.end; ++i)
            begin[i] = int(quint32(entries[i]));
        for (size_t run = group.begin; run < group.end;) {
            const quint64 shared = entries[run] >> 32;
            size_t runEnd = run + 1;
            while (runEnd < group.end && entries[runEnd] >> 32 == shared)
                ++runEnd;
            // A last byte of zero: every key of the run ended within this
            // chunk, so they are equal and already in position order.
            const quint32 chunk = ascending ? quint32(shared) : ~quint32(shared);
            if (runEnd - run > 1 && (chunk & 0xff) != 0)
                groups.push_back({run, runEnd, group.depth + 4});
            run = runEnd;
        }
    }
}

} // namespace zanthe
