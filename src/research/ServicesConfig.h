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
    QByteArray path; // where the phrases are in a json answer (JsonPath.h)
};

struct SuggestService {
    SuggestFormat format = SuggestFormat::Table;
    QByteArray key = "q"; // the query key of an OpenSearch or json request
    QByteArray path;      // with Format = json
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

// What the runs use of services.ini, apart from the base addresses.
struct ServicesConfig {
    SearchEngines engines = searchEngines();
    SuggestService suggest;
    RequestSettings requests;
};

struct ServicesRead {
    Endpoints endpoints; // built-in, then the file, then the environment
    ServicesConfig services;
    // One sentence per value that could not be used, naming file, section
    // and key; the built-in value stands in for each.
    QStringList problems;
};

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
