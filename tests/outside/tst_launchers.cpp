/*
 * Checks how the program hands addresses to a browser and how it finds and runs its updater,
 * without starting a real browser. ArgRecorder puts a recording program in a temporary folder, and
 * EnvOverride points BROWSER or PATH at it for one slot, so openInBrowser and browserLauncher find
 * it. The slots cover which addresses may open, how they reach the program, how a BROWSER list and
 * the xdg-open fallback are searched, and what happens when nothing is found. The rest test the
 * pure helpers for addresses, version words, system folders and the updater's path and arguments.
 */
#include "ArgRecorder.h"
#include "TestSupport.h"

#include "outside/Browser.h"
#include "outside/Updater.h"
#include "web/ProgramFolder.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace zanthe;
using zanthe::test::ArgRecorder;

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvOverride final {
public:
    // Notes whether the variable was set before changing it, since qgetenv gives an empty array
    // both when it is unset and when it is set to empty; a null value unsets the variable for the
    // test.
    EnvOverride(const char* name, const QByteArray* value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Puts back the earlier state exactly: the old value if there was one, otherwise no variable.
    // m_name is kept as a pointer, so name must outlive the object, as the string literals passed
    // here do.
    ~EnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestLaunchers final : public QObject {
    Q_OBJECT
private slots:
    // Blanks, shell characters and 8-bit bytes must all arrive as one unchanged argument, so
    // nothing on the way splits or interprets the address.
    void browserGetsAddressAsOneArgument_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("plain") << QByteArray("http://127.0.0.1:1/zanthehelp");
        QTest::newRow("blanks") << QByteArray("http://127.0.0.1:1/a b?q=two words");
        QTest::newRow("shell characters") << QByteArray("http://127.0.0.1:1/?a=1&b=$HOME;`x`|'y'");
        QTest::newRow("8-bit") << QByteArray("http://127.0.0.1:1/caf\xC3\xA9");
    }

    void browserGetsAddressAsOneArgument()
    {
        QFETCH(QByteArray, address);
        QTemporaryDir dir;
        const ArgRecorder browser(dir.path(), "browser");
        // BROWSER holds the recorder's full path, so no PATH search is involved.
        const QByteArray variable = browser.path().toUtf8();
        const EnvOverride env("BROWSER", &variable);

        QVERIFY(openInBrowser(address));
        // The recorded arguments must be a single entry equal to the address read as UTF-8.
        QCOMPARE(browser.waitForArguments(), QStringList{QString::fromUtf8(address)});
    }

    // Only a web address reaches the browser: anything else could be read
    // as an option or open a local file.
    void onlyWebAddressesOpen_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("option") << QByteArray("--version") << false;
        QTest::newRow("short option") << QByteArray("-h") << false;
        QTest::newRow("local file") << QByteArray("file:///etc/passwd") << false;
        QTest::newRow("script") << QByteArray("javascript:alert(1)") << false;
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1:1/") << false;
        QTest::newRow("no scheme") << QByteArray("127.0.0.1:1/page") << false;
        // An http scheme without "//" and a host is refused, so "http:--version" cannot reach the
        // browser as an option.
        QTest::newRow("http without a host") << QByteArray("http:--version") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("https") << QByteArray("https://127.0.0.1:1/") << true;
        // The scheme is compared ignoring case.
        QTest::newRow("scheme in capitals") << QByteArray("HTTP://127.0.0.1:1/") << true;
    }

    void onlyWebAddressesOpen()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const ArgRecorder browser(dir.path(), "browser");
        const QByteArray variable = browser.path().toUtf8();
        const EnvOverride env("BROWSER", &variable);

        QCOMPARE(openInBrowser(address), opens);
        // A refused address must leave the recorder uncalled for 200 ms, so the refusal comes
        // before any program starts.
        if (opens)
            QCOMPARE(browser.waitForArguments(), QStringList{QString::fromUtf8(address)});
        else
            QVERIFY(browser.staysUncalled(200));
    }

    void browserListTakesFirstFound()
    {
        QTemporaryDir dir;
        const ArgRecorder browser(dir.path(), "browser");
        // A colon-separated list holds a missing file, a name found nowhere, then the recorder;
        // browserLauncher skips to the first entry that exists.
        const QByteArray variable =
            dir.filePath("missing").toUtf8() + ":no-such-browser-zz:" + browser.path().toUtf8();
        const EnvOverride env("BROWSER", &variable);
        QCOMPARE(browserLauncher(), browser.path());
        QVERIFY(openInBrowser("http://127.0.0.1:1/"));
        QCOMPARE(browser.waitForArguments(), QStringList{"http://127.0.0.1:1/"});
    }

    void xdgOpenWhenBrowserUnset()
    {
        QTemporaryDir dir;
        const ArgRecorder opener(dir.path(), "xdg-open");
        const QByteArray path = dir.path().toUtf8();
        // With BROWSER unset and PATH only the temporary folder, the recorder named xdg-open is
        // the only launcher left to find.
        const EnvOverride env("BROWSER", nullptr);
        const EnvOverride search("PATH", &path);
        QVERIFY(openInBrowser("http://127.0.0.1:1/x y"));
        QCOMPARE(opener.waitForArguments(), QStringList{"http://127.0.0.1:1/x y"});
    }

    void noLauncherFound_data()
    {
        QTest::addColumn<QString>("browser"); // "-" leaves BROWSER unset
        QTest::newRow("BROWSER names nothing") << "no-such-browser-zz";
        QTest::newRow("BROWSER names a missing path") << "/nonexistent/zz/browser";
        QTest::newRow("not executable") << "plain-file";
        QTest::newRow("no xdg-open on PATH") << "-";
    }

    void noLauncherFound()
    {
        QFETCH(QString, browser);
        QTemporaryDir dir;
        // An empty file made for the "not executable" row: it exists but may not be run.
        QFile plain(dir.filePath("plain-file"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QByteArray variable =
            browser == "plain-file" ? plain.fileName().toUtf8() : browser.toUtf8();
        const QByteArray path = dir.path().toUtf8(); // holds no xdg-open
        const EnvOverride env("BROWSER", browser == "-" ? nullptr : &variable);
        const EnvOverride search("PATH", &path);
        // With no launcher found, browserLauncher is empty and openInBrowser returns false.
        QCOMPARE(browserLauncher(), QString());
        QVERIFY(!openInBrowser("http://127.0.0.1:1/"));
    }

    void makeMoneyAddress()
    {
        // The argument is appended after the site root as it is, blanks and & unescaped; an empty
        // one gives the bare root.
        QCOMPARE(zanthe::makeMoneyAddress({}), QByteArray("http://www.keywordzanthe.com/"));
        QCOMPARE(zanthe::makeMoneyAddress("abc"), QByteArray("http://www.keywordzanthe.com/abc"));
        QCOMPARE(zanthe::makeMoneyAddress("a b&c"),
                 QByteArray("http://www.keywordzanthe.com/a b&c"));
    }

    void versionWord_data()
    {
        QTest::addColumn<float>("version");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("word");
        QTest::newRow("1.0") << 1.0f << "C"
                             << "1";
        QTest::newRow("2.5") << 2.5f << "C"
                             << "2.5";
        // 1.1f is not exact in single precision; the word must still be "1.1", not a longer
        // decimal.
        QTest::newRow("no single precision noise") << 1.1f << "C"
                                                   << "1.1";
        QTest::newRow("2.07") << 2.07f << "C"
                              << "2.07";
        // The decimal separator comes from the default locale, while the next row shows that no
        // group separator is added.
        QTest::newRow("user's separator") << 2.5f << "de_DE"
                                          << "2,5";
        QTest::newRow("no group separator") << 12345.0f << "en_US"
                                            << "12345";
    }

    void versionWord()
    {
        QFETCH(float, version);
        QFETCH(QString, locale);
        QFETCH(QString, word);
        // The old default is put back before comparing, so a failing compare cannot leave the test
        // locale set for later slots.
        const QLocale old;
        QLocale::setDefault(QLocale(locale));
        const QString got = zanthe::versionWord(version);
        QLocale::setDefault(old);
        QCOMPARE(got, word);
        // The word reads back as the very number.
        bool ok = false;
        // Reading the word back in the same locale must give the very same float.
        QCOMPARE(QLocale(locale).toFloat(got, &ok), version);
        QVERIFY(ok);
    }

    void systemFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("system");
        // Paths under /usr or /opt count as system folders; the prefix must be a whole folder
        // name, as the /usrlocal row shows, and a scratch folder or an empty string does not
        // count.
        QTest::newRow("/usr/bin") << "/usr/bin/" << true;
        QTest::newRow("/usr/lib/keyword-zanthe") << "/usr/lib/keyword-zanthe" << true;
        QTest::newRow("/opt") << "/opt/keyword-zanthe/" << true;
        QTest::newRow("/usrlocal is not /usr") << "/usrlocal/bin/" << false;
        QTest::newRow("a home folder") << "/home/someone/keyword-zanthe/" << false;
        QTest::newRow("a scratch folder") << QDir::tempPath() << false;
        QTest::newRow("nothing") << "" << false;
    }

    void systemFolders()
    {
        QFETCH(QString, folder);
        QFETCH(bool, system);
        QCOMPARE(isSystemFolder(folder), system);
    }

    // A link from a user's folder into /usr is still the package's copy.
    void linkIntoSystemFolder()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("program");
        // The check resolves symbolic links before deciding, so a link to /usr/bin inside a
        // scratch folder counts.
        QVERIFY(QFile::link("/usr/bin", link));
        QVERIFY(isSystemFolder(link + '/'));
    }

    void updaterWords()
    {
        QTemporaryDir dir;
        // The program folder is cleared right after the call, before any compare, so a failure
        // cannot leave it set for later slots.
        setProgramFolder(dir.path());
        const QString path = updaterPath();
        setProgramFolder({});
        // The updater lives in the program folder under the name Updater; its arguments are a
        // fixed list not tied to that folder.
        QCOMPARE(path, dir.path() + "/Updater");
        QCOMPARE(
            updaterArguments(),
            (QStringList{"http://www.keywordzanthe.com/liveupdate/keyword_zanthe/", "1", "A"}));
    }
};

ZANTHE_TEST(TestLaunchers)
#include "tst_launchers.moc"
