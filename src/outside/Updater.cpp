#include "Updater.h"

#include "ProgramConstants.h"
#include "web/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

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
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(version), 'g', 15);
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
