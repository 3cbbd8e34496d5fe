/*
 * Reads the services settings file into a ServicesRead: the search engines, the suggestion service
 * and its named sources, one keyword volume service and the request pacing, and gathers a problem
 * line for every section or key it refuses. servicesFromIni first puts each ${NAME} environment
 * value into a copy of the file and warns about keys written out in plain text. It then reads the
 * sections in a fixed order through KeyReader, where each key has a Check that returns a reason
 * for refusing it. A refused key leaves its earlier value in place. readServicesFile loads the
 * bytes, then lets environment endpoints and address variables override them; chosenServicesFile
 * decides which file that is.
 */
#include "ServicesConfig.h"

#include "research/JsonPath.h"
#include "util/FileBytes.h"
#include "util/Secrets.h"
#include "web/PageFetcher.h"
#include "web/ProgramFolder.h"

#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <functional>
#include <optional>

namespace zanthe {

namespace {

// Pauses longer than an hour are a typing error, not politeness.
constexpr int MaxPauseMs = 3600000;

using Check = std::function<std::optional<QString>(const QByteArray& value)>;

// Reads one key: a missing key keeps the built-in value; a value that fails
// its check is named in the problems and also keeps it.
class KeyReader final {
public:
    // Holds references only, so the file, the file name and the problems list must outlive the
    // reader; servicesFromIni keeps all three alive for every call.
    KeyReader(const IniFile& ini, const QString& fileName, QStringList& problems)
        : m_ini(ini)
        , m_fileName(fileName)
        , m_problems(problems)
    {}

