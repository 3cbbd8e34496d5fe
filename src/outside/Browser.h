#pragma once

#include <QByteArray>
#include <QString>

namespace zanthe {

// The program that opens web addresses: the first entry of BROWSER (program
// names or paths, separated by ':') that can be found, or xdg-open when
// BROWSER is unset or empty. Empty when nothing can be found.
QString browserLauncher();

// Whether `address` is one a browser may be handed: it starts with http://
// or https:// (any case). Anything else, an address from a branding file
// such as "--version" or "file:///etc/passwd" say, could be read by the
// launcher as an option or open a local file.
bool isWebAddress(const QByteArray& address);

// Starts the launcher on the address and does not wait for it. The address
// is one argument, unchanged, and no shell sees it. True when the address is
// a web address and a launcher was found (whether or not it then started);
// failures are silent.
bool openInBrowser(const QByteArray& address);

// The Make Money page: the site root with the affiliate id appended as is.
QByteArray makeMoneyAddress(const QByteArray& affiliateId);

} // namespace zanthe
