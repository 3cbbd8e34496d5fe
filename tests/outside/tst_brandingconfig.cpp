/*
 * Exercises the branding code with plain data and no window. readBrandingSettings turns an ini
 * [Settings] section into numbered banner and link candidates plus an affiliate id, and
 * chooseBranding draws one banner and two links from them with a seeded BrandingRandom. The other
 * slots feed paths, names, sizes and raw bytes to the standalone helpers. These helpers pick a
 * picture reader, cut a file name out of a path, build the capped window caption, fit a banner
 * into its strip and decode a skin style sheet. Each _data slot builds a table whose named columns
 * the slot of the same name fetches row by row.
 */
#include "TestSupport.h"

#include "outside/BrandingConfig.h"

#include <QSet>
#include <QSize>
#include <QTest>
#include <QtEndian>

using namespace zanthe;

namespace {

// Puts the key lines under a [Settings] header so a table row lists only keys; an empty argument
// gives the section with no keys at all.
BrandingSettings settingsOf(const QByteArray& keys)
{
    return readBrandingSettings(IniFile::parse("[Settings]\n" + keys));
}

// Flattens each banner to "path|url" so a whole list compares in one QCOMPARE; a banner without a
// URL ends in the bar, as "three.gif|".
QStringList bannerList(const BrandingSettings& s)
{
    QStringList out;
    for (const BannerCandidate& b : s.banners)
        out << QString::fromLatin1(b.path + '|' + b.url);
    return out;
}

// Same for links, as "url|name"; a link without a name reads as "u2|".
QStringList linkList(const BrandingSettings& s)
{
    QStringList out;
    for (const LinkCandidate& l : s.links)
        out << QString::fromLatin1(l.url + '|' + l.name);
    return out;
}

// Three banners, the third without a URL, and four links, the fourth without a name: more links
// than the two a choice shows, so which two are drawn matters.
const QByteArray ThreeBannersFourLinks = "BannerPath1=a.png\nBannerURL1=http://127.0.0.1/a\n"
                                         "BannerPath2=b.png\nBannerURL2=http://127.0.0.1/b\n"
                                         "BannerPath3=c.png\n"
                                         "Link1URL=u1\nLink1Name=n1\nLink2URL=u2\nLink2Name=n2\n"
                                         "Link3URL=u3\nLink3Name=n3\nLink4URL=u4\n";

} // namespace

class TestBrandingConfig final : public QObject {
    Q_OBJECT
private slots:
    void readsSettings_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QStringList>("banners");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QByteArray>("affiliate");

