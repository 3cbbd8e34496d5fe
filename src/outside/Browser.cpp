/*
 * Finds a program that opens web addresses, starts it detached on an http or https address, and
 * builds the Make Money address. openInBrowser checks the address first, then asks
 * browserLauncher, which tries the BROWSER entries in order and falls back to xdg-open only when
 * BROWSER is unset or empty.
 */
#include "Browser.h"

#include "ProgramConstants.h"
#include "table/ByteText.h"
#include "web/PageFetcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace zanthe {

namespace {

QString findProgram(const QString& entry)
{
    // An entry with a slash is a path, accepted only as an executable file and returned absolute;
    // a bare name is looked up on PATH.
    if (entry.contains('/')) {
        const QFileInfo file(entry);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(entry);
}

} // namespace

QString browserLauncher()
{
    const QString configured = qEnvironmentVariable("BROWSER");
    if (configured.isEmpty())
        return findProgram(QStringLiteral("xdg-open"));
    // A set BROWSER is the user's choice: no fallback behind it.
    for (const QString& entry : configured.split(':', Qt::SkipEmptyParts)) {
        const QString program = findProgram(entry);
        if (!program.isEmpty())
            return program;
    }
    return {};
}

bool openInBrowser(const QByteArray& address)
{
    if (!isWebAddress(address))
        return false;
    const QString launcher = browserLauncher();
    if (launcher.isEmpty())
        return false;
    QProcess::startDetached(launcher, {toDisplay(address)});
    return true;
}

QByteArray makeMoneyAddress(const QByteArray& affiliateId)
{
    return MakeMoneyBaseUrl + affiliateId;
}

} // namespace zanthe
