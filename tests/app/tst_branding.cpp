/*
 * Tests how the main window takes its look from branding files in the program folder. The branding
 * covers the caption, the banner picture or animation with its click address, the two link labels,
 * the affiliate id, the skin style sheet and the window icon. Each test fills a fresh
 * BrandingFolder, builds a MainWindow, and reads the outcome through parts(w) and w.branding().
 * The branding seed is fixed at 1 for the whole case so random picks repeat, and tests that vary
 * it set it back to 1 at their end. The style sheet and window icon belong to the whole
 * application, so cleanup puts them back after every test.
 */
#include "BrandingFolder.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/Look.h"
#include "app/MainWindow.h"
#include "outside/BrandingConfig.h"

#include <QApplication>
#include <QIcon>
#include <QMovie>
#include <QSet>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

using namespace zanthe;
using zanthe::test::BrandingFolder;
using zanthe::test::parts;

namespace {

// Joins the label's text and its address with '|' so one comparison checks both; a label with
// neither reads "|".
QString linkOf(const LinkLabel* label)
{
    return label->text() + '|' + QString::fromLatin1(label->address());
}

// What the banner area shows: "design" (the form's empty banner), "hidden",
// "picture:H" or "gif:H" with the picture's height.
QString bannerOf(const MainWindow& w)
{
    // The cases are tried in order: hidden, then animation, then still picture. An animated banner
    // counts only when its label holds the window's own banner movie. Each shown case also checks
    // that the area is exactly 10 pixels taller than the picture, so a wrong layout yields its own
    // string instead of passing as "gif:H" or "picture:H".
    if (parts(w).bannerArea()->isHidden())
        return "hidden";
    if (!parts(w).animatedBanner()->isHidden() && parts(w).bannerMovie() &&
        parts(w).animatedBanner()->movie() == parts(w).bannerMovie()) {
        if (parts(w).bannerArea()->height() != parts(w).animatedBanner()->height() + 10)
            return "gif with a panel of the wrong height";
        return QString("gif:%1").arg(parts(w).animatedBanner()->height());
    }
    if (!parts(w).stillBanner()->isHidden() && !parts(w).stillBanner()->pixmap().isNull()) {
        // A still picture must also be shown at the pixmap's exact size, so a label that stretches
        // or crops it is reported.
        if (parts(w).bannerArea()->height() != parts(w).stillBanner()->pixmap().height() + 10 ||
            parts(w).stillBanner()->size() != parts(w).stillBanner()->pixmap().size())
            return "picture with the wrong size";
        return QString("picture:%1").arg(parts(w).stillBanner()->pixmap().height());
    }
    // With no picture shown, the area must keep the 65-pixel height of the form's empty banner to
    // count as "design".
    return parts(w).bannerArea()->height() == 65 ? "design" : "empty banner of another height";
}

bool handCursor(const MainWindow& w)
{
    // True only when both the still and the animated banner labels show the pointing hand; one of
    // them alone gives false.
    return parts(w).stillBanner()->cursor().shape() == Qt::PointingHandCursor &&
           parts(w).animatedBanner()->cursor().shape() == Qt::PointingHandCursor;
}

// What each link label shows when the program folder holds no branding file at all.
const QString Google = "Google|http://www.google.com/";

// A one-frame GIF of any size whose picture data ends at once: tiny on disk,
// width x height once decoded.
QByteArray blankGif(int width, int height)
{
    // Writes a number as two bytes, low byte first: 4100 gives 0x04 then 0x10.
    const auto le16 = [](int v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); };
    // The same four size bytes go in twice, in the header and again in the image block, so the
    // decoded frame has the requested size while the file stays a few dozen bytes.
    const QByteArray size = le16(width) + le16(height);
    return "GIF89a" + size + QByteArray("\x80\x00\x00\xff\xff\xff\x00\x00\x00", 9) +
           QByteArray("\x2c\x00\x00\x00\x00", 5) + size + QByteArray("\x00\x02\x01\x2c\x00\x3b", 6);
}

} // namespace

