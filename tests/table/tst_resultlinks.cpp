// Result links: which addresses are kept, what two of them are compared by,
// and how the rows hold them (shared, moving with their rows, within the
// memory a large table may take).
#include "TestSupport.h"

#include "table/KeywordTableModel.h"
#include "table/ResultLinks.h"
#include "table/RowStore.h"
#include "table/Sorting.h"

#include <QTest>

using namespace zanthe;

namespace {

// Gathers the comparison key of each link that row i holds in text column text, in stored order,
// by looking up every LinkId in the shared link table.
QByteArrayList keysOf(const RowStore& rows, int i, int text)
{
    QByteArrayList keys;
    for (const LinkId id : rows.linkIds(i, text))
        keys << rows.links().table().key(id).toByteArray();
    return keys;
}

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data feeds its named rows to the
// slot of the same name, which reads them with QFETCH.
class TestResultLinks final : public QObject {
    Q_OBJECT
private slots:
    // Address pairs and whether linkKey makes them equal: the scheme, a leading www (in any case),
    // scheme case and one trailing slash are ignored, while path case, the query and other
    // subdomains still count.
    void comparisonKey_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("scheme, www and slash")
            << QByteArray("https://www.a.com/x/") << QByteArray("http://a.com/x") << true;
        QTest::newRow("scheme in capitals")
            << QByteArray("HTTPS://WWW.a.com") << QByteArray("http://a.com/") << true;
        // Only one trailing slash is dropped, so "x//" keys as "x/", which differs from "x".
        QTest::newRow("only one slash goes")
            << QByteArray("http://a.com/x//") << QByteArray("http://a.com/x") << false;
        QTest::newRow("www only in front")
            << QByteArray("http://a.com/www.x") << QByteArray("http://a.com/x") << false;
        QTest::newRow("another subdomain")
            << QByteArray("http://www2.a.com") << QByteArray("http://a.com") << false;
        QTest::newRow("path letter case")
            << QByteArray("http://a.com/X") << QByteArray("http://a.com/x") << false;
        QTest::newRow("query kept")
            << QByteArray("http://a.com/?q=1") << QByteArray("http://a.com/?q=2") << false;
    }
    void comparisonKey()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        // Two calls to intern with different bytes give two ids even when the keys match, and
        // their keyIds match exactly when linkKey says the keys are equal.
        QCOMPARE(linkKey(a) == linkKey(b), same);
        LinkTable table;
        const LinkId first = table.intern(a);
        const LinkId second = table.intern(b);
        QVERIFY(first != second); // each kept as given
        QCOMPARE(table.address(first), QByteArrayView(a));
        QCOMPARE(table.keyId(first) == table.keyId(second), same);
    }

    // Only absolute http or https addresses with a host are kept; blanks, control bytes, NUL and
    // DEL are refused, and length is bounded by MaxLinkBytes.
    void keptAddresses_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("kept");
        QTest::newRow("https") << QByteArray("https://a.com/x?y=1#z") << true;
        QTest::newRow("http with port") << QByteArray("http://127.0.0.1:8080/") << true;
        QTest::newRow("ftp") << QByteArray("ftp://a.com/") << false;
        QTest::newRow("javascript") << QByteArray("javascript:alert(1)") << false;
        QTest::newRow("relative") << QByteArray("/url?q=http://a.com") << false;
        QTest::newRow("no host") << QByteArray("https://") << false;
        QTest::newRow("path for a host") << QByteArray("http:///etc/passwd") << false;
        QTest::newRow("blank") << QByteArray("http://a.com/a b") << false;
        QTest::newRow("line break") << QByteArray("http://a.com/\r\nX-Evil: 1") << false;
        // The explicit length of 15 keeps the embedded NUL and the "x" after it, as 13 bytes of
        // prefix plus 2.
        QTest::newRow("NUL") << QByteArray("http://a.com/\0x", 15) << false;
        QTest::newRow("DEL") << QByteArray("http://a.com/\x7f") << false;
        QTest::newRow("longest") << "http://a.com/" + QByteArray(MaxLinkBytes - 13, 'x') << true;
        QTest::newRow("too long") << "http://a.com/" + QByteArray(MaxLinkBytes - 12, 'x') << false;
        QTest::newRow("UTF-8 path") << QByteArray("https://a.com/gr\xc3\xbc\xc3\x9f") << true;
    }
    void keptAddresses()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, kept);
        QCOMPARE(isKeptLink(address), kept);
    }

    // Repeats (by key) and refused addresses go; the first ones stay, in order.
    void keptLinksKeepsTheFirst()
    {
        const QByteArrayList found{"https://www.a.com/x/", "ftp://b.com",  "http://a.com/x",
                                   "http://c.com",         "http://d.com", "http://e.com"};
        QCOMPARE(keptLinks(found, 3),
                 (QByteArrayList{"https://www.a.com/x/", "http://c.com", "http://d.com"}));
        QCOMPARE(keptLinks(found, 0), QByteArrayList());
        QCOMPARE(splitLinks(" http://a.com\n\thttp://b.com  x http://a.com/ "),
                 (QByteArrayList{"http://a.com", "http://b.com"}));
    }

    // Links move with their rows through sorts, deletions, appends and a
    // new column set, and equal addresses are held once.
    void linksFollowTheirRows()
    {
        RowStore rows;
        for (const QByteArray keyword : {"c", "a", "b", "d"})
            rows.append(KeywordRow{"1", {keyword, "", "", "", ""}, false});
        rows.setLinks(0, 2, {"https://www.a.com/", "http://c.com/page"});
        rows.setLinks(1, 2, {"http://a.com"});
        rows.setLinks(2, 4, {"https://www.a.com/"});
        rows.setLinks(3, 3, {"http://d.com"});
        rows.setLinks(3, 3, {}); // replaced: none
        QCOMPARE(rows.links().table().size(), 4);
        QCOMPARE(rows.linkIds(0, 2)[0], rows.linkIds(2, 4)[0]);

        // Sorting by keyword gives a, b, c, d, so the old rows 1, 2, 0, 3 become rows 0 to 3, and
        // their links must move with them.
        rows.permute(sortOrder(rows, KeywordTableModel::Keywords, true, KeywordCollation()));
        QCOMPARE(rows.text(0, 0), QByteArrayView("a"));
        QCOMPARE(rows.links(0, 2), QByteArrayList{"http://a.com"});
        QCOMPARE(rows.links(2, 2), (QByteArrayList{"https://www.a.com/", "http://c.com/page"}));
        // The keys drop the scheme, www and trailing slash but keep the path.
        QCOMPARE(keysOf(rows, 2, 2), (QByteArrayList{"a.com", "c.com/page"}));
        // Removing row "a" shifts "b" to row 0 and "c" to row 1, and their links shift with them.
        rows.removeAt(0);
        QCOMPARE(rows.links(0, 4), QByteArrayList{"https://www.a.com/"});
        QCOMPARE(rows.links(1, 2), (QByteArrayList{"https://www.a.com/", "http://c.com/page"}));
        QVERIFY(!rows.links().hasLinks(3));

        RowStore more;
        more.append(KeywordRow{"9", {"e", "", "", "", ""}, false});
        more.setLinks(0, 2, {"http://e.com", "http://c.com/page"});
        rows.append(std::move(more));
        QCOMPARE(rows.links(3, 2), (QByteArrayList{"http://e.com", "http://c.com/page"}));
        QCOMPARE(rows.linkIds(3, 2)[1], rows.linkIds(1, 2)[1]);

        // Msn's column goes, Google's moves to the second engine place.
        RowStore fitted = std::move(rows).withTexts({0, 1, 4, 2});
        // After the rows b, c, d, e are refitted, place 2 holds the old column 4 and place 3 holds
        // the old column 2.
        QCOMPARE(fitted.links(0, 2), QByteArrayList{"https://www.a.com/"});
        QCOMPARE(fitted.links(1, 3), (QByteArrayList{"https://www.a.com/", "http://c.com/page"}));
        QVERIFY(!fitted.links().hasLinks(4));
        // Clearing the rows also empties the link table.
        fitted.clear();
        QVERIFY(fitted.links().isEmpty());
    }

    // Ten links from each of three engines for 100,000 rows, the results
    // shared among rows as related keywords share them (100,000 addresses
    // in all), stay within 40 MB, reserved room included.
    void aLargeTableOfLinksStaysSmall()
    {
        constexpr int Rows = 100000;
        constexpr int Addresses = 100000;
        RowStore rows;
        // The reserved room counts toward memoryBytes, so the bound also covers it.
        rows.reserve(Rows);
        for (int i = 0; i < Rows; ++i)
            rows.append(KeywordRow{QByteArray::number(i + 1), {"k", "", "", "", ""}, false});
        for (int i = 0; i < Rows; ++i)
            for (int engine = 0; engine < 3; ++engine) {
                QByteArrayList links;
                for (int n = 0; n < DefaultLinksPerAnswer; ++n) {
                    // The index spreads links over all 100,000 addresses; for example, row 0,
                    // engine 0, n 1 gives 10007, which is host 10007 % 977 = 237 with
                    // "/articles/10007/some-title" as the path.
                    const int at = (i * 7 + engine * 1009 + n * 10007) % Addresses;
                    links << "https://www.example" + QByteArray::number(at % 977) +
                                 ".com/articles/" + QByteArray::number(at) + "/some-title";
                }
                rows.setLinks(i, 2 + engine, links);
            }
        QCOMPARE(rows.links().table().size(), Addresses);
        const qsizetype bytes = rows.links().memoryBytes();
        qInfo("links of %d rows: %lld bytes", Rows, qlonglong(bytes));
        // The bound is in decimal megabytes, 40,000,000 bytes.
        QVERIFY2(bytes <= 40 * 1000 * 1000, qPrintable(QString::number(bytes)));
    }

    // The keyword cell's tooltip names each engine's links after the
    // row's own tip, bounded however long they are.
    void keywordTooltip()
    {
        KeywordTableModel model;
        model.appendRow("1", {"golf", "", "", "", ""});
        model.appendRow("2", {"tee", "", "", "", ""});
        const auto tip = [&model](int row) {
            return model.data(model.index(row, KeywordTableModel::Keywords), Qt::ToolTipRole)
                .toString();
        };
        // A row with no links and no tip has an empty tooltip.
        QCOMPARE(tip(0), QString());
        model.setLinks(0, KeywordTableModel::MsnText, {"http://m.com/a"});
        model.setLinks(0, KeywordTableModel::GoogleText, {"https://g.com/1", "https://g.com/2"});
        // Google's block comes before Msn's even though Msn's links were set first, and blocks are
        // joined by a single newline with no trailing one.
        QCOMPARE(tip(0), QString("Result links of Google:\nhttps://g.com/1\nhttps://g.com/2\n"
                                 "Result links of Msn:\nhttp://m.com/a"));
        model.setKeywordTip(0, "From: Suggest");
        // The row's own tip comes first, separated from the links by a blank line.
        QVERIFY(tip(0).startsWith("From: Suggest\n\nResult links of Google:\n"));
        QCOMPARE(tip(1), QString());

        // Each address is 13 bytes of prefix, its digits and MaxLinkBytes - 20 bytes of filler, so
        // it stays under MaxLinkBytes and is kept.
        QByteArrayList longOnes;
        for (int n = 0; n < MaxLinksPerAnswer; ++n)
            longOnes << "http://a.com/" + QByteArray::number(n) +
                            QByteArray(MaxLinkBytes - 20, 'x');
        for (int text = KeywordTableModel::GoogleText; text <= KeywordTableModel::MsnText; ++text)
            model.setLinks(1, text, longOnes);
        // However many long links every engine holds, the tip stays within MaxLinksTipChars plus
        // about one link and ends with QChar 0x2026 where it is cut.
        QVERIFY(tip(1).size() < KeywordTableModel::MaxLinksTipChars + MaxLinkBytes + 10);
        QVERIFY(tip(1).endsWith(QChar(0x2026)));
    }
};

ZANTHE_TEST(TestResultLinks)
#include "tst_resultlinks.moc"
