#pragma once

#include "IniFile.h"
#include "research/Endpoints.h"
#include "research/SearchCounts.h"
#include "web/ProxyAddress.h"
#include "web/RequestPacing.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zanthe {

// The optional file beside the program that describes the outside services.
inline constexpr char ServicesFileName[] = "services.ini";

// How Gather Keywords reads the suggestion service.
enum class SuggestFormat {
    Table,      // the result-table page behind a security image (built in)
    OpenSearch, // ["seed", ["phrase", ...], ...] from URL?Key=query
};

struct SuggestService {
    SuggestFormat format = SuggestFormat::Table;
    QByteArray key = "q"; // the query key of an OpenSearch request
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

} // namespace zanthe
