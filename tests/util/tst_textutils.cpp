/*
 * Checks extractBetween with PageCursor, replaceAll and stripHtml against fixed cases, slow
 * reference versions and large inputs. extractBetween finds the start marker without ASCII case
 * and then the end marker. It returns the text between them and leaves the cursor on the end
 * marker so calls can chain; skip shifts both the returned text and the final position. replaceAll
 * must equal replacing the first occurrence and searching again from the start, including
 * occurrences formed by earlier replacements. stripHtml removes listed tags, quotes and labels,
 * turns some forms into blanks and trims blank and control bytes at both ends.
 */
#include "TestBytes.h"
#include "TestSupport.h"

#include "util/TextUtils.h"

#include <QRandomGenerator>
#include <QTest>

using namespace zanthe;
using zanthe::test::bytes;

namespace {

// The marker walk as first defined: upper-case copies of the whole rest of
// the page and of the markers, searched from the start (no skip).
QByteArray upperAscii(QByteArray s)
{
    // Only ASCII a to z are raised; bytes above 127 stay as they are, which is why accented bytes
    // are never folded.
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Copies and upper-cases the whole rest of the cursor on every call, so its cost grows with the
// page, but each result follows directly from indexOf.
QByteArray referenceExtract(const QByteArray& start, const QByteArray& end, QByteArray& cursor)
{
    // An empty start marker counts as not found, so nothing is returned and the cursor does not
    // move.
    const qsizetype p1 = start.isEmpty() ? -1 : upperAscii(cursor).indexOf(upperAscii(start));
    if (p1 < 0)
        return {};
    // The cursor passes the start marker even if the end marker is then missing, which is why the
    // no end marker row leaves 12 rest.
    cursor = cursor.mid(p1 + start.size());
    const qsizetype p2 = end.isEmpty() ? -1 : upperAscii(cursor).indexOf(upperAscii(end));
    if (p2 < 0)
        return {};
    // The end marker stays at the head of the cursor, so the next call can use it as its own start
    // marker.
    const QByteArray result = cursor.left(p2);
    cursor = cursor.mid(p2);
    return result;
}

// Replace the first occurrence, search again from the start.
QByteArray referenceReplaceAll(QByteArray text, const QByteArray& pattern,
                               const QByteArray& replacement)
{
    // An empty pattern would match everywhere and never end, so the text is returned as it is.
    if (pattern.isEmpty())
        return text;
    // Searching again from the start catches occurrences formed by a replacement: x<<b>b>y loses
    // <b> and becomes x<b>y, which loses it again and becomes xy.
    for (qsizetype p; (p = text.indexOf(pattern)) >= 0;)
        text.replace(p, pattern.size(), replacement);
    return text;
}

// The length is uniform from 0 to maxLength, so empty texts, and so empty markers, occur too.
QByteArray randomText(QRandomGenerator& rng, const char* alphabet, int maxLength)
{
    const auto letters = static_cast<int>(qstrlen(alphabet));
    QByteArray s;
    const int length = rng.bounded(maxLength + 1);
    for (int i = 0; i < length; ++i)
        s += alphabet[rng.bounded(letters)];
    return s;
}

} // namespace

class TestTextUtils final : public QObject {
    Q_OBJECT
private slots:
    void extractBetween_data();
    void extractBetween();
    void extractBetweenChainsOnEndMarker();
    void extractBetweenLoopStopsAtLastMarker();
    void extractBetweenMatchesWholeCopyWalk();
    void extractBetweenWalksLargePageInLinearTime();

    void replaceAll_data();
    void replaceAll();
    void replaceAllMatchesRestartFromStart();
    void replaceAllLongInputWithFormedOccurrences();

    void stripHtml_data();
    void stripHtml();

    void anyBytesAreTaken();
};

// Each row makes one call on a fresh cursor: result is the returned text and remaining is what the
// cursor holds afterwards.
void TestTextUtils::extractBetween_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<int>("skip");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QByteArray>("remaining");

