/*
 * Checks IniFile::parse and readIniFile by asking for one key in the Settings section. Each data
 * row gives raw text, a key, whether the key should be found, and the value expected. The rows fix
 * the parsing rules: names match without case; blanks around names and = are trimmed; only the
 * first = splits a line; whole-line comments start with ; or #; paired quotes are dropped; only
 * the first section of a name is searched; and the first key of a name wins. readsFile writes a
 * real file and checks that a missing file reports failure with nothing found.
 */
#include "TestSupport.h"

#include "util/IniFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zanthe;

class TestIniFile final : public QObject {
    Q_OBJECT
private slots:
    // Each row asks about one key in Settings. When found is false the value column is unused,
    // because the lookup must return the fallback.
    void lookup_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("value");

        QTest::newRow("plain") << QByteArray("[Settings]\nAppName=Acme\n") << QByteArray("AppName")
                               << true << QByteArray("Acme");
        // Section and key names compare without case, while the value keeps its own case.
        QTest::newRow("names without case") << QByteArray("[SETTINGS]\nappname=Acme\n")
                                            << QByteArray("AppName") << true << QByteArray("Acme");
        QTest::newRow("blanks around names and =")
            << QByteArray("  [ Settings ]  \n\t AppName \t=   Acme Tools  \n")
            << QByteArray("AppName") << true << QByteArray("Acme Tools");
        QTest::newRow("commas stay one text")
            << QByteArray("[Settings]\nLink1Name=Cheap, fast, good\n") << QByteArray("Link1Name")
            << true << QByteArray("Cheap, fast, good");
        // Only the first = separates name from value, so later ones stay in the value.
        QTest::newRow("= inside the value")
            << QByteArray("[Settings]\nLink1URL=http://127.0.0.1/?a=1&b=2\n")
            << QByteArray("Link1URL") << true << QByteArray("http://127.0.0.1/?a=1&b=2");
        QTest::newRow("comment lines")
            << QByteArray("[Settings]\n; AppName=One\n# AppName=Two\nAppName=Three\n")
            << QByteArray("AppName") << true << QByteArray("Three");
        // A ; starts a comment only at the start of a line. Inside a value it is plain text, with
        // the blanks around it.
        QTest::newRow("; later in a line is text")
            << QByteArray("[Settings]\nAppName=a ; b\n") << QByteArray("AppName") << true
            << QByteArray("a ; b");
        // Matching double quotes are removed but the blanks inside them stay, although unquoted
        // blanks at the ends would be trimmed.
        QTest::newRow("quotes dropped") << QByteArray("[Settings]\nAppName=\"  Acme  \"\n")
                                        << QByteArray("AppName") << true << QByteArray("  Acme  ");
        QTest::newRow("unpaired quote kept")
            << QByteArray("[Settings]\nAppName='Acme\n") << QByteArray("AppName") << true
            << QByteArray("'Acme");
        // An empty value still counts as present, so contains is true and value returns the empty
        // text instead of the fallback.
        QTest::newRow("empty value is found") << QByteArray("[Settings]\nAppName=\n")
                                              << QByteArray("AppName") << true << QByteArray();
        QTest::newRow("other section") << QByteArray("[Other]\nAppName=X\n[Settings]\nK=1\n")
                                       << QByteArray("AppName") << false << QByteArray();
        QTest::newRow("before any section") << QByteArray("AppName=X\n[Settings]\n")
                                            << QByteArray("AppName") << false << QByteArray();
        QTest::newRow("first key wins") << QByteArray("[Settings]\nAppName=A\nappname=B\n")
                                        << QByteArray("AppName") << true << QByteArray("A");
        // After the first Settings section ends, a later section of the same name is not searched,
        // even with other case, so B is absent.
        QTest::newRow("repeated section not searched")
            << QByteArray("[Settings]\nA=1\n[Other]\n[settings]\nB=2\n") << QByteArray("B") << false
            << QByteArray();
        // A lone CR also ends a line, so B=2 is a line of its own.
        QTest::newRow("CR LF and lone CR") << QByteArray("[Settings]\r\nA=1\rB=2\r\n")
                                           << QByteArray("B") << true << QByteArray("2");
        // The byte order mark before the first header is passed over, so the header is still
        // recognised.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Settings]\nA=1\n")
                                         << QByteArray("A") << true << QByteArray("1");
        // A line with no = inside the section is skipped and does not stop the search.
        QTest::newRow("line without =") << QByteArray("[Settings]\njust words\nA=1\n")
                                        << QByteArray("A") << true << QByteArray("1");
        // Bytes above 127 pass through unchanged, because values are raw bytes.
        QTest::newRow("8-bit bytes kept")
            << QByteArray("[Settings]\nAppName=Caf\xE9 Zanthe\n") << QByteArray("AppName") << true
            << QByteArray("Caf\xE9 Zanthe");
    }

    void lookup()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(bool, found);
        QFETCH(QByteArray, value);
        // The fallback lets a missing key be told apart from an empty value: only a missing key
        // yields it.
        const IniFile ini = IniFile::parse(text);
        QCOMPARE(ini.contains("Settings", key), found);
        QCOMPARE(ini.value("Settings", key, "fallback"), found ? value : QByteArray("fallback"));
    }

    void readsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("dbconfig.dat");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\r\nAppName=Acme\r\n");
        file.close();

        // The file has CR LF breaks and is read with differently cased names, which combines the
        // line-end and case rules on a real read.
        const IniReadResult read = readIniFile(path);
        QVERIFY(read.ok());
        QCOMPARE(read.ini.value("settings", "APPNAME"), QByteArray("Acme"));

        // A file that does not exist makes ok() false and leaves ini empty, so every lookup fails.
        const IniReadResult missing = readIniFile(dir.filePath("none.dat"));
        QVERIFY(!missing.ok());
        QVERIFY(!missing.ini.contains("Settings", "AppName"));
    }
};

ZANTHE_TEST(TestIniFile)
#include "tst_inifile.moc"
