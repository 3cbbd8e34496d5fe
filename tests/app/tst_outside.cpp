/*
 * Checks what the main window starts or opens outside itself: the help and Make Money pages,
 * banner and link clicks, and the updater hand-off. Browser launches are caught by pointing
 * BROWSER at an ArgRecorder program in a temporary folder, set in initTestCase and restored in
 * cleanupTestCase, with init clearing its record before each slot. Link labels go through the
 * desktop URL handler instead, which UrlCatcher takes over while it exists. Each slot writes its
 * settings into a BrandingFolder before building the window and reads shown messages back from the
 * window's message history.
 */
#include "ArgRecorder.h"
#include "BrandingFolder.h"
#include "ModalScript.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/MainWindow.h"
#include "dialogs/MessageBox.h"
#include "outside/BrandingConfig.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace zanthe;
using zanthe::test::ArgRecorder;
using zanthe::test::BrandingFolder;
using zanthe::test::MessageAnswerer;
using zanthe::test::parts;

namespace {

// Receives what the desktop's URL handler is asked to open: web addresses,
// local files and addresses without a scheme.
class UrlCatcher final : public QObject {
    Q_OBJECT
    const QStringList m_schemes{"http", "https", "file", ""};

public:
    // Registers this object for http, https, file and the empty scheme, so
    // QDesktopServices::openUrl calls open() instead of the desktop; the slot is named by string,
    // so renaming open stops the catch without a compile error.
    UrlCatcher()
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Unregisters every scheme again, so the desktop's own handlers return once the catcher goes
    // out of scope.
    ~UrlCatcher() override
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Each URL in the order the window asked to open it.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

const QString UpdateWarning =
    "The updater module is missing. Please reinstall again the current version!";
// The line break is written as \n\r and the shown text is compared exactly, so it must match
// character for character.
const QString UpdateQuestion = "To update your software the application will close to\n\r"
                               "replace some files. Do you want to update now?";

} // namespace

class TestOutside final : public QObject {
    Q_OBJECT
    QTemporaryDir m_tools; // the stand-in browser lives outside the program folder
    // Declared after m_tools because members are built in declaration order, so the temporary
    // folder exists when the recorder is made in it.
    ArgRecorder m_browser{m_tools.path(), "browser"};
    QByteArray m_oldBrowser;

private slots:
    void initTestCase()
    {
        m_oldBrowser = qgetenv("BROWSER");
        qputenv("BROWSER", m_browser.path().toUtf8());
        setBrandingSeed(1);
    }
    void cleanupTestCase()
    {
        qputenv("BROWSER", m_oldBrowser);
        // Clears the seed set in initTestCase.
        setBrandingSeed(std::nullopt);
    }
    // Clears the recorded launch so each slot sees only its own.
    void init() { m_browser.reset(); }

    void helpOpensHelpPage_data()
    {
        QTest::addColumn<bool>("branded");
        QTest::newRow("without branding") << false;
        QTest::newRow("with branding") << true;
    }

    void helpOpensHelpPage()
    {
        QFETCH(bool, branded);
        BrandingFolder folder;
        // The help address must stay the same even with an AfiliateID set.
        if (branded)
            folder.writeConfig("AppName=Acme\r\nAfiliateID=abc\r\n");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(parts(w).helpButton(), Qt::LeftButton);
        QCOMPARE(m_browser.waitForArguments(),
                 QStringList{"http://www.keywordzanthe.com/zanthehelp"});
    }

    void makeMoney_data()
    {
        QTest::addColumn<bool>("branded");
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QString>("address");
        QTest::newRow("no branding file")
            << false << QByteArray() << "http://www.keywordzanthe.com/";
        // An empty id leaves the bare site address.
        QTest::newRow("empty id") << true << QByteArray("AfiliateID=\r\n")
                                  << "http://www.keywordzanthe.com/";
        // The id is appended verbatim; the next row shows blanks and & are not percent-encoded.
        QTest::newRow("id appended as is")
            << true << QByteArray("AfiliateID=abc\r\n") << "http://www.keywordzanthe.com/abc";
        QTest::newRow("id with blank and &")
            << true << QByteArray("AfiliateID=a b&c\r\n") << "http://www.keywordzanthe.com/a b&c";
    }