    QTest::newRow("found") << QByteArray("x<b>12</b>y") << QByteArray("<b>") << QByteArray("</b>")
                           << 0 << QByteArray("12") << QByteArray("</b>y");
    QTest::newRow("no start marker")
        << QByteArray("x<b>12</b>y") << QByteArray("<i>") << QByteArray("</b>") << 0 << QByteArray()
        << QByteArray("x<b>12</b>y");
    QTest::newRow("no end marker")
        << QByteArray("x<b>12 rest") << QByteArray("<b>") << QByteArray("</b>") << 0 << QByteArray()
        << QByteArray("12 rest");
    // The start marker ends the page, so the cursor moves past it to empty, and with no end marker
    // nothing is returned.
    QTest::newRow("start marker ends page")
        << QByteArray("x<b>") << QByteArray("<b>") << QByteArray("</b>") << 0 << QByteArray()
        << QByteArray();
    // Adjacent markers give empty text, which a loop that reads until empty cannot tell apart from
    // a miss.
    QTest::newRow("adjacent markers")
        << QByteArray("x<b></b>y") << QByteArray("<b>") << QByteArray("</b>") << 0 << QByteArray()
        << QByteArray("</b>y");
    QTest::newRow("lower markers, upper page")
        << QByteArray("<TR><TD>Value</TD>") << QByteArray("<td>") << QByteArray("</td>") << 0
        << QByteArray("Value") << QByteArray("</TD>");
    QTest::newRow("upper markers, mixed page")
        << QByteArray("<Td>MiXeD</tD>") << QByteArray("<TD>") << QByteArray("</TD>") << 0
        << QByteArray("MiXeD") << QByteArray("</tD>");
    QTest::newRow("letters folded around accent")
        << QByteArray("CAF\xe9:1;") << QByteArray("caf\xe9:") << QByteArray(";") << 0
        << QByteArray("1") << QByteArray(";");
    QTest::newRow("latin-1 accent not folded")
        << QByteArray("caf\xe9:1;") << QByteArray("CAF\xc9:") << QByteArray(";") << 0
        << QByteArray() << QByteArray("caf\xe9:1;");
    QTest::newRow("utf-8 accent not folded")
        << QByteArray("<\xc3\xa9>1</\xc3\xa9>") << QByteArray("<\xc3\x89>")
        << QByteArray("</\xc3\xa9>") << 0 << QByteArray() << QByteArray("<\xc3\xa9>1</\xc3\xa9>");
    QTest::newRow("first occurrences count")
        << QByteArray("<b>1</b>2</b><b>3</b>") << QByteArray("<b>") << QByteArray("</b>") << 0
        << QByteArray("1") << QByteArray("</b>2</b><b>3</b>");
    // In the upper-cased page AAAAB1|, the matches starting at offsets 0 and 1 fail and AAB is
    // found at offset 2.
    QTest::newRow("start marker after partial match")
        << QByteArray("aaaab1|") << QByteArray("AAB") << QByteArray("|") << 0 << QByteArray("1")
        << QByteArray("|");
    // After [ the cursor holds x]]]>y. The ]] at offset 1 is followed by ], not >, so the end
    // marker is found at offset 2 and one ] joins the result.
    QTest::newRow("end marker after partial match")
        << QByteArray("[x]]]>y") << QByteArray("[") << QByteArray("]]>") << 0 << QByteArray("x]")
        << QByteArray("]]>y");
    QTest::newRow("empty cursor") << QByteArray() << QByteArray("<b>") << QByteArray("</b>") << 0
                                  << QByteArray() << QByteArray();
    QTest::newRow("empty start marker") << QByteArray("a<b>c") << QByteArray() << QByteArray("<b>")
                                        << 0 << QByteArray() << QByteArray("a<b>c");
    // With an empty end marker the start marker is still passed, nothing is returned, and the
    // cursor is left on c.
    QTest::newRow("empty end marker") << QByteArray("a<b>c") << QByteArray("<b>") << QByteArray()
                                      << 0 << QByteArray() << QByteArray("c");
    // NUL is an ordinary byte here, both in the result and in what remains.
    QTest::newRow("NUL bytes kept") << bytes("\0<b>x\0y</b>\0") << QByteArray("<b>")
                                    << QByteArray("</b>") << 0 << bytes("x\0y") << bytes("</b>\0");
    // skip moves both the start of the returned text and the cursor's final position forward by
    // that many bytes: x is left out, and the cursor stops one byte into </b>.
    QTest::newRow("skip into text and end marker")
        << QByteArray("<b>x12</b>z") << QByteArray("<b>") << QByteArray("</b>") << 1
        << QByteArray("12") << QByteArray("/b>z");
    // Skipping 2 lands inside the first </b>, so the end search finds the second one and the
    // result begins at /b>y.
    QTest::newRow("skip past end marker start")
        << QByteArray("<b>x</b>y</b>z") << QByteArray("<b>") << QByteArray("</b>") << 2
        << QByteArray("/b>y") << QByteArray("b>z");
    // When the end marker is missing, skip has no effect and the cursor stays just after the start
    // marker.
    QTest::newRow("skip beyond text, end marker missing")
        << QByteArray("<b>x</b>") << QByteArray("<b>") << QByteArray("</b>") << 50 << QByteArray()
        << QByteArray("x</b>");
    QTest::newRow("skip, end marker missing")
        << QByteArray("<b>xyz") << QByteArray("<b>") << QByteArray("</b>") << 2 << QByteArray()
        << QByteArray("xyz");
    // The result xxx runs up to /. The cursor would land 2 bytes past /, beyond the page, so it is
    // clamped to empty.
    QTest::newRow("skip clamped at page end")
        << QByteArray("<b>xxxxx/") << QByteArray("<b>") << QByteArray("/") << 2 << QByteArray("xxx")
        << QByteArray();
    // A skip of -10 would go before the cursor's start, so the result begins at <b> and the cursor
    // ends at the start of the page.
    QTest::newRow("negative skip clamped at cursor start")
        << QByteArray("<b>x</b>") << QByteArray("<b>") << QByteArray("</b>") << -10
        << QByteArray("<b>x") << QByteArray("<b>x</b>");
}

