// stripHtml against its definition: the fixed list of replacements, each
// done by the literal replace-and-search-again rule, then every byte of code
// 32 or less trimmed off both ends.
#include "FuzzSupport.h"

#include "util/TextUtils.h"

using namespace zanthe;
using namespace zanthe::fuzz;

namespace {

// The cell clean-up list, written out again on purpose: a change to the
// program's list must be made here too, knowingly.
const std::pair<const char*, const char*> Rows[] = {
    {"&amp;", "&"},       {"&nbsp;", " "},  {"\t", " "},      {"<wbr>", ""},      {"&#039;", "'"},
    {"Tel : ", ""},       {"Fax : ", ""},   {"<strong>", ""}, {"</strong>", ""},  {"<em>", ""},
    {"<hr>", ""},         {"<h3>", ""},     {"</h3>", ""},    {"<H3>", ""},       {"</H3>", ""},
    {"</em>", ""},        {"<u>", ""},      {"</u>", ""},     {"</INVALID>", ""}, {"<br>", " "},
    {"<BR>", " "},        {"<tr>", ""},     {"</tr>", ""},    {"<td>", ""},       {"</td>", ""},
    {"<table>", ""},      {"</table>", ""}, {"</font>", ""},  {"<b>", ""},        {"<i>", ""},
    {"<blockquote>", ""}, {"</p>", ""},     {"<p>", " "},     {"<P>", " "},       {"</P>", ""},
    {"</b>", ""},         {"</i>", ""},     {"</th>", ""},    {"<br />", ""},     {"</FONT>", ""},
    {"</TD>", ""},        {"<TD>", ""},     {"<B>", ""},      {"</B>", ""},       {"<TR>", ""},
    {"<BR>", ""},         {"</TR>", ""},    {"\"", ""},       {"\n", " "},        {"\r", " "},
};

QByteArray naiveStrip(QByteArray text)
{
    for (const auto& [pattern, replacement] : Rows)
        text = naiveReplaceAll(text, pattern, replacement);
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && uchar(text.at(first)) <= 32)
        ++first;
    while (last > first && uchar(text.at(last - 1)) <= 32)
        --last;
    return text.mid(first, last - first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = bytesOf(data, size);
    const QByteArray got = stripHtml(text);
    FUZZ_CHECK(got == naiveStrip(text));
    FUZZ_CHECK(got.isEmpty() || (uchar(got.front()) > 32 && uchar(got.back()) > 32));
    return 0;
}