class TestBranding final : public QObject {
    Q_OBJECT
private slots:
    // Seed 1 makes each random choice among banner and link candidates repeat from run to run; the
    // case clears it once all tests are done.
    void initTestCase() { setBrandingSeed(1); }
    void cleanupTestCase() { setBrandingSeed(std::nullopt); }
    void cleanup()
    {
        // The skin and icon tests change the whole application; without this reset the next test
        // would start skinned or with an icon already set.
        applyStyleSheet(builtInStyleSheet());
        QApplication::setWindowIcon(QIcon());
    }

    // Per row: whether dbconfig.dat exists, its key lines, the stored files as writeBrandingFile
    // entries, then what the window must show and what branding() must hold.
    void brandingFolder_data()
    {
        QTest::addColumn<bool>("hasConfig");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<bool>("hand");
        QTest::addColumn<QString>("link1");
        QTest::addColumn<QString>("link2");
        QTest::addColumn<QByteArray>("affiliate");

        const QStringList none;
        // Without dbconfig.dat the caption has no version, the banner keeps the form's design,
        // both labels show Google and there is no affiliate id.
        QTest::newRow("no branding file")
            << false << QByteArray() << QStringList{"dbimg1.dat=png:100x60"} << "Keyword Zanthe"
            << "design" << false << Google << Google << QByteArray();
        // A config with no keys already adds " v1.00" to the caption, hides the banner and empties
        // both links instead of falling back to Google.
        QTest::newRow("file without keys")
            << true << QByteArray() << QStringList{"dbimg1.dat=png:100x60"}
            << "Keyword Zanthe v1.00"
            << "hidden" << false << "|"
            << "|" << QByteArray();
        // The only link given is Link2, yet it fills the first label and the second stays empty;
        // the banner URL gives the hand cursor, and the link name keeps its comma.
        QTest::newRow("60-pixel banner, one link")
            << true
            << QByteArray("AppName=Acme Research\r\nAfiliateID=abc\r\n"
                          "BannerPath1=images\\top.png\r\nBannerURL1=http://127.0.0.1:1/top\r\n"
                          "Link2URL=http://127.0.0.1:1/two\r\nLink2Name=Two, and more\r\n")
            << QStringList{"dbimg1.dat=png:200x60"} << "Acme Research v1.00"
            << "picture:60" << true << "Two, and more|http://127.0.0.1:1/two"
            << "|" << QByteArray("abc");
        // BannerURL1 without its path makes no candidate, so the BannerPath2 entry is candidate 1
        // and reads dbimg1.dat (80x30, so height 30); its own URL is unset, so there is no hand
        // cursor.
        QTest::newRow("BannerURL without its BannerPath")
            << true << QByteArray("BannerURL1=http://127.0.0.1:1/one\r\nBannerPath2=b.bmp\r\n")
            << QStringList{"dbimg1.dat=bmp:80x30", "dbimg2.dat=png:80x50"} << "Keyword Zanthe v1.00"
            << "picture:30" << false << "|"
            << "|" << QByteArray();
        // Folders in the path and an upper-case extension still show the stored jpg at its height
        // of 45.
        QTest::newRow("jpg path with folders, upper case")
            << true << QByteArray("BannerPath1=C:\\art\\Top.JPG\r\n")
            << QStringList{"dbimg1.dat=jpg:50x45"} << "Keyword Zanthe v1.00"
            << "picture:45" << false << "|"
            << "|" << QByteArray();
        QTest::newRow("ico banner") << true << QByteArray("BannerPath1=logo.ico\r\n")
                                    << QStringList{"dbimg1.dat=ico:32x32"} << "Keyword Zanthe v1.00"
                                    << "picture:32" << false << "|"
                                    << "|" << QByteArray();
        // The mixed-case name plays the two-frame GIF from gifBytes(), whose height is 10.
        QTest::newRow("GIF name in mixed case")
            << true << QByteArray("BannerPath1=images\\Top.GiF\r\n")
            << QStringList{"dbimg1.dat=gif"} << "Keyword Zanthe v1.00"
            << "gif:10" << false << "|"
            << "|" << QByteArray();
        // Though the name ends in .bmp, this name over GIF data plays as the animation, and
        // BannerURL1 gives the hand cursor.
        QTest::newRow("a.gif.bmp goes to the animation")
            << true << QByteArray("BannerPath1=a.gif.bmp\r\nBannerURL1=http://127.0.0.1:1/g\r\n")
            << QStringList{"dbimg1.dat=gif"} << "Keyword Zanthe v1.00"
            << "gif:10" << true << "|"
            << "|" << QByteArray();
        // A file already carries the banner path's name with a 20-pixel picture; the banner still
        // shows dbimg1.dat's 60 pixels, and the snapshot checks show top.png untouched.
        QTest::newRow("working name already taken")
            << true << QByteArray("BannerPath1=top.png\r\n")
            << QStringList{"dbimg1.dat=png:90x60", "top.png=png:90x20"} << "Keyword Zanthe v1.00"
            << "picture:60" << false << "|"
            << "|" << QByteArray();
        // The unreadable stored picture only hides the banner; Link1 still fills the first label.
        QTest::newRow("corrupt picture, links still set")
            << true
            << QByteArray(
                   "BannerPath1=x.png\r\nLink1URL=http://127.0.0.1:1/l1\r\nLink1Name=One\r\n")
            << QStringList{"dbimg1.dat=garbage"} << "Keyword Zanthe v1.00"
            << "hidden" << false << "One|http://127.0.0.1:1/l1"
            << "|" << QByteArray();
        // A .gif name over PNG data hides the banner rather than showing the PNG.
        QTest::newRow("GIF name over other picture data")
            << true << QByteArray("BannerPath1=x.gif\r\n") << QStringList{"dbimg1.dat=png:40x20"}
            << "Keyword Zanthe v1.00"
            << "hidden" << false << "|"
            << "|" << QByteArray();
        // A .wmf banner path hides the banner although dbimg1.dat holds a readable PNG.
        QTest::newRow("metafile cannot be read")
            << true << QByteArray("BannerPath1=x.wmf\r\n") << QStringList{"dbimg1.dat=png:40x20"}
            << "Keyword Zanthe v1.00"
            << "hidden" << false << "|"
            << "|" << QByteArray();
        // With no dbimg1.dat the banner hides, yet bannerUrl stays set and both banner labels
        // still get the hand cursor.
        QTest::newRow("stored picture missing, address kept")
            << true << QByteArray("BannerPath1=x.png\r\nBannerURL1=http://127.0.0.1:1/x\r\n")
            << none << "Keyword Zanthe v1.00"
            << "hidden" << true << "|"
            << "|" << QByteArray();
        // Link1Name without a URL makes no link; Link3URL without a name does, and shows with
        // empty text in the first label.
        QTest::newRow("link URL without Name, Name without URL")
            << true << QByteArray("Link1Name=orphan\r\nLink3URL=http://127.0.0.1:1/l3\r\n") << none
            << "Keyword Zanthe v1.00"
            << "hidden" << false << "|http://127.0.0.1:1/l3"
            << "|" << QByteArray();
        // Lines starting with ; or # are skipped, key names match in any letter case, spaces
        // around names and values are dropped, and an empty AppName falls back to the default
        // caption.
        QTest::newRow("names in other case, comments, blanks, empty AppName")
            << true
            << QByteArray("; made by hand\r\n# AppName=Commented\r\nappname = \r\n"
                          "  AFILIATEID  =  id-7 \r\n")
            << none << "Keyword Zanthe v1.00"
            << "hidden" << false << "|"
            << "|" << QByteArray("id-7");
    }