void TestTextUtils::extractBetween()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, end);
    QFETCH(int, skip);
    QFETCH(QByteArray, result);
    QFETCH(QByteArray, remaining);

    // remaining() and remainingView() must agree, so both accessors are checked after each call.
    PageCursor cursor(page);
    QCOMPARE(zanthe::extractBetween(start, end, skip, cursor), result);
    QCOMPARE(cursor.remaining(), remaining);
    QCOMPARE(cursor.remainingView(), QByteArrayView(remaining));
}

void TestTextUtils::extractBetweenChainsOnEndMarker()
{
    // A count is read with two calls: lead-in to the marker in front of the
    // count, then from that marker to the one after it.
    PageCursor cursor(QByteArray("<p>Results <b>1</b> - <b>10</b> of about <b>1,230,000</b> for"));
    // Returns the blank between of about and the next <b>, and leaves the cursor on that <b> for
    // the second call.
    QCOMPARE(zanthe::extractBetween("of about", "<b>", 0, cursor), QByteArray(" "));
    QCOMPARE(cursor.remaining(), QByteArray("<b>1,230,000</b> for"));
    // Upper-case markers find the lower-case tags in the page.
    QCOMPARE(zanthe::extractBetween("<B>", "</B>", 0, cursor), QByteArray("1,230,000"));
    QCOMPARE(cursor.remaining(), QByteArray("</b> for"));

    PageCursor three(QByteArray("[1]a[2]b[3]c"));
    // The end marker of each call is the start marker of the next.
    QCOMPARE(zanthe::extractBetween("[1]", "[2]", 0, three), QByteArray("a"));
    QCOMPARE(zanthe::extractBetween("[2]", "[3]", 0, three), QByteArray("b"));
    QCOMPARE(three.remaining(), QByteArray("[3]c"));
}

void TestTextUtils::extractBetweenLoopStopsAtLastMarker()
{
    PageCursor cursor(QByteArray("<tr><td>a</td><td>bb</td></tr><tr><td>c</td></tr>"));
    QByteArrayList cells;
    // The loop ends on the first empty result, which here means there is no further <td>.
    for (QByteArray cell; !(cell = zanthe::extractBetween("<td>", "</td>", 0, cursor)).isEmpty();)
        cells << cell;
    QCOMPARE(cells, QByteArrayList({"a", "bb", "c"}));
    // The failed last call left the cursor where it was, on the final </td>.
    QCOMPARE(cursor.remaining(), QByteArray("</td></tr>"));
    // Repeating the failed call changes nothing.
    QCOMPARE(zanthe::extractBetween("<td>", "</td>", 0, cursor), QByteArray());
    QCOMPARE(cursor.remaining(), QByteArray("</td></tr>"));
}