    void makeMoney()
    {
        QFETCH(bool, branded);
        QFETCH(QByteArray, keys);
        QFETCH(QString, address);
        BrandingFolder folder;
        if (branded)
            folder.writeConfig(keys);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(parts(w).makeMoneyButton(), Qt::LeftButton);
        QCOMPARE(m_browser.waitForArguments(), QStringList{address});
    }

    void bannerClick_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("address"); // empty: nothing may start
        QTest::newRow("picture with address")
            << QByteArray("BannerPath1=top.png\r\nBannerURL1=http://127.0.0.1:1/offer\r\n")
            << "png:120x40"
            << "http://127.0.0.1:1/offer";
        // The address, blanks and all, must reach the launcher as a single argument.
        QTest::newRow("address with blanks is one argument")
            << QByteArray(
                   "BannerPath1=top.png\r\nBannerURL1=http://127.0.0.1:1/big offer?a=1 2\r\n")
            << "png:120x40"
            << "http://127.0.0.1:1/big offer?a=1 2";
        QTest::newRow("gif with address")
            << QByteArray("BannerPath1=top.gif\r\nBannerURL1=http://127.0.0.1:1/moving\r\n")
            << "gif"
            << "http://127.0.0.1:1/moving";
        QTest::newRow("picture without address")
            << QByteArray("BannerPath1=top.png\r\n") << "png:120x40" << QString();
        QTest::newRow("gif without address")
            << QByteArray("BannerPath1=top.gif\r\n") << "gif" << QString();
        // An address starting with -- must start nothing.
        QTest::newRow("address read as an option")
            << QByteArray("BannerPath1=top.png\r\nBannerURL1=--version\r\n") << "png:120x40"
            << QString();
        // A file address must not start the browser either.
        QTest::newRow("local file")
            << QByteArray("BannerPath1=top.png\r\nBannerURL1=file:///etc/passwd\r\n")
            << "png:120x40" << QString();
    }

    void bannerClick()
    {
        QFETCH(QByteArray, keys);
        QFETCH(QString, picture);
        QFETCH(QString, address);
        BrandingFolder folder;
        folder.writeConfig(keys);
        writeBrandingFile(folder, "dbimg1.dat=" + picture);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A gif picture shows in the animated banner and any other in the still one, so the click
        // goes to whichever is visible.
        ClickLabel* banner = picture == "gif" ? parts(w).animatedBanner() : parts(w).stillBanner();
        QVERIFY(banner->isVisible());
        QTest::mouseClick(banner, Qt::LeftButton);
        // An empty expected address means the launcher must stay uncalled.
        if (address.isEmpty())
            QVERIFY(m_browser.staysUncalled());
        else
            QCOMPARE(m_browser.waitForArguments(), QStringList{address});
    }

    void linkLabelsOpenTheirOwnAddress_data()
    {
        QTest::addColumn<QByteArray>("branding"); // empty: no branding file
        QTest::addColumn<QString>("left");        // empty: a click opens nothing
        QTest::addColumn<QString>("right");
        QTest::newRow("form's default") << QByteArray() << "http://www.google.com/"
                                        << "http://www.google.com/";
        QTest::newRow("one link from branding")
            << QByteArray("Link3URL=http://127.0.0.1:1/partner\r\nLink3Name=Partner\r\n")
            << "http://127.0.0.1:1/partner" << QString();
        QTest::newRow("link read as an option")
            << QByteArray("Link3URL=--version\r\nLink3Name=Version\r\n") << QString() << QString();
        QTest::newRow("link to a local file")
            << QByteArray("Link3URL=file:///etc/passwd\r\nLink3Name=Passwords\r\n") << QString()
            << QString();
    }

    void linkLabelsOpenTheirOwnAddress()
    {
        QFETCH(QByteArray, branding);
        QFETCH(QString, left);
        QFETCH(QString, right);
        BrandingFolder folder;
        if (!branding.isEmpty())
            folder.writeConfig(branding);
        // Built before the window so every label click reaches open().
        UrlCatcher catcher;
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(parts(w).link1Label(), Qt::LeftButton);
        QTest::mouseClick(parts(w).link2Label(), Qt::LeftButton);
        QList<QUrl> expected;
        for (const QString& address : {left, right})
            if (!address.isEmpty())
                expected << QUrl(address);
        // Compared in click order, left then right; an empty expected address adds no entry.
        QCOMPARE(catcher.opened, expected);
        QVERIFY(m_browser.staysUncalled(0)); // the labels do not use the launcher
    }

