/*
 * Tests how keyword rows are ordered. countValue and compareNumbers turn count texts into 64-bit
 * values, KeywordCollation compares keywords by a locale, sortOrder and compareRows give the order
 * of one column, and sortTable applies it to a KeywordTableModel. The later tests check the faster
 * ways against the plain definitions: each neighbouring pair in sortOrder's result must be in
 * order by compareRows, keywordOrder must match a std::stable_sort with the collation, and
 * comparing sort-key bytes must give the collation's result. Rows that rank equal are expected to
 * keep their previous order.
 */
#include "TableTexts.h"
#include "TestSupport.h"

#include "table/KeywordOrder.h"
#include "table/KeywordTableModel.h"
#include "table/Sorting.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <limits>

using namespace zanthe;
using zanthe::test::captions;

namespace {

// Builds an unchecked row of five texts: the keyword, Searches and Google as given, Yahoo and Msn
// empty.
KeywordRow row(const QByteArray& caption, const QByteArray& keyword,
               const QByteArray& searches = {}, const QByteArray& google = {})
{
    return KeywordRow{caption, {keyword, searches, google, {}, {}}, false};
}

// Maps an order of row indices back to the keywords, so orders can be compared as readable lists.
QByteArrayList keywordsInOrder(const std::vector<KeywordRow>& rows, const std::vector<int>& order)
{
    QByteArrayList out;
    for (int i : order)
        out << rows[size_t(i)].texts[0];
    return out;
}

// The locale used where one locale is enough.
const QLocale English(QLocale::English, QLocale::UnitedStates);

// Words on which locales and scripts disagree: accents composed and not,
// German, Nordic and Czech letters, Cyrillic, kana and Han, case variants,
// punctuation, digits, characters the collation ignores, bytes that are no
// UTF-8. "cafe" and "cafe\x01" rank equal, one ASCII and one not.
const QByteArrayList MixedWords{"caf\xc3\xa9",
                                "Cafe",
                                "CAF\xc3\x89",
                                "cafe",
                                "cafe\x01",
                                "cafe\xcc\x81",
                                "stra\xc3\x9f"
                                "e",
                                "Strasse",
                                "\xc3\xbc"
                                "ber",
                                "Ueber",
                                "uber",
                                "\xc3\x84pfel",
                                "apfel",
                                "\xc3\xb6l",
                                "Ol",
                                "zebra",
                                "\xc3\x85sa",
                                "aasa",
                                "\xc3\xa6"
                                "bler",
                                "\xc3\xb8rn",
                                "orn",
                                "\xd1\x91\xd0\xbb\xd0\xba\xd0\xb0",
                                "\xd0\x95\xd0\xbb\xd0\xba\xd0\xb0",
                                "\xd0\xb5\xd0\xbb\xd0\xba\xd0\xb0",
                                "\xd0\xb6\xd1\x83\xd0\xba",
                                "\xd0\x96\xd0\xa3\xd0\x9a",
                                "\xd1\x8f\xd0\xb1\xd0\xbb\xd0\xbe\xd0\xba\xd0\xbe",
                                "\xe6\x9d\xb1\xe4\xba\xac",
                                "\xe6\x97\xa5\xe6\x9c\xac",
                                "\xe3\x81\xab\xe3\x81\xbb\xe3\x82\x93",
                                "\xe3\x83\x8b\xe3\x83\x9b\xe3\x83\xb3",
                                "\xef\xbd\xb1",
                                "\xe3\x82\xa2",
                                "ra\xcc\x8a", // a ring as a combining mark: after z in Swedish
                                "rz",
                                "rb",
                                "chata",
                                "hotel",
                                "cesta",
                                "golf",
                                "GOLF",
                                "golf clubs",
                                "a b",
                                "a-b",
                                "ab",
                                "10",
                                "2",
                                "",
                                "\x01",
                                "a\tb",
                                "\xff\xfe",
                                "\xf0\x9f\x8e\xb1 pool"};

// The locales the keyword order is checked in.
void addLocaleRows()
{
    // The column and rows shared by the two _data slots that check keyword order per locale; C is
    // the case where sort keys are not valid.
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("en_US") << English;
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("sv_SE") << QLocale(QLocale::Swedish, QLocale::Sweden);
    QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia);
    QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan);
    QTest::newRow("cs_CZ") << QLocale(QLocale::Czech, QLocale::CzechRepublic);
    QTest::newRow("C") << QLocale::c();
}

} // namespace

