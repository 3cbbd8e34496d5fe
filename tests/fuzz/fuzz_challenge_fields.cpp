// The challenge page reader on any page, and the image address rule on what
// it read: only an http or https address is ever fetched.
#include "FuzzSupport.h"

#include "research/Challenge.h"
#include "research/Suggestions.h"

using namespace zanthe;
using namespace zanthe::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray page = bytesOf(data, size);
    const ChallengeFields fields = readChallengeFields(page);
    // Everything read is taken from the page (the image address after its
    // "&amp;" became "&", which only shortens it).
    FUZZ_CHECK(fields.randomValue.size() <= page.size());
    FUZZ_CHECK(fields.seedValue.size() <= page.size());
    FUZZ_CHECK(fields.imageUrl.size() <= page.size());
    FUZZ_CHECK(fields.randomValue.isEmpty() || page.contains(fields.randomValue));
    FUZZ_CHECK(fields.seedValue.isEmpty() || page.contains(fields.seedValue));
    (void)isChallengePage(page);

    for (const QByteArray base : {"http://127.0.0.1:8080/kw", "https://127.0.0.1"}) {
        const QUrl url = imageAddress(fields.imageUrl, base);
        const QString scheme = url.scheme().toLower();
        FUZZ_CHECK(url.isEmpty() ||
                   (!url.host().isEmpty() && (scheme == "http" || scheme == "https")));
    }
    // The answer request carries whatever the page held, encoded.
    const QByteArray answer =
        answerRequestUrl("http://127.0.0.1", "abc", fields.randomValue, fields.seedValue);
    for (const char c : answer)
        FUZZ_CHECK(uchar(c) > 32 && uchar(c) < 127);
    return 0;
}
