// Sorting byte strings as unsigned bytes, stable, eight bytes at a time:
// the fast path of every keyword sort.
#include "ByteKeyOrder.h"

#include <algorithm>
#include <string_view>

namespace zanthe {

namespace {

class ByteKeySorter {
public:
    explicit ByteKeySorter(const ByteKeys& keys)
        : m_keys(keys)
    {}

    // Sorts by key, ties by position, eight bytes at a time: entries are
    // ordered by the chunk at `depth` carried inline, and only groups that
    // share it go on to the next chunk. Most comparisons thus never leave
    // the array being sorted, even when all keywords begin alike (every
    // suggestion holds the seed phrase).
    std::vector<int> ascendingOrder()
    {
        const size_t n = m_keys.start.size() - 1;
        std::vector<Entry> entries(n);
        for (size_t i = 0; i < n; ++i)
            entries[i].position = static_cast<int>(i);
        sortFrom(entries.begin(), entries.end(), 0);
        std::vector<int> order;
        order.reserve(n);
        for (const Entry& e : entries)
            order.push_back(e.position);
        return order;
    }

    std::basic_string_view<quint8> key(int position) const
    {
        const size_t i = size_t(position);
        return {m_keys.bytes.data() + m_keys.start[i], m_keys.start[i + 1] - m_keys.start[i]};
    }

private:
    struct Entry {
        quint64 chunk = 0;
        int position = 0;
    };
    using It = std::vector<Entry>::iterator;

    void sortFrom(It begin, It end, size_t depth)
    {
        for (It e = begin; e != end; ++e) {
            const auto k = key(e->position);
            quint64 chunk = 0;
            for (size_t b = depth; b < depth + 8; ++b)
                chunk = (chunk << 8) | (b < k.size() ? k[b] : 0u);
            e->chunk = chunk;
        }
        std::sort(begin, end, [](const Entry& x, const Entry& y) {
            return x.chunk != y.chunk ? x.chunk < y.chunk : x.position < y.position;
        });
        for (It run = begin; run != end;) {
            It runEnd = run + 1;
            while (runEnd != end && runEnd->chunk == run->chunk)
                ++runEnd;
            if (runEnd - run > 1) {
                // Keys that end within this chunk come first, shorter before
                // longer (zero padding cannot tell "ab" from "ab\0").
                const auto endsHere = [&](const Entry& e) {
                    return key(e.position).size() <= depth + 8;
                };
                const It rest = std::stable_partition(run, runEnd, endsHere);
                std::stable_sort(run, rest, [&](const Entry& x, const Entry& y) {
                    return key(x.position).size() < key(y.position).size();
                });
                if (runEnd - rest > 1)
                    sortFrom(rest, runEnd, depth + 8);
            }
            run = runEnd;
        }
    }

    const ByteKeys& m_keys;
};

} // namespace

std::vector<int> orderOfByteKeys(const ByteKeys& keys, bool ascending)
{
    ByteKeySorter sorter(keys);
    std::vector<int> order = sorter.ascendingOrder();
    if (ascending)
        return order;
    // Descending: the groups of equal keys in reverse, each group as it was.
    std::vector<int> reversed;
    reversed.reserve(order.size());
    for (size_t groupEnd = order.size(); groupEnd > 0;) {
        size_t groupBegin = groupEnd - 1;
        while (groupBegin > 0 && sorter.key(order[groupBegin - 1]) == sorter.key(order[groupBegin]))
            --groupBegin;
        reversed.insert(reversed.end(), order.begin() + qsizetype(groupBegin),
                        order.begin() + qsizetype(groupEnd));
        groupEnd = groupBegin;
    }
    return reversed;
}

} // namespace zanthe
