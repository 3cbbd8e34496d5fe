/*
 * Tests the HTTP response parser by feeding it responses in slices and checking the outcome,
 * error, body, status and how often the head handler ran. The parse helper drives one parser
 * through feed and an optional finish, gathers body bytes through onBody, counts onHead calls,
 * then sorts the parser into done, failed or still pending. The framing test replays each table
 * row at several slice sizes, so any result that depends on where the bytes split shows up as a
 * mismatch. The headers test checks lookup and folding on one completed response, and refusal
 * checks that a handler returning false stops the parse.
 */
#include "TestSupport.h"

#include "web/HttpResponseParser.h"

#include <QTest>

using namespace zanthe;
using Error = HttpResponseParser::Error;

namespace {

// Pending means neither isDone nor hasFailed held after the input, and any close, was fed.
enum class Outcome { Done, Failed, Pending };

struct Parsed {
    Outcome outcome = Outcome::Pending;
    Error error = Error::None;
    QByteArray body;
    int status = 0;
    // Counts onHead calls; framing allows at most one, so interim 1xx answers must not fire it.
    int heads = 0;
};

// Feeds the bytes in pieces of `step` (0: all at once), then ends the
// connection when asked.
Parsed parse(const QByteArray& input, qsizetype step, bool close)
{
    Parsed result;
    HttpResponseParser parser;
    parser.onHead = [&] {
        ++result.heads;
        return true;
    };
    parser.onBody = [&](QByteArrayView bytes) {
        result.body += bytes;
        return true;
    };
    // Step 0 becomes the whole input length, with a floor of 1 so the loop's increment is never
    // zero.
    if (step == 0)
        step = std::max<qsizetype>(input.size(), 1);
    for (qsizetype at = 0; at < input.size(); at += step)
        parser.feed(QByteArrayView(input).sliced(at, std::min(step, input.size() - at)));
    // Without finish, a response framed by the connection closing stays Pending, as the "until
    // close, still open" row expects.
    if (close)
        parser.finish();
    // isDone is checked first, so a parser reporting both done and failed counts as Done.
    result.outcome = parser.isDone()      ? Outcome::Done
                     : parser.hasFailed() ? Outcome::Failed
                                          : Outcome::Pending;
    result.error = parser.error();
    result.status = parser.status();
    return result;
}

QByteArray head(const QByteArray& fields)
{
    // The added CRLF is the blank line that ends the head, so each field in fields must end with
    // its own CRLF.
    return "HTTP/1.1 200 OK\r\n" + fields + "\r\n";
}

const QByteArray Chunked = "Transfer-Encoding: chunked\r\n";

} // namespace

class TestHttpResponseParser final : public QObject {
    Q_OBJECT
private slots:
    // Where each answer ends, read whole, byte by byte and in pieces of 7:
    // the slicing of the connection never changes the outcome.
    void framing_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("close");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<Error>("error");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");

        const auto row = [](const char* name, const QByteArray& input, bool close, Outcome outcome,
                            Error error, const QByteArray& body, int status) {
            QTest::newRow(name) << input << close << outcome << error << body << status;
        };
        const Outcome done = Outcome::Done;
        const Outcome failed = Outcome::Failed;
        const Outcome pending = Outcome::Pending;
        const Error none = Error::None;

