#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zanthe {

// The separate updater program beside this one ("Updater.exe" on Windows).
QString updaterPath();
bool updaterPresent();

// True for a folder the system's package manager installs into (/usr, /opt,
// /bin, /sbin, /lib and below): a copy there is updated with the system, not
// by the updater.
bool isSystemFolder(const QString& folder);

// A number in the general form with the fewest digits that give the same
// float back, and the user's decimal separator: 1.0 gives "1", 1.1 "1.1".
QString versionWord(float version);

// The three words handed to the updater: where the updates live, the running
// version and the updater code.
QStringList updaterArguments();

// Starts the updater detached, each word one argument, without a shell.
bool startUpdater();

} // namespace zanthe