    void updaterMissing_data()
    {
        QTest::addColumn<bool>("folderNamedUpdater");
        QTest::newRow("nothing there") << false;
        QTest::newRow("a folder of that name") << true;
    }

    void updaterMissing()
    {
        QFETCH(bool, folderNamedUpdater);
        BrandingFolder folder;
        // A directory bearing the updater's name must not count as the updater.
        if (folderNamedUpdater)
            QVERIFY(QDir(folder.path()).mkdir("Updater"));
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        MessageAnswerer answers{true};
        QTest::mouseClick(parts(w).checkUpdatesButton(), Qt::LeftButton);
        QCOMPARE(parts(w).messages()->history().size(), 1);
        const MessageBox::Shown shown = parts(w).messages()->history().at(0);
        QCOMPARE(shown.text, UpdateWarning);
        QCOMPARE(shown.kind, MessageBox::Kind::Warning);
        QCOMPARE(shown.buttons, MessageBox::Buttons::Ok);
        QCOMPARE(answers.texts, QStringList{UpdateWarning});
        // After the warning the window stays open.
        QVERIFY(w.isVisible());
    }

    void updateHandOff_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }

    void updateHandOff()
    {
        QFETCH(bool, ok);
        BrandingFolder folder;
        // An ArgRecorder named Updater in the branding folder is what the window starts after OK.
        const ArgRecorder updater(folder.path(), "Updater");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        MessageAnswerer answers{ok};
        QTest::mouseClick(parts(w).checkUpdatesButton(), Qt::LeftButton);

        QCOMPARE(parts(w).messages()->history().size(), 1);
        const MessageBox::Shown shown = parts(w).messages()->history().at(0);
        QCOMPARE(shown.text, UpdateQuestion);
        QCOMPARE(shown.kind, MessageBox::Kind::Information);
        QCOMPARE(shown.buttons, MessageBox::Buttons::OkCancel);
        QCOMPARE(shown.result, ok ? MessageBox::ResultOk : MessageBox::ResultCancel);
        if (ok) {
            // OK hands three arguments to the updater and hides the window.
            QCOMPARE(
                updater.waitForArguments(),
                (QStringList{"http://www.keywordzanthe.com/liveupdate/keyword_zanthe/", "1", "A"}));
            QVERIFY(!w.isVisible());
        } else {
            QVERIFY(updater.staysUncalled());
            QVERIFY(w.isVisible());
        }
    }

    // A packaged copy neither asks to close nor starts an updater.
    void packagedCopyPointsToThePackageManager()
    {
        BrandingFolder folder;
        const ArgRecorder updater(folder.path(), "Updater");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        MessageAnswerer answers{true};
        // Set only around the click and put back right after, so the window built earlier sees the
        // packaged folder only when it checks at click time.
        setProgramFolder(QStringLiteral("/usr/bin/"));
        QTest::mouseClick(parts(w).checkUpdatesButton(), Qt::LeftButton);
        setProgramFolder(folder.path());
        QCOMPARE(parts(w).messages()->history().size(), 1);
        const MessageBox::Shown shown = parts(w).messages()->history().at(0);
        QVERIFY2(shown.text.contains("package manager"), qPrintable(shown.text));
        QCOMPARE(shown.kind, MessageBox::Kind::Information);
        QCOMPARE(shown.buttons, MessageBox::Buttons::Ok);
        QVERIFY(updater.staysUncalled());
        QVERIFY(w.isVisible());
    }

    // The window closes even when the updater cannot be started.
    void updaterThatCannotStart()
    {
        BrandingFolder folder;
        // A file named Updater whose content is no program, so starting it fails.
        folder.write("Updater", "not a program");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        MessageAnswerer answers{true};
        QTest::mouseClick(parts(w).checkUpdatesButton(), Qt::LeftButton);
        QCOMPARE(answers.texts, QStringList{UpdateQuestion});
        // The window hides after OK even though the updater never ran.
        QVERIFY(!w.isVisible());
    }
};

ZANTHE_TEST(TestOutside)
#include "tst_outside.moc"