void TestTextUtils::extractBetweenMatchesWholeCopyWalk()
{
    // Random pages and markers over a small alphabet, so that partial and
    // overlapping matches, case mixes and missing markers all occur.
    QRandomGenerator rng(20261211);
    // Each round checks four chained calls on one cursor against the reference walk on a copy,
    // with a fixed seed so every run sees the same cases.
    for (int round = 0; round < 3000; ++round) {
        const QByteArray page = randomText(rng, "aAbB<>", 60);
        QByteArray reference = page;
        PageCursor cursor(page);
        for (int call = 0; call < 4; ++call) {
            const QByteArray start = randomText(rng, "abAB<", 3);
            const QByteArray end = randomText(rng, "aBb>", 3);
            const QByteArray expected = referenceExtract(start, end, reference);
            QCOMPARE(zanthe::extractBetween(start, end, 0, cursor), expected);
            // Comparing the whole remaining text after each call catches a cursor left at the
            // wrong offset even when the result is right.
            QCOMPARE(cursor.remaining(), reference);
        }
    }
}

void TestTextUtils::extractBetweenWalksLargePageInLinearTime()
{
    // About 20 MB walked in 110,000 calls, with near misses ("<tr") between
    // the cells. Copying or upper-casing the rest of the page on each call
    // would move some 10^12 bytes, far past the test's time limit.
    const int rows = 110'000;
    // Each filler line holds <tr, which shares <t with the start marker when case is ignored, so
    // the search meets many near misses.
    const QByteArray filler = QByteArray(" <tr class=x>lorem ipsum dolor sit amet\r\n").repeated(4);
    QByteArray page;
    // Each cell takes 16 bytes (<td>, seven digits, </td>) and each filler 164 bytes, so 110,000
    // rows take 19,800,000 bytes.
    page.reserve(rows * (16 + filler.size()));
    for (int i = 0; i < rows; ++i)
        page += "<td>" + QByteArray::number(1'000'000 + i) + "</td>" + filler;
    QVERIFY(page.size() > 19'000'000);

    const QByteArray start("<TD>");
    const QByteArray end("</TD>");
    PageCursor cursor(page);
    int found = 0;
    QByteArray last;
    for (QByteArray cell; !(cell = zanthe::extractBetween(start, end, 0, cursor)).isEmpty();) {
        ++found;
        last = cell;
    }
    QCOMPARE(found, rows);
    QCOMPARE(last, QByteArray::number(1'000'000 + rows - 1));
    // After the last cell the failed call leaves the cursor on the final </td> and the filler
    // after it.
    QCOMPARE(cursor.remaining(), "</td>" + filler);
}

void TestTextUtils::replaceAll_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("absent") << QByteArray("abc") << QByteArray("x") << QByteArray("")
                            << QByteArray("abc");
    QTest::newRow("empty pattern")
        << QByteArray("abc") << QByteArray() << QByteArray("y") << QByteArray("abc");
    QTest::newRow("empty text") << QByteArray() << QByteArray("a") << QByteArray() << QByteArray();
    QTest::newRow("every occurrence")
        << QByteArray("a<b>b<b>c<b>") << QByteArray("<b>") << QByteArray() << QByteArray("abc");
    QTest::newRow("formed by a removal")
        << QByteArray("x<<b>b>y") << QByteArray("<b>") << QByteArray() << QByteArray("xy");
    // Removing the middle ab joins an a and a b into a new ab, three times in all, until nothing
    // is left.
    QTest::newRow("formed repeatedly")
        << QByteArray("aaabbb") << QByteArray("ab") << QByteArray() << QByteArray();
    // xaab becomes xab once ab is replaced by b, and that holds ab again, giving xb.
    QTest::newRow("formed with replacement")
        << QByteArray("xaab") << QByteArray("ab") << QByteArray("b") << QByteArray("xb");
    QTest::newRow("whole text") << QByteArray("&amp;") << QByteArray("&amp;") << QByteArray("&")
                                << QByteArray("&");
    QTest::newRow("one byte for another")
        << QByteArray("a\nb\n\n") << QByteArray("\n") << QByteArray(" ") << QByteArray("a b  ");
    // Matching is exact on bytes, so only the lower-case <br> is replaced.
    QTest::newRow("case-sensitive") << QByteArray("<BR><br><Br>") << QByteArray("<br>")
                                    << QByteArray(" ") << QByteArray("<BR> <Br>");
    QTest::newRow("NUL pattern") << bytes("\0a\0\0b\0") << bytes("\0") << QByteArray()
                                 << QByteArray("ab");
    // Would never end; each occurrence of the given text is replaced once.
    QTest::newRow("replacement holds pattern")
        << QByteArray("aXa") << QByteArray("a") << QByteArray("aa") << QByteArray("aaXaa");
}

