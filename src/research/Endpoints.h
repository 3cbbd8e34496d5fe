#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace zanthe {

// Base address of the suggestion service: scheme, host, optional port and
// optional path prefix, no trailing slash. It can be replaced at start by an
// environment variable so a test server or a mirror can stand in (the
// engines' addresses are theirs: SearchCounts.h).
struct Endpoints {
    QByteArray suggest = "http://freekeywords.wordtracker.com"; // ZANTHE_SUGGEST_URL

    // One line per replacement refused because it is not an http or https
    // address, naming the variable; the built-in address stays in its place.
    QByteArrayList refusals;

    // Reads the variables; every refusal also goes to stderr.
    static Endpoints fromEnvironment();
    // base: the addresses before the variables are read (built-in or from
    // services.ini); a variable that is set wins.
    static Endpoints fromEnvironment(const Endpoints& base);
};

// Replaces `value` with the environment variable's address when it is set
// and is an http or https address without a password; otherwise a line
// naming the variable goes to `refusals` and stderr.
void applyAddressVariable(QByteArray& value, const char* variable, QByteArrayList& refusals);

// True when the address carries a user name or password ("user:pw@host").
// Service addresses never do: the program would send them in the clear to
// every search, so they are refused where they are read.
bool hasCredentials(const QByteArray& address);
// The address as it may be shown: a password in it replaced by "***".
QByteArray maskedAddress(const QByteArray& address);

} // namespace zanthe
