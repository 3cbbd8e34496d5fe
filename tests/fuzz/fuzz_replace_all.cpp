// replaceAll's one pass against the literal rule (replace the first
// occurrence, search again from the start), for every replacement its
// contract allows.
#include "FuzzSupport.h"

#include "util/TextUtils.h"

using namespace zanthe;
using namespace zanthe::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    QByteArray pattern = takeBytes(input, 12);
    QByteArray replacement = takeBytes(input, 12);
    const QByteArray text = restOf(input);
    if (pattern.isEmpty())
        pattern = "a";
    // Within the contract: shorter than the pattern, a single other byte for
    // a one-byte pattern, or a replacement holding the pattern (replaced once).
    const bool singleOther =
        pattern.size() == 1 && replacement.size() == 1 && replacement != pattern;
    if (replacement.size() >= pattern.size() && !singleOther && !replacement.contains(pattern))
        replacement.truncate(pattern.size() - 1);

    const QByteArray got = replaceAll(text, pattern, replacement);
    FUZZ_CHECK(got == naiveReplaceAll(text, pattern, replacement));
    if (!replacement.contains(pattern))
        FUZZ_CHECK(!got.contains(pattern));
    return 0;
}
