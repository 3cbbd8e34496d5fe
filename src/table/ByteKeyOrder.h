#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace zanthe {

// Byte keys, compared as unsigned bytes with the shorter first on a common
// start, also in one buffer.
struct ByteKeys {
    std::vector<quint8> bytes;
    std::vector<size_t> start{0};
    void endKey() { start.push_back(bytes.size()); }
};

// The positions in key order, rows with equal keys in their old order
// whichever the direction.
std::vector<int> orderOfByteKeys(const ByteKeys& keys, bool ascending);

} // namespace zanthe