void TestTextUtils::replaceAll()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, replacement);
    QFETCH(QByteArray, expected);

    QCOMPARE(zanthe::replaceAll(text, pattern, replacement), expected);
}

void TestTextUtils::replaceAllMatchesRestartFromStart()
{
    QRandomGenerator rng(42);
    for (int round = 0; round < 5000; ++round) {
        const QByteArray text = randomText(rng, "abc", 40);
        QByteArray pattern = randomText(rng, "abc", 3);
        // An empty pattern is returned unchanged by both versions, so a fixed a is used to keep
        // the comparison meaningful.
        if (pattern.isEmpty())
            pattern = "a";
        QByteArray replacement;
        // The replacement is either a different single byte or shorter than the pattern, so the
        // reference loop always ends.
        if (pattern.size() == 1 && rng.bounded(2) == 0)
            replacement = pattern == "c" ? "a" : "c";
        else
            replacement = randomText(rng, "abc", static_cast<int>(pattern.size()) - 1);
        QCOMPARE(zanthe::replaceAll(text, pattern, replacement),
                 referenceReplaceAll(text, pattern, replacement));
    }
}

void TestTextUtils::replaceAllLongInputWithFormedOccurrences()
{
    // "<<<...<b>...b>b>b>": each removal forms the next occurrence, across
    // more than a megabyte. Neither the stack nor the time may grow with the
    // square of the length (that would run far past the test's time limit).
    const int depth = 300'000;
    // The text is depth copies of <, then <b>, then depth copies of b>. Removing the middle <b>
    // joins the last < with the first b> into the next <b>, until nothing remains.
    const QByteArray text = QByteArray(depth, '<') + "<b>" + QByteArray("b>").repeated(depth);
    QCOMPARE(zanthe::replaceAll(text, "<b>", ""), QByteArray());
    // With < as the replacement, each step keeps depth+1 copies of < and uses up one b>, so
    // depth+1 of them remain. The square brackets show that nothing outside is touched.
    QCOMPARE(zanthe::replaceAll("[" + text + "]", "<b>", "<"),
             "[" + QByteArray(depth + 1, '<') + "]");
}

