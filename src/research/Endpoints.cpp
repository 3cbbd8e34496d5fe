#include "Endpoints.h"

#include "web/PageFetcher.h"

#include <QUrl>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>

namespace zanthe {

namespace {
// The "user:password@" part of "scheme://user:password@host/...", as the
// range [start, at) before the "@" of the authority.
bool userInfoRange(const QByteArray& address, qsizetype& start, qsizetype& at)
{
    const qsizetype scheme = address.indexOf("://");
    if (scheme < 0)
        return false;
    start = scheme + 3;
    qsizetype end = address.size();
    for (const char c : {'/', '?', '#'}) {
        const qsizetype i = address.indexOf(c, start);
        if (i >= 0)
            end = std::min(end, i);
    }
    at = address.lastIndexOf('@', end - 1);
    return at >= start;
}
} // namespace

bool hasCredentials(const QByteArray& address)
{
    qsizetype start = 0;
    qsizetype at = 0;
    return userInfoRange(address, start, at);
}

QByteArray maskedAddress(const QByteArray& address)
{
    qsizetype start = 0;
    qsizetype at = 0;
    if (!userInfoRange(address, start, at))
        return address;
    const qsizetype colon = address.indexOf(':', start);
    if (colon < 0 || colon > at)
        return address; // a user name alone
    return address.left(colon + 1) + "***" + address.mid(at);
}

void applyAddressVariable(QByteArray& value, const char* variable, QByteArrayList& refusals)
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
        refusals << line;
        return;
    }
    if (hasCredentials(replacement)) {
        const QByteArray line = QByteArray(variable) + " (" + maskedAddress(replacement) +
                                ") holds a user name or password, which are not sent; using " +
                                value + " instead.";
        std::fprintf(stderr, "%s\n", line.constData());
        refusals << line;
        return;
    }
    value = replacement;
}

Endpoints Endpoints::fromEnvironment()
{
    return fromEnvironment(Endpoints{});
}

Endpoints Endpoints::fromEnvironment(const Endpoints& base)
{
    Endpoints e = base;
    applyAddressVariable(e.suggest, "ZANTHE_SUGGEST_URL", e.refusals);
    return e;
}

} // namespace zanthe