        row("length", head("Content-Length: 5\r\n") + "hello", false, done, none, "hello", 200);
        // Bytes past Content-Length never reach onBody; the expected body stays "hello".
        row("length, bytes after it ignored", head("Content-Length: 5\r\n") + "helloEXTRA", true,
            done, none, "hello", 200);
        row("length, cut", head("Content-Length: 5\r\n") + "hel", true, failed, Error::Cut, "hel",
            200);
        row("length, still coming", head("Content-Length: 5\r\n") + "hel", false, pending, none,
            "hel", 200);
        // Repeated or comma-listed Content-Length values pass when all are equal; disagreeing ones
        // fail as Malformed before any body is passed on.
        row("length repeated alike",
            head("Content-Length: 5, 5\r\nContent-Length: 5\r\n") + "hello", false, done, none,
            "hello", 200);
        row("lengths that disagree", head("Content-Length: 5\r\nContent-Length: 6\r\n") + "hello",
            true, failed, Error::Malformed, "", 200);
        row("length not a number", head("Content-Length: 5x\r\n") + "hello", true, failed,
            Error::Malformed, "", 200);
        row("negative length", head("Content-Length: -1\r\n") + "hello", true, failed,
            Error::Malformed, "", 200);
        row("until close", "HTTP/1.0 200 OK\r\n\r\nabc", true, done, none, "abc", 200);
        row("until close, still open", "HTTP/1.0 200 OK\r\n\r\nabc", false, pending, none, "abc",
            200);
        row("chunked, extension, trailer",
            head(Chunked) + "3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nX-Sum: 1\r\n\r\nafter", false,
            done, none, "abc0123456789", 200);
        row("chunked, bare line feeds", head(Chunked) + "3\nabc\n0\n\n", false, done, none, "abc",
            200);
        row("chunked, size not hex", head(Chunked) + "3\r\nabc\r\nzz\r\nmore\r\n0\r\n\r\n", true,
            failed, Error::BadChunk, "abc", 200);
        row("chunked, empty size", head(Chunked) + "\r\nabc\r\n0\r\n\r\n", true, failed,
            Error::BadChunk, "", 200);
        // Nineteen hex digits exceed a 64-bit size, so the size line must be rejected rather than
        // wrap around.
        row("chunked, size overflows", head(Chunked) + "fffffffffffffffffff\r\nabc", true, failed,
            Error::BadChunk, "", 200);
        row("chunked, data longer than its size", head(Chunked) + "3\r\nabcd\r\n0\r\n\r\n", true,
            failed, Error::BadChunk, "abc", 200);
        // Hex 400 is 1024 bytes; only "more" arrives before the close, so the body keeps what came
        // and the error is Cut.
        row("chunked, cut inside a chunk", head(Chunked) + "3\r\nabc\r\n400\r\nmore", true, failed,
            Error::Cut, "abcmore", 200);
        row("chunked, cut before the last chunk", head(Chunked) + "3\r\nabc\r\n", true, failed,
            Error::Cut, "abc", 200);
        row("chunked, cut in the trailers", head(Chunked) + "3\r\nabc\r\n0\r\nX-Sum: 1\r\n", true,
            failed, Error::Cut, "abc", 200);
        row("chunked beats a length",
            head(Chunked + "Content-Length: 100\r\n") + "2\r\nok\r\n0\r\n\r\n", false, done, none,
            "ok", 200);
        row("another coding runs until close", head("Transfer-Encoding: gzip\r\n") + "zipped", true,
            done, none, "zipped", 200);
        // The 100 and 103 heads are consumed without onHead, and the status reported is the final
        // 200.
        row("interim answers skipped",
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" +
                head("Content-Length: 2\r\n") + "ok",
            false, done, none, "ok", 200);
        row("204 has no body", "HTTP/1.1 204 No Content\r\n\r\nstray", false, done, none, "", 204);
        row("304 has no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", false,
            done, none, "", 304);
        row("no reason phrase", "HTTP/1.1 404\r\nContent-Length: 1\r\n\r\nx", false, done, none,
            "x", 404);
        row("not HTTP", "<html>hello</html>\r\n\r\n", true, failed, Error::Malformed, "", 0);
        row("status out of range", "HTTP/1.1 600 Odd\r\n\r\n", true, failed, Error::Malformed, "",
            0);
        // A 101 leaves status at 101 yet fails as Malformed, whereas the out-of-range 600 leaves
        // status at 0.
        row("switching protocols", "HTTP/1.1 101 Switching\r\nUpgrade: x\r\n\r\n", true, failed,
            Error::Malformed, "", 101);
        row("header without a colon", head("Broken header\r\n"), true, failed, Error::Malformed, "",
            200);
        row("nothing before the close", "", true, failed, Error::Cut, "", 0);
        row("head cut", "HTTP/1.1 200 OK\r\nContent-Le", true, failed, Error::Cut, "", 200);
        // A field of HeadLimit bytes plus the status line exceeds the limit even though the head
        // is complete.
        row("head too large",
            head("X-Big: " + QByteArray(HttpResponseParser::HeadLimit, 'a') + "\r\n"), true, failed,
            Error::HeadTooLarge, "", 200);
        // No line end ever arrives and close is false, yet the parser fails on size alone.
        row("endless header line",
            "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(HttpResponseParser::HeadLimit + 10, 'a'),
            false, failed, Error::HeadTooLarge, "", 200);
    }
    void framing()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, close);
        QFETCH(Outcome, outcome);
        QFETCH(Error, error);
        QFETCH(QByteArray, body);
        QFETCH(int, status);

        // Byte by byte only where that stays quick.
        const QList<qsizetype> steps =
            input.size() < 4096 ? QList<qsizetype>{0, 1, 7} : QList<qsizetype>{0, 4093};
        for (const qsizetype step : steps) {
            const Parsed p = parse(input, step, close);
            const QByteArray where = "step " + QByteArray::number(step);
            QVERIFY2(p.outcome == outcome, where);
            QVERIFY2(p.error == error, where);
            // Only the first 100 body bytes go into the failure text, to keep messages short.
            QVERIFY2(p.body == body, where + ": " + p.body.left(100));
            QVERIFY2(p.status == status, where + ": " + QByteArray::number(p.status));
            QVERIFY2(p.heads <= 1, where); // interim answers are not announced
        }
    }

    void headers()
    {
        HttpResponseParser parser;
        // "Location:  /next " checks whitespace trimming; the tab-led line continues X-Folded and
        // is joined with one space.
        parser.feed("HTTP/1.1 302 Found\r\nLocation:  /next \r\nset-cookie: a=1\r\n"
                    "Set-Cookie: b=2\r\nX-Folded: one\r\n\ttwo\r\nContent-Length: 0\r\n\r\n");
        QVERIFY(parser.isDone());
        QCOMPARE(parser.reason(), QByteArray("Found"));
        // Lookup ignores case, and headerValues keeps both Set-Cookie values apart in arrival
        // order.
        QCOMPARE(parser.header("LOCATION"), QByteArray("/next"));
        QCOMPARE(parser.headerValues("Set-Cookie"), (QList<QByteArray>{"a=1", "b=2"}));
        QCOMPARE(parser.header("X-Folded"), QByteArray("one two"));
        QCOMPARE(parser.header("Missing"), QByteArray());
        QCOMPARE(parser.contentLength(), 0);
    }

    // A handler that says stop fails the answer, unless its last byte had
    // already arrived.
    void refusal_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("refuseHead");
        QTest::addColumn<bool>("done");
        QTest::newRow("head refused") << head("Content-Length: 2\r\n") + "ok" << true << false;
        // Only 2 of the 4 body bytes arrive, so onBody refuses before the end and the answer fails
        // as Refused.
        QTest::newRow("body refused mid-way")
            << head("Content-Length: 4\r\n") + "ok" << false << false;
        // Both body bytes arrive in one onBody call, so refusing them cannot undo an answer that
        // was already complete.
        QTest::newRow("refused at the last byte")
            << head("Content-Length: 2\r\n") + "ok" << false << true;
    }
    void refusal()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, refuseHead);
        QFETCH(bool, done);
        HttpResponseParser parser;
        int bodyCalls = 0;
        parser.onHead = [&] { return !refuseHead; };
        parser.onBody = [&](QByteArrayView) {
            ++bodyCalls;
            return false;
        };
        parser.feed(input);
        // The extra feed and finish show that input after a refusal or completion changes neither
        // the result nor the handler calls.
        parser.feed("more bytes");
        parser.finish();
        QCOMPARE(parser.isDone(), done);
        if (!done)
            QCOMPARE(parser.error(), Error::Refused);
        // A refused head means onBody never runs; otherwise it runs once, since the whole body
        // arrives in one feed.
        QCOMPARE(bodyCalls, refuseHead ? 0 : 1);
    }
};

ZANTHE_TEST(TestHttpResponseParser)
#include "tst_httpresponseparser.moc"
