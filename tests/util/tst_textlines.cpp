/*
 * Checks splitTextLines, toPageText and the piecewise PageTextBuilder. splitTextLines treats CR
 * LF, a lone CR and a lone LF each as one break, keeps empty lines, adds no line after a final
 * break and stops at the first NUL. toPageText writes the same lines with CR LF after each one and
 * must give the same result when run on its own output. PageTextBuilder must match toPageText
 * however the input is cut into two appends, and a line of twenty million bytes must split whole.
 */
#include "TestBytes.h"
#include "TestSupport.h"

#include "util/TextLines.h"

#include <QTest>

using namespace zanthe;
using zanthe::test::bytes;

class TestTextLines final : public QObject {
    Q_OBJECT
private slots:
    void splitTextLines_data();
    void splitTextLines();
    void toPageText_data();
    void toPageText();
    void pageTextInBlocks();
    void veryLongLine();
};

// Each row pairs an input text with the lines it must split into.
void TestTextLines::splitTextLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("lines");

    QTest::newRow("empty") << QByteArray() << QByteArrayList();
    QTest::newRow("no break") << QByteArray("abc") << QByteArrayList({"abc"});
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << QByteArrayList({"a", "b"});
    QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArrayList({"a", "b"});
    QTest::newRow("lone LF") << QByteArray("a\nb") << QByteArrayList({"a", "b"});
    // LF then CR is not a pair: the LF ends a and the CR ends an empty line.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QByteArrayList({"a", "", "b"});
    QTest::newRow("mixed") << QByteArray("a\r\nb\rc\nd") << QByteArrayList({"a", "b", "c", "d"});
    QTest::newRow("final break adds no line")
        << QByteArray("a\r\nb\r\n") << QByteArrayList({"a", "b"});
    QTest::newRow("final lone CR") << QByteArray("a\r") << QByteArrayList({"a"});
    // CR LF and then LF give two empty lines, a\r gives a, and the last CR LF gives one more empty
    // line; the final break adds nothing.
    QTest::newRow("empty lines kept")
        << QByteArray("\r\n\na\r\r\n") << QByteArrayList({"", "", "a", ""});
    QTest::newRow("only a break") << QByteArray("\n") << QByteArrayList({""});
    // Everything from the first NUL on is ignored, so c and d never appear.
    QTest::newRow("NUL ends text") << bytes("a\nb\0c\nd") << QByteArrayList({"a", "b"});
    // The NUL cuts the text to a\r, and that final CR ends a without adding a line.
    QTest::newRow("NUL between CR and LF") << bytes("a\r\0\nb") << QByteArrayList({"a"});
    // A NUL first leaves no text, so there are no lines.
    QTest::newRow("leading NUL") << bytes("\0a\nb") << QByteArrayList();
    // Tabs and bytes that are not valid UTF-8 pass through, because only CR and LF are treated
    // specially.
    QTest::newRow("bytes kept as they are")
        << QByteArray("\xff\xfe\t \xc3\r\n\x80") << QByteArrayList({"\xff\xfe\t \xc3", "\x80"});
}

void TestTextLines::splitTextLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, lines);

    QCOMPARE(zanthe::splitTextLines(text), lines);
}

void TestTextLines::toPageText_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("page");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Page text ends every line with CR LF, even a last line that had no break.
    QTest::newRow("no break") << QByteArray("abc") << QByteArray("abc\r\n");
    QTest::newRow("breaks normalised")
        << QByteArray("a\nb\rc\r\nd") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    // As in splitting, LF CR is two breaks, so an empty line appears between a and b.
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("final break") << QByteArray("a\n") << QByteArray("a\r\n");
    QTest::newRow("NUL ends text") << bytes("a\nb\0c") << QByteArray("a\r\nb\r\n");
    // Long runs are scanned many bytes at a time: breaks and a NUL on both
    // sides of those steps.
    const QByteArray run(40, 'x');
    // Runs of 15, 16, 17 and 40 bytes put each break at a different offset relative to the
    // multi-byte scan steps.
    QTest::newRow("breaks around long runs")
        << run.left(15) + "\n" + run.left(16) + "\r" + run.left(17) + "\r\n" + run + "\n\r" + run
        << run.left(15) + "\r\n" + run.left(16) + "\r\n" + run.left(17) + "\r\n" + run +
               "\r\n\r\n" + run + "\r\n";
    // The NUL comes after 47 bytes, in the middle of a run, and still cuts off the break and the
    // run after it.
    QTest::newRow("NUL after a long run")
        << run + run.left(7) + bytes("\0") + "\n" + run << run + run.left(7) + "\r\n";
}

void TestTextLines::toPageText()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, page);

    // Output that is already page text must come back unchanged, so it can be passed through
    // again.
    QCOMPARE(zanthe::toPageText(raw), page);
    // Page text is already in its own form.
    QCOMPARE(zanthe::toPageText(page), page);
}

// A page arriving in pieces, cut anywhere (a CR LF cut in two among them),
// gives the same page text as when whole.
void TestTextLines::pageTextInBlocks()
{
    const QByteArray run(20, 'y');
    // The first text mixes every kind of break and ends with e and no break. The second has a NUL
    // part-way through, so the builder must stop there across pieces too.
    const QByteArray texts[] = {
        "a\r\nb\rc\nd" + run + "\r\n\r\n" + run + "\re",
        run + run + "\r" + run + bytes("\0") + "z\n",
    };
    for (const QByteArray& text : texts) {
        const QByteArray whole = zanthe::toPageText(text);
        // cut runs from 0 up to the size inclusive, so an empty first piece, an empty last piece
        // and a cut between CR and LF are all covered.
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            PageTextBuilder builder;
            builder.append(QByteArrayView(text).first(cut));
            builder.append(QByteArrayView(text).sliced(cut));
            // A CR at the end of the first piece and an LF starting the second must still count as
            // one break, not two.
            QCOMPARE(builder.finish(), whole);
        }
    }
}

void TestTextLines::veryLongLine()
{
    // At twenty million bytes per line, both lines must come back at full length.
    const QByteArray line(20'000'000, 'x');
    const QByteArrayList lines = zanthe::splitTextLines(line + "\r\n" + line);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).size(), line.size());
    QCOMPARE(lines.at(1), line);
}

ZANTHE_TEST(TestTextLines)
#include "tst_textlines.moc"
