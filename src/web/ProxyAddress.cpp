/*
 * Turns a proxy, whether it comes from a Qt proxy object, a services.ini value or the environment,
 * into one encoded URL held by ProxyAddress, and decides which hosts go around it. Only the
 * QNetworkProxy constructor and fromSetting fill m_url. The accessors parse it again on each call.
 * proxyFromEnvironment tidies a variable's value and then hands it to fromSetting, so both paths
 * obey the same rules.
 */
#include "ProxyAddress.h"

#include <QUrl>

namespace zanthe {

namespace {

// The kinds fromSetting accepts, compared after the scheme is lowercased.
const QByteArrayList ProxySchemes = {"http", "https", "socks4", "socks4a", "socks5", "socks5h"};

QByteArray withoutTrailingSlashes(QByteArray value)
{
    while (value.endsWith('/'))
        value.chop(1);
    return value;
}

} // namespace

ProxyAddress::ProxyAddress(const QNetworkProxy& proxy)
{
    QByteArray scheme;
    if (proxy.type() == QNetworkProxy::HttpProxy)
        scheme = "http";
    else if (proxy.type() == QNetworkProxy::Socks5Proxy)
        scheme = "socks5h";
    // Any other Qt proxy type, or one without a host, leaves m_url empty, so the address is none.
    if (scheme.isEmpty() || proxy.hostName().isEmpty())
        return;
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(proxy.hostName());
    url.setPort(proxy.port());
    url.setUserName(proxy.user());
    url.setPassword(proxy.password());
    m_url = url.toEncoded();
}

std::optional<ProxyAddress> ProxyAddress::fromSetting(const QByteArray& value)
{
    const QUrl url = QUrl::fromEncoded(withoutTrailingSlashes(value), QUrl::StrictMode);
    const QByteArray scheme = url.scheme().toLower().toLatin1();
    // QUrl::port() gives -1 when no port is written, so an address without a port is refused.
    if (!url.isValid() || !ProxySchemes.contains(scheme) || url.host().isEmpty() ||
        url.port() <= 0 || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    ProxyAddress proxy;
    proxy.m_url = url.toEncoded();
    return proxy;
}

QByteArray ProxyAddress::scheme() const
{
    return QUrl::fromEncoded(m_url).scheme().toLatin1();
}

QByteArray ProxyAddress::host() const
{
    return QUrl::fromEncoded(m_url).host().toUtf8();
}

int ProxyAddress::port() const
{
    return QUrl::fromEncoded(m_url).port();
}

QByteArray ProxyAddress::shown() const
{
    return QUrl::fromEncoded(m_url).toEncoded(QUrl::RemoveUserInfo);
}

bool bypassesProxy(const QByteArray& host, const QByteArray& noProxy)
{
    QByteArray name = host.toLower();
    // The brackets of an IPv6 literal are dropped so it compares with bracketless entries.
    if (name.startsWith('[') && name.endsWith(']'))
        name = name.mid(1, name.size() - 2);
    QByteArray list = noProxy;
    list.replace(' ', ',');
    list.replace('\t', ',');
    for (QByteArray entry : list.split(',')) {
        entry = entry.trimmed().toLower();
        if (entry.isEmpty())
            continue;
        if (entry == "*")
            return true;
        if (entry.startsWith('['))
            entry = entry.mid(1, entry.indexOf(']') - 1);
        // Leading dots are dropped, so ".example.com" matches example.com and api.example.com, but
        // not badexample.com.
        while (entry.startsWith('.'))
            entry.remove(0, 1);
        if (name == entry || name.endsWith('.' + entry))
            return true;
    }
    return false;
}

ProxyAddress proxyFromEnvironment(QByteArrayView scheme)
{
    QByteArrayList names;
    if (scheme.compare("https", Qt::CaseInsensitive) == 0)
        names = {"https_proxy", "HTTPS_PROXY"};
    else
        names = {"http_proxy"};
    names << "all_proxy"
          << "ALL_PROXY";
    for (const QByteArray& name : names) {
        QByteArray value = qgetenv(name.constData()).trimmed();
        if (value.isEmpty())
            continue;
        if (!value.contains("://"))
            value.prepend("http://");
        // A trailing "/" is how such variables are often written.
        while (value.endsWith('/') && value.count('/') > 2)
            value.chop(1);
        // The first variable that is set decides; an unusable value gives none rather than falling
        // through to the next name.
        return ProxyAddress::fromSetting(value).value_or(ProxyAddress());
    }
    return {};
}

QByteArray noProxyFromEnvironment()
{
    const QByteArray lower = qgetenv("no_proxy");
    return lower.isEmpty() ? qgetenv("NO_PROXY") : lower;
}

} // namespace zanthe