void TestTextUtils::stripHtml_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("bold number") << QByteArray("<b>1,234</b>") << QByteArray("1,234");
    QTest::newRow("cell tags") << QByteArray("<td><B>42</B></td>") << QByteArray("42");
    // Bytes up to 32, such as blanks, CR, LF and 0x01, are trimmed at both ends.
    QTest::newRow("trimmed ends") << QByteArray(" \t\r\n 42 \r\n\x01") << QByteArray("42");
    // Inside the text a tab becomes a blank rather than being dropped, so two blanks and a tab
    // give three blanks.
    QTest::newRow("inner blanks kept") << QByteArray("a  \tb") << QByteArray("a   b");
    QTest::newRow("only tags and blanks")
        << QByteArray(" <tr> <td><b></b></td>\r\n</tr> ") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("other characters kept") << QByteArray("1,234,567 (approx.) <x> &lt; 50%")
                                           << QByteArray("1,234,567 (approx.) <x> &lt; 50%");
    QTest::newRow("quotes removed") << QByteArray("\"golf\" \"clubs\"") << QByteArray("golf clubs");
    // The escaped &amp;nbsp; becomes a blank, while the plain &lt; in an earlier row stays, so
    // only listed forms are changed.
    QTest::newRow("escaped nbsp ends as blank") << QByteArray("a&amp;nbsp;b") << QByteArray("a b");
    QTest::newRow("escaped nbsp trimmed") << QByteArray("&amp;nbsp;") << QByteArray();
    QTest::newRow("escaped apostrophe") << QByteArray("it&amp;#039;s") << QByteArray("it's");
    QTest::newRow("upper BR becomes blank") << QByteArray("x<BR>y") << QByteArray("x y");
    // Removing <TD> joins <B and R> into <BR>, which is then removed, not turned into a blank as
    // in the row before.
    QTest::newRow("BR formed by removals is removed")
        << QByteArray("x<B<TD>R>y") << QByteArray("xy");
    // <br> becomes a blank while <br /> is simply removed.
    QTest::newRow("br and br slash differ") << QByteArray("a<br>b<br />c") << QByteArray("a bc");
    QTest::newRow("paragraphs") << QByteArray("a<p>b</p><P>c</P>") << QByteArray("a b c");
    // CR and LF each become a blank inside the text.
    QTest::newRow("CR LF inside is two blanks") << QByteArray("a\r\nb") << QByteArray("a  b");
    // Each label is removed with the blank after it, leaving the two numbers with one blank
    // between them.
    QTest::newRow("phone labels") << QByteArray("Tel : 0123 Fax : 0456") << QByteArray("0123 0456");
    // Tags with attributes and the mixed-case <Br> are not listed and stay; only </font> is
    // removed here.
    QTest::newRow("unlisted forms stay") << QByteArray("<font color=red>5</font><Br><b class=x>")
                                         << QByteArray("<font color=red>5<Br><b class=x>");
    // Bytes above 127 are not counted as blanks, so they survive at both ends.
    QTest::newRow("high bytes not trimmed")
        << QByteArray("\xa0\xe9t\xe9\xa0") << QByteArray("\xa0\xe9t\xe9\xa0");
    // NUL is trimmed at the ends but kept between a and b.
    QTest::newRow("NUL trimmed at ends, kept inside") << bytes("\0 a\0b \0") << bytes("a\0b");
}

void TestTextUtils::stripHtml()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, expected);

    QCOMPARE(zanthe::stripHtml(html), expected);
}

void TestTextUtils::anyBytesAreTaken()
{
    // Random bytes of every value, invalid UTF-8 and NULs included, in one
    // long line: every routine keeps its promise on them.
    QRandomGenerator rng(7);
    // Four million random bytes, all in one long line.
    QByteArray noise(4'000'000, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng.bounded(256));

    const QByteArray stripped = zanthe::stripHtml(noise);
    // The result must hold no double quote and no LF, and after trimming its first and last bytes
    // must both be above 32.
    QVERIFY(!stripped.contains('"'));
    QVERIFY(!stripped.contains('\n'));
    QVERIFY(!stripped.isEmpty());
    QVERIFY(static_cast<unsigned char>(stripped.front()) > 32);
    QVERIFY(static_cast<unsigned char>(stripped.back()) > 32);

    // Every NUL is removed in one call.
    QVERIFY(!zanthe::replaceAll(noise, bytes("\0"), "").contains('\0'));

    // The noise sits on both sides of a fixed cell that holds high bytes and a NUL.
    PageCursor cursor(noise + bytes("<td>\xff\xfe\0</td>") + noise);
    // The start marker is two bytes taken from the noise itself, so it occurs at offset 1000 at
    // least.
    const QByteArray marker = noise.mid(1000, 2);
    int calls = 0;
    // Each call must move the cursor, or the walk ends; the cap of 100,000 calls bounds the run.
    while (!cursor.atEnd() && calls < 100'000) {
        const qsizetype before = cursor.offset();
        zanthe::extractBetween(marker, "\xc3", 0, cursor);
        // No movement means the marker was not found again.
        if (cursor.offset() == before)
            break;
        ++calls;
    }
    // The marker at offset 1000 moves the cursor past it on the first call, even if no end byte
    // follows.
    QVERIFY(calls > 0);
}

ZANTHE_TEST(TestTextUtils)
#include "tst_textutils.moc"