        // With no keys every list is empty and affiliateId is an empty byte array.
        QTest::newRow("no keys") << QByteArray() << QStringList() << QStringList() << QByteArray();
        // A banner exists by its path: BannerURL1 alone adds nothing, and banners 2 and 3 move up
        // to indexes 0 and 1 with no gap left.
        QTest::newRow("banner gap closes, orphan URL ignored")
            << QByteArray("BannerURL1=http://127.0.0.1/one\nBannerPath2=images\\two.png\n"
                          "BannerURL2=http://127.0.0.1/two\nBannerPath3=three.gif\n")
            << QStringList{"images\\two.png|http://127.0.0.1/two", "three.gif|"} << QStringList()
            << QByteArray();
        // For links the URL decides: Link1Name alone is dropped, while Link2URL without a name
        // stays with an empty name.
        QTest::newRow("link gaps, URL without Name, Name without URL")
            << QByteArray("Link1Name=orphan\nLink2URL=u2\nLink3URL=u3\nLink3Name=n3\n"
                          "Link4URL=u4\nLink4Name=n4\n")
            << QStringList() << QStringList{"u2|", "u3|n3", "u4|n4"} << QByteArray();
        // Only the exact key AfiliateID fills affiliateId; the next row shows that AffiliateID
        // leaves it empty.
        QTest::newRow("affiliate key spelt AfiliateID")
            << QByteArray("AfiliateID=abc\n") << QStringList() << QStringList()
            << QByteArray("abc");
        QTest::newRow("AffiliateID is another key")
            << QByteArray("AffiliateID=abc\n") << QStringList() << QStringList() << QByteArray();
        // Numbers outside 1 to 3 for banners and 1 to 4 for links, zero included, are ignored
        // rather than clamped.
        QTest::newRow("only numbers 1-3 and 1-4")
            << QByteArray("BannerPath4=d.png\nBannerPath0=z.png\nLink5URL=u5\nLink0URL=u0\n")
            << QStringList() << QStringList() << QByteArray();
    }

    void readsSettings()
    {
        QFETCH(QByteArray, keys);
        QFETCH(QStringList, banners);
        QFETCH(QStringList, links);
        QFETCH(QByteArray, affiliate);
        const BrandingSettings s = settingsOf(keys);
        QCOMPARE(bannerList(s), banners);
        QCOMPARE(linkList(s), links);
        QCOMPARE(s.affiliateId, affiliate);
    }

    // Over a fixed range of seeds every candidate gets picked, the pairs stay
    // together and the two links always differ.
    void drawsCoverEveryCandidate()
    {
        const BrandingSettings s = settingsOf(ThreeBannersFourLinks);
        QSet<int> banners;
        QSet<QByteArray> firstLinks;
        QSet<QByteArray> secondLinks;
        // A fixed range of 200 seeds keeps the test repeatable; the coverage checks at the end
        // hold for exactly these seeds.
        for (quint32 seed = 0; seed < 200; ++seed) {
            BrandingRandom random(seed);
            const BrandingChoice c = chooseBranding(s, random);
            QVERIFY(c.banner >= 0 && c.banner < 3);
            // The choice copies path and URL from the banner at index c.banner, so both must
            // belong to that one candidate.
            QCOMPARE(c.bannerImagePath, s.banners.at(c.banner).path);
            QCOMPARE(c.bannerUrl, s.banners.at(c.banner).url);
            // The seed goes into the failure message so a failing draw can be rerun alone.
            QVERIFY2(c.link1Url != c.link2Url, qPrintable(QString::number(seed)));
            // Each shown link is looked up by URL among the candidates and must carry that
            // candidate's name, so a URL is never paired with another link's name.
            for (const auto& [url, name] :
                 {std::pair{c.link1Url, c.link1Name}, std::pair{c.link2Url, c.link2Name}}) {
                const auto it = std::find_if(s.links.begin(), s.links.end(),
                                             [&](const LinkCandidate& l) { return l.url == url; });
                QVERIFY(it != s.links.end());
                QCOMPARE(name, it->name);
            }
            banners << c.banner;
            firstLinks << c.link1Url;
            secondLinks << c.link2Url;
        }
        // All three banners turn up, the third too although it has no URL.
        QCOMPARE(banners, (QSet<int>{0, 1, 2}));
        const QSet<QByteArray> all{"u1", "u2", "u3", "u4"};
        // Each of the four links turns up in both the first and the second slot, so neither slot
        // is limited to part of the list.
        QCOMPARE(firstLinks, all);
        QCOMPARE(secondLinks, all);
    }

    // Two generators built from the same seed give the same choice, so the draw depends only on
    // the seed and the settings.
    void sameSeedSameChoice()
    {
        const BrandingSettings s = settingsOf(ThreeBannersFourLinks);
        BrandingRandom a(42);
        BrandingRandom b(42);
        const BrandingChoice x = chooseBranding(s, a);
        const BrandingChoice y = chooseBranding(s, b);
        QCOMPARE(x.banner, y.banner);
        QCOMPARE(x.link1Url, y.link1Url);
        QCOMPARE(x.link2Url, y.link2Url);
    }

    void fewCandidates()
    {
        BrandingRandom random(7);
        // With no candidates the banner index is -1 and the strings stay empty.
        const BrandingChoice none = chooseBranding(settingsOf({}), random);
        QCOMPARE(none.banner, -1);
        QVERIFY(none.bannerImagePath.isEmpty() && none.link1Url.isEmpty() &&
                none.link2Url.isEmpty());

        // The same generator carries on from the draw before; one link fills the first slot and
        // leaves the second with empty URL and name.
        const BrandingChoice one = chooseBranding(settingsOf("Link3URL=u3\n"), random);
        QCOMPARE(one.link1Url, QByteArray("u3"));
        QVERIFY(one.link2Url.isEmpty());
        QVERIFY(one.link2Name.isEmpty());

        // Two candidates: both shown, in either order.
        const BrandingSettings two = settingsOf("Link1URL=u1\nLink2URL=u2\nLink2Name=n2\n");
        QSet<QByteArray> orders;
        // Over 50 seeds both orders of the two links must occur, so the draw does not just keep
        // the listed order.
        for (quint32 seed = 0; seed < 50; ++seed) {
            BrandingRandom r(seed);
            const BrandingChoice c = chooseBranding(two, r);
            QCOMPARE((QSet<QByteArray>{c.link1Url, c.link2Url}), (QSet<QByteArray>{"u1", "u2"}));
            // Joining the two URLs, "u1u2" or "u2u1", records which order a seed gave.
            orders << c.link1Url + c.link2Url;
        }
        QCOMPARE(orders.size(), 2);
    }

    void pictureFormat_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("format");
        // Kinds are stored as int so they fit a QTest column; format names the image reader to use
        // and is empty when there is none.
        const int still = int(PictureKind::Still);
        const int gif = int(PictureKind::Animated);
        const int none = int(PictureKind::Unreadable);
        QTest::newRow("bmp") << QByteArray("top.bmp") << still << QByteArray("bmp");
        // Extension matching ignores case, and both jpg and jpeg map to the reader "jpeg".
        QTest::newRow("BMP upper case") << QByteArray("TOP.BMP") << still << QByteArray("bmp");
        QTest::newRow("ico") << QByteArray("x.Ico") << still << QByteArray("ico");
        QTest::newRow("jpg") << QByteArray("x.JPG") << still << QByteArray("jpeg");
        QTest::newRow("jpeg") << QByteArray("x.jpeg") << still << QByteArray("jpeg");
        QTest::newRow("png") << QByteArray("C:\\art\\x.png") << still << QByteArray("png");
        QTest::newRow("GIF in a folder")
            << QByteArray("images\\Top.GIF") << gif << QByteArray("gif");
        // ".gif" anywhere in the file name makes it Animated even when another extension follows,
        // while the next row shows that a ".gif" only in the folder part does not count.
        QTest::newRow(".gif inside the name")
            << QByteArray("a.gif.bmp") << gif << QByteArray("gif");
        QTest::newRow(".gif only in the folder")
            << QByteArray("my.gifs\\top.bmp") << still << QByteArray("bmp");
        // Extensions with no reader and names without an extension give Unreadable with an empty
        // format, as does a path ending in a separator.
        QTest::newRow("wmf") << QByteArray("x.wmf") << none << QByteArray();
        QTest::newRow("emf") << QByteArray("x.EMF") << none << QByteArray();
        QTest::newRow("no extension") << QByteArray("banner") << none << QByteArray();
        QTest::newRow("folder only") << QByteArray("images\\") << none << QByteArray();
    }

    void pictureFormat()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, kind);
        QFETCH(QByteArray, format);
        const PictureFormat f = bannerPictureFormat(path);
        QCOMPARE(int(f.kind), kind);
        QCOMPARE(f.format, format);
    }

    void fileNamePart_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("name");
        // Backslash, slash and a drive colon all end the folder part; the name is what follows the
        // last of them, and nothing when the path ends in one.
        QTest::newRow("backslashes") << QByteArray("images\\sub\\Top.GIF") << QByteArray("Top.GIF");
        QTest::newRow("slashes") << QByteArray("images/top.png") << QByteArray("top.png");
        QTest::newRow("drive") << QByteArray("C:app.ico") << QByteArray("app.ico");
        QTest::newRow("bare") << QByteArray("app.ico") << QByteArray("app.ico");
        QTest::newRow("folder") << QByteArray("icons\\") << QByteArray();
    }

    void fileNamePart()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, name);
        // The zanthe:: prefix is needed because inside the class the slot's own name hides the
        // free function of the same name.
        QCOMPARE(zanthe::fileNamePart(path), name);
    }

    void caption()
    {
        // An empty app name falls back to the first argument; a given name replaces it, and "
        // v1.00" is appended either way.
        QCOMPARE(brandedCaption("Keyword Zanthe", {}), QString("Keyword Zanthe v1.00"));
        QCOMPARE(brandedCaption("Keyword Zanthe", "Acme Research"), QString("Acme Research v1.00"));
        QCOMPARE(brandedCaption("Keyword Zanthe", "Caf\xE9"), QString::fromUtf8("Café v1.00"));
    }

    // A name of any length gives a caption of at most 256 characters that
    // still ends with the version and never splits a character in two.
    void longCaptionIsCut_data()
    {
        QTest::addColumn<QByteArray>("appName");
        QTest::addColumn<QString>("caption");
        const QString v = " v1.00";
        // 250 name characters plus the 6 of " v1.00" make 256, the cap, so 250 fit and from 251 on
        // the name is cut to 250.
        QTest::newRow("250 characters fit") << QByteArray(250, 'a') << QString(250, 'a') + v;
        QTest::newRow("251 characters are cut") << QByteArray(251, 'a') << QString(250, 'a') + v;
        QTest::newRow("16 MiB") << QByteArray(16 * 1024 * 1024, 'b') << QString(250, 'b') + v;
        // U+1F600 takes two UTF-16 units; the cut falls between them.
        QTest::newRow("character across the cut")
            << QByteArray(249, 'c') + QByteArray("\xF0\x9F\x98\x80\xF0\x9F\x98\x80")
            << QString(249, 'c') + v;
    }
    void longCaptionIsCut()
    {
        QFETCH(QByteArray, appName);
        QFETCH(QString, caption);
        QCOMPARE(brandedCaption("Keyword Zanthe", appName), caption);
    }

    // A picture is shrunk into a strip 200 pixels tall and as wide as the window, keeping its
    // aspect ratio; a smaller one keeps its size.
    void bannerPictureSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("fits") << QSize(468, 60) << 833 << QSize(468, 60);
        QTest::newRow("exactly 200 tall and window wide")
            << QSize(833, 200) << 833 << QSize(833, 200);
        QTest::newRow("4100x4100") << QSize(4100, 4100) << 833 << QSize(200, 200);
        // 100x400 needs a factor of 200/400 = 0.5 for the height, giving 50x200.
        QTest::newRow("too tall") << QSize(100, 400) << 833 << QSize(50, 200);
        // 2000x100 needs 833/2000 = 0.4165 for the width; 100 times that is 41.65, and the
        // expected 41 shows the height is cut down, not rounded.
        QTest::newRow("too wide") << QSize(2000, 100) << 833 << QSize(833, 41);
        // 8000x1000 in 800: the width needs 0.1 and the height 0.2; the smaller factor 0.1 wins,
        // giving 800x100.
        QTest::newRow("too wide and too tall") << QSize(8000, 1000) << 800 << QSize(800, 100);
        // 1x100000 would scale its width to 0.002 pixels; the expected 1 shows each side keeps at
        // least one pixel, as the next row shows for the height.
        QTest::newRow("hair-thin") << QSize(1, 100000) << 833 << QSize(1, 200);
        QTest::newRow("hair-flat") << QSize(100000, 1) << 833 << QSize(833, 1);
        // An invalid QSize, no size known, comes back unchanged.
        QTest::newRow("no size known") << QSize() << 833 << QSize();
    }
    void bannerPictureSize()
    {
        QFETCH(QSize, picture);
        QFETCH(int, windowWidth);
        QFETCH(QSize, shown);
        QCOMPARE(zanthe::bannerPictureSize(picture, windowWidth), shown);
    }

    void skin_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sheet"); // empty: cannot be read
        const QByteArray sheet = "QWidget#frmMain { background: #202830; }\n"
                                 "QPushButton { color: white; }\n";
        QTest::newRow("plain") << sheet << QString::fromLatin1(sheet);
        // A qCompress result is unpacked first, and a leading byte order mark is dropped before
        // the text is used.
        QTest::newRow("compressed") << qCompress(sheet) << QString::fromLatin1(sheet);
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + sheet << QString::fromLatin1(sheet);
        // Braces inside a comment or a quoted string do not count toward balancing, so this sheet
        // is accepted whole.
        QTest::newRow("braces in comment and string")
            << QByteArray("/* { */ QLabel { qproperty-text: \"}\"; }")
            << QString("/* { */ QLabel { qproperty-text: \"}\"; }");
        // Empty or blank input, bytes that are not text, a cut-off packed form and unbalanced
        // braces all fail and give an empty sheet.
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("blank") << QByteArray(" \r\n\t") << QString();
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QString();
        QTest::newRow("damaged compressed") << qCompress(sheet).left(20) << QString();
        QTest::newRow("unbalanced") << QByteArray("QWidget { color: red;") << QString();
        QTest::newRow("stray closing") << QByteArray("QWidget } color: red; {") << QString();
        // qCompress puts the unpacked length in front as a 4-byte big-endian number; overwriting
        // it with 8, below the real length, must still give the whole sheet, so that number does
        // not cap the output.
        QByteArray smallClaim = qCompress(sheet);
        qToBigEndian<quint32>(8, smallClaim.data());
        QTest::newRow("compressed, length in front too small")
            << smallClaim << QString::fromLatin1(sheet);
    }

    void skin()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sheet);
        const SkinReadResult read = decodeSkin(bytes);
        // ok() must hold exactly when a sheet is expected, and a failed read leaves styleSheet
        // empty.
        QCOMPARE(read.ok(), !sheet.isEmpty());
        QCOMPARE(read.styleSheet, sheet);
    }

    // Past 16 MiB a skin is refused; a packed one whose length in front says
    // so before anything is unpacked, one whose length lies once it unpacks
    // past the limit.
    void oversizedSkin_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray rule = "QWidget { color: red; }\n";
        QByteArray big;
        // Whole rules are added until the size passes MaxSkinBytes, so the text stays balanced and
        // only its size can fail it.
        while (big.size() <= MaxSkinBytes)
            big += rule;
        // The error must be the size message, not a damaged-data one, so the length in front is
        // checked before anything is unpacked.
        QTest::newRow("claims 4 GB in six bytes") << QByteArray("\xF8\xF8\xF8\xF8\xF8\x00", 6);
        QByteArray claim = qCompress(rule);
        // One short rule behind a front length of MaxSkinBytes + 1 must be refused on the claim
        // alone.
        qToBigEndian<quint32>(quint32(MaxSkinBytes) + 1, claim.data());
        QTest::newRow("claims one byte more than 16 MiB") << claim;
        // The front says 1024 while the data unpacks past the limit, so the limit has to be kept
        // on the output as it grows, not only on the claim.
        QByteArray lie = qCompress(big, 9);
        qToBigEndian<quint32>(1024, lie.data());
        QTest::newRow("claims 1 KiB, unpacks past 16 MiB") << lie;
        QTest::newRow("plain, past 16 MiB") << big;
    }
    void oversizedSkin()
    {
        QFETCH(QByteArray, bytes);
        const SkinReadResult read = decodeSkin(bytes);
        // All four rows give the same message, whichever way the size was found.
        QCOMPARE(read.error, QString("the skin is larger than 16 MiB"));
        QVERIFY(read.styleSheet.isEmpty());
    }

    // A sheet of exactly 16 MiB is still a skin, plain or packed.
    void skinAtTheLimit()
    {
        QByteArray sheet = "QWidget { color: red; }";
        // Spaces pad the sheet to exactly MaxSkinBytes bytes, so the limit is inclusive for the
        // plain and the packed form alike.
        sheet += QByteArray(MaxSkinBytes - sheet.size(), ' ');
        QVERIFY(decodeSkin(sheet).ok());
        QVERIFY(decodeSkin(qCompress(sheet)).ok());
    }
};

ZANTHE_TEST(TestBrandingConfig)
#include "tst_brandingconfig.moc"