    // `instead` says what happens when the value is refused.
    bool read(const QByteArray& section, const QByteArray& key, const Check& check,
              QByteArray& value, const char* instead = "the built-in value is used") const
    {
        // A missing key is not a problem: false with no message, and the target keeps whatever
        // value it held.
        if (!m_ini.contains(section, key))
            return false;
        const QByteArray given = m_ini.value(section, key);
        // A Check returns std::nullopt to accept a value and a reason to refuse it; the reason
        // goes into the message between the shown value and `instead`.
        if (const std::optional<QString> why = check(given)) {
            // The refused value passes through maskedAddress and then Secrets::masked before it is
            // shown, because after expandVariables it may hold an environment value that was
            // remembered as secret.
            m_problems << QStringLiteral("%1 [%2] %3: \"%4\" %5; %6.")
                              .arg(m_fileName, QString::fromUtf8(section), QString::fromUtf8(key),
                                   QString::fromUtf8(Secrets::masked(maskedAddress(given))), *why,
                                   QString::fromUtf8(instead));
            // A refusal also returns false and leaves the target unchanged, so callers use
            // ini.contains to tell a bad key from a missing one.
            return false;
        }
        // Only a value that passed its check reaches the target.
        value = given;
        return true;
    }

private:
    const IniFile& m_ini;
    const QString& m_fileName;
    QStringList& m_problems;
};

// True for an empty value, so every allBytes test accepts "". Checks that need text must test for
// that themselves, as queryKey and marker do.
bool allBytes(const QByteArray& value, const std::function<bool(unsigned char)>& ok)
{
    for (const char c : value)
        if (!ok(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Bytes that go into an address as they are: visible ASCII, no fragment
// mark.
bool urlSafe(unsigned char c)
{
    // Rejects blanks, control bytes, DEL and every byte of 0x80 or above, so a UTF-8 letter such
    // as "é" fails and must be percent-encoded in the file.
    return c > 0x20 && c < 0x7f && c != '#';
}

QByteArray withoutTrailingSlashes(QByteArray value)
{
    while (value.endsWith('/'))
        value.chop(1);
    return value;
}

// The rule the address variables follow (isWebAddress): an absolute http or
// https address with a host. Validated here rather than at fetch time so the
// user learns of a bad line at start, with its section and key.
Check webAddress(bool queryAllowed)
{
    // queryAllowed is false for an engine's URL, whose query comes from its Query key, and true
    // for suggestion and volume addresses, which may carry their own "?client=x".
    return [queryAllowed](const QByteArray& value) -> std::optional<QString> {
        // Trailing slashes are stripped before every test, so the address is judged in the same
        // form it is later stored in.
        const QUrl url = QUrl::fromEncoded(withoutTrailingSlashes(value), QUrl::StrictMode);
        if (!url.isValid() || !isWebAddress(withoutTrailingSlashes(value)))
            return QStringLiteral("is not an http:// or https:// address with a host");
        if (hasCredentials(withoutTrailingSlashes(value)))
            return QStringLiteral("holds a user name or password, which are not sent");
        // A fragment is refused even where a query is allowed, because nothing after "#" is sent
        // to the server.
        if (url.hasFragment() || (!queryAllowed && url.hasQuery()))
            return QStringLiteral("is a base address and takes no \"?\" or \"#\" part");
        return std::nullopt;
    };
}

// "/search?q=" passes. "search?q=" fails for the missing slash, and "/search?q= x" fails for the
// blank.
std::optional<QString> pathAndKey(const QByteArray& value)
{
    if (!value.startsWith('/') || !allBytes(value, urlSafe))
        return QStringLiteral("must start with \"/\" and hold no blanks or \"#\"");
    return std::nullopt;
}

// "&" is barred as well, because in a query it would start a new parameter in the middle of the
// quoted keyword.
std::optional<QString> quoteText(const QByteArray& value)
{
    // Empty is allowed: an engine without a phrase syntax.
    if (!allBytes(value, [](unsigned char c) { return urlSafe(c) && c != '&'; }))
        return QStringLiteral("must be address text without blanks, \"&\" or \"#\"");
    return std::nullopt;
}

std::optional<QString> marker(const QByteArray& value)
{
    // An empty marker is never found, so every count would come out empty.
    if (value.isEmpty())
        return QStringLiteral("is empty");
    return std::nullopt;
}

// Accepts only the URL's unreserved characters (letters, digits, "-", ".", "_", "~"), so the key
// can go into a query without encoding. An empty key is refused.
std::optional<QString> queryKey(const QByteArray& value)
{
    const bool ok = !value.isEmpty() && allBytes(value, [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    });
    if (!ok)
        return QStringLiteral("must be letters, digits, \"-\", \".\", \"_\" or \"~\"");
    return std::nullopt;
}

// The digits-only test also excludes signs and blanks. "3600000" gives 3600000 and "3600001" gives
// nullopt; an overlong string of digits overflows, toLongLong reports failure, and the result is
// nullopt.
std::optional<int> milliseconds(const QByteArray& value)
{
    if (value.isEmpty() || !allBytes(value, [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok || n > MaxPauseMs)
        return std::nullopt;
    return static_cast<int>(n);
}

// Wraps milliseconds as a Check. The Requests reads below dereference milliseconds(value) again,
// because a value that passed here is known to convert.
std::optional<QString> pauseLength(const QByteArray& value)
{
    if (!milliseconds(value))
        return QStringLiteral("is not a whole number of milliseconds from 0 to %1").arg(MaxPauseMs);
    return std::nullopt;
}

// Refused only when ProxyAddress::fromSetting cannot read it. An empty value passes and later
// leaves the proxy unset.
std::optional<QString> proxyAddress(const QByteArray& value)
{
    // Empty: no proxy, as when the key is missing.
    if (!value.isEmpty() && !ProxyAddress::fromSetting(value))
        return QStringLiteral("is not http://, https://, socks4://, socks4a://, socks5:// or "
                              "socks5h://host:port");
    return std::nullopt;
}

// The digit test is what refuses "+5" and " 5", which toInt might accept. Since the limit is 86400
// seconds, one day is the longest time limit.
std::optional<QString> timeLimit(const QByteArray& value)
{
    bool ok = false;
    const int seconds = value.toInt(&ok);
    if (!ok || seconds < 1 || seconds > 86400 ||
        !allBytes(value, [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return QStringLiteral("is not a whole number of seconds from 1 to 86400");
    return std::nullopt;
}

// A whole number from `low` to `high`, for a key's check.
std::optional<int> wholeNumber(const QByteArray& value, int low, int high)
{
    // Nine digits at most keeps toInt within int range: the largest, 999999999, is below
    // 2147483647. So the bounds test below never sees an overflowed value.
    if (value.isEmpty() || value.size() > 9 ||
        !allBytes(value, [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int n = value.toInt();
    if (n < low || n > high)
        return std::nullopt;
    return n;
}

// Per-host limit between 1 and RequestPacing::MaxPerHost; zero would allow no requests at all.
std::optional<QString> perHost(const QByteArray& value)
{
    if (!wholeNumber(value, 1, RequestPacing::MaxPerHost))
        return QStringLiteral("is not a whole number from 1 to %1").arg(RequestPacing::MaxPerHost);
    return std::nullopt;
}

// Zero retries is allowed: a failed request is then not repeated.
std::optional<QString> retries(const QByteArray& value)
{
    if (!wholeNumber(value, 0, RequestPacing::MaxRetries))
        return QStringLiteral("is not a whole number from 0 to %1").arg(RequestPacing::MaxRetries);
    return std::nullopt;
}

// A tab is below 0x20 and is refused too, as is a value of only blanks, which trims to empty.
std::optional<QString> userAgent(const QByteArray& value)
{
    // A line break would end the header and start another one.
    if (value.trimmed().isEmpty() ||
        !allBytes(value, [](unsigned char c) { return c >= 0x20 && c < 0x7f; }))
        return QStringLiteral("must be one line of visible ASCII text");
    return std::nullopt;
}

// The formats a section may name; json only once a good Path is set.
Check suggestFormat(bool tableAllowed, bool hasPath)
{
    // Compares in lower case, so "JSON" is accepted. Json without a path is tested first so that
    // it gets its own message; named sources (tableAllowed false) accept only opensearch or json.
    return [tableAllowed, hasPath](const QByteArray& value) -> std::optional<QString> {
        const QByteArray v = value.toLower();
        if (v == "json" && !hasPath)
            return QStringLiteral("needs a good Path (where the phrases are)");
        if ((v != "table" || !tableAllowed) && v != "opensearch" && v != "json")
            return tableAllowed ? QStringLiteral("is not \"table\", \"opensearch\" or \"json\"")
                                : QStringLiteral("is neither \"opensearch\" nor \"json\"");
        return std::nullopt;
    };
}

// Called only after suggestFormat has accepted the value, so anything that is not json or
// opensearch can only be "table".
SuggestFormat formatNamed(const QByteArray& value)
{
    const QByteArray v = value.toLower();
    return v == "json"         ? SuggestFormat::Json
           : v == "opensearch" ? SuggestFormat::OpenSearch
                               : SuggestFormat::Table;
}

// Any well-formed path, "[]" steps included, since a suggestion answer holds many phrases; compare
// countPath, which refuses "[]".
std::optional<QString> phrasePath(const QByteArray& value)
{
    const JsonPath path = parseJsonPath(value);
    if (!path.ok())
        return QStringLiteral("is not a path (%1)").arg(path.error);
    return std::nullopt;
}

// {lang} and {country} are filled in at the run; the address must be good
// with any value in their place.
Check suggestAddress()
{
    // The check runs on a copy with "xx" in place of the placeholders, while KeyReader stores the
    // value as written, so the placeholders survive for the run to fill in.
    return [](const QByteArray& value) {
        QByteArray sample = value;
        sample.replace("{lang}", "xx").replace("{country}", "xx");
        return webAddress(true)(sample);
    };
}

// Compared in lower case. The caller maps each accepted word to its SuggestExpand value.
std::optional<QString> expandList(const QByteArray& value)
{
    const QByteArray v = value.toLower();
    if (v != "letters" && v != "digits" && v != "questions" && v != "none")
        return QStringLiteral("is not \"letters\", \"digits\", \"questions\" or \"none\"");
    return std::nullopt;
}

constexpr int MaxSuggestRequests = 10000;

std::optional<QString> requestBound(const QByteArray& value)
{
    if (!wholeNumber(value, 1, MaxSuggestRequests))
        return QStringLiteral("is not a whole number from 1 to %1").arg(MaxSuggestRequests);
    return std::nullopt;
}

// Empty passes, because allBytes accepts "", and the run then puts nothing in the placeholder;
// longer than 16 bytes is refused.
std::optional<QString> localeCode(const QByteArray& value)
{
    // Empty: the placeholder is left empty.
    if (value.size() > 16 ||
        !allBytes(value, [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; }))
        return QStringLiteral("must be up to 16 letters, digits, \"-\" or \"_\"");
    return std::nullopt;
}

// The token characters HTTP allows in a header name: letters, digits and the symbols listed.
bool tokenByte(unsigned char c)
{
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// "Name: value", one line: a line break in the value (an environment
// variable may hold one) would end the header and start one of the
// caller's choosing.
std::optional<QString> headerLine(const QByteArray& value)
{
    // With no colon, left(-1) returns the whole value, so the colon < 0 test is what refuses "XKey
    // abc".
    const qsizetype colon = value.indexOf(':');
    const QByteArray name = value.left(colon).trimmed();
    if (colon < 0 || name.isEmpty() || !allBytes(name, tokenByte))
        return QStringLiteral("is not \"Name: value\" with a name of letters, digits or "
                              "\"-\"");
    // Everything after the first colon is the header's value; further colons in it are allowed.
    const QByteArray rest = value.mid(colon + 1);
    if (rest.contains('\r') || rest.contains('\n'))
        return QStringLiteral("holds a line break (CR or LF), which would start a header of "
                              "its own");
    // The value may hold tabs and bytes of 0x80 and above, but no other control byte and no DEL.
    if (!allBytes(rest, [](unsigned char c) { return c >= 0x20 ? c != 0x7f : c == '\t'; }))
        return QStringLiteral("holds a control character");
    return std::nullopt;
}

// 1 gives "Header", 2 gives "Header2", up to MaxRequestHeaders.
QByteArray headerKey(int n)
{
    return n == 1 ? QByteArray("Header") : "Header" + QByteArray::number(n);
}

// Used for an engine's count and for the volume service's keyword, volume, CPC and competition
// paths. Each names one value, so a path with an Each step ("[]") is refused.
std::optional<QString> countPath(const QByteArray& value)
{
    const JsonPath path = parseJsonPath(value);
    if (!path.ok())
        return QStringLiteral("is not a path (%1)").arg(path.error);
    if (std::any_of(path.steps.begin(), path.steps.end(),
                    [](const JsonPathStep& step) { return step.kind == JsonPathStep::Kind::Each; }))
        return QStringLiteral("holds \"[]\", but a count is one value");
    return std::nullopt;
}

// 0 is allowed: the engine gathers no links.
std::optional<QString> linkCount(const QByteArray& value)
{
    if (!wholeNumber(value, 0, MaxLinksPerAnswer))
        return QStringLiteral("is not a whole number from 0 to %1").arg(MaxLinksPerAnswer);
    return std::nullopt;
}

// Case-insensitive. Json needs the CountPath that was accepted just before this check runs.
Check engineFormat(bool hasCountPath)
{
    return [hasCountPath](const QByteArray& value) -> std::optional<QString> {
        const QByteArray v = value.toLower();
        if (v == "json" && !hasCountPath)
            return QStringLiteral("needs a good CountPath (where the count is)");
        if (v != "json" && v != "markers")
            return QStringLiteral("is neither \"markers\" nor \"json\"");
        return std::nullopt;
    };
}

// The volume service's address: {keywords}, {language} and {country} are
// filled in at the run, so it must be good with any value in their place;
// a GET needs {keywords} somewhere, a POST sends them in its body.
Check volumeAddress()
{
    // As with suggestAddress, only the copy gets "xx"; the stored URL keeps {keywords}, {language}
    // and {country}. Whether a GET holds {keywords} is tested later by the caller.
    return [](const QByteArray& value) {
        QByteArray sample = value;
        sample.replace("{keywords}", "xx").replace("{language}", "xx").replace("{country}", "xx");
        return webAddress(true)(sample);
    };
}

// Case-insensitive; the caller sets post from the upper-case value.
std::optional<QString> volumeMethod(const QByteArray& value)
{
    const QByteArray v = value.toUpper();
    if (v != "GET" && v != "POST")
        return QStringLiteral("is neither \"GET\" nor \"POST\"");
    return std::nullopt;
}

std::optional<QString> batchSize(const QByteArray& value)
{
    if (!wholeNumber(value, 1, VolumeService::MaxBatchSize))
        return QStringLiteral("is not a whole number from 1 to %1")
            .arg(VolumeService::MaxBatchSize);
    return std::nullopt;
}

// A name must not start with a digit and must hold only letters, digits and "_": "API_KEY" passes,
// while "1KEY" and "A-B" fail, and so their "${...}" is left as text.
bool variableName(QByteArrayView name)
{
    if (name.isEmpty() || (name.front() >= '0' && name.front() <= '9'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// "Suggest Duck" names the source "Duck" (word "Suggest"); other sections
// name none.
QByteArray namedSection(const QByteArray& section, QByteArrayView word)
{
    // The word must match without regard to case and be followed by a blank or tab:
    // "suggest\tDuck" gives "Duck", while "Suggest", "SuggestDuck" and "Suggest " all give empty
    // and so name no source.
    const qsizetype n = word.size();
    if (section.size() < n + 1 || qstrnicmp(section.constData(), word.data(), size_t(n)) != 0 ||
        (section[n] != ' ' && section[n] != '\t'))
        return {};
    return section.mid(n + 1).trimmed();
}

QByteArray sourceName(const QByteArray& section)
{
    return namedSection(section, "Suggest");
}

// "Engine Bing" adds the engine "Bing" after the built-in ones.
QByteArray engineName(const QByteArray& section)
{
    return namedSection(section, "Engine");
}

QByteArray volumeName(const QByteArray& section)
{
    return namedSection(section, "Volume");
}

} // namespace

// Walks the value from left to right, one "${" at a time. With API_KEY=abc, "k=${API_KEY}&x"
// becomes "k=abc&x". An unset or empty variable adds nothing and lands once in `missing`; a "${"
// with no later "}" ends the walk and the rest is copied as it stands.
QByteArray expandVariables(const QByteArray& value, QByteArrayList& missing)
{
    QByteArray out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype open = value.indexOf("${", at);
        // The closing brace is searched only after the "${", so a "}" earlier in the value is
        // never taken for it.
        const qsizetype close = open < 0 ? -1 : value.indexOf('}', open + 2);
        if (close < 0)
            break;
        const QByteArray name = value.mid(open + 2, close - open - 2);
        if (!variableName(name)) {
            // Not a variable name: the text up to and including "${" is kept as it is, and the
            // scan resumes right after it, so a later "${NAME}" inside the same braces is still
            // found.
            out += value.mid(at, open + 2 - at);
            at = open + 2;
            continue;
        }
        out += value.mid(at, open - at);
        // A variable set to the empty string is treated as missing, exactly like an unset one.
        const QByteArray set = qgetenv(name.constData());
        if (set.isEmpty()) {
            if (!missing.contains(name))
                missing << name;
        } else {
            // Each value put in is handed to Secrets::remember, so that later messages can mask
            // it.
            Secrets::remember(set);
            out += set;
        }
        at = close + 1;
    }
    // The text after the last variable, or the whole value when there was none.
    return out + value.mid(at);
}

QString literalKeyIn(const QByteArray& key, const QByteArray& value)
{
    const auto literal = [](const QByteArray& v) { return !v.isEmpty() && !v.contains("${"); };
    if (key.compare("URL", Qt::CaseInsensitive) == 0 ||
        key.compare("Query", Qt::CaseInsensitive) == 0) {
        const qsizetype question = value.indexOf('?');
        if (question < 0)
            return {};
        static const QByteArrayList keyNames{"key",        "apikey", "api_key",
                                             "api-key",    "token",  "access_token",
                                             "auth_token", "secret", "client_secret"};
        for (const QByteArray& pair : value.mid(question + 1).split('&')) {
            const qsizetype equals = pair.indexOf('=');
            // Without "=", left(-1) returns the whole pair, but equals > 0 then rules the pair
            // out; the parameter name is compared in lower case.
            const QByteArray name = pair.left(equals).toLower();
            if (equals > 0 && keyNames.contains(name) && literal(pair.mid(equals + 1)))
                return QStringLiteral("the parameter \"%1\"").arg(QString::fromLatin1(name));
        }
        return {};
    }
    // Any key that starts with "header" in any case is inspected as a header line; every other key
    // is never flagged.
    if (!key.toLower().startsWith("header"))
        return {};
    const qsizetype colon = value.indexOf(':');
    const QByteArray name = value.left(colon).trimmed();
    const QByteArray lower = name.toLower();
    // "Header2 = X-Api-Key: abc" is flagged through "key" in the name, while "Header = Accept:
    // text/html" is not.
    const bool keyLike = lower == "authorization" || lower == "proxy-authorization" ||
                         lower.contains("key") || lower.contains("token") ||
                         lower.contains("secret");
    if (colon > 0 && keyLike && literal(value.mid(colon + 1).trimmed()))
        return QStringLiteral("the header \"%1\"").arg(QString::fromLatin1(name));
    return {};
}

ServicesRead servicesFromIni(const IniFile& written, const QString& fileName)
{
    ServicesRead read;
    // Set before any key is read, so a good Requests UserAgent replaces it and a refused one
    // leaves it in place.
    read.services.requests.userAgent = DefaultUserAgent;
    // ${NAME} is put in before anything is read, so that every check sees
    // the value as it will be sent. A key written out in the file is still
    // read, but anyone who reads the file reads the key.
    IniFile ini = written;
    // Keys are lower case, so unset finds a section's missing variables however its name is
    // written.
    QHash<QByteArray, QByteArrayList> missingIn; // per section, in lower case
    ini.editValues([&](const QByteArray& section, const QByteArray& key, QByteArray& value) {
        // The plain-text check sees the value before expansion, so an expanded ${NAME} is never
        // mistaken for a key written in the file.
        const QString literal = literalKeyIn(key, value);
        if (!literal.isEmpty())
            read.problems << QStringLiteral("%1 [%2] %3: %4 seems to hold a key as it stands; "
                                            "write ${NAME} in its place and set the "
                                            "environment variable NAME, so that the key stays "
                                            "out of the file.")
                                 .arg(fileName, QString::fromUtf8(section), QString::fromUtf8(key),
                                      literal);
        // The operator[] call creates an empty list even for a section with no variables, and
        // unset treats an empty list as nothing missing.
        value = expandVariables(value, missingIn[section.toLower()]);
    });
    // A section whose ${NAME} is not set would ask without its key, or
    // somewhere else: refused, naming the variables.
    const auto unset = [&](const QByteArray& section, const char* instead) {
        const QByteArrayList names = missingIn.value(section.toLower());
        if (names.isEmpty())
            return false;
        QByteArrayList shown;
        for (const QByteArray& name : names) {
            shown << "${" + name + "}";
            if (!read.missingVariables.contains(name))
                read.missingVariables << name;
        }
        read.problems << QStringLiteral("%1 [%2]: the environment does not set %3; %4.")
                             .arg(fileName, QString::fromUtf8(section),
                                  QString::fromUtf8(shown.join(", ")), QString::fromUtf8(instead));
        return true;
    };
    const KeyReader reader(ini, fileName, read.problems);
    // Header, Header2 ... Header9 of a section; false when one was refused.
    const auto readHeaders = [&](const QByteArray& section, QByteArrayList& headers,
                                 const char* instead) {
        bool good = true;
        QByteArray line;
        for (int n = 1; n <= MaxRequestHeaders; ++n) {
            if (reader.read(section, headerKey(n), headerLine, line, instead)) {
                const qsizetype colon = line.indexOf(':');
                headers << line.left(colon).trimmed() + ": " + line.mid(colon + 1).trimmed();
            } else if (ini.contains(section, headerKey(n))) {
                good = false;
            }
        }
        return good;
    };
    // One scratch value is shared by many reads; each read that succeeds overwrites it, so it is
    // used only right after a read that returned true.
    QByteArray value;

    // The built-in engines, then every [Engine NAME] in file order: each a
    // count column of its own. A further engine has no built-in values, so
    // it is asked only with its address, query and three count markers.
    QByteArrayList engineSections;
    // The first pass only admits or refuses each [Engine NAME] and appends a bare engine; its keys
    // are read in the loop further down.
    for (const QByteArray& section : ini.sectionNames()) {
        const QByteArray name = engineName(section);
        if (name.isEmpty())
            continue;
        engineSections << section;
        const QString where = QStringLiteral("%1 [%2]").arg(fileName, QString::fromUtf8(section));
        // The name is compared without regard to case against the engines admitted so far,
        // built-in ones included, so "Engine google" cannot add a second Google column.
        const bool taken = std::any_of(read.services.engines.begin(), read.services.engines.end(),
                                       [&name](const SearchEngine& e) {
                                           return e.name.compare(name, Qt::CaseInsensitive) == 0;
                                       });
        // A name that is a volume column header, or that ColumnSet does not place at or after
        // FirstEngineColumn when given as an engine, would clash with another column.
        if (taken || ColumnSet::isVolumeHeader(name) ||
            ColumnSet::withEngines({name}).columnOf(name) < ColumnSet::FirstEngineColumn) {
            read.problems << QStringLiteral("%1: another column has this name; the engine is not "
                                            "asked.")
                                 .arg(where);
            continue;
        }
        if (read.services.engines.size() >= size_t(ColumnSet::MaxEngines)) {
            read.problems << QStringLiteral("%1: more than %2 engines; the engine is not asked.")
                                 .arg(where)
                                 .arg(ColumnSet::MaxEngines);
            continue;
        }
        // A json engine reads its count at CountPath, not between markers.
        const bool json = ini.value(section, "Format").toLower() == "json";
        // For markers, "Engine Bing" with only URL and Query gives "no LeadIn, Before, After".
        const QByteArrayList missing = [&] {
            QByteArrayList keys;
            const QByteArrayList needed =
                json ? QByteArrayList{"URL", "Query", "CountPath"}
                     : QByteArrayList{"URL", "Query", "LeadIn", "Before", "After"};
            for (const QByteArray& key : needed)
                if (!ini.contains(section, key))
                    keys << key;
            return keys;
        }();
        if (!missing.isEmpty()) {
            read.problems << QStringLiteral("%1: no %2; the engine is not asked.")
                                 .arg(where, QString::fromLatin1(missing.join(", ")));
            continue;
        }
        SearchEngine engine;
        engine.name = name;
        // "%22" is a URL-encoded double quote, the default phrase quote of a further engine,
        // unless its own Quote key replaces it.
        engine.quote = "%22";
        read.services.engines.push_back(engine);
    }
    // The engines at the front, fewer than searchEngines().size() of them, count as built-in and
    // are read from a section named after the engine, such as [Google]; the rest are read from
    // their "Engine NAME" section.
    for (size_t e = 0; e < read.services.engines.size(); ++e) {
        SearchEngine& engine = read.services.engines[e];
        const bool builtIn = e < searchEngines().size();
        QByteArray section = engine.name;
        for (const QByteArray& s : engineSections)
            if (!builtIn && engineName(s) == engine.name)
                section = s;
        // A built-in engine keeps its own value for a bad one; a further
        // engine has none to keep, so a bad address, query or marker drops it.
        const char* instead = builtIn ? "the built-in value is used" : "the engine is not asked";
        constexpr const char* NotAsked = "the engine is not asked";
        // An engine with a missing variable is marked refused and loses its address. A built-in
        // one stays in the list, keeping its column, while the erase below drops a further one.
        if (unset(section, NotAsked)) {
            engine.refused = true;
            engine.url.clear();
            continue;
        }
        bool usable = true;
        // Only a present but refused key marks the engine unusable; a missing key keeps the value
        // it already held.
        const auto readKey = [&](const char* key, const Check& check, QByteArray& target,
                                 bool needed) {
            if (!reader.read(section, key, check, target, instead) && needed &&
                ini.contains(section, key))
                usable = false;
        };
        if (reader.read(section, "URL", webAddress(false), value, instead))
            engine.url = withoutTrailingSlashes(value);
        else if (ini.contains(section, "URL"))
            usable = false;
        readKey("Query", pathAndKey, engine.pathAndKey, true);
        readKey("Quote", quoteText, engine.quote, false);
        readKey("LeadIn", marker, engine.leadIn, true);
        readKey("Before", marker, engine.beforeCount, true);
        readKey("After", marker, engine.afterCount, true);
        // CountPath is read before Format, because engineFormat allows json only when a good
        // CountPath has been accepted.
        readKey("CountPath", countPath, engine.countPath, true);
        if (reader.read(section, "Format", engineFormat(!engine.countPath.isEmpty()), value,
                        instead))
            engine.json = value.toLower() == "json";
        else if (ini.contains(section, "Format"))
            usable = false;
        // Result links: where an answer of the engine's format names them.
        if (reader.read(section, "Links", linkCount, value, "the default of 10 is used"))
            engine.links = value.toInt();
        reader.read(section, "LinksPath", phrasePath, engine.linksPath, "no links are kept");
        reader.read(section, "LinkStart", marker, engine.linkStart, "no links are kept");
        reader.read(section, "LinkEnd", marker, engine.linkEnd, "no links are kept");
        const QString where = QStringLiteral("%1 [%2]").arg(fileName, QString::fromUtf8(section));
        // These warnings leave the mismatched link keys in place; they only tell the user that the
        // keys do not fit the engine's Format.
        if (engine.json && (!engine.linkStart.isEmpty() || !engine.linkEnd.isEmpty()))
            read.problems << QStringLiteral("%1: LinkStart and LinkEnd go with Format = markers; "
                                            "LinksPath says where a json answer's links are.")
                                 .arg(where);
        if (!engine.json && !engine.linksPath.isEmpty())
            read.problems << QStringLiteral("%1: LinksPath goes with Format = json; LinkStart "
                                            "and LinkEnd say where a page's links are.")
                                 .arg(where);
        if (!engine.json && engine.linkStart.isEmpty() != engine.linkEnd.isEmpty())
            read.problems << QStringLiteral("%1: LinkStart and LinkEnd go together; no links "
                                            "are kept.")
                                 .arg(where);
        // Without its headers (a key, say) the engine would be asked in vain.
        if (!readHeaders(section, engine.headers, NotAsked)) {
            engine.refused = true;
            usable = false;
        }
        // A built-in engine keeps its built-in values for refused keys and stays; only a further
        // engine is emptied, so the erase below can find it.
        if (!builtIn && !usable)
            engine.url.clear();
    }
    // A further engine whose address, query or markers could not be used is
    // not asked, its problem already named.
    read.services.engines.erase(
        std::remove_if(read.services.engines.begin() + qsizetype(searchEngines().size()),
                       read.services.engines.end(),
                       [](const SearchEngine& e) { return e.url.isEmpty() || e.refused; }),
        read.services.engines.end());

    // A suggestion URL may carry its own query ("...?client=x"); the query
    // key is then joined with "&".
    SuggestService& suggest = read.services.suggest;
    // Language, Country and the bounds go for the named sources as well; a
    // refused section leaves them all built in.
    constexpr const char* SectionNotRead = "the section is not read; the built-in values are used";
    // A missing variable or a refused header line skips the whole section, so the built-in
    // suggestion settings stay. readHeaders is not called when unset has already refused the
    // section.
    if (!unset("Suggest", SectionNotRead) &&
        readHeaders("Suggest", suggest.headers, SectionNotRead)) {
        // The suggestion address goes into the endpoints, which readServicesFile later passes to
        // Endpoints::fromEnvironment as the value the environment can replace.
        if (reader.read("Suggest", "URL", suggestAddress(), value))
            read.endpoints.suggest = withoutTrailingSlashes(value);
        // Path before Format: suggestFormat allows json only when a path has been accepted.
        reader.read("Suggest", "Path", phrasePath, suggest.path);
        if (reader.read("Suggest", "Format", suggestFormat(true, !suggest.path.isEmpty()), value))
            suggest.format = formatNamed(value);
        reader.read("Suggest", "Key", queryKey, suggest.key);
        if (reader.read("Suggest", "Expand", expandList, value)) {
            const QByteArray v = value.toLower();
            suggest.expand = v == "digits"      ? SuggestExpand::Digits
                             : v == "questions" ? SuggestExpand::Questions
                             : v == "none"      ? SuggestExpand::None
                                                : SuggestExpand::Letters;
        }
        // Depth is checked against Expand as it stands after the read above, so "Depth = 2" with
        // "Expand = digits" is refused; a refused Expand leaves the built-in value to decide.
        const bool letters = suggest.expand == SuggestExpand::Letters;
        const Check depth = [letters](const QByteArray& v) -> std::optional<QString> {
            if (v != "1" && v != "2")
                return QStringLiteral("is neither 1 nor 2");
            if (v == "2" && !letters)
                return QStringLiteral("goes with Expand = letters only");
            return std::nullopt;
        };
        if (reader.read("Suggest", "Depth", depth, value))
            suggest.depth = value.toInt();
        if (reader.read("Suggest", "MaxRequests", requestBound, value))
            suggest.maxRequests = value.toInt();
        reader.read("Suggest", "Language", localeCode, suggest.language);
        reader.read("Suggest", "Country", localeCode, suggest.country);
    }

    // Every [Suggest NAME] is one more autocomplete source.
    QByteArrayList namedSections;
    // Named sources have no built-in values, so a missing or refused URL, a missing variable or a
    // refused header line means the source is not added.
    for (const QByteArray& section : ini.sectionNames()) {
        SuggestSource source;
        source.name = sourceName(section);
        if (source.name.isEmpty())
            continue;
        namedSections << section;
        constexpr const char* NotAsked = "the source is not asked";
        if (!ini.contains(section, "URL")) {
            read.problems << QStringLiteral("%1 [%2]: no URL; the source is not asked.")
                                 .arg(fileName, QString::fromUtf8(section));
            continue;
        }
        if (unset(section, NotAsked) ||
            !reader.read(section, "URL", suggestAddress(), source.url, NotAsked) ||
            !readHeaders(section, source.headers, NotAsked))
            continue;
        // Trailing slashes are dropped only after the address has been accepted, as for the main
        // suggestion URL.
        source.url = withoutTrailingSlashes(source.url);
        reader.read(section, "Path", phrasePath, source.path);
        if (reader.read(section, "Format", suggestFormat(false, !source.path.isEmpty()), value))
            source.format = formatNamed(value);
        reader.read(section, "Key", queryKey, source.key);
        suggest.namedSources << source;
    }

    // The first [Volume NAME] is Gather Volumes' service; a second would
    // leave the user guessing which one is asked.
    QByteArrayList volumeSections;
    // A bare [Volume] section is named as a problem; any other section that is not "Volume NAME"
    // is passed over silently here.
    for (const QByteArray& section : ini.sectionNames()) {
        const QByteArray name = volumeName(section);
        if (name.isEmpty()) {
            if (section.trimmed().compare("Volume", Qt::CaseInsensitive) == 0)
                read.problems << QStringLiteral("%1 [%2]: names no service (write [Volume NAME]); "
                                                "it is ignored.")
                                     .arg(fileName, QString::fromUtf8(section));
            continue;
        }
        volumeSections << section;
        const QString where = QStringLiteral("%1 [%2]").arg(fileName, QString::fromUtf8(section));
        // A first volume section that is later dropped for a missing key still counts as the
        // first, so a second one is ignored even then.
        if (volumeSections.size() > 1) {
            read.problems << QStringLiteral("%1: only the first [Volume NAME] section is used; "
                                            "this one is ignored.")
                                 .arg(where);
            continue;
        }
        constexpr const char* NotAsked = "the volume service is not asked";
        VolumeService volume;
        volume.name = name;
        // A refused Method drops the service. A missing Method keeps VolumeService's default for
        // post.
        if (reader.read(section, "Method", volumeMethod, value, NotAsked))
            volume.post = value.toUpper() == "POST";
        else if (ini.contains(section, "Method"))
            continue;
        // For a POST, the required keys are URL, Body, ItemsPath, KeywordPath and VolumePath, with
        // Body placed second.
        QByteArrayList needed{"URL", "ItemsPath", "KeywordPath", "VolumePath"};
        if (volume.post)
            needed.insert(1, "Body");
        QByteArrayList missing;
        for (const QByteArray& key : needed)
            if (!ini.contains(section, key))
                missing << key;
        if (!missing.isEmpty()) {
            read.problems << QStringLiteral("%1: no %2; the volume service is not asked.")
                                 .arg(where, QString::fromLatin1(missing.join(", ")));
            continue;
        }
        if (unset(section, NotAsked))
            continue;
        bool usable = readHeaders(section, volume.headers, NotAsked);
        const auto readKey = [&](const char* key, const Check& check, QByteArray& target) {
            if (!reader.read(section, key, check, target, NotAsked) && ini.contains(section, key))
                usable = false;
        };
        readKey("URL", volumeAddress(), volume.url);
        // Tested only when nothing was refused so far, and against the stored URL with its
        // placeholders, so a GET with no {keywords} in its address is dropped.
        if (usable && !volume.post && !volume.url.contains("{keywords}")) {
            read.problems << QStringLiteral("%1 URL: a GET names the keywords in its address, "
                                            "but it holds no {keywords}; the volume service is "
                                            "not asked.")
                                 .arg(where);
            usable = false;
        }
        // Body is taken as written after expansion, with no check; only its presence is required
        // for a POST.
        if (ini.contains(section, "Body"))
            volume.body = ini.value(section, "Body");
        readKey("ItemsPath", phrasePath, volume.itemsPath);
        // KeywordPath, VolumePath, CpcPath and CompetitionPath each name one value, so they use
        // the countPath check, which refuses "[]".
        readKey("KeywordPath", countPath, volume.keywordPath);
        readKey("VolumePath", countPath, volume.volumePath);
        readKey("CpcPath", countPath, volume.cpcPath);
        readKey("CompetitionPath", countPath, volume.competitionPath);
        readKey("Language", localeCode, volume.language);
        readKey("Country", localeCode, volume.country);
        if (reader.read(section, "BatchSize", batchSize, value, NotAsked))
            volume.batchSize = value.toInt();
        else if (ini.contains(section, "BatchSize"))
            usable = false;
        // Only a service with nothing refused replaces services.volume; otherwise the volume
        // service keeps its default value.
        if (usable)
            read.services.volume = volume;
    }

    RequestSettings& requests = read.services.requests;
    // Every Requests key is checked on its own; a refused one keeps its built-in value while the
    // others still apply.
    if (!unset("Requests", SectionNotRead)) {
        if (reader.read("Requests", "DelayMs", pauseLength, value))
            requests.pacing.delayMs = *milliseconds(value);
        if (reader.read("Requests", "JitterMs", pauseLength, value))
            requests.pacing.jitterMs = *milliseconds(value);
        if (reader.read("Requests", "PerHost", perHost, value))
            requests.pacing.perHost = *wholeNumber(value, 1, RequestPacing::MaxPerHost);
        if (reader.read("Requests", "Retries", retries, value))
            requests.pacing.retries = *wholeNumber(value, 0, RequestPacing::MaxRetries);
        if (reader.read("Requests", "RetryDelayMs", pauseLength, value))
            requests.pacing.retryDelayMs = *milliseconds(value);
        // An empty Proxy is accepted but sets nothing, so the default of no proxy stays.
        if (reader.read("Requests", "Proxy", proxyAddress, value) && !value.isEmpty())
            requests.proxy = *ProxyAddress::fromSetting(value);
        if (reader.read("Requests", "TimeoutS", timeLimit, value))
            requests.timeLimitS = value.toInt();
        reader.read("Requests", "UserAgent", userAgent, requests.userAgent);
    }

    // A misspelt key would otherwise leave its built-in value in force
    // without a word.
    const auto withHeaders = [](QByteArrayList keys) {
        for (int n = 1; n <= MaxRequestHeaders; ++n)
            keys << headerKey(n);
        return keys;
    };
    // Returns the keys a section may hold. Built-in engine sections are matched by name without
    // regard to case, and any section not recognised here gets an empty list, so each of its keys
    // would be reported.
    const auto knownKeys = [&withHeaders](const QByteArray& section) -> QByteArrayList {
        if (section.compare("Suggest", Qt::CaseInsensitive) == 0)
            return withHeaders({"URL", "Format", "Key", "Path", "Expand", "Depth", "MaxRequests",
                                "Language", "Country"});
        if (!sourceName(section).isEmpty())
            return withHeaders({"URL", "Format", "Key", "Path"});
        if (!volumeName(section).isEmpty())
            return withHeaders({"URL", "Method", "Body", "BatchSize", "ItemsPath", "KeywordPath",
                                "VolumePath", "CpcPath", "CompetitionPath", "Language", "Country"});
        if (section.compare("Requests", Qt::CaseInsensitive) == 0)
            return {"DelayMs",      "JitterMs", "PerHost",   "Retries",
                    "RetryDelayMs", "Proxy",    "UserAgent", "TimeoutS"};
        const QByteArrayList engineKeys =
            withHeaders({"URL", "Query", "Quote", "LeadIn", "Before", "After", "Format",
                         "CountPath", "Links", "LinksPath", "LinkStart", "LinkEnd"});
        if (!engineName(section).isEmpty())
            return engineKeys;
        for (const SearchEngine& engine : searchEngines()) {
            if (section.compare(engine.name, Qt::CaseInsensitive) == 0)
                return engineKeys;
        }
        return {};
    };
    // Only these sections are checked for unknown keys: the two fixed ones, the built-in engines
    // and the named sections admitted above. Other sections, a second volume one included, are
    // not.
    QByteArrayList sections{"Suggest", "Requests"};
    for (const SearchEngine& engine : searchEngines())
        sections << engine.name;
    sections << engineSections << namedSections << volumeSections;
    // The repeated sections are reported as IniFile::repeatedSections lists them; the keys of a
    // repeat are not read.
    for (const QByteArray& section : ini.repeatedSections())
        read.problems << QStringLiteral("%1 [%2]: a repeated section; the repeat is ignored.")
                             .arg(fileName, QString::fromUtf8(section));
    for (const QByteArray& section : sections) {
        const QByteArrayList known = knownKeys(section);
        for (const QByteArray& key : ini.keys(section)) {
            const bool isKnown =
                std::any_of(known.begin(), known.end(), [&key](const QByteArray& k) {
                    return k.compare(key, Qt::CaseInsensitive) == 0;
                });
            if (!isKnown)
                read.problems << QStringLiteral("%1 [%2] %3: not a key of this section; it is "
                                                "ignored.")
                                     .arg(fileName, QString::fromUtf8(section),
                                          QString::fromUtf8(key));
        }
    }
    return read;
}

// The engines' names in order, then the CPC and competition headers when the volume service has
// their paths, all handed to ColumnSet::withEngines in that order.
ColumnSet columnsFor(const ServicesConfig& services)
{
    QByteArrayList names;
    for (const SearchEngine& engine : services.engines)
        names << engine.name;
    if (!services.volume.cpcPath.isEmpty())
        names << ColumnSet::CpcHeader;
    if (!services.volume.competitionPath.isEmpty())
        names << ColumnSet::CompetitionHeader;
    return ColumnSet::withEngines(names);
}

// A file that does not exist gives the built-in values with no problem line, and one that cannot
// be read (over MaxIniFileBytes, say) gives them with a line naming the error. In all three cases
// the result goes through servicesFromIni, so defaults come from one place.
ServicesRead readServicesFile(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    ServicesRead read;
    if (QFileInfo::exists(path)) {
        const FileBytes file = readFileBytes(path, MaxIniFileBytes);
        if (file.ok) {
            read = servicesFromIni(IniFile::parse(file.bytes), fileName);
        } else {
            read = servicesFromIni(IniFile{}, fileName);
            read.problems << QStringLiteral("%1 cannot be read (%2); the built-in values are used.")
                                 .arg(fileName, file.error);
        }
    } else {
        read = servicesFromIni(IniFile{}, fileName);
    }
    // The environment is applied after the file, starting from the file's endpoints, so
    // environment values win over the file's.
    read.endpoints = Endpoints::fromEnvironment(read.endpoints);
    // Address variables act last, on the engines the file has already settled, and their refusals
    // go into endpoints.refusals.
    applyAddressVariables(read.services.engines, read.endpoints.refusals);
    return read;
}

// A folder named keyword-zanthe under Qt's generic config location, holding the services file.
QString userServicesFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/keyword-zanthe/") + QLatin1String(ServicesFileName);
}

// A path given by name wins, even if that file does not exist; next comes the user's own file when
// it exists, and last the copy in the program folder.
QString chosenServicesFile(const QString& named)
{
    if (!named.isEmpty())
        return named;
    const QString own = userServicesFile();
    if (QFileInfo::exists(own))
        return own;
    return programFolder() + QLatin1String(ServicesFileName);
}

} // namespace zanthe
