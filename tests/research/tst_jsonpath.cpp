/*
 * Tests parseJsonPath and readJsonPhrases through data-driven rows. parse_data lists path texts
 * with the number of steps each should yield, or -1 where the path must be refused. read_data
 * pairs a path with an answer body and the phrases expected from it. read parses its path first
 * and requires that to succeed, so every read row must use a path that parse accepts. The answer's
 * ok flag, phrases and error text are then checked together, and an empty error goes with success
 * only.
 */
#include "TestSupport.h"

#include "research/JsonPath.h"

#include <QTest>

using namespace zanthe;

// Each *_data slot feeds the slot of the same name without the suffix, one run per row.
class TestJsonPath final : public QObject {
    Q_OBJECT
private slots:
    // What services.ini may write as a Path, and what it refuses at start.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("steps"); // -1: refused
        // Each bracket pair and each name is one step, so "[]" and "phrase" make 2 and
        // "suggestions[].value" makes 3.
        QTest::newRow("list of objects") << QByteArray("[].phrase") << 2;
        QTest::newRow("object holding a list") << QByteArray("suggestions[].value") << 3;
        QTest::newRow("second member, strings") << QByteArray("[1][]") << 2;
        QTest::newRow("lists whose first member") << QByteArray("[1][][0]") << 3;
        // A leading dot is allowed and adds no step: data, items and [] give 3.
        QTest::newRow("dotted start") << QByteArray(".data.items[]") << 3;
        // Underscore, hyphen, dollar, at sign and colon all stay inside one name, so the whole
        // text is a single step.
        QTest::newRow("name characters") << QByteArray("a_b-c$d@e:f") << 1;
        QTest::newRow("empty") << QByteArray() << -1;
        // A dot must be followed by a name, so a trailing dot or a doubled dot is refused, as is a
        // name right after a bracket without its dot.
        QTest::newRow("dot alone") << QByteArray("[].") << -1;
        QTest::newRow("two dots") << QByteArray("a..b") << -1;
        QTest::newRow("bracket not closed") << QByteArray("[1") << -1;
        // Positions are plain digits only: a minus sign is refused, and so is a ten-digit
        // position.
        QTest::newRow("negative position") << QByteArray("[-1]") << -1;
        QTest::newRow("position too large") << QByteArray("[1234567890]") << -1;
        // Quoted names in brackets are not part of the syntax.
        QTest::newRow("quoted name") << QByteArray("[\"phrase\"]") << -1;
        QTest::newRow("blank inside") << QByteArray("[] .phrase") << -1;
        QTest::newRow("name after a bracket without dot") << QByteArray("[]phrase") << -1;
        // 32 steps is accepted, and one more is refused.
        QTest::newRow("32 steps") << QByteArray("[]").repeated(32) << 32;
        QTest::newRow("33 steps") << QByteArray("[]").repeated(33) << -1;
    }
    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, steps);
        const JsonPath path = parseJsonPath(text);
        // A refused path reports !ok() and holds no steps, which is why the qMax maps -1 to 0.
        QCOMPARE(path.ok(), steps >= 0);
        QCOMPARE(path.steps.size(), qMax(steps, 0));
    }

    // The answer shapes of today's autocomplete services, and answers the
    // path does not fit (skipped, with a reason).
    void read_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArrayList>("phrases");

        QTest::newRow("list of objects")
            << QByteArray("[].phrase")
            << QByteArray("[{\"phrase\":\"golf clubs\"},{\"phrase\":\"golf \\u00e9\",\"n\":2}]")
            << true << QByteArrayList{"golf clubs", "golf \xc3\xa9"};
        QTest::newRow("object with a suggestions list")
            << QByteArray("suggestions[].value")
            << QByteArray("{\"query\":\"golf\",\"suggestions\":[{\"value\":\"golf a\"},"
                          "{\"value\":\"golf b\"}]}")
            << true << QByteArrayList{"golf a", "golf b"};
        // The blank-only string is dropped from the phrases instead of failing the read.
        QTest::newRow("second member, a list of strings")
            << QByteArray("[1][]") << QByteArray("[\"golf\",[\"golf a\",\"  \",\"golf b\"]]")
            << true << QByteArrayList{"golf a", "golf b"};
        // After [1][] each element is itself a list whose position 0 is the phrase. Its later
        // members, of any type, are ignored.
        QTest::newRow("lists whose first member is the phrase")
            << QByteArray("[1][][0]")
            << QByteArray("[\"golf\",[[\"golf a\",0,[512]],[\"golf b\"]]]") << true
            << QByteArrayList{"golf a", "golf b"};
        // An empty list succeeds with no phrases.
        QTest::newRow("empty list")
            << QByteArray("[].phrase") << QByteArray("[]") << true << QByteArrayList{};
        QTest::newRow("not JSON") << QByteArray("[].phrase") << QByteArray("<html>busy</html>")
                                  << false << QByteArrayList{};
        QTest::newRow("cut off") << QByteArray("[].phrase") << QByteArray("[{\"phrase\":\"gol")
                                 << false << QByteArrayList{};
        // One element without the member fails the whole answer. No partial phrases are kept, even
        // though the first element matched.
        QTest::newRow("an object without the member")
            << QByteArray("[].phrase") << QByteArray("[{\"phrase\":\"a\"},{\"text\":\"b\"}]")
            << false << QByteArrayList{};
        // A name step applied to a list element fails.
        QTest::newRow("a list where an object is looked for")
            << QByteArray("suggestions[].value") << QByteArray("[[\"a\"]]") << false
            << QByteArrayList{};
        // Position 1 in a one-element list is past the end and fails.
        QTest::newRow("position past the end")
            << QByteArray("[1][]") << QByteArray("[\"golf\"]") << false << QByteArrayList{};
        // Blanks are skipped, but a number where a string phrase belongs fails the read.
        QTest::newRow("a phrase that is a number")
            << QByteArray("[1][]") << QByteArray("[\"golf\",[\"golf a\",7]]") << false
            << QByteArrayList{};
        // When the path ends at the elements, each must be a string, so an object fails.
        QTest::newRow("a phrase that is an object")
            << QByteArray("[]") << QByteArray("[{\"phrase\":\"a\"}]") << false << QByteArrayList{};
        // A [] step needs a list, so an object at the top fails.
        QTest::newRow("each on an object")
            << QByteArray("[].phrase") << QByteArray("{\"phrase\":\"a\"}") << false
            << QByteArrayList{};
    }
    void read()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QByteArrayList, phrases);
        const JsonPath parsed = parseJsonPath(path);
        // Guards the read rows against a mistyped path, which would make a row fail for the wrong
        // reason.
        QVERIFY(parsed.ok());
        const OpenSearchAnswer answer = readJsonPhrases(body, parsed);
        QCOMPARE(answer.ok, ok);
        QCOMPARE(answer.phrases, phrases);
        // ok and an empty error must agree, so every failed read carries a reason.
        QCOMPARE(answer.error.isEmpty(), ok);
    }
};

ZANTHE_TEST(TestJsonPath)
#include "tst_jsonpath.moc"
