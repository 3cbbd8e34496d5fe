// The window's fetcher, services.ini at start, and what the runs and the
// fetcher take of it.
#include "app/MainWindow.h"

#include "table/ByteText.h"
#include "web/PageFetcher.h"
#include "web/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace zanthe {

namespace {
QString& namedServicesFile()
{
    static QString path;
    return path;
}
} // namespace

void MainWindow::setNamedServicesFile(const QString& path)
{
    namedServicesFile() = path;
}

void MainWindow::createFetcher()
{
    m_fetcher = new PageFetcher(this);
    m_fetcher->setObjectName("IdHTTP1");
}

void MainWindow::loadServices()
{
    const QString path = chosenServicesFile(namedServicesFile());
    const bool exists = QFileInfo::exists(path);
    ServicesRead read = readServicesFile(path);
    if (!exists && !namedServicesFile().isEmpty())
        read.problems.prepend(tr("The services file %1 does not exist; the built-in values are "
                                 "used.")
                                  .arg(QDir::toNativeSeparators(path)));
    m_endpoints = read.endpoints;
    useServices(read.services);
    // Reported once, here; every bad value has its built-in value meanwhile.
    // Refused address variables went to stderr as they were read.
    // The first ten only, on stderr as in the status bar: a file of
    // thousands of misspelt keys must not flood either.
    constexpr int ShownProblems = 10;
    QByteArrayList lines = m_endpoints.refusals;
    for (const QString& problem : read.problems) {
        if (lines.size() < ShownProblems)
            std::fprintf(stderr, "keyword-zanthe: %s\n", problem.toLocal8Bit().constData());
        lines << problem.toUtf8();
    }
    if (lines.size() > ShownProblems) {
        const QByteArray more = "and " + QByteArray::number(lines.size() - ShownProblems) + " more";
        std::fprintf(stderr, "keyword-zanthe: %s\n", more.constData());
        lines = lines.mid(0, ShownProblems);
        lines << more;
    }
    if (!lines.isEmpty())
        setStatusText(lines.join(' '));
    else if (exists)
        setStatusText(fromUser(tr("Services read from %1").arg(QDir::toNativeSeparators(path))));
}

void MainWindow::useServices(const ServicesConfig& services)
{
    m_services = services;
    m_fetcher->setProxy(m_services.requests.proxy);
    m_fetcher->setUserAgent(m_services.requests.userAgent);
    m_fetcher->setTimeLimit(qint64(m_services.requests.timeLimitS) * 1000);
}

} // namespace zanthe
