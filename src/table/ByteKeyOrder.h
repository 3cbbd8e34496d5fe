#pragma once

#include <QtGlobal>

#include <cstddef>

namespace zanthe {

class JobControl;

// Where a sort finds its keys: the bytes [depth, depth + 4) of the key of
// `position` as a big-endian number, zero past the key's end. Keys hold no
// zero byte, so zero padding ranks a key that ends before any longer one
// sharing its start.
struct KeyChunks {
    quint32 (*chunkAt)(const void* keys, int position, size_t depth);
    // Where the key of `position` lies, asked for a few positions ahead so
    // that memory is already on its way.
    const void* (*address)(const void* keys, int position);
    const void* keys;
};

// Sorts the positions in [begin, end) (distinct, not negative) by their
// keys, rows with equal keys in ascending position whichever the direction.
// Returns early, the positions in no particular order, once `control` asks
// it to stop.
void sortByKeyChunks(int* begin, int* end, bool ascending, KeyChunks keys,
                     const JobControl* control = nullptr);

// The same with a class that has `quint32 chunkAt(int position, size_t
// depth) const` and `const void* address(int position) const`.
template <typename Keys>
void sortByKeyChunks(int* begin, int* end, bool ascending, const Keys& keys,
                     const JobControl* control = nullptr)
{
    sortByKeyChunks(begin, end, ascending,
                    KeyChunks{[](const void* k, int position, size_t depth) {
                                  return static_cast<const Keys*>(k)->chunkAt(position, depth);
                              },
                              [](const void* k, int position) {
                                  return static_cast<const Keys*>(k)->address(position);
                              },
                              &keys},
                    control);
}

} // namespace zanthe
