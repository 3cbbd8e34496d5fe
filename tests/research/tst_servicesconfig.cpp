#include "TestSupport.h"

#include "research/CountRun.h"
#include "research/ServicesConfig.h"
#include "research/SuggestionRun.h"
#include "util/Secrets.h"
#include "web/PageFetcher.h"
#include "web/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace zanthe;

namespace {

int engineIndex(const QByteArray& section)
{
    const QByteArray s = section.toLower();
    return s == "google" ? 0 : s == "yahoo" ? 1 : 2;
}

// The value a key ends up with, as text, wherever the read put it.
QByteArray resulting(const ServicesRead& read, const QByteArray& section, const QByteArray& key)
{
    const ServicesConfig& s = read.services;
    if (section == "Suggest") {
        if (key == "URL")
            return read.endpoints.suggest;
        if (key == "Format")
            return s.suggest.format == SuggestFormat::OpenSearch ? "opensearch"
                   : s.suggest.format == SuggestFormat::Json     ? "json"
                                                                 : "table";
        if (key == "Path")
            return s.suggest.path;
        if (key == "Expand")
            return QByteArray::number(int(s.suggest.expand));
        if (key == "Depth")
            return QByteArray::number(s.suggest.depth);
        if (key == "MaxRequests")
            return QByteArray::number(s.suggest.maxRequests);
        if (key == "Language")
            return s.suggest.language;
        if (key == "Country")
            return s.suggest.country;
        return s.suggest.key;
    }
    if (section == "Requests") {
        const RequestSettings& r = s.requests;
        if (key == "DelayMs")
            return QByteArray::number(r.pacing.delayMs);
        if (key == "JitterMs")
            return QByteArray::number(r.pacing.jitterMs);
        if (key == "UserAgent")
            return r.userAgent;
        if (key == "TimeoutS")
            return QByteArray::number(r.timeLimitS);
        if (r.proxy.isNone())
            return "none";
        return r.proxy.url();
    }
    const SearchEngine& e = s.engines[engineIndex(section)];
    if (key == "URL")
        return e.url;
    if (key == "Query")
        return e.pathAndKey;
    if (key == "Quote")
        return e.quote;
    if (key == "LeadIn")
        return e.leadIn;
    if (key == "Before")
        return e.beforeCount;
    return e.afterCount;
}

} // namespace

class TestServicesConfig final : public QObject {
    Q_OBJECT
private slots:
    // The values of ${NAME} read by one test are no secrets of the next.
    void cleanup() { Secrets::forgetAll(); }

    // One key per row: the line as a user would write it, whether it is
    // taken, and the value the key ends up with (the built-in one when not).
    void keys_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("good");
        QTest::addColumn<QByteArray>("value");

