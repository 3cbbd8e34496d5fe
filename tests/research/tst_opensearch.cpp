/*
 * Tests the helpers of a suggestion run. They parse an OpenSearch answer (an array with the query
 * first and a phrase list second) into phrases, and build the query list and request address. They
 * also expand a seed with letters, digits or question words, compare phrases by key, fill URL
 * placeholders and append new phrases to a KeywordTableModel. parse and bigAnswer go through
 * parseOpenSearchAnswer. dropsDuplicates shows that appendNewPhrases keeps a set of keys that the
 * caller owns across calls, so duplicates are caught only among phrases added through that set.
 */
#include "TestSupport.h"

#include "research/OpenSearch.h"
#include "table/KeywordTableModel.h"

#include <QTest>

using namespace zanthe;

class TestOpenSearch final : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArrayList>("phrases");

        QTest::newRow("plain") << QByteArray("[\"golf\",[\"golf clubs\",\"golf balls\"]]") << true
                               << QByteArrayList{"golf clubs", "golf balls"};
        QTest::newRow("unicode escapes")
            << QByteArray(
                   "[\"caf\\u00e9\",[\"caf\\u00e9 au lait\",\"\\u65e5\\u672c \\ud83d\\ude00\"]]")
            << true
            << QByteArrayList{"caf\xc3\xa9 au lait", "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"};
        // Members after the phrase list and a trailing CR LF do not change the result.
        QTest::newRow("extra members ignored")
            << QByteArray("[\"golf\", [\"golf a\"], [\"desc\"], [\"http://x\"], {\"k\": 1}]\r\n")
            << true << QByteArrayList{"golf a"};
        QTest::newRow("empty list") << QByteArray("[\"golf\",[]]") << true << QByteArrayList{};
        // Empty and blank-only phrases are dropped quietly. A phrase that is not a string fails
        // the answer instead.
        QTest::newRow("blank phrases left out")
            << QByteArray("[\"golf\",[\"\", \"  \", \"golf tee\"]]") << true
            << QByteArrayList{"golf tee"};
        // An object is refused even when it holds a phrase list.
        QTest::newRow("not an array")
            << QByteArray("{\"q\":\"golf\",\"s\":[\"golf a\"]}") << false << QByteArrayList{};
        QTest::newRow("phrases not a list")
            << QByteArray("[\"golf\",\"golf a\"]") << false << QByteArrayList{};
        // With only a list in the array there is no query first, so the answer fails.
        QTest::newRow("query missing") << QByteArray("[[\"golf a\"]]") << false << QByteArrayList{};
        QTest::newRow("a phrase that is a number")
            << QByteArray("[\"golf\",[\"golf a\", 7]]") << false << QByteArrayList{};
        QTest::newRow("html error page")
            << QByteArray("<html><body>Too many requests</body></html>") << false
            << QByteArrayList{};
        QTest::newRow("cut off") << QByteArray("[\"golf\",[\"golf a\",\"gol") << false
                                 << QByteArrayList{};
        // An empty body fails with a reason, like any other unreadable answer.
        QTest::newRow("empty body") << QByteArray() << false << QByteArrayList{};
    }
    void parse()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QByteArrayList, phrases);
        const OpenSearchAnswer answer = parseOpenSearchAnswer(body);
        QCOMPARE(answer.ok, ok);
        QCOMPARE(answer.phrases, phrases);
        // Every failure must carry an error text, and a success none.
        QCOMPARE(answer.error.isEmpty(), ok);
    }

    // A 10 MB answer is read whole, in order, without trouble.
    void bigAnswer()
    {
        QByteArray body = "[\"golf\",[";
        int count = 0;
        // Appends phrases until the body passes 10 MiB (10 * 1024 * 1024 bytes). count ends as the
        // number of phrases written.
        while (body.size() < 10 * 1024 * 1024) {
            body += (count ? ",\"golf " : "\"golf ") + QByteArray::number(count) +
                    " \\u00e9 some longer suggestion text\"";
            ++count;
        }
        body += "]]";
        const OpenSearchAnswer answer = parseOpenSearchAnswer(body);
        QVERIFY(answer.ok);
        QCOMPARE(answer.phrases.size(), count);
        // The last phrase carries the highest number, which shows the phrases kept their order to
        // the end.
        QCOMPARE(answer.phrases.last(),
                 "golf " + QByteArray::number(count - 1) + " \xc3\xa9 some longer suggestion text");
    }

    void requests()
    {
        // A seed yields itself, then the seed plus a blank and each letter a to z: 1 + 26 = 27
        // queries.
        const QByteArrayList queries = openSearchQueries("golf clubs");
        QCOMPARE(queries.size(), 27);
        QCOMPARE(queries[0], QByteArray("golf clubs"));
        QCOMPARE(queries[1], QByteArray("golf clubs a"));
        QCOMPARE(queries[26], QByteArray("golf clubs z"));
        // The query is form-encoded. '+' becomes %2B, '&' becomes %26 and a blank becomes '+',
        // while non-ASCII bytes are percent-encoded as they stand.
        QCOMPARE(openSearchRequestUrl("http://h/complete/search", "q", "c++ & caf\xc3\xa9 a"),
                 QByteArray("http://h/complete/search?q=c%2B%2B+%26+caf%C3%A9+a"));
        // When the address already has a query, the parameter is joined with '&' instead of '?'.
        QCOMPARE(openSearchRequestUrl("http://h/s?client=x", "query", "golf"),
                 QByteArray("http://h/s?client=x&query=golf"));
    }

    void expansion_data()
    {
        QTest::addColumn<int>("expand");
        QTest::addColumn<QByteArrayList>("queries");
        // Both lists start with the bare seed, which suggestionQueries puts first.
        QByteArrayList letters{"golf"}, digits{"golf"};
        for (char c = 'a'; c <= 'z'; ++c)
            letters << QByteArray("golf ") + c;
        for (char c = '0'; c <= '9'; ++c)
            digits << QByteArray("golf ") + c;
        QTest::newRow("letters") << int(SuggestExpand::Letters) << letters;
        QTest::newRow("digits") << int(SuggestExpand::Digits) << digits;
        // Question words go before the seed, not after it.
        QTest::newRow("questions")
            << int(SuggestExpand::Questions)
            << QByteArrayList{"golf",      "how golf", "what golf",  "why golf", "where golf",
                              "when golf", "who golf", "which golf", "can golf", "is golf",
                              "best golf", "vs golf",  "for golf",   "near golf"};
        // None asks for the seed alone.
        QTest::newRow("none") << int(SuggestExpand::None) << QByteArrayList{"golf"};
    }
    void expansion()
    {
        QFETCH(int, expand);
        QFETCH(QByteArrayList, queries);
        // SuggestExpand is held as an int in the data table and cast back here.
        QCOMPARE(suggestionQueries("golf", SuggestExpand(expand)), queries);
    }

    // One phrase whatever its case and blanks; different words stay apart.
    void phraseKeys_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("case") << QByteArray("Golf Clubs") << QByteArray("golf clubs") << true;
        QTest::newRow("runs of blanks")
            << QByteArray(" golf \t clubs  ") << QByteArray("golf clubs") << true;
        // Case folding reaches beyond ASCII: the upper-case non-ASCII letters match their
        // lower-case forms.
        QTest::newRow("non-ASCII case")
            << QByteArray("\xc3\x89T\xc3\x89 GOLF") << QByteArray("\xc3\xa9t\xc3\xa9 golf") << true;
        // Blanks are collapsed but not removed, so a missing blank gives a different key.
        QTest::newRow("blank inside a word")
            << QByteArray("golfclubs") << QByteArray("golf clubs") << false;
        // Accents are not stripped, so the accented word and its plain form stay apart.
        QTest::newRow("accent") << QByteArray("caf\xc3\xa9") << QByteArray("cafe") << false;
    }
    void phraseKeys()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        QCOMPARE(phraseKey(a) == phraseKey(b), same);
    }

    void placeholders_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("country");
        QTest::addColumn<QByteArray>("filled");
        // {lang} and {country} are replaced verbatim by the given texts.
        QTest::newRow("both") << QByteArray("http://h/s?hl={lang}&gl={country}") << QByteArray("de")
                              << QByteArray("AT") << QByteArray("http://h/s?hl=de&gl=AT");
        // Empty language and country leave the parameters empty instead of removing them.
        QTest::newRow("empty by default")
            << QByteArray("http://h/s?hl={lang}&gl={country}") << QByteArray() << QByteArray()
            << QByteArray("http://h/s?hl=&gl=");
        // Every occurrence is replaced, in the path as well as in the query.
        QTest::newRow("in the path, twice")
            << QByteArray("http://h/{lang}/s?l={lang}") << QByteArray("en-GB") << QByteArray("GB")
            << QByteArray("http://h/en-GB/s?l=en-GB");
        QTest::newRow("none") << QByteArray("http://h/s") << QByteArray("de") << QByteArray("DE")
                              << QByteArray("http://h/s");
    }
    void placeholders()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, country);
        QFETCH(QByteArray, filled);
        QCOMPARE(fillPlaceholders(url, language, country), filled);
    }

    // Rows follow the answers' order; a phrase already added in this run is
    // dropped, rows from before the run are not looked at.
    void dropsDuplicates()
    {
        KeywordTableModel table;
        // This row exists before the run. appendNewPhrases does not look at it, so "golf balls" is
        // added again below.
        table.appendRow("1", {"golf balls", "900", "g", "y", "m"});
        // added holds the keys of the phrases added in this run and is carried from one call to
        // the next.
        QSet<QByteArray> added;
        QList<int> counts;
        // rowAdded receives the table's row count after each append.
        const auto rowAdded = [&](int rowCount) { counts << rowCount; };
        // All three phrases are new to added, so 3 rows are appended, "golf balls" among them even
        // though the table already has it.
        QCOMPARE(appendNewPhrases({"golf", "golf balls", "golf clubs"}, added, table, rowAdded), 3);
        // "Golf  Clubs" and "GOLF" match keys already in added, which leaves only "golf apparel":
        // 1 row.
        QCOMPARE(appendNewPhrases({"Golf  Clubs", "golf apparel", "GOLF"}, added, table, rowAdded),
                 1);
        QCOMPARE(appendNewPhrases({}, added, table, rowAdded), 0);
        // 1 earlier row + 3 + 1 = 5.
        QCOMPARE(table.count(), 5);
        QByteArrayList keywords;
        for (int r = 1; r < table.count(); ++r) {
            keywords << table.text(r, KeywordTableModel::KeywordText);
            // Each appended row's caption is its one-based row number, so row index 1 gets "2".
            QCOMPARE(table.row(r).caption, QByteArray::number(r + 1));
            // The other columns stay empty in the appended rows.
            for (int t : {KeywordTableModel::SearchesText, KeywordTableModel::GoogleText,
                          KeywordTableModel::YahooText, KeywordTableModel::MsnText})
                QCOMPARE(table.text(r, t), QByteArray());
        }
        QCOMPARE(keywords, (QByteArrayList{"golf", "golf balls", "golf clubs", "golf apparel"}));
        // The counts after each append are 2, 3 and 4 from the first call and 5 from the second.
        // The empty call reports none.
        QCOMPARE(counts, (QList<int>{2, 3, 4, 5}));
    }
};

ZANTHE_TEST(TestOpenSearch)
#include "tst_opensearch.moc"
