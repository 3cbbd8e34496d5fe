// The window's fetcher, services.ini at start, and what the runs and the
// fetcher take of it.
#include "app/MainWindow.h"

#include "app/ServicesAtStart.h"
#include "web/PageFetcher.h"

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
    const ServicesAtStart read = readServicesAtStart(namedServicesFile());
    m_endpoints = read.endpoints;
    useServices(read.services);
    if (!read.status.isEmpty())
        setStatusText(read.status);
}

void MainWindow::setEngines(const SearchEngines& engines)
{
    ServicesConfig services = m_services;
    services.engines = engines;
    useServices(services);
}

void MainWindow::useServices(const ServicesConfig& services)
{
    m_services = services;
    // A column per engine; columns the table holds counts in stay.
    const ColumnSet columns = columnsFor(m_services.engines);
    m_model->setColumns(m_model->count() == 0 ? columns : columns.merged(m_model->columns()));
    m_fetcher->setProxy(m_services.requests.proxy);
    m_fetcher->setUserAgent(m_services.requests.userAgent);
    m_fetcher->setTimeLimit(qint64(m_services.requests.timeLimitS) * 1000);
}

} // namespace zanthe