        const auto row = [](const char* name, const char* section, const char* key,
                            const char* line, bool good, const QByteArray& value) {
            QTest::newRow(name) << QByteArray(section) << QByteArray(key) << QByteArray(line)
                                << good << value;
        };
        row("engine URL", "Msn", "URL", "URL = http://127.0.0.1:8080/bing/", true,
            "http://127.0.0.1:8080/bing");
        row("engine URL https", "Google", "URL", "URL=https://g.example", true,
            "https://g.example");
        row("engine URL not web", "Yahoo", "URL", "URL=ftp://y.example", false,
            "http://search.yahoo.com");
        row("engine URL file", "Google", "URL", "URL=file:///etc/passwd", false,
            "http://www.google.com");
        row("engine URL with query", "Msn", "URL", "URL=http://m.example/?a=1", false,
            "http://search.msn.com");
        row("engine URL with blank", "Msn", "URL", "URL=http://m example", false,
            "http://search.msn.com");
        row("engine URL with user and password", "Google", "URL", "URL=http://me:s3cret@g.example/",
            false, "http://www.google.com");
        row("suggest URL with user", "Suggest", "URL", "URL=https://me@s.example/q?x=1", false,
            "http://freekeywords.wordtracker.com");
        row("query", "Msn", "Query", "Query=/search?format=html&q=", true,
            "/search?format=html&q=");
        row("query without slash", "Msn", "Query", "Query=search?q=", false, "/results.aspx?q=");
        row("query with blank", "Google", "Query", "Query=\"/search?q= \"", false, "/search?q=");
        row("quote", "Google", "Quote", "Quote=%27", true, "%27");
        row("quote empty", "Yahoo", "Quote", "Quote=", true, "");
        row("quote with &", "Yahoo", "Quote", "Quote=%22&x=", false, "%22");
        row("marker keeps quoted blanks", "Yahoo", "Before", "Before=\"of \"", true, "of ");
        row("marker both ends", "Yahoo", "After", "After=\" for \"", true, " for ");
        row("marker with inner quotes", "Msn", "LeadIn", "LeadIn=<span class=\"sb_count\">", true,
            "<span class=\"sb_count\">");
        row("marker empty", "Msn", "After", "After=", false, "</span>");
        row("marker quoted empty", "Google", "LeadIn", "LeadIn=\"\"", false,
            "<font size=-1>Results");
        row("section name in any case", "Msn", "Before", "Before=About", true, "About");
        row("suggest URL with query", "Suggest", "URL",
            "URL=http://127.0.0.1:9/complete/search?client=x", true,
            "http://127.0.0.1:9/complete/search?client=x");
        row("suggest URL bad", "Suggest", "URL", "URL=127.0.0.1:9/complete", false,
            "http://freekeywords.wordtracker.com");
        row("format opensearch", "Suggest", "Format", "Format=OpenSearch", true, "opensearch");
        row("format table", "Suggest", "Format", "Format=table", true, "table");
        row("format unknown", "Suggest", "Format", "Format=json", false, "table");
        row("format json with a path", "Suggest", "Format", "Path=[].phrase\nFormat=JSON", true,
            "json");
        row("format json, path not a path", "Suggest", "Path", "Path=[].phrase.", false, "");
        row("format unknown word", "Suggest", "Format", "Format=xml", false, "table");
        row("suggest URL with placeholders", "Suggest", "URL",
            "URL=https://s.example/complete?hl={lang}&gl={country}", true,
            "https://s.example/complete?hl={lang}&gl={country}");
        row("expand digits", "Suggest", "Expand", "Expand=Digits", true,
            QByteArray::number(int(SuggestExpand::Digits)));
        row("expand questions", "Suggest", "Expand", "Expand=questions", true,
            QByteArray::number(int(SuggestExpand::Questions)));
        row("expand none", "Suggest", "Expand", "Expand=none", true,
            QByteArray::number(int(SuggestExpand::None)));
        row("expand unknown", "Suggest", "Expand", "Expand=words", false,
            QByteArray::number(int(SuggestExpand::Letters)));
        row("depth 2", "Suggest", "Depth", "Depth=2", true, "2");
        row("depth 3", "Suggest", "Depth", "Depth=3", false, "1");
        row("depth 2 without letters", "Suggest", "Depth", "Expand=digits\nDepth=2", false, "1");
        row("max requests", "Suggest", "MaxRequests", "MaxRequests=40", true, "40");
        row("max requests zero", "Suggest", "MaxRequests", "MaxRequests=0", false, "300");
        row("max requests too many", "Suggest", "MaxRequests", "MaxRequests=10001", false, "300");
        row("language", "Suggest", "Language", "Language=de-AT", true, "de-AT");
        row("language with a blank", "Suggest", "Language", "Language=\"de AT\"", false, "");
        row("country", "Suggest", "Country", "Country=AT", true, "AT");
        row("country with &", "Suggest", "Country", "Country=AT&x=1", false, "");
        row("key", "Suggest", "Key", "Key=query", true, "query");
        row("key with =", "Suggest", "Key", "Key=q=", false, "q");
        row("key empty", "Suggest", "Key", "Key=", false, "q");
        row("delay", "Requests", "DelayMs", "DelayMs=1500", true, "1500");
        row("delay zero", "Requests", "DelayMs", "DelayMs=0", true, "0");
        row("delay negative", "Requests", "DelayMs", "DelayMs=-5", false, "0");
        row("delay with unit", "Requests", "DelayMs", "DelayMs=300ms", false, "0");
        row("delay too long", "Requests", "DelayMs", "DelayMs=99999999999", false, "0");
        row("jitter", "Requests", "JitterMs", "JitterMs=250", true, "250");
        row("jitter fraction", "Requests", "JitterMs", "JitterMs=2.5", false, "0");
        row("proxy http", "Requests", "Proxy", "Proxy=http://127.0.0.1:3128", true,
            "http://127.0.0.1:3128");
        row("proxy socks5", "Requests", "Proxy", "Proxy=socks5://proxy.example:1080/", true,
            "socks5://proxy.example:1080");
        row("proxy https with user", "Requests", "Proxy", "Proxy=https://u:p%40ss@127.0.0.1:8443",
            true, "https://u:p%40ss@127.0.0.1:8443");
        row("proxy socks4a", "Requests", "Proxy", "Proxy=socks4a://127.0.0.1:1080", true,
            "socks4a://127.0.0.1:1080");
        row("proxy socks5h", "Requests", "Proxy", "Proxy=SOCKS5H://127.0.0.1:1080", true,
            "socks5h://127.0.0.1:1080");
        row("proxy empty is none", "Requests", "Proxy", "Proxy=", true, "none");
        row("proxy without port", "Requests", "Proxy", "Proxy=http://127.0.0.1", false, "none");
        row("proxy other scheme", "Requests", "Proxy", "Proxy=ftp://127.0.0.1:1080", false, "none");
        row("time limit", "Requests", "TimeoutS", "TimeoutS=45", true, "45");
        row("time limit zero", "Requests", "TimeoutS", "TimeoutS=0", false, "300");
        row("time limit with unit", "Requests", "TimeoutS", "TimeoutS=45s", false, "300");
        row("proxy with path", "Requests", "Proxy", "Proxy=http://127.0.0.1:3128/x", false, "none");
        row("user agent", "Requests", "UserAgent", "UserAgent=Zanthe/2.0 (X11)", true,
            "Zanthe/2.0 (X11)");
        row("user agent blank", "Requests", "UserAgent", "UserAgent=\"  \"", false,
            DefaultUserAgent);
        row("user agent with a control byte", "Requests", "UserAgent",
            "UserAgent=a\x0b"
            "b",
            false, DefaultUserAgent);
    }
    void keys()
    {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, line);
        QFETCH(bool, good);
        QFETCH(QByteArray, value);
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[" + section.toUpper() + "]\n" + line + "\n"), "services.ini");
        QCOMPARE(resulting(read, section, key), value);
        if (good) {
            QCOMPARE(read.problems, QStringList());
        } else {
            QCOMPARE(read.problems.size(), 1);
            QVERIFY2(read.problems[0].startsWith("services.ini [" + section + "] " + key + ": "),
                     qPrintable(read.problems[0]));
            QVERIFY(read.problems[0].endsWith("the built-in value is used."));
        }
    }

    // An address with credentials is refused with a clear line, and the
    // password never shows in it.
    void credentialsRefusedAndMasked()
    {
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[Msn]\nURL=http://me:s3cret@m.example:81/x\n"), "services.ini");
        QCOMPARE(read.problems,
                 QStringList{"services.ini [Msn] URL: \"http://me:***@m.example:81/x\" holds a "
                             "user name or password, which are not sent; the built-in value is "
                             "used."});
        QCOMPARE(maskedAddress("https://a:b@c.example/d@e"),
                 QByteArray("https://a:***@c.example/d@e"));
        QCOMPARE(maskedAddress("http://a:b:c@h?q=@"), QByteArray("http://a:***@h?q=@"));
        QCOMPARE(maskedAddress("http://h.example/a:b@c"), QByteArray("http://h.example/a:b@c"));
        QVERIFY(!hasCredentials("http://h.example/a:b@c"));
        QVERIFY(hasCredentials("http://user@h.example"));
    }

    // A section written twice is named like an unknown key; the first one
    // is the one used.
    void repeatedSection()
    {
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[Requests]\nDelayMs=5\n[msn]\nBefore=x\n[requests]\nDelayMs=9\n"
                           "[REQUESTS]\n[Notes]\n[notes]\n"),
            "services.ini");
        QCOMPARE(read.problems,
                 QStringList({"services.ini [Requests]: a repeated section; the repeat is ignored.",
                              "services.ini [Notes]: a repeated section; the repeat is ignored."}));
        QCOMPARE(read.services.requests.pacing.delayMs, 5);
    }

    // A misspelt key is named, whatever the case of the section; keys in
    // any letter case and sections the file does not use stay quiet.
    void unknownKeys()
    {
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[msn]\nBefor=\"About \"\n[Requests]\ndelayms=5\n[Notes]\nX=1\n"),
            "services.ini");
        QCOMPARE(
            read.problems,
            QStringList{"services.ini [Msn] Befor: not a key of this section; it is ignored."});
        QCOMPARE(read.services.requests.pacing.delayMs, 5);
        QCOMPARE(read.services.engines[2].beforeCount, searchEngines()[2].beforeCount);
    }

    // Each [Suggest NAME] is one more source; one that cannot be asked is
    // named and left out, a bad Format keeps opensearch.
    void namedSources()
    {
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[Suggest Duck]\nURL=https://d.example/ac/?hl={lang}\nFormat=json\n"
                           "Path=[].phrase\nKey=query\n"
                           "[suggest  Bing ]\nURL=http://b.example/osjson\nKeys=q\n"
                           "[Suggest Empty]\nFormat=json\n"
                           "[Suggest Local]\nURL=file:///etc/passwd\n"
                           "[Suggest Table]\nURL=http://t.example\nFormat=table\n"
                           "[SuggestNoBlank]\nURL=http://n.example\n"),
            "services.ini");
        QCOMPARE(read.problems,
                 (QStringList{
                     "services.ini [Suggest Empty]: no URL; the source is not asked.",
                     "services.ini [Suggest Local] URL: \"file:///etc/passwd\" is not an http:// "
                     "or https:// address with a host; the source is not asked.",
                     "services.ini [Suggest Table] Format: \"table\" is neither \"opensearch\" "
                     "nor \"json\"; the built-in value is used.",
                     "services.ini [suggest  Bing] Keys: not a key of this section; it is "
                     "ignored."}));
        const QList<SuggestSource>& sources = read.services.suggest.namedSources;
        QCOMPARE(sources.size(), 3);
        QCOMPARE(sources[0].name, QByteArray("Duck"));
        QCOMPARE(sources[0].url, QByteArray("https://d.example/ac/?hl={lang}"));
        QCOMPARE(sources[0].format, SuggestFormat::Json);
        QCOMPARE(sources[0].path, QByteArray("[].phrase"));
        QCOMPARE(sources[0].key, QByteArray("query"));
        QCOMPARE(sources[1].name, QByteArray("Bing"));
        QCOMPARE(sources[1].format, SuggestFormat::OpenSearch);
        QCOMPARE(sources[1].key, QByteArray("q"));
        QCOMPARE(sources[2].name, QByteArray("Table"));
        QCOMPARE(sources[2].format, SuggestFormat::OpenSearch);
        // [Suggest] itself stays the built-in result table.
        QCOMPARE(read.services.suggest.format, SuggestFormat::Table);
    }

    // [Engine NAME] sections add engines after the built-in three, in file
    // order, each a count column; one that cannot be asked is named and
    // left out.
    void furtherEngines_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArrayList>("added");
        QTest::addColumn<QString>("problem"); // part of the only problem; empty: none
        const auto engine = [](const QByteArray& name, const QByteArray& url = "http://b.example") {
            return "[Engine " + name + "]\nURL=" + url +
                   "\nQuery=/s?q=\nLeadIn=<p>\nBefore=\"of \"\nAfter=\" results\"\n";
        };
        QTest::newRow("one") << engine("Bing") << QByteArrayList{"Bing"} << QString();
        QTest::newRow("two, in file order") << engine("Bing") + engine("Duck Duck")
                                            << QByteArrayList{"Bing", "Duck Duck"} << QString();
        QTest::newRow("no URL") << QByteArray("[Engine Bing]\nQuery=/s?q=\nLeadIn=x\nBefore=a\n"
                                              "After=b\n")
                                << QByteArrayList{}
                                << "[Engine Bing]: no URL; the engine is not asked.";
        QTest::newRow("not a web address")
            << engine("Bing", "ftp://b.example") << QByteArrayList{}
            << "[Engine Bing] URL: \"ftp://b.example\" is not an http:// or https:// address "
               "with a host; the engine is not asked.";
        QTest::newRow("a built-in engine's name")
            << engine("google") << QByteArrayList{}
            << "[Engine google]: another column has this name; the engine is not asked.";
        QTest::newRow("a fixed column's name")
            << engine("Searches") << QByteArrayList{}
            << "[Engine Searches]: another column has this name; the engine is not asked.";
        QTest::newRow("the volume service's column's name")
            << engine("cpc") << QByteArrayList{}
            << "[Engine cpc]: another column has this name; the engine is not asked.";
        QTest::newRow("an unknown key")
            << engine("Bing") + "Colour=red\n"
            << QByteArrayList{"Bing"}
            << "[Engine Bing] Colour: not a key of this section; it is ignored.";
        QByteArray six;
        QByteArrayList five;
        for (int i = 1; i <= 6; ++i) {
            six += engine("E" + QByteArray::number(i));
            if (i <= 5)
                five << "E" + QByteArray::number(i);
        }
        QTest::newRow("more than eight in all")
            << six << five << "[Engine E6]: more than 8 engines; the engine is not asked.";
    }
    void furtherEngines()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArrayList, added);
        QFETCH(QString, problem);
        const ServicesRead read = servicesFromIni(IniFile::parse(ini), "services.ini");
        QStringList problems = read.problems;
        QCOMPARE(problems.size(), problem.isEmpty() ? 0 : 1);
        if (!problem.isEmpty())
            QVERIFY2(problems[0].endsWith(problem), qPrintable(problems[0]));
        QByteArrayList names;
        for (const SearchEngine& e : read.services.engines)
            names << e.name;
        QCOMPARE(names, ColumnSet::builtInEngines() + added);
        QCOMPARE(columnsFor(read.services.engines).engineNames(), names);
        if (!added.isEmpty()) {
            const SearchEngine& first = read.services.engines[3];
            QCOMPARE(first.url, QByteArray("http://b.example"));
            QCOMPARE(first.pathAndKey, QByteArray("/s?q="));
            QCOMPARE(first.quote, QByteArray("%22"));
            QCOMPARE(first.beforeCount, QByteArray("of "));
            QCOMPARE(first.afterCount, QByteArray(" results"));
        }
    }

    // ${NAME} takes the environment variable's value; one unset (or empty)
    // is named, once, and left out; anything else with a "$" stays.
    void variables_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("expanded");
        QTest::addColumn<QByteArrayList>("missing");
        QTest::newRow("set") << QByteArray("/s?key=${ZT_KEY}&q=")
                             << QByteArray("/s?key=kv-one-1&q=") << QByteArrayList{};
        QTest::newRow("several") << QByteArray("${ZT_KEY}:${ZT_OTHER}/${ZT_KEY}")
                                 << QByteArray("kv-one-1:ov two 2/kv-one-1") << QByteArrayList{};
        QTest::newRow("unset, twice") << QByteArray("a${ZT_UNSET}b${ZT_UNSET}${ZT_KEY}")
                                      << QByteArray("abkv-one-1") << QByteArrayList{"ZT_UNSET"};
        QTest::newRow("set but empty")
            << QByteArray("${ZT_EMPTY}") << QByteArray() << QByteArrayList{"ZT_EMPTY"};
        QTest::newRow("not a variable")
            << QByteArray("$ZT_KEY ${1A} ${} ${ZT_KEY") << QByteArray("$ZT_KEY ${1A} ${} ${ZT_KEY")
            << QByteArrayList{};
    }
    void variables()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, expanded);
        QFETCH(QByteArrayList, missing);
        qputenv("ZT_KEY", "kv-one-1");
        qputenv("ZT_OTHER", "ov two 2");
        qputenv("ZT_EMPTY", "");
        qunsetenv("ZT_UNSET");
        QByteArrayList unset;
        QCOMPARE(expandVariables(value, unset), expanded);
        QCOMPARE(unset, missing);
    }

    // A section whose variable is unset is refused, naming the variable and
    // never a value; one whose variables are set sends them.
    void secretsInSections()
    {
        qputenv("ZT_KEY", "Sekr3tValue");
        qunsetenv("ZT_UNSET");
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[Engine Api]\nURL=http://a.example\nQuery=/s?key=${ZT_KEY}&q=\n"
                           "Format=json\nCountPath=total\nHeader=X-Api-Key: ${ZT_KEY}\n"
                           "Header2 = Accept :  application/json \n"
                           "[Engine Gone]\nURL=http://g.example\nQuery=/s?key=${ZT_UNSET}&q=\n"
                           "Format=json\nCountPath=total\n"
                           "[Yahoo]\nHeader=Authorization: Bearer ${ZT_UNSET}\n"
                           "[Suggest Duck]\nURL=http://d.example/ac?k=${ZT_UNSET}\n"
                           "[Suggest Shop]\nURL=http://s.example/ac\nHeader=X-Token: ${ZT_KEY}\n"
                           "[Msn]\nQuery=/s?key=${ZT_KEY} &q=\n"),
            "services.ini");
        QCOMPARE(read.missingVariables, QByteArrayList{"ZT_UNSET"});
        const QStringList expected = {
            "services.ini [Yahoo]: the environment does not set ${ZT_UNSET}; the engine is not "
            "asked.",
            "services.ini [Msn] Query: \"/s?key=*** &q=\" must start with \"/\" and hold no "
            "blanks or \"#\"; the built-in value is used.",
            "services.ini [Engine Gone]: the environment does not set ${ZT_UNSET}; the engine is "
            "not asked.",
            "services.ini [Suggest Duck]: the environment does not set ${ZT_UNSET}; the source is "
            "not asked.",
        };
        QCOMPARE(read.problems, expected);
        const SearchEngines& engines = read.services.engines;
        QCOMPARE(engines.size(), size_t(4));
        QVERIFY(!engines[0].refused && engines[1].refused && !engines[2].refused);
        QCOMPARE(engines[2].pathAndKey, searchEngines()[2].pathAndKey);
        const SearchEngine& api = engines[3];
        QCOMPARE(api.name, QByteArray("Api"));
        QVERIFY(api.json && !api.refused);
        QCOMPARE(api.countPath, QByteArray("total"));
        QCOMPARE(api.pathAndKey, QByteArray("/s?key=Sekr3tValue&q="));
        QCOMPARE(api.headers,
                 (QByteArrayList{"X-Api-Key: Sekr3tValue", "Accept: application/json"}));
        QCOMPARE(read.services.suggest.namedSources.size(), 1);
        QCOMPARE(read.services.suggest.namedSources[0].headers,
                 QByteArrayList{"X-Token: Sekr3tValue"});
        // The window and the command line show every text through the mask.
        QCOMPARE(Secrets::masked(QByteArray("a=Sekr3tValue&b=Sekr3tValue")),
                 QByteArray("a=***&b=***"));
    }

    // A header is "Name: value" on one line: a variable holding a line
    // break (header injection) or a malformed line refuses its engine.
    void headers_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("problem"); // the end of the one problem; empty: none
        QTest::newRow("good") << QByteArray("X-Api-Key: ${ZT_KEY}") << QString();
        QTest::newRow("LF in the variable")
            << QByteArray("X-Api-Key: ${ZT_LF}")
            << "Header: \"X-Api-Key: ***\" holds a line break (CR or LF), which would start a "
               "header of its own; the engine is not asked.";
        QTest::newRow("CR in the variable")
            << QByteArray("X-Api-Key: a${ZT_CR}")
            << "Header: \"X-Api-Key: a***\" holds a line break (CR or LF), which would start "
               "a header of its own; the engine is not asked.";
        QTest::newRow("no colon") << QByteArray("X-Api-Key ${ZT_KEY}")
                                  << "Header: \"X-Api-Key ***\" is not \"Name: value\" with a "
                                     "name of letters, digits or \"-\"; the engine is not asked.";
        QTest::newRow("blank in the name")
            << QByteArray("X Api: 1")
            << "Header: \"X Api: 1\" is not \"Name: value\" with a name of letters, digits or "
               "\"-\"; the engine is not asked.";
    }
    void headers()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, problem);
        qputenv("ZT_KEY", "kv-one-1");
        qputenv("ZT_LF", "k\nX-Evil: 1");
        qputenv("ZT_CR", "\rX-Evil: 1");
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[Engine Api]\nURL=http://a.example\nQuery=/s?q=\nFormat=json\n"
                           "CountPath=n\nHeader=" +
                           header + "\n"),
            "services.ini");
        QCOMPARE(read.problems.size(), problem.isEmpty() ? 0 : 1);
        QCOMPARE(read.services.engines.size(), size_t(problem.isEmpty() ? 4 : 3));
        if (!problem.isEmpty())
            QVERIFY2(read.problems[0].endsWith(problem), qPrintable(read.problems[0]));
    }

    // A key written out in the file is still read, but the problems say to
    // move it to the environment, naming where it is and never the key.
    void literalKeys_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("found");
        QTest::newRow("key parameter")
            << QByteArray("Query") << QByteArray("/s?key=abc123&q=") << "the parameter \"key\"";
        QTest::newRow("api_key in the URL")
            << QByteArray("URL") << QByteArray("http://a.example/x?API_KEY=abc")
            << "the parameter \"api_key\"";
        QTest::newRow("access_token last")
            << QByteArray("Query") << QByteArray("/s?q=&access_token=t0k")
            << "the parameter \"access_token\"";
        QTest::newRow("parameter from the environment")
            << QByteArray("Query") << QByteArray("/s?key=${K}&q=") << QString();
        QTest::newRow("empty parameter")
            << QByteArray("Query") << QByteArray("/s?q=&key=") << QString();
        QTest::newRow("search parameter only")
            << QByteArray("Query") << QByteArray("/search?q=") << QString();
        QTest::newRow("Authorization")
            << QByteArray("Header2") << QByteArray("Authorization: Bearer abc")
            << "the header \"Authorization\"";
        QTest::newRow("a key header")
            << QByteArray("Header") << QByteArray("X-Api-Key: abc") << "the header \"X-Api-Key\"";
        QTest::newRow("Authorization from the environment")
            << QByteArray("Header") << QByteArray("Authorization: Bearer ${T}") << QString();
        QTest::newRow("an ordinary header")
            << QByteArray("Header") << QByteArray("Accept-Language: en") << QString();
        QTest::newRow("not an address key")
            << QByteArray("LeadIn") << QByteArray("?key=abc") << QString();
    }
    void literalKeys()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, found);
        QCOMPARE(literalKeyIn(key, value), found);
    }
    void literalKeyStillRead()
    {
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[Google]\nQuery=/search?key=abc123&q=\n"), "services.ini");
        QCOMPARE(read.problems,
                 QStringList{"services.ini [Google] Query: the parameter \"key\" seems to hold a "
                             "key as it stands; write ${NAME} in its place and set the "
                             "environment variable NAME, so that the key stays out of the "
                             "file."});
        QCOMPARE(read.services.engines[0].pathAndKey, QByteArray("/search?key=abc123&q="));
        QVERIFY(read.missingVariables.isEmpty());
    }

    // Format = json needs a CountPath reaching one value instead of the
    // markers.
    void jsonEngines_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QString>("problem");
        QTest::newRow("good") << QByteArray("Format=JSON\nCountPath=a.b[0].total\n") << QString();
        QTest::newRow("no CountPath") << QByteArray("Format=json\n")
                                      << "[Engine Api]: no CountPath; the engine is not asked.";
        QTest::newRow("a list of values")
            << QByteArray("Format=json\nCountPath=items[].n\n")
            << "[Engine Api] CountPath: \"items[].n\" holds \"[]\", but a count is one value; the "
               "engine is not asked.";
        QTest::newRow("not a path")
            << QByteArray("Format=json\nCountPath=a..b\n")
            << "[Engine Api] CountPath: \"a..b\" is not a path (\".\" without a name at character "
               "2); the engine is not asked.";
        QTest::newRow("another format")
            << QByteArray("Format=xml\nCountPath=n\nLeadIn=a\nBefore=b\nAfter=c\n")
            << "[Engine Api] Format: \"xml\" is neither \"markers\" nor \"json\"; the engine is "
               "not asked.";
    }
    void jsonEngines()
    {
        QFETCH(QByteArray, keys);
        QFETCH(QString, problem);
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[Engine Api]\nURL=http://a.example\nQuery=/s?q=\n" + keys),
            "services.ini");
        // A bad CountPath also leaves Format = json without one: named first.
        QCOMPARE(read.problems.isEmpty(), problem.isEmpty());
        if (!problem.isEmpty()) {
            QVERIFY2(read.problems[0].endsWith(problem), qPrintable(read.problems[0]));
            QCOMPARE(read.services.engines.size(), size_t(3));
            return;
        }
        QVERIFY(read.services.engines.at(3).json);
        QCOMPARE(read.services.engines.at(3).countPath, QByteArray("a.b[0].total"));
    }

    // The first [Volume NAME] is the volume service; its CPC and
    // Competition paths add their columns after the engines'. One that
    // cannot be asked as written is named and left out.
    void volumeService_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("name"); // empty: no service
        QTest::addColumn<QByteArrayList>("extraColumns");
        QTest::addColumn<QString>("problem"); // the end of the only problem; empty: none
        const QByteArray paths = "ItemsPath=tasks[0].result\nKeywordPath=keyword\n"
                                 "VolumePath=search_volume\n";
        const QByteArray post = "[Volume Api]\nURL=https://v.example/live\nBody={\"k\": "
                                "{keywords}}\n" +
                                paths;
        QTest::newRow("POST, volumes only")
            << post << QByteArray("Api") << QByteArrayList{} << QString();
        QTest::newRow("POST with CPC and competition")
            << post + "CpcPath=cpc\nCompetitionPath=competition\n"
            << QByteArray("Api") << QByteArrayList{"CPC", "Competition"} << QString();
        QTest::newRow("GET with {keywords}")
            << "[Volume Api]\nMethod=get\nURL=https://v.example/v?kw={keywords}&c={country}\n" +
                   paths + "CpcPath=cpc\n"
            << QByteArray("Api") << QByteArrayList{"CPC"} << QString();
        QTest::newRow("GET without {keywords}")
            << "[Volume Api]\nMethod=GET\nURL=https://v.example/v\n" + paths << QByteArray()
            << QByteArrayList{}
            << "[Volume Api] URL: a GET names the keywords in its address, but it holds no "
               "{keywords}; the volume service is not asked.";
        QTest::newRow("POST without Body")
            << "[Volume Api]\nURL=https://v.example/v\n" + paths << QByteArray() << QByteArrayList{}
            << "[Volume Api]: no Body; the volume service is not asked.";
        QTest::newRow("batch too large")
            << post + "BatchSize=1001\n"
            << QByteArray() << QByteArrayList{}
            << "[Volume Api] BatchSize: \"1001\" is not a whole number from 1 to 1000; the "
               "volume service is not asked.";
        QTest::newRow("another method")
            << post + "Method=PUT\n"
            << QByteArray() << QByteArrayList{}
            << "[Volume Api] Method: \"PUT\" is neither \"GET\" nor \"POST\"; the volume "
               "service is not asked.";
        QTest::newRow("a list where one value goes")
            << post + "CpcPath=items[].cpc\n"
            << QByteArray() << QByteArrayList{}
            << "[Volume Api] CpcPath: \"items[].cpc\" holds \"[]\", but a count is one value; "
               "the volume service is not asked.";
        QTest::newRow("a second section")
            << post + "[Volume Other]\nURL=https://o.example\n"
            << QByteArray("Api") << QByteArrayList{}
            << "[Volume Other]: only the first [Volume NAME] section is used; this one is "
               "ignored.";
        QTest::newRow("unset key")
            << post + "Header=X-Key: ${ZANTHE_TEST_UNSET_KEY}\n"
            << QByteArray() << QByteArrayList{}
            << "[Volume Api]: the environment does not set ${ZANTHE_TEST_UNSET_KEY}; the volume "
               "service is not asked.";
        QTest::newRow("an unknown key") << post + "Colour=red\n"
                                        << QByteArray("Api") << QByteArrayList{}
                                        << "[Volume Api] Colour: not a key of this section; it "
                                           "is ignored.";
    }
    void volumeService()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, name);
        QFETCH(QByteArrayList, extraColumns);
        QFETCH(QString, problem);
        qunsetenv("ZANTHE_TEST_UNSET_KEY");
        const ServicesRead read = servicesFromIni(IniFile::parse(ini), "services.ini");
        QCOMPARE(read.problems.size(), problem.isEmpty() ? 0 : 1);
        if (!problem.isEmpty())
            QVERIFY2(read.problems[0].endsWith(problem), qPrintable(read.problems[0]));
        QCOMPARE(read.services.volume.name, name);
        const ColumnSet columns = columnsFor(read.services);
        QCOMPARE(columns.headers(), ColumnSet().headers() + extraColumns);
        QCOMPARE(columns.engineNames(), ColumnSet::builtInEngines());
        if (name.isEmpty())
            return;
        QCOMPARE(read.services.volume.batchSize, 100);
        QCOMPARE(read.services.volume.itemsPath, QByteArray("tasks[0].result"));
        QCOMPARE(read.services.volume.post, !ini.contains("Method=get"));
    }

    // Where an engine's answer names its result links, and how many are
    // kept; the default file gathers none. A bad key keeps the engine and
    // costs its links only.
    void linkKeys_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<int>("links");
        QTest::addColumn<bool>("gathers");
        QTest::addColumn<QString>("problem");
        const QByteArray json = "Format=json\nCountPath=total\n";
        const QByteArray markers = "LeadIn=a\nBefore=b\nAfter=c\n";
        QTest::newRow("none asked") << json << 10 << false << QString();
        QTest::newRow("json") << json + "LinksPath=items[].link\nLinks=20\n"
                              << 20 << true << QString();
        QTest::newRow("markers") << markers + "LinkStart=<a href=\"\nLinkEnd=\"\n"
                                 << 10 << true << QString();
        QTest::newRow("Links = 0") << json + "LinksPath=items[].link\nLinks=0\n"
                                   << 0 << false << QString();
        QTest::newRow("too many")
            << json + "LinksPath=items[].link\nLinks=21\n"
            << 10 << true
            << "[Engine Api] Links: \"21\" is not a whole number from 0 to 20; the default of 10 "
               "is used.";
        QTest::newRow("not a path")
            << json + "LinksPath=items[\n"
            << 10 << false << "[Engine Api] LinksPath: \"items[\" is not a path";
        QTest::newRow("a start alone") << markers + "LinkStart=<a href=\"\n"
                                       << 10 << false
                                       << "[Engine Api]: LinkStart and LinkEnd go together; no "
                                          "links are kept.";
        QTest::newRow("markers for json")
            << json + "LinkStart=x\nLinkEnd=y\n"
            << 10 << false
            << "[Engine Api]: LinkStart and LinkEnd go with Format = markers; LinksPath says "
               "where a json answer's links are.";
        QTest::newRow("a path for markers")
            << markers + "LinksPath=items[].link\n"
            << 10 << false
            << "[Engine Api]: LinksPath goes with Format = json; LinkStart and LinkEnd say where "
               "a page's links are.";
    }
    void linkKeys()
    {
        QFETCH(QByteArray, keys);
        QFETCH(int, links);
        QFETCH(bool, gathers);
        QFETCH(QString, problem);
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[Engine Api]\nURL=http://a.example\nQuery=/s?q=\n" + keys),
            "services.ini");
        QCOMPARE(read.problems.size(), problem.isEmpty() ? 0 : 1);
        if (!problem.isEmpty())
            QVERIFY2(read.problems[0].contains(problem), qPrintable(read.problems[0]));
        QCOMPARE(read.services.engines.size(), size_t(4));
        const SearchEngine& engine = read.services.engines.at(3);
        QCOMPARE(engine.links, links);
        QCOMPARE(gathersLinks(engine), gathers);
        for (const SearchEngine& builtIn : searchEngines())
            QVERIFY(!gathersLinks(builtIn));
    }

    // The window and the command line build a run's settings the same way:
    // the engines, the suggestion sources and the pace the file gives all
    // reach the run.
    void runSettings()
    {
        const ServicesRead read = servicesFromIni(
            IniFile::parse("[Google]\nURL=http://g.example\nBefore=\"About \"\n"
                           "[Suggest]\nURL=http://s.example/ac\nFormat=opensearch\nDepth=2\n"
                           "[Suggest Duck]\nURL=http://d.example/ac\n"
                           "[Requests]\nDelayMs=750\nPerHost=2\nRetries=4\n"),
            "services.ini");
        QCOMPARE(read.problems, QStringList{});
        const CountRun::Settings counts = CountRun::settingsFrom(read.services, true);
        QCOMPARE(counts.engines[0].url, QByteArray("http://g.example"));
        QCOMPARE(counts.engines[0].beforeCount, QByteArray("About "));
        QVERIFY(counts.broadSearch);
        QVERIFY(!CountRun::settingsFrom(read.services, false).broadSearch);
        QVERIFY(counts.rows.empty() && !counts.onlyMissing);
        const SuggestionRun::Settings suggestions =
            SuggestionRun::settingsFrom(read.services, read.endpoints, "golf");
        QCOMPARE(suggestions.serviceBase, QByteArray("http://s.example/ac"));
        QCOMPARE(suggestions.service.format, SuggestFormat::OpenSearch);
        QCOMPARE(suggestions.service.depth, 2);
        QCOMPARE(suggestions.service.namedSources.size(), 1);
        QCOMPARE(suggestions.seed, QByteArray("golf"));
        for (const RequestPacing& pacing : {counts.pacing, suggestions.pacing}) {
            QCOMPARE(pacing.delayMs, 750);
            QCOMPARE(pacing.perHost, 2);
            QCOMPARE(pacing.retries, 4);
        }
    }

    // No file: every built-in value, nothing to report. A variable still
    // wins over the file's address.
    void fileAndEnvironment()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("services.ini");
        ServicesRead read = readServicesFile(path);
        QCOMPARE(read.problems, QStringList());
        QCOMPARE(read.services.engines[2].url, searchEngines()[2].url);
        QCOMPARE(read.services.engines[1].beforeCount, QByteArray("of "));
        QCOMPARE(read.services.requests.userAgent, QByteArray(DefaultUserAgent));
        QVERIFY(read.services.requests.proxy.isNone());

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Msn]\nURL=http://m.example\n[Google]\nURL=http://g.example\n");
        file.close();
        qputenv("ZANTHE_GOOGLE_URL", "http://127.0.0.1:1/g/");
        read = readServicesFile(path);
        qunsetenv("ZANTHE_GOOGLE_URL");
        QCOMPARE(read.services.engines[2].url, QByteArray("http://m.example"));
        QCOMPARE(read.services.engines[0].url, QByteArray("http://127.0.0.1:1/g"));

        // A folder where the file should be cannot be read: one problem.
        QTemporaryDir other;
        QVERIFY(QDir(other.path()).mkdir("services.ini"));
        read = readServicesFile(other.filePath("services.ini"));
        QCOMPARE(read.problems.size(), 1);
        QVERIFY(read.problems[0].startsWith("services.ini cannot be read"));
    }

    // The samples the package installs read without a problem.
    void installedSamples_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("demo service") << "demo-service.ini";
        QTest::newRow("polite requests") << "polite-requests.ini";
        QTest::newRow("volume service") << "../../docs/examples/volume-service.ini";
    }

    void installedSamples()
    {
        QFETCH(QString, name);
        const QString path = QString::fromUtf8(ZANTHE_SERVICES_EXAMPLES) + u'/' + name;
        QVERIFY(QFileInfo::exists(path));
        // The volume sample's key comes from the environment.
        qputenv("VOLUME_SERVICE_AUTH", "bG9naW46cGFzc3dvcmQ=");
        const auto unset = qScopeGuard([] { qunsetenv("VOLUME_SERVICE_AUTH"); });
        const ServicesRead read = readServicesFile(path);
        QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join('\n')));
    }

    // The worked examples of docs/services.md read without a problem, and
    // each reads its sample answer as the text says.
    void documentedLinkExamples_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("answer");
        QTest::newRow("json search API") << "json-search-api.ini"
                                         << "json-search-answer.json";
        QTest::newRow("link markers") << "link-markers.ini"
                                      << "link-markers-page.html";
    }
    void documentedLinkExamples()
    {
        QFETCH(QString, ini);
        QFETCH(QString, answer);
        const QString folder = QString::fromUtf8(ZANTHE_DOC_EXAMPLES) + u'/';
        const ServicesRead read = readServicesFile(folder + ini);
        QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join('\n')));
        QCOMPARE(read.services.engines.size(), size_t(4));
        QFile file(folder + answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const CountRead got = readEngineAnswer(file.readAll(), read.services.engines.back());
        QCOMPARE(got.count,
                 ini.startsWith("json") ? QByteArray("1230000") : QByteArray("1,230,000"));
        QCOMPARE(got.links,
                 (QByteArrayList{"https://www.example.com/golf/clubs/",
                                 ini.startsWith("json")
                                     ? "https://shop.example.org/used-clubs?page=1"
                                     : "https://shop.example.org/used-clubs?page=1&sort=price"}));
    }

    // Which file both front ends read: the named one, the user's own, the
    // one beside the program.
    void chosenFile_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("userFile");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("named wins") << true << true << "named.ini";
        QTest::newRow("the user's own") << false << true << "config/keyword-zanthe/services.ini";
        QTest::newRow("beside the program") << false << false << "program/services.ini";
    }

    void chosenFile()
    {
        QFETCH(bool, named);
        QFETCH(bool, userFile);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
        setProgramFolder(dir.filePath("program") + '/');
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_CONFIG_HOME", oldConfig);
            setProgramFolder({});
        });
        QCOMPARE(userServicesFile(), dir.filePath("config/keyword-zanthe/services.ini"));
        if (userFile) {
            QVERIFY(QDir(dir.path()).mkpath("config/keyword-zanthe"));
            QFile file(userServicesFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(chosenServicesFile(named ? dir.filePath("named.ini") : QString()),
                 dir.filePath(chosen));
    }

    // The first request of a run goes out at once, every later one after
    // the delay plus up to the jitter.
    void pauses()
    {
        RequestPacer pacer({100, 50}, 7);
        QCOMPARE(pacer.nextPauseMs(), 0);
        QSet<int> seen;
        for (int i = 0; i < 200; ++i) {
            const int pause = pacer.nextPauseMs();
            QVERIFY(pause >= 100 && pause <= 150);
            seen << pause;
        }
        QVERIFY(seen.size() > 10);
        RequestPacer none;
        none.nextPauseMs();
        QCOMPARE(none.nextPauseMs(), 0);
    }
};

ZANTHE_TEST(TestServicesConfig)
#include "tst_servicesconfig.moc"
