#include "Endpoints.h"

#include "web/PageFetcher.h"

#include <QUrl>
#include <QtGlobal>

#include <cstdio>

namespace zanthe {

bool isWebAddress(const QByteArray& address)
{
    return isWebAddress(QUrl::fromEncoded(address, QUrl::TolerantMode));
}

namespace {
void override(Endpoints& e, QByteArray& value, const char* variable)
{
    QByteArray replacement = qgetenv(variable);
    while (replacement.endsWith('/'))
        replacement.chop(1);
    if (replacement.isEmpty())
        return;
    // Qt would read file: and data: addresses too, and a blanked count or a
    // local file shown as a page would pass for a result.
    if (!isWebAddress(replacement)) {
        const QByteArray line =
            QByteArray(variable) + " is not an http or https address; using " + value + " instead.";
        std::fprintf(stderr, "%s\n", line.constData());
        e.refusals << line;
        return;
    }
    value = replacement;
}
} // namespace

Endpoints Endpoints::fromEnvironment()
{
    return fromEnvironment(Endpoints{});
}

Endpoints Endpoints::fromEnvironment(const Endpoints& base)
{
    Endpoints e = base;
    override(e, e.suggest, "ZANTHE_SUGGEST_URL");
    override(e, e.google, "ZANTHE_GOOGLE_URL");
    override(e, e.yahoo, "ZANTHE_YAHOO_URL");
    override(e, e.msn, "ZANTHE_MSN_URL");
    return e;
}

} // namespace zanthe
