#pragma once

#include <QByteArray>
#include <QNetworkProxy>

#include <optional>

namespace zanthe {

// Where requests go: straight to the server (empty), or through the proxy at
// an address that names its kind: http://, https://, socks4://, socks4a://,
// socks5:// or socks5h://, with user:password@ when it asks for them.
class ProxyAddress final {
public:
    ProxyAddress() = default;
    // Qt's proxy types, as a test or older code hands them over: an HTTP
    // proxy, or SOCKS5 (which Qt asks to resolve the names).
    ProxyAddress(const QNetworkProxy& proxy); // NOLINT: converts on purpose
    // A services.ini value; nothing when it is not one of the kinds above
    // with a host and a port (a path, a query or a fragment is refused).
    static std::optional<ProxyAddress> fromSetting(const QByteArray& value);

    bool isNone() const { return m_url.isEmpty(); }
    // The address as libcurl takes it, credentials included.
    const QByteArray& url() const { return m_url; }
    QByteArray scheme() const;
    QByteArray host() const;
    int port() const;
    // The address without its credentials, for messages and logs.
    QByteArray shown() const;

    friend bool operator==(const ProxyAddress&, const ProxyAddress&) = default;

private:
    QByteArray m_url;
};

// Whether `host` is one the no_proxy list (comma- or blank-separated: "*",
// host names matched with their subdomains, IP addresses) sends around the
// proxy.
bool bypassesProxy(const QByteArray& host, const QByteArray& noProxy);
// The environment's proxy for a request of `scheme`, as libcurl reads it:
// http_proxy for http (never HTTP_PROXY, which a CGI request could set),
// https_proxy or HTTPS_PROXY for https, then all_proxy or ALL_PROXY; an
// address without a kind is an HTTP proxy. None when unset or unusable.
ProxyAddress proxyFromEnvironment(QByteArrayView scheme);
// The environment's no_proxy, else NO_PROXY.
QByteArray noProxyFromEnvironment();

} // namespace zanthe