    void brandingFolder()
    {
        QFETCH(bool, hasConfig);
        QFETCH(QByteArray, keys);
        QFETCH(QStringList, files);
        QFETCH(QString, caption);
        QFETCH(QString, banner);
        QFETCH(bool, hand);
        QFETCH(QString, link1);
        QFETCH(QString, link2);
        QFETCH(QByteArray, affiliate);

        BrandingFolder folder;
        if (hasConfig)
            folder.writeConfig(keys);
        for (const QString& entry : files)
            writeBrandingFile(folder, entry);
        // Taken before the window exists and compared while it lives and again after it is
        // destroyed.
        const auto before = folder.snapshot();
        {
            MainWindow w;
            QCOMPARE(w.windowTitle(), caption);
            QCOMPARE(bannerOf(w), banner);
            QCOMPARE(handCursor(w), hand);
            QCOMPARE(linkOf(parts(w).link1Label()), link1);
            QCOMPARE(linkOf(parts(w).link2Label()), link2);
            QCOMPARE(w.branding().affiliateId, affiliate);
            // Without a config the Google links are only shown, and link1Url and link1Name stay
            // empty; with one, they equal the two halves of the expected label string.
            QCOMPARE(w.branding().link1Url,
                     hasConfig ? link1.section('|', 1).toLatin1() : QByteArray());
            QCOMPARE(w.branding().link1Name,
                     hasConfig ? link1.section('|', 0, 0).toLatin1() : QByteArray());
            // An animation must be playing and must hold both frames of the GIF.
            if (banner.startsWith("gif")) {
                QCOMPARE(parts(w).bannerMovie()->state(), QMovie::Running);
                QCOMPARE(parts(w).bannerMovie()->frameCount(), 2);
            }
            QCOMPARE(folder.snapshot(), before); // nothing renamed or written meanwhile
        }
        // After destruction nothing may be left behind or put back under another name either.
        QCOMPARE(folder.snapshot(), before);
    }

