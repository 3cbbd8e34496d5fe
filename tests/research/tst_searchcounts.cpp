/*
 * Tests how search counts are gathered: building an engine's search address for a keyword, reading
 * the result count from an HTML page between markers or from a JSON answer at a path, judging
 * whether a text looks like a count, and collecting result links from either kind of answer. Rows
 * use the engines from searchEngines() with their addresses replaced, or a SearchEngine set up in
 * the test. readEngineAnswer returns a CountRead that carries the count, the links and, when no
 * count is read, a reason in why.
 */
#include "SearchEngineServer.h"
#include "TestSupport.h"

#include "research/JsonPath.h"
#include "research/SearchCounts.h"

#include <QTest>

using namespace zanthe;
using namespace zanthe::test;

class TestSearchCounts final : public QObject {
    Q_OBJECT
private slots:
    void searchUrls_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QByteArray>("keyword");
        QTest::addColumn<bool>("broad");
        QTest::addColumn<QByteArray>("url");
        // Engine 0's base includes a port and a path prefix, and its search path is appended after
        // them.
        const QByteArray g = "http://g.test:81/pre";
        // A precise search wraps the keyword in %22, the encoded quote, while a broad search sends
        // it bare.
        QTest::newRow("google precise")
            << 0 << QByteArray("golf clubs") << false << g + "/search?q=%22golf+clubs%22";
        QTest::newRow("google broad")
            << 0 << QByteArray("golf clubs") << true << g + "/search?q=golf+clubs";
        QTest::newRow("yahoo precise") << 1 << QByteArray("golf clubs") << false
                                       << QByteArray("http://y.test/search?p=%22golf+clubs%22");
        QTest::newRow("msn broad") << 2 << QByteArray("golf clubs") << true
                                   << QByteArray("http://m.test/results.aspx?q=golf+clubs");
        // '+' and '&' are percent-encoded, so they reach the engine as text.
        QTest::newRow("query syntax is escaped")
            << 0 << QByteArray("c++ & co") << false << g + "/search?q=%22c%2B%2B+%26+co%22";
        // Each blank becomes '+', so two blanks stay two.
        QTest::newRow("two blanks") << 0 << QByteArray("a  b") << true << g + "/search?q=a++b";
        QTest::newRow("fragment and percent")
            << 0 << QByteArray("#1 50%") << true << g + "/search?q=%231+50%25";
        // Quotes inside the keyword are encoded too and sit next to the wrapping ones.
        QTest::newRow("quotes in the keyword")
            << 0 << QByteArray("\"x\"") << false << g + "/search?q=%22%22x%22%22";
        // Bytes are encoded as they stand, with no re-encoding between 8-bit and UTF-8 text.
        QTest::newRow("8-bit bytes")
            << 0 << QByteArray("caf\xe9 \xc3\xa9") << true << g + "/search?q=caf%E9+%C3%A9";
        // Unreserved characters are not encoded.
        QTest::newRow("unreserved stay")
            << 0 << QByteArray("a-b.c_d~e") << true << g + "/search?q=a-b.c_d~e";
    }
    void searchUrls()
    {
        QFETCH(int, engine);
        QFETCH(QByteArray, keyword);
        QFETCH(bool, broad);
        QFETCH(QByteArray, url);
        // The test hosts replace the default addresses, so the expected addresses do not depend on
        // the defaults.
        SearchEngines e = searchEngines();
        e[0].url = "http://g.test:81/pre";
        e[1].url = "http://y.test";
        e[2].url = "http://m.test";
        QCOMPARE(searchUrl(e[size_t(engine)], keyword, broad), url);
    }

    void readCount_data()
    {
        using namespace zanthe::test;
        QTest::addColumn<int>("engine");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("count");
        // Each default engine's markers find the count in a page built by the matching helper.
        QTest::newRow("google") << 0 << googlePage("1,230,000") << QByteArray("1,230,000");
        QTest::newRow("yahoo") << 1 << yahooPage("45,600") << QByteArray("45,600");
        QTest::newRow("msn") << 2 << msnPage("789") << QByteArray("789");
        // Markers are matched regardless of case.
        QTest::newRow("markers in another case")
            << 0 << QByteArray("<FONT SIZE=-1>RESULTS 1 - 10 OF ABOUT <B>5</B>") << QByteArray("5");
        // The engine's lead-in marker is sought first, so an "of " before it is not taken.
        QTest::newRow("yahoo: an earlier \"of \" is skipped by the lead-in")
            << 1 << "list of links\n" + yahooPage("12") << QByteArray("12");
        QTest::newRow("no markers") << 0 << QByteArray("<html>nothing</html>") << QByteArray();
        // Without the lead-in the search starts at the top of the page, and the first pair of
        // markers wins.
        QTest::newRow("lead-in missing: first marker in the page")
            << 0 << QByteArray("x of about <b>77</b> y of about <b>88</b>") << QByteArray("77");
        // A start marker without its end marker gives no count instead of the rest of the page.
        QTest::newRow("marker after the count missing")
            << 2 << QByteArray("<span id=\"count\">1-10 of 99") << QByteArray();
        // Text between the markers that does not look like a count is refused, so a changed page
        // gives nothing instead of a wrong number.
        QTest::newRow("a changed page: markup between the markers")
            << 1 << QByteArray("\"infotext\">of <b>many</b> for ") << QByteArray();
        QTest::newRow("a changed page: a whole paragraph between the markers")
            << 1 << QByteArray("\"infotext\">of about 40 results, sorted by date for ")
            << QByteArray();
        // No-break spaces inside the count are kept as they stand.
        QTest::newRow("count with no-break spaces") << 2
                                                    << msnPage("1\xC2\xA0"
                                                               "234\xC2\xA0"
                                                               "567")
                                                    << QByteArray("1\xC2\xA0"
                                                                  "234\xC2\xA0"
                                                                  "567");
    }

    void readCount()
    {
        QFETCH(int, engine);
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, count);
        QCOMPARE(readEngineCount(page, searchEngines()[engine]), count);
    }

    // A json engine's count is the number or numeric text at its path; an
    // answer without one, hostile or not, gives the reason instead.
    void jsonCount_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<QString>("why"); // its start; empty: none
        // total builds an answer with the value at searchInformation.totalResults and an items
        // list beside it.
        const auto total = [](const QByteArray& value) {
            return R"({"searchInformation": {"totalResults": )" + value + "}, \"items\": []}";
        };
        QTest::newRow("number") << total("1230000") << QByteArray("1230000") << QString();
        QTest::newRow("numeric string")
            << total("\"1,230,000\"") << QByteArray("1,230,000") << QString();
        QTest::newRow("zero") << total("0") << QByteArray("0") << QString();
        // A large whole number still comes back as its plain digits.
        QTest::newRow("past double's exact digits but a whole number")
            << total("4500000000000") << QByteArray("4500000000000") << QString();
        // A JSON number must be whole and not negative. Fractions and negatives give a "no whole
        // number" reason.
        QTest::newRow("fraction") << total("12.5") << QByteArray()
                                  << "no whole number at \"searchInformation.totalResults\"";
        QTest::newRow("negative") << total("-3") << QByteArray()
                                  << "no whole number at \"searchInformation.totalResults\"";
        // Text that does not look like a count gives a "no number" reason, and so does an object.
        QTest::newRow("text that is no count") << total("\"many\"") << QByteArray()
                                               << "no number at \"searchInformation.totalResults\"";
        QTest::newRow("an object") << total("{\"n\": 1}") << QByteArray()
                                   << "no number at \"searchInformation.totalResults\"";
        // The reason names the path as far as it could be followed: the whole path when the last
        // member is missing, and only the first member when the top is a list.
        QTest::newRow("missing path") << QByteArray(R"({"searchInformation": {}})") << QByteArray()
                                      << "nothing at \"searchInformation.totalResults\"";
        QTest::newRow("a list at the top")
            << QByteArray("[1, 2]") << QByteArray() << "nothing at \"searchInformation\"";
        // The reason for input that cannot be parsed starts with "not JSON (" and goes on with
        // details, so rows compare only its start.
        QTest::newRow("not JSON") << QByteArray("<html>Too many requests</html>") << QByteArray()
                                  << "not JSON (";
        // Dropping the last three bytes, "[]}", leaves the items member without a value.
        QTest::newRow("cut short") << total("12").chopped(3) << QByteArray() << "not JSON (";
        QTest::newRow("empty") << QByteArray() << QByteArray() << "not JSON (";
        // 200000 nested brackets are refused with a reason of their own.
        QTest::newRow("nested too deeply") << QByteArray(200000, '[') + QByteArray(200000, ']')
                                           << QByteArray() << "nested too deeply";
        // Trailing blanks are valid JSON, so only the size can refuse this answer, which
        // MaxJsonAnswerBytes of padding puts past the limit.
        QTest::newRow("too large")
            << total("1") + QByteArray(MaxJsonAnswerBytes, ' ') << QByteArray() << "too large (";
    }
    void jsonCount()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, count);
        QFETCH(QString, why);
        SearchEngine engine;
        engine.json = true;
        engine.countPath = "searchInformation.totalResults";
        const CountRead read = readEngineAnswer(answer, engine);
        QCOMPARE(read.count, count);
        // QVERIFY2 prints the reason actually given when the check fails.
        QVERIFY2(why.isEmpty() ? read.why.isEmpty() : read.why.startsWith(why),
                 qPrintable(read.why));
    }

    void countShape_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isCount");
        // A count is ASCII digits, optionally in groups split by one kind of separator. The
        // separator may be a comma, a dot, an apostrophe, a blank, a no-break space in UTF-8 or
        // Latin-1 bytes, or a narrow no-break space.
        QTest::newRow("digits") << QByteArray("0") << true;
        QTest::newRow("comma groups") << QByteArray("1,230,000") << true;
        QTest::newRow("dot groups") << QByteArray("1.230.000") << true;
        QTest::newRow("apostrophe groups") << QByteArray("1'230'000") << true;
        QTest::newRow("blank groups") << QByteArray("1 230 000") << true;
        QTest::newRow("no-break space, UTF-8") << QByteArray("1\xC2\xA0"
                                                             "230")
                                               << true;
        QTest::newRow("no-break space, Latin-1") << QByteArray("1\xA0"
                                                               "230")
                                                 << true;
        QTest::newRow("narrow no-break space, UTF-8") << QByteArray("1\xE2\x80\xAF"
                                                                    "230")
                                                      << true;
        // 24 bytes, separators included, is accepted, while 25 bytes fails even when well grouped.
        QTest::newRow("25 bytes with separators")
            << QByteArray("123,456,789,012,345,678,9") << false;
        QTest::newRow("exactly 24 bytes") << QByteArray("123456789012345678901234") << true;
        QTest::newRow("25 digits") << QByteArray(25, '7') << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("separator only") << QByteArray(",") << false;
        // The text must begin and end with a digit.
        QTest::newRow("leading blank") << QByteArray(" 12") << false;
        QTest::newRow("trailing dot") << QByteArray("12.") << false;
        QTest::newRow("word") << QByteArray("about 12") << false;
        QTest::newRow("markup") << QByteArray("<b>12</b>") << false;
        QTest::newRow("minus") << QByteArray("-12") << false;
        // Tabs, line breaks, NUL and other space characters are not separators.
        QTest::newRow("tab") << QByteArray("1\t2") << false;
        QTest::newRow("line break") << QByteArray("1\r\n2") << false;
        QTest::newRow("NUL") << QByteArray("1\0"
                                           "2",
                                           3)
                             << false;
        // A separator's UTF-8 bytes must be complete.
        QTest::newRow("lone UTF-8 lead byte") << QByteArray("1\xC2"
                                                            "2")
                                              << false;
        QTest::newRow("cut narrow no-break space") << QByteArray("1\xE2\x80"
                                                                 "2")
                                                   << false;
        QTest::newRow("other UTF-8 space (U+2009)") << QByteArray("1\xE2\x80\x89"
                                                                  "2")
                                                    << false;
        // Only ASCII digits count.
        QTest::newRow("fullwidth digit") << QByteArray("1\xEF\xBC\x92") << false;
        // Grouped as pages print numbers, and what only looks like it.
        QTest::newRow("long plain digits") << QByteArray("123456789012") << true;
        // Groups of two before the last three are accepted too, as in Indian grouping.
        QTest::newRow("indian grouping") << QByteArray("1,23,45,678") << true;
        QTest::newRow("indian, two in front") << QByteArray("12,34,567") << true;
        // Separators cannot repeat, and groups of the wrong length fail. This keeps dates,
        // decimals and phone numbers out.
        QTest::newRow("double separator") << QByteArray("1,,2") << false;
        QTest::newRow("date") << QByteArray("12.03.2024") << false;
        QTest::newRow("decimal") << QByteArray("1.2") << false;
        // Only one separator may stand between groups.
        QTest::newRow("comma and blank") << QByteArray("1, 2") << false;
        QTest::newRow("phone number") << QByteArray("555 123 4567") << false;
        // One text may use only one kind of separator.
        QTest::newRow("mixed separators") << QByteArray("1,234.567") << false;
        // A first group of four digits is refused.
        QTest::newRow("first group of four") << QByteArray("1234,567") << false;
        // The last group must have three digits.
        QTest::newRow("short last group") << QByteArray("1,23") << false;
        // Indian grouping still needs a last group of three.
        QTest::newRow("indian without its last three") << QByteArray("1,23,45") << false;
    }
    void countShape()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, isCount);
        QCOMPARE(looksLikeCount(text), isCount);
    }
    // The first Links addresses at LinksPath, each result once (by its
    // comparison key), whatever else the answer holds; the count is read
    // from the same answer all the same.
    void jsonLinks_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QByteArrayList>("links");
        QTest::addColumn<QByteArray>("count");
        // items builds an answer whose count is the text "7" and whose items list holds the given
        // elements.
        const auto items = [](const QByteArray& list) {
            return "{\"searchInformation\": {\"totalResults\": \"7\"}, \"items\": [" + list + "]}";
        };
        QTest::newRow("fewer than Links")
            << items("{\"link\": \"https://a.com/1\"}, {\"link\": \"http://b.com/\"}") << 10
            << QByteArrayList{"https://a.com/1", "http://b.com/"} << QByteArray("7");
        QByteArray many;
        for (int n = 0; n < 30; ++n)
            many += QByteArray(n ? ", " : "") + "{\"link\": \"https://a.com/" +
                    QByteArray::number(n) + "\"}";
        QTest::newRow("more than Links")
            << items(many) << 3
            << QByteArrayList{"https://a.com/0", "https://a.com/1", "https://a.com/2"}
            << QByteArray("7");
        // A limit above MaxLinksPerAnswer still gives at most MaxLinksPerAnswer links.
        QTest::newRow("more than any answer keeps") << items(many) << 99 << [] {
            QByteArrayList twenty;
            for (int n = 0; n < MaxLinksPerAnswer; ++n)
                twenty << "https://a.com/" + QByteArray::number(n);
            return twenty;
        }() << QByteArray("7");
        // Elements that are not strings, elements without a link, a script address and an address
        // with CR LF inside are all passed over. Blanks around an address are trimmed.
        QTest::newRow("wrong types and addresses passed over")
            << items("{\"link\": 5}, {\"link\": null}, {\"title\": \"no link\"}, \"text\", "
                     "{\"link\": [\"http://x.com\"]}, {\"link\": \"javascript:alert(1)\"}, "
                     "{\"link\": \"http://a.com/\\r\\nX: y\"}, {\"link\": \"  http://ok.com  \"}")
            << 10 << QByteArrayList{"http://ok.com"} << QByteArray("7");
        QTest::newRow("the same result twice")
            << items("{\"link\": \"https://www.a.com/x/\"}, {\"link\": \"http://a.com/x\"}, "
                     "{\"link\": \"http://a.com/y\"}")
            << 10 << QByteArrayList{"https://www.a.com/x/", "http://a.com/y"} << QByteArray("7");
        // An items member that is not a list yields no links, yet the count is still read.
        QTest::newRow("items not a list")
            << QByteArray("{\"searchInformation\": {\"totalResults\": 7}, \"items\": {\"link\": "
                          "\"http://a.com\"}}")
            << 10 << QByteArrayList() << QByteArray("7");
        // Links are collected even when the answer has no count.
        QTest::newRow("links without a count")
            << QByteArray("{\"items\": [{\"link\": \"http://a.com\"}]}") << 10
            << QByteArrayList{"http://a.com"} << QByteArray();
        QTest::newRow("not JSON") << QByteArray("<a href=\"http://a.com\">") << 10
                                  << QByteArrayList() << QByteArray();
        // Nesting that is too deep gives neither links nor a count.
        QTest::newRow("nested too deeply")
            << "{\"items\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}" << 10
            << QByteArrayList() << QByteArray();
        // Links = 0 collects none, while the count is still read.
        QTest::newRow("Links = 0")
            << items("{\"link\": \"https://a.com/1\"}") << 0 << QByteArrayList() << QByteArray("7");
    }
    void jsonLinks()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, limit);
        QFETCH(QByteArrayList, links);
        QFETCH(QByteArray, count);
        SearchEngine engine;
        engine.json = true;
        engine.countPath = "searchInformation.totalResults";
        engine.linksPath = "items[].link";
        engine.links = limit;
        const CountRead read = readEngineAnswer(answer, engine);
        QCOMPARE(read.links, links);
        QCOMPARE(read.count, count);
    }

    // Each text between LinkStart and the LinkEnd after it, through the
    // whole page; a start marker whose end never comes ends the walk.
    void pageLinks_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArrayList>("links");
        // Every row's page starts with this count block, so reading the count and collecting links
        // are checked on the same page.
        const QByteArray count = "<p id=n>About <b>1,200</b> results</p>";
        // Only anchors that begin with the LinkStart marker are taken, so the ad anchor is passed
        // over, and &amp; in an address comes out as '&'.
        QTest::newRow("several")
            << count +
                   "<h3><a class=r href=\"http://a.com/\">A</a></h3> "
                   "<h3><a class=r href=\"https://b.com/x?a=1&amp;b=2\">B</a></h3> "
                   "<a href=\"http://c.com\">ad</a><h3><a class=r href=\"http://d.com/\">D</a></h3>"
            << QByteArrayList{"http://a.com/", "https://b.com/x?a=1&b=2", "http://d.com/"};
        QTest::newRow("none") << count << QByteArrayList();
        // The last address never gets its closing quote, so the walk stops there and keeps what
        // came before.
        QTest::newRow("a cut end marker")
            << count + "<a class=r href=\"http://a.com/\">A</a><a class=r href=\"http://b.com/"
            << QByteArrayList{"http://a.com/"};
        // The relative address and the script address are dropped, while the absolute http address
        // is kept.
        QTest::newRow("relative and script addresses")
            << count + "<a class=r href=\"/url?q=1\"><a class=r href=\"javascript:x()\">"
                       "<a class=r href=\"http://a.com\">"
            << QByteArrayList{"http://a.com"};
        // An empty text between the markers is not a link.
        QTest::newRow("empty between the markers")
            << count + "<a class=r href=\"\">" << QByteArrayList();
    }
    void pageLinks()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArrayList, links);
        // The last three texts are count markers that fit the count block, which is how "1,200" is
        // read below.
        SearchEngine engine{"Test", "http://127.0.0.1", "/s?q=", "%22", "<p id=n>", "<b>", "</b>"};
        engine.linkStart = "<a class=r href=\"";
        engine.linkEnd = "\"";
        const CountRead read = readEngineAnswer(page, engine);
        QCOMPARE(read.count, QByteArray("1,200"));
        QCOMPARE(read.links, links);
        engine.linkEnd.clear(); // one marker alone gathers nothing
        QCOMPARE(readEngineAnswer(page, engine).links, QByteArrayList());
    }
};

ZANTHE_TEST(TestSearchCounts)
#include "tst_searchcounts.moc"