class TestSorting final : public QObject {
    Q_OBJECT
private slots:
    void countValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("value");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("plain") << QByteArray("950") << qint64(950);
        QTest::newRow("thousands commas") << QByteArray("1,200") << qint64(1200);
        QTest::newRow("beyond 32 bits") << QByteArray("3,450,000,000") << qint64(3450000000);
        // Commas are dropped wherever they stand, even before a sign, before the rest is parsed.
        QTest::newRow("commas anywhere") << QByteArray(",1,,2,") << qint64(12);
        QTest::newRow("comma before sign") << QByteArray(",-5") << qint64(-5);
        // Leading spaces are skipped, but a trailing or inner space makes the text invalid.
        QTest::newRow("leading blanks") << QByteArray("   12") << qint64(12);
        QTest::newRow("signs") << QByteArray(" -7") << qint64(-7);
        QTest::newRow("plus") << QByteArray("+7") << qint64(7);
        QTest::newRow("leading zeros") << QByteArray("007") << qint64(7);
        // Hex is accepted after $, x or 0X, also after a sign.
        QTest::newRow("dollar hex") << QByteArray("$1F") << qint64(31);
        QTest::newRow("x hex") << QByteArray("x1f") << qint64(31);
        QTest::newRow("0X hex") << QByteArray("0X10") << qint64(16);
        QTest::newRow("negative hex") << QByteArray("-$10") << qint64(-16);
        // Sixteen hex digits are read as a 64-bit pattern, so all ones gives -1.
        QTest::newRow("hex bit pattern") << QByteArray("$FFFFFFFFFFFFFFFF") << qint64(-1);
        QTest::newRow("largest") << QByteArray("9,223,372,036,854,775,807") << max;
        QTest::newRow("smallest") << QByteArray("-9223372036854775808") << min;
        // Everything below does not convert and counts as 0.
        QTest::newRow("one past largest") << QByteArray("9223372036854775808") << qint64(0);
        QTest::newRow("far too large") << QByteArray("99999999999999999999") << qint64(0);
        // Seventeen hex digits do not fit in 64 bits and fail, unlike sixteen.
        QTest::newRow("17 hex digits") << QByteArray("$10000000000000000") << qint64(0);
        // A dot is no thousands separator here, so 1.200 is invalid rather than 1200.
        QTest::newRow("dot separator") << QByteArray("1.200") << qint64(0);
        QTest::newRow("empty") << QByteArray("") << qint64(0);
        QTest::newRow("only commas") << QByteArray(",,,") << qint64(0);
        QTest::newRow("letters") << QByteArray("abc") << qint64(0);
        QTest::newRow("trailing blank") << QByteArray("12 ") << qint64(0);
        QTest::newRow("inner blank") << QByteArray("1 2") << qint64(0);
        QTest::newRow("blank after sign") << QByteArray("- 3") << qint64(0);
        QTest::newRow("sign only") << QByteArray("-") << qint64(0);
        QTest::newRow("prefix only") << QByteArray("0x") << qint64(0);
        QTest::newRow("bad hex digit") << QByteArray("$1G") << qint64(0);
        // Only spaces are skipped: a leading tab makes the text invalid.
        QTest::newRow("tab is no blank") << QByteArray("\t5") << qint64(0);
    }

    void countValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, value);
        // Qualified with zanthe:: because the slot has the same name as the function.
        QCOMPARE(zanthe::countValue(text), value);
    }

    void compareNumbers_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("result");
        // The texts are compared by their countValue, so 1,200 ranks above 950 despite the comma.
        QTest::newRow("greater") << QByteArray("1,200") << QByteArray("950") << 1;
        QTest::newRow("smaller") << QByteArray("950") << QByteArray("1,200") << -1;
        // Two texts that both fail to convert are both 0 and so equal.
        QTest::newRow("both zero") << QByteArray("") << QByteArray("abc") << 0;
        QTest::newRow("64-bit count")
            << QByteArray("3,450,000,000") << QByteArray("2,147,483,647") << 1;
        QTest::newRow("negative") << QByteArray("-1") << QByteArray("") << -1;
        // The two ends of the 64-bit range compare in the right direction.
        QTest::newRow("extremes") << QByteArray("-9223372036854775808")
                                  << QByteArray("9223372036854775807") << -1;
    }

    void compareNumbers()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, result);
        // Qualified because the slot shares the function's name.
        QCOMPARE(zanthe::compareNumbers(a, b), result);
    }

    void keywordCollation_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("English") << English;
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    }

    void keywordCollation()
    {
        QFETCH(QLocale, locale);
        const KeywordCollation collation(locale);
        // Case is ignored in every locale tried, C included.
        QCOMPARE(collation.compare("apple", "Apple"), 0);
        QCOMPARE(collation.compare("APPLE", "apple"), 0);
        QCOMPARE(collation.compare("apple", "Banana"), -1);
        QCOMPARE(collation.compare("Banana", "cherry"), -1);
        QCOMPARE(collation.compare("cherry", "apple"), 1);
        // The empty text sorts before any letter.
        QCOMPARE(collation.compare("", "a"), -1);

        const std::vector<KeywordRow> rows{row("1", "cherry"), row("2", "Apple"),
                                           row("3", "Banana"), row("4", "apple")};
        // apple and Apple rank equal and keep their order in both directions.
        QCOMPARE(
            keywordsInOrder(rows, sortOrder(rows, KeywordTableModel::Keywords, true, collation)),
            QByteArrayList({"Apple", "apple", "Banana", "cherry"}));
        // By caption, ascending gives 2, 4, 3, 1 and descending 1, 3, 2, 4, so the tied 2 and 4
        // keep their order in both directions.
        QCOMPARE(
            keywordsInOrder(rows, sortOrder(rows, KeywordTableModel::Keywords, false, collation)),
            QByteArrayList({"cherry", "Banana", "Apple", "apple"}));
    }

    void localeOrderBeyondAscii()
    {
        // A locale collation places accented letters with their base letter,
        // which plain code-point order does not.
        const KeywordCollation collation(English);
        const std::vector<KeywordRow> rows{row("1", "zebra"),
                                           row("2", "\xc3\x89"
                                                    "clair"),
                                           row("3", "eagle"), row("4", "fig")};
        QCOMPARE(
            keywordsInOrder(rows, sortOrder(rows, KeywordTableModel::Keywords, true, collation)),
            QByteArrayList({"eagle",
                            "\xc3\x89"
                            "clair",
                            "fig", "zebra"}));
    }

    void sortTable_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QByteArrayList>("captions");
        // Rows: 1: 1,200  2: ""  3: 950  4: abc  10: 3,450,000,000  (Searches)
        QTest::newRow("Searches ascending")
            << int(KeywordTableModel::Searches) << true << QByteArrayList{"2", "4", "3", "1", "10"};
        // Descending keeps 2 before 4 as well, so it is not the ascending list reversed.
        QTest::newRow("Searches descending") << int(KeywordTableModel::Searches) << false
                                             << QByteArrayList{"10", "1", "3", "2", "4"};
        // The No column compares captions as numbers, so 10 comes after 4, not after 1.
        QTest::newRow("No is numeric")
            << int(KeywordTableModel::No) << true << QByteArrayList{"1", "2", "3", "4", "10"};
        QTest::newRow("No descending")
            << int(KeywordTableModel::No) << false << QByteArrayList{"10", "4", "3", "2", "1"};
        // Google is empty in every row, so all rows tie and the input order 10, 1, 2, 3, 4 is kept
        // even descending.
        QTest::newRow("Google all zero keeps order")
            << int(KeywordTableModel::Google) << false << QByteArrayList{"10", "1", "2", "3", "4"};
    }

    void sortTable()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QByteArrayList, captions);
        KeywordTableModel m;
        // The tester checks that the sort sends consistent model signals.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.appendRows({row("10", "big", "3,450,000,000"), row("1", "one", "1,200"),
                      row("2", "two", ""), row("3", "three", "950"), row("4", "four", "abc")});
        // Position 2 holds caption 2 in the input order, so the check mark must stay with caption
        // 2 after sorting.
        m.setChecked(2, true); // row 2
        zanthe::sortTable(m, column, ascending);
        QCOMPARE(::captions(m), captions);
        // Numbers, texts and check marks travel with their rows.
        for (const KeywordRow& r : m.rows()) {
            QCOMPARE(r.checked, r.caption == "2");
            if (r.caption == "3")
                QVERIFY((r.texts == std::vector<QByteArray>{"three", "950", {}, {}, {}}));
        }
    }

    // CPC and Competition hold decimal figures: they sort by value, a cell
    // without a number (empty, a word) as 0, ties in their order.
    void figuresSortByValue()
    {
        KeywordTableModel m;
        // CPC is added as a fourth engine column; its text index is its column minus one, because
        // column 0 is the caption.
        m.setColumns(ColumnSet::withEngines({"Google", "Yahoo", "Msn", "CPC"}));
        const int cpc = m.columns().columnOf("CPC");
        QVERIFY(cpc > 0);
        // Decimal figures with a dot, an empty cell, a word and a negative value; the empty cell
        // and the word both rank as 0.
        const QByteArrayList cells{"1.35", "0.3", "", "12", "HIGH", "-0.5", "2.05"};
        for (qsizetype i = 0; i < cells.size(); ++i) {
            std::vector<QByteArray> texts(size_t(m.columns().textCount()));
            texts[0] = "k" + QByteArray::number(i);
            texts[size_t(cpc - 1)] = cells[i];
            m.appendRow(QByteArray::number(i + 1), texts);
        }
        const auto column = [&] {
            QByteArrayList out;
            for (const KeywordRow& r : m.rows())
                out << r.texts[size_t(cpc - 1)];
            return out;
        };
        zanthe::sortTable(m, cpc, true);
        // Ascending: -0.5, then the two ties at 0 in input order, then 0.3 upwards; 12 ranks above
        // 2.05 by value, not by text.
        QCOMPARE(column(), (QByteArrayList{"-0.5", "", "HIGH", "0.3", "1.35", "2.05", "12"}));
        zanthe::sortTable(m, cpc, false);
        // Descending keeps the empty cell before HIGH, so it is not the ascending order reversed.
        QCOMPARE(column(), (QByteArrayList{"12", "2.05", "1.35", "0.3", "", "HIGH", "-0.5"}));
    }

    void contractions()
    {
        // In Czech "ch" is one letter, after "h".
        const KeywordCollation collation(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        const std::vector<KeywordRow> rows{row("1", "hotel"), row("2", "chata"), row("3", "cesta"),
                                           row("4", "dum")};
        QCOMPARE(
            keywordsInOrder(rows, sortOrder(rows, KeywordTableModel::Keywords, true, collation)),
            QByteArrayList({"cesta", "dum", "hotel", "chata"}));
    }

    void orderIsTheOneCompareRowsDefines_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArrayList>("keywords");
        QTest::addColumn<int>("repeat"); // rows made from each keyword in turn
        // Keywords mixing case, accents, invalid UTF-8, digits, tabs, control characters and Czech
        // ch words; rows cycle through them, so equal keywords occur several times.
        const QByteArrayList mixed{"golf",
                                   "Golf",
                                   "soccer",
                                   "",
                                   "golf clubs",
                                   "\xc3\xa9t\xc3\xa9",
                                   "Zebra",
                                   "apple",
                                   "\xff\xfe",
                                   "10",
                                   "2",
                                   "cafe noir",
                                   "caf\xc3\xa9 au lait",
                                   "a\tb",
                                   "a b",
                                   "ab",
                                   "\x01",
                                   "chata",
                                   "hotel",
                                   "cesta",
                                   "\xf0\x9f\x8e\xb1 pool"};
        // repeat 3 gives three rows for each keyword.
        QTest::newRow("C") << QLocale::c() << mixed << 3;
        QTest::newRow("English") << English << mixed << 3;
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << mixed << 3;
        QTest::newRow("Czech") << QLocale(QLocale::Czech, QLocale::CzechRepublic) << mixed << 3;
        // Far too many rows out of place for a mending pass: "ch" words
        // presort among the c words but belong after all h words.
        QTest::newRow("Czech, many contractions")
            << QLocale(QLocale::Czech, QLocale::CzechRepublic)
            << QByteArrayList{"chata", "hotel", "chyba", "hrad", "cesta", "chleba", "hora"} << 300;
        // Texts the collation ignores entirely rank above the empty text.
        QTest::newRow("only ignored characters")
            << English << QByteArrayList{"\x01", "\x02\x03", "", "\x01"} << 400;
    }

    void orderIsTheOneCompareRowsDefines()
    {
        // Every neighbour pair of the result must be in order by compareRows,
        // and rows that rank equal must keep their old order.
        QFETCH(QLocale, locale);
        QFETCH(QByteArrayList, keywords);
        QFETCH(int, repeat);
        // The extremes make keys that need all 64 bits.
        const QByteArrayList counts{"",
                                    "0",
                                    "abc",
                                    "1,200",
                                    "$10",
                                    "-5",
                                    "3,450,000,000",
                                    "12 ",
                                    "0x10",
                                    "16",
                                    "1.200",
                                    "+16",
                                    "-9223372036854775808",
                                    "9,223,372,036,854,775,807"};
        std::vector<KeywordRow> rows;
        const int n = int(keywords.size()) * repeat;
        // Caption, keyword, Searches and Google take values from the lists at strides 7, 5, 1 and
        // 3, which mixes them across rows; Yahoo and Msn stay empty.
        for (int i = 0; i < n; ++i)
            rows.push_back(KeywordRow{counts[(i * 7) % counts.size()],
                                      {keywords[(i * 5) % keywords.size()],
                                       counts[i % counts.size()],
                                       counts[(i * 3) % counts.size()],
                                       {},
                                       {}},
                                      false});
        const KeywordCollation collation(locale);
        // Every column of the default column set is tried in both directions, so both the numeric
        // and the keyword comparisons are covered.
        for (int column = 0; column < ColumnSet().count(); ++column) {
            for (bool ascending : {true, false}) {
                const std::vector<int> order = sortOrder(rows, column, ascending, collation);
                // A sorted copy must read 0 to n-1, which shows the order is a permutation with no
                // index lost or repeated.
                std::vector<int> seen = order;
                std::sort(seen.begin(), seen.end());
                for (int i = 0; i < n; ++i)
                    QCOMPARE(seen[size_t(i)], i);
                for (size_t i = 1; i < order.size(); ++i) {
                    const int c = compareRows(rows[size_t(order[i - 1])], rows[size_t(order[i])],
                                              column, ascending, collation);
                    // Rows that compare equal must appear in ascending original index, which is
                    // what a stable order means here.
                    QVERIFY2(c < 0 || (c == 0 && order[i - 1] < order[i]),
                             qPrintable(QString("column %1 %2 position %3")
                                            .arg(column)
                                            .arg(ascending ? "ascending" : "descending")
                                            .arg(i)));
                }
            }
        }
    }

    void keywordOrderIsAStableSortByTheCollation_data() { addLocaleRows(); }

    void keywordOrderIsAStableSortByTheCollation()
    {
        // Exactly the order of a plain stable sort by the collation, in both
        // directions, whether the sort keys fit one batch or take one per
        // few rows (many runs to merge), on a table already sorted once.
        QFETCH(QLocale, locale);
        const KeywordCollation collation(locale);
        RowStore rows;
        const auto w = MixedWords.size();
        // Every word alone, then followed by two others in turn, then the
        // first of those again (equal bytes).
        for (qsizetype i = 0; i < 4 * w; ++i) {
            // Block 0 holds each word alone, and blocks 1 to 3 add a second word. For i in block
            // 3, i mod w and (i*5+3) mod w equal those of i - 2w, so each such row repeats a
            // block-1 row byte for byte.
            const qsizetype block = i / w;
            QByteArray keyword = MixedWords[i % w];
            if (block != 0)
                keyword += ' ' + MixedWords[block == 2 ? (i * 11 + 7) % w : (i * 5 + 3) % w];
            rows.append(KeywordRow{QByteArray::number(i), {keyword, {}, {}, {}, {}}, false});
        }
        // permute reverses the rows before sorting, so the expected indices refer to the reversed
        // store, and ties must keep that reversed order.
        std::vector<int> reversed;
        for (int i = rows.size() - 1; i >= 0; --i)
            reversed.push_back(i);
        rows.permute(reversed);
        for (const bool ascending : {true, false}) {
            std::vector<int> expected(size_t(rows.size()));
            for (size_t i = 0; i < expected.size(); ++i)
                expected[i] = int(i);
            // The reference is a stable sort of positions by the collation alone, with the
            // comparison flipped for descending, so equal keys keep ascending position in both
            // directions.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const int c = collation.compare(rows.text(a, 0), rows.text(b, 0));
                return ascending ? c < 0 : c > 0;
            });
            // Both batch sizes must give exactly the reference order.
            for (const size_t batchBytes : {size_t(0), size_t(40)}) {
                const std::vector<int> order = keywordOrder(rows, ascending, collation, batchBytes);
                QCOMPARE(QList<int>(order.begin(), order.end()),
                         QList<int>(expected.begin(), expected.end()));
            }
        }
    }

    void sortKeysRankAsTheCollation_data() { addLocaleRows(); }

    void sortKeysRankAsTheCollation()
    {
        QFETCH(QLocale, locale);
        const KeywordCollation collation(locale);
        // Whether KeywordSortKeys is valid depends on the locale and on how the program was built.
        const KeywordSortKeys keys(collation);
        if (locale.language() == QLocale::C) {
            QVERIFY(!keys.isValid()); // QCollator does not use ICU there
            return;
        }
#if defined(ZANTHE_HAVE_ICU)
        QVERIFY(keys.isValid());
#else
        QSKIP("built without ICU: no sort keys");
#endif
        std::vector<QByteArray> keyOf;
        for (const QByteArray& word : MixedWords) {
            std::vector<quint8> key;
            // A fresh vector for each word, so it holds only that word's key.
            keys.appendKey(keywordText(word), key);
            QVERIFY(std::find(key.begin(), key.end(), 0) == key.end());
            // Copied into a QByteArray so that operator< compares two keys byte by byte.
            keyOf.emplace_back(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
        }
        for (qsizetype a = 0; a < MixedWords.size(); ++a) {
            for (qsizetype b = 0; b < MixedWords.size(); ++b) {
                // The byte order of two keys, reduced to -1, 0 or 1, must match the collation for
                // every ordered pair of words, pairs that rank equal included.
                const int byKeys = keyOf[size_t(a)] < keyOf[size_t(b)]   ? -1
                                   : keyOf[size_t(b)] < keyOf[size_t(a)] ? 1
                                                                         : 0;
                QVERIFY2(byKeys == collation.compare(MixedWords[a], MixedWords[b]),
                         MixedWords[a] + " / " + MixedWords[b]);
            }
        }
    }
};

ZANTHE_TEST(TestSorting)
#include "tst_sorting.moc"