    // BannerPath1 unset: the BannerPath2 entry is candidate 1 and reads
    // dbimg1.dat, the BannerPath3 entry reads dbimg2.dat, dbimg3.dat never.
    void candidatePositionPicksStoredPicture()
    {
        BrandingFolder folder;
        folder.writeConfig("BannerPath2=two.png\r\nBannerURL2=http://127.0.0.1:1/2\r\n"
                           "BannerPath3=three.png\r\n");
        writeBrandingFile(folder, "dbimg1.dat=png:60x30");
        writeBrandingFile(folder, "dbimg2.dat=png:60x50");
        writeBrandingFile(folder, "dbimg3.dat=png:60x70");
        const QMap<QByteArray, QString> expected{{"two.png", "picture:30"},
                                                 {"three.png", "picture:50"}};
        QSet<QByteArray> seen;
        // Twelve seeds, each picking one of the two candidates; the set check after the loop needs
        // both to appear at least once.
        for (quint32 seed = 0; seed < 12; ++seed) {
            setBrandingSeed(seed);
            MainWindow w;
            QVERIFY(expected.contains(w.branding().bannerImagePath));
            QCOMPARE(bannerOf(w), expected.value(w.branding().bannerImagePath));
            // Only the BannerPath2 entry has a URL, so the address and the hand cursor follow
            // whichever candidate was picked.
            QCOMPARE(w.branding().bannerUrl, w.branding().bannerImagePath == "two.png"
                                                 ? QByteArray("http://127.0.0.1:1/2")
                                                 : "");
            QCOMPARE(handCursor(w), !w.branding().bannerUrl.isEmpty());
            seen << w.branding().bannerImagePath;
        }
        // Restores the seed that initTestCase set, so later tests see the same choices.
        setBrandingSeed(1);
        QCOMPARE(seen.size(), 2);
    }

