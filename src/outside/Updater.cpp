#include "Updater.h"

#include "ProgramConstants.h"
#include "web/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <charconv>

namespace zanthe {

QString updaterPath()
{
#ifdef Q_OS_WIN
    return programFolder() + QStringLiteral("Updater.exe");
#else
    return programFolder() + QStringLiteral("Updater");
#endif
}

bool updaterPresent()
{
    return QFileInfo(updaterPath()).isFile();
}

bool isSystemFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // The folder as the system resolves it: a link in a home folder that
    // points into /usr is still the package's copy.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString path = (canonical.isEmpty() ? QDir::cleanPath(folder) : canonical) + '/';
    for (const char* root : {"/usr/", "/opt/", "/bin/", "/sbin/", "/lib/", "/lib64/"}) {
        if (path.startsWith(QLatin1String(root)))
            return true;
    }
    return false;
}

QString versionWord(float version)
{
    // The float's shortest digits that read back as the same float ("1.1"),
    // not the double it widens to (1.10000002384186).
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, version);
    const double shortest = QByteArray(digits, written.ptr - digits).toDouble(); // C locale
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(shortest, 'g', QLocale::FloatingPointShortest);
}

QStringList updaterArguments()
{
    return {QString::fromLatin1(UpdateBaseUrl), versionWord(VersionNumber),
            QString::fromLatin1(UpdaterCode)};
}

bool startUpdater()
{
    return QProcess::startDetached(updaterPath(), updaterArguments());
}

} // namespace zanthe
