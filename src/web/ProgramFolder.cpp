#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace zanthe {

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    QString folder =
        overrideFolder().isEmpty() ? QCoreApplication::applicationDirPath() : overrideFolder();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

void setProgramFolder(const QString& folder)
{
    overrideFolder() = folder;
}

bool isUsersOwnFolder(const QString& folder)
{
    // The owner's write bit, not access(): root may write anywhere, yet a
    // folder no one may write is still no place for root's files.
    struct stat info {};
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & S_IWUSR) != 0;
}

QString userCacheFolder()
{
    // Without either, Qt would fall back on the root folder's ".cache".
    if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") && qEnvironmentVariableIsEmpty("HOME"))
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

bool makePrivateFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    // Every missing step private, not only the last: the steps between may
    // be the user's own ~/.cache.
    const QString parent = QFileInfo(absolute).absolutePath();
    if (parent != absolute && !makePrivateFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(absolute).constData(), 0700) == 0 ||
           QFileInfo(absolute).isDir();
}

} // namespace zanthe