    // With two candidates both must be shown every time; with four, the twelve seeds together must
    // show every one.
    void linkLabelsShowTwoDifferentCandidates_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("two") << 2;
        QTest::newRow("four") << 4;
    }

    void linkLabelsShowTwoDifferentCandidates()
    {
        QFETCH(int, count);
        BrandingFolder folder;
        QByteArray keys;
        QSet<QString> candidates;
        for (int i = 1; i <= count; ++i) {
            const QByteArray n = QByteArray::number(i);
            keys += "Link" + n + "URL=http://127.0.0.1:1/" + n + "\r\nLink" + n + "Name=Site " + n +
                    "\r\n";
            candidates << QString("Site %1|http://127.0.0.1:1/%1").arg(i);
        }
        folder.writeConfig(keys);
        QSet<QString> shown;
        for (quint32 seed = 0; seed < 12; ++seed) {
            setBrandingSeed(seed);
            MainWindow w;
            const QString left = linkOf(parts(w).link1Label());
            const QString right = linkOf(parts(w).link2Label());
            QVERIFY2(candidates.contains(left) && candidates.contains(right), qPrintable(left));
            // The two labels never show the same candidate.
            QVERIFY(left != right);
            // Each label must match the name and URL recorded in branding() for its slot.
            QCOMPARE(left, QString("%1|%2").arg(QString(w.branding().link1Name),
                                                QString(w.branding().link1Url)));
            QCOMPARE(right, QString("%1|%2").arg(QString(w.branding().link2Name),
                                                 QString(w.branding().link2Url)));
            shown << left << right;
        }
        setBrandingSeed(1);
        QCOMPARE(shown, candidates);
    }

    void skin_data()
    {
        QTest::addColumn<bool>("hasConfig");
        QTest::addColumn<QByteArray>("skin");
        QTest::addColumn<bool>("applied");
        // The sheet paints the bottom panel in one known colour, so a single pixel shows whether
        // it was applied.
        const QByteArray sheet = "QFrame#bsSkinPanel4 { background: rgb(200, 30, 20); }";
        QTest::newRow("plain") << true << sheet << true;
        // qCompress output is accepted as well as plain text.
        QTest::newRow("compressed") << true << qCompress(sheet) << true;
        // Unreadable bytes and a compressed block whose stated unpacked size is huge are both
        // refused, leaving the built-in sheet in place.
        QTest::newRow("unreadable") << true << QByteArray("\xff\xfe\0\x01garbage", 11) << false;
        QTest::newRow("claims 4 GB unpacked")
            << true << QByteArray("\xF8\xF8\xF8\xF8\xF8\x00", 6) << false;
        // dbskin.dat on its own, without dbconfig.dat, is ignored.
        QTest::newRow("no branding file") << false << sheet << false;
    }

    void skin()
    {
        QFETCH(bool, hasConfig);
        QFETCH(QByteArray, skin);
        QFETCH(bool, applied);
        BrandingFolder folder;
        if (hasConfig)
            folder.writeConfig({});
        folder.write("dbskin.dat", skin);
        MainWindow w;
        // Shown and exposed first so the bottom bar can be grabbed as it is really painted.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The application's sheet differs from the built-in one exactly when the skin was applied.
        QCOMPARE(qApp->styleSheet() == builtInStyleSheet(), !applied);
        // Samples one pixel of the grabbed bottom bar and compares it with the colour the sheet
        // sets.
        const QColor panel = parts(w).bottomBar()->grab().toImage().pixelColor(20, 6);
        QCOMPARE(panel == QColor(200, 30, 20), applied);
    }

    // However large the picture, the banner fits the window and is at most
    // 200 pixels tall, in the picture's own shape; the table keeps its room.
    void largeBannerFitsTheWindow_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QSize>("full");
        // Each row holds the BannerPath value, the stored bytes and the picture's full size before
        // any shrinking.
        QTest::newRow("4100x4100 png")
            << QByteArray("big.png") << zanthe::test::pictureBytes("png", {4100, 4100})
            << QSize(4100, 4100);
        QTest::newRow("4100x4100 jpg")
            << QByteArray("big.jpg") << zanthe::test::pictureBytes("jpeg", {4100, 4100})
            << QSize(4100, 4100);
        QTest::newRow("wider than the window")
            << QByteArray("wide.bmp") << zanthe::test::pictureBytes("bmp", {2000, 100})
            << QSize(2000, 100);
        QTest::newRow("taller than 200")
            << QByteArray("tall.png") << zanthe::test::pictureBytes("png", {120, 600})
            << QSize(120, 600);
        // blankGif keeps a 4100x4100 GIF tiny on disk while it still decodes at full size.
        QTest::newRow("4100x4100 gif")
            << QByteArray("big.gif") << blankGif(4100, 4100) << QSize(4100, 4100);
        QTest::newRow("fits as it is")
            << QByteArray("fits.png") << zanthe::test::pictureBytes("png", {468, 60})
            << QSize(468, 60);
    }
    void largeBannerFitsTheWindow()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, picture);
        QFETCH(QSize, full);
        BrandingFolder folder;
        folder.writeConfig("BannerPath1=" + path + "\r\n");
        folder.write("dbimg1.dat", picture);
        MainWindow w;
        // Width read before show(): this is the width the banner has to fit.
        const int windowWidth = w.width();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(bannerOf(w).startsWith(path.endsWith(".gif") ? "gif:" : "picture:"),
                 qPrintable(bannerOf(w)));
        const QSize shown = path.endsWith(".gif") ? parts(w).animatedBanner()->size()
                                                  : parts(w).stillBanner()->pixmap().size();
        QVERIFY(shown.width() <= windowWidth && shown.height() <= 200);
        // Shrunk only as far as needed, in the picture's shape.
        const double scale =
            std::min({1.0, double(windowWidth) / full.width(), 200.0 / full.height()});
        // Worked example: for 120x600 the scale is min(1, width/120, 200/600) = 1/3 in any window
        // at least 40 wide, giving 40x200; for 468x60 in a window at least 468 wide it is 1 and
        // nothing shrinks. One pixel of slack allows for rounding.
        QVERIFY2(std::abs(shown.width() - full.width() * scale) <= 1 &&
                     std::abs(shown.height() - full.height() * scale) <= 1,
                 qPrintable(QString("%1x%2").arg(shown.width()).arg(shown.height())));
        // The area stays exactly 10 pixels taller than what it shows, as bannerOf requires.
        QCOMPARE(parts(w).bannerArea()->height(), shown.height() + 10);
        // However tall the banner, the table keeps at least 150 pixels.
        QVERIFY2(parts(w).table()->height() >= 150,
                 qPrintable(QString::number(parts(w).table()->height())));
    }

    // An application name of megabytes cannot stop the window system from
    // showing the window.
    // A name far too long for a title is cut; a file over 1 MiB is not
    // read at all (it reads as one without keys), nor is a FIFO, which
    // would block the start.
    void hugeAppNameIsCut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        // The file holds 1,000,000 + 8 + 2 + 11 = 1,000,021 bytes, under 1 MiB (1,048,576), so it
        // is read and the title is cut to 250 characters plus " v1.00".
        QTest::newRow("name of 1000000 bytes") << "name" << QString(250, 'N') + " v1.00";
        // 16 MiB is over the 1 MiB limit, so the file counts as one without keys: default name
        // plus version.
        QTest::newRow("name of 16 MiB") << "huge"
                                        << "Keyword Zanthe v1.00";
        // The FIFO counts as no branding file at all, hence the caption without a version.
        QTest::newRow("FIFO, no branding file") << "fifo"
                                                << "Keyword Zanthe";
    }
    void hugeAppNameIsCut()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        BrandingFolder folder;
        // The test never opens the FIFO for writing, so any reader would wait for ever; mkfifo
        // must succeed for the case to mean anything.
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(folder.path("dbconfig.dat")).constData(), 0600), 0);
        else
            folder.writeConfig(
                "AppName=" + QByteArray(kind == "name" ? 1000000 : 16 * 1024 * 1024, 'N') + "\r\n");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), title);
    }

    // The labels take the size of their text as the skin draws it.
    void linkLabelsFitSkinnedText()
    {
        BrandingFolder folder;
        folder.writeConfig("Link1URL=http://127.0.0.1:1/a\r\nLink1Name=A rather long caption\r\n"
                           "Link2URL=http://127.0.0.1:1/b\r\nLink2Name=Another long caption\r\n");
        // The skin makes the link text larger, so labels sized for the unskinned font would be too
        // narrow.
        folder.write("dbskin.dat", "QLabel[link=\"true\"] { font-size: 15pt; }");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Each label must be at least as wide as its size hint under the skin.
        for (const LinkLabel* label : {parts(w).link1Label(), parts(w).link2Label()})
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    }

    void icon_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("applied");
        // The folders in IconPath do not stop the icon from loading: app.ico in the program folder
        // is used.
        QTest::newRow("path with folders") << QByteArray("IconPath=C:\\icons\\app.ico\r\n")
                                           << QStringList{"app.ico=ico:32x32"} << true;
        QTest::newRow("file missing")
            << QByteArray("IconPath=app.ico\r\n") << QStringList{"other.ico=ico:32x32"} << false;
        QTest::newRow("not an icon")
            << QByteArray("IconPath=app.ico\r\n") << QStringList{"app.ico=garbage"} << false;
        QTest::newRow("no IconPath") << QByteArray() << QStringList{"app.ico=ico:32x32"} << false;
    }

    void icon()
    {
        QFETCH(QByteArray, keys);
        QFETCH(QStringList, files);
        QFETCH(bool, applied);
        BrandingFolder folder;
        folder.writeConfig(keys);
        for (const QString& entry : files)
            writeBrandingFile(folder, entry);
        MainWindow w;
        // The raw value after '=' is kept, trimmed: "IconPath=app.ico\r\n" gives "app.ico". For
        // empty keys indexOf returns -1, so mid(0) of an empty array gives an empty path.
        QCOMPARE(w.branding().appIconPath, keys.mid(keys.indexOf('=') + 1).trimmed());
        QCOMPARE(QApplication::windowIcon().isNull(), !applied);
        if (applied)
            QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(32, 32)));
    }

    // A picture that fails to load stops nothing that comes after it.
    void stepsAfterAFailedPictureStillRun()
    {
        BrandingFolder folder;
        // Each later step has its own key (caption, link, icon), and the skin comes from
        // dbskin.dat.
        folder.writeConfig("AppName=After\r\nBannerPath1=x.jpg\r\nLink1URL=http://127.0.0.1:1/a\r\n"
                           "Link1Name=A\r\nIconPath=app.ico\r\n");
        writeBrandingFile(folder, "dbimg1.dat=garbage");
        writeBrandingFile(folder, "app.ico=ico:16x16");
        const QString sheet = "QWidget#frmMain { background: rgb(1, 2, 3); }";
        folder.write("dbskin.dat", sheet.toLatin1());
        MainWindow w;
        QCOMPARE(w.windowTitle(), QString("After v1.00"));
        // Only the banner fails; the checks below show that caption, link, skin and icon all took
        // effect.
        QVERIFY(parts(w).bannerArea()->isHidden());
        QCOMPARE(linkOf(parts(w).link1Label()), QString("A|http://127.0.0.1:1/a"));
        QCOMPARE(qApp->styleSheet(), sheet);
        QVERIFY(!QApplication::windowIcon().isNull());
    }
};

ZANTHE_TEST(TestBranding)
#include "tst_branding.moc"
