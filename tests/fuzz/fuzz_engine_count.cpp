// Count extraction on any page, for each engine: a cell receives a count
// (digits grouped as pages print them, at most 24 bytes, taken from the page) or nothing.
#include "FuzzSupport.h"

#include "research/SearchCounts.h"

#include <QRegularExpression>

using namespace zanthe;
using namespace zanthe::fuzz;

namespace {

// The count shape as a pattern, each byte read as one Latin-1 character.
bool naiveLooksLikeCount(const QByteArray& text)
{
    // Plain digits; groups of three after a first of one to three; or groups
    // of two after a first of one or two and before a last of three; one
    // separator throughout (\1, \2). \z: the very end, where $ would allow a
    // final line break.
    static const QRegularExpression shape(QStringLiteral(
        "\\A(?:[0-9]+"
        "|[0-9]{1,3}([ ,.'\\x{A0}]|\\x{C2}\\x{A0}|\\x{E2}\\x{80}\\x{AF})[0-9]{3}(?:\\1[0-9]{3})*"
        "|[0-9]{1,2}([ ,.'\\x{A0}]|\\x{C2}\\x{A0}|\\x{E2}\\x{80}\\x{AF})[0-9]{2}(?:\\2[0-9]{2})*"
        "\\2[0-9]{3})\\z"));
    return text.size() <= 24 && shape.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray page = bytesOf(data, size);
    for (const SearchEngine& engine : searchEngines()) {
        const QByteArray count = readEngineCount(page, engine);
        FUZZ_CHECK(count.isEmpty() || looksLikeCount(count));
        FUZZ_CHECK(count.size() <= MaxCountBytes);
        FUZZ_CHECK(count.isEmpty() || page.contains(count));
    }
    // The shape rule itself, on short pieces of the input.
    for (qsizetype at = 0; at < page.size(); at += 7) {
        const QByteArray piece = page.mid(at, 26);
        FUZZ_CHECK(looksLikeCount(piece) == naiveLooksLikeCount(piece));
    }
    return 0;
}
