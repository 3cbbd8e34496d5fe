#pragma once

#include "research/Endpoints.h"
#include "research/SearchCounts.h"
#include "util/IniFile.h"
#include "web/ProxyAddress.h"
#include "web/RequestPacing.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zanthe {

// The optional file beside the program that describes the outside services.
inline constexpr char ServicesFileName[] = "services.ini";

// How Gather Keywords reads the suggestion service.
enum class SuggestFormat {
    Table,      // the result-table page behind a security image (built in)
    OpenSearch, // ["seed", ["phrase", ...], ...] from URL?Key=query
    Json,       // any JSON answer from URL?Key=query, the phrases where Path says
};

// What follows the seed in the queries of an autocomplete run.
enum class SuggestExpand {
    Letters,   // the seed, then "seed a" to "seed z"
    Digits,    // the seed, then "seed 0" to "seed 9"
    Questions, // the seed, then "how seed", "what seed", ...
    None,      // the seed alone
};

// A [Suggest NAME] section: one more autocomplete service asked beside
// [Suggest].
struct SuggestSource {
    QByteArray name; // NAME, as written
    QByteArray url;  // may hold {lang} and {country}
    SuggestFormat format = SuggestFormat::OpenSearch;
    QByteArray key = "q";
    QByteArray path;        // where the phrases are in a json answer (JsonPath.h)
    QByteArrayList headers; // "Name: value" lines sent with each request
};

struct SuggestService {
    SuggestFormat format = SuggestFormat::Table;
    QByteArray key = "q";   // the query key of an OpenSearch or json request
    QByteArray path;        // with Format = json
    QByteArrayList headers; // "Name: value" lines sent with each request
    SuggestExpand expand = SuggestExpand::Letters;
    int depth = 1; // 2: each phrase found is asked once more
    int maxRequests = 300;
    QByteArray language;               // for {lang} in the addresses
    QByteArray country;                // for {country}
    QList<SuggestSource> namedSources; // the [Suggest NAME] sections, in file order
};

struct RequestSettings {
    RequestPacing pacing;
    ProxyAddress proxy; // none unless set
    QByteArray userAgent;
    int timeLimitS = 300; // a fetch ends after this long in all
};

// The first [Volume NAME] section: a keyed service that gives the monthly
// searches (and maybe the CPC and competition) of a batch of keywords in one
// answer (Gather Volumes).
struct VolumeService {
    QByteArray name; // NAME, as written; empty: there is no volume service
    // GET: {keywords} in it becomes the batch, each keyword query-encoded,
    // joined by ","; {language} and {country} become Language and Country.
    QByteArray url;
    bool post = true;
    // POST: {keywords} becomes a JSON array of the batch's keywords,
    // {language} and {country} JSON-escaped text.
    QByteArray body;
    int batchSize = 100;
    QByteArrayList headers;     // "Name: value" lines sent with each request
    QByteArray itemsPath;       // the list of per-keyword results (JsonPath.h)
    QByteArray keywordPath;     // in an item: the keyword it answers
    QByteArray volumePath;      // in an item: the monthly searches
    QByteArray cpcPath;         // optional; set: the table has a CPC column
    QByteArray competitionPath; // optional; set: a Competition column
    QByteArray language;
    QByteArray country;
    bool exists() const { return !name.isEmpty(); }
    static constexpr int MaxBatchSize = 1000;
};

// What the runs use of services.ini, apart from the base addresses.
struct ServicesConfig {
    SearchEngines engines = searchEngines();
    SuggestService suggest;
    RequestSettings requests;
    VolumeService volume;
};

// The table's columns for these services: a count column per engine, then
// CPC and Competition when the volume service reads them.
ColumnSet columnsFor(const ServicesConfig& services);

struct ServicesRead {
    Endpoints endpoints; // built-in, then the file, then the environment
    ServicesConfig services;
    // One sentence per value that could not be used, naming file, section
    // and key; the built-in value stands in for each.
    QStringList problems;
    // The ${NAME}s of the sections read that the environment does not set,
    // each once: their sections were refused (the command line stops).
    QByteArrayList missingVariables;
};

// A request carries at most this many headers of the file's: Header,
// Header2 ... Header9.
inline constexpr int MaxRequestHeaders = 9;

// `value` with each ${NAME} (NAME: letters, digits and "_", not starting with
// a digit) replaced by the environment variable NAME, whose value is then a
// secret (util/Secrets.h). A variable unset or empty is left out and its
// name added to `missing`, once. Any other "$" stays as written.
QByteArray expandVariables(const QByteArray& value, QByteArrayList& missing);

// Whether a services.ini value as written seems to hold a key in plain text
// rather than as ${NAME}: an address (URL, Query) whose query has a
// parameter named key, apikey, api_key, api-key, token, access_token,
// auth_token, secret or client_secret with a value; or a header (Header...)
// named Authorization, Proxy-Authorization or with "key", "token" or
// "secret" in its name, with a value. Says what holds it ("the parameter
// \"key\""), empty when nothing does. The value itself is never named.
QString literalKeyIn(const QByteArray& key, const QByteArray& value);

// Built-in values overridden by the file's good values. fileName is the name
// the problems give the file.
ServicesRead servicesFromIni(const IniFile& ini, const QString& fileName);

// The same for a file: absent means every built-in value, unreadable is one
// problem. The ZANTHE_*_URL variables are applied over the file's addresses.
ServicesRead readServicesFile(const QString& path);

// The user's own services file: $XDG_CONFIG_HOME/keyword-zanthe/services.ini
// (~/.config/keyword-zanthe/services.ini when the variable is unset).
QString userServicesFile();

// The services file both front ends read: the one named (--services), else
// the user's own when it exists, else the one beside the program (which
// may not exist either: then every value is built in).
QString chosenServicesFile(const QString& named);

} // namespace zanthe
