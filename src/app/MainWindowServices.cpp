// services.ini at start, the pause between a run's requests, and the
// autocomplete form of Gather Keywords.
#include "app/MainWindow.h"

#include "research/OpenSearch.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"
#include "web/ProgramFolder.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace zanthe {

namespace {

// How often a pause looks at the Stop flag: well inside the 200 ms a Stop
// may take to end the run.
constexpr int StopCheckMs = 25;

QByteArray quotedList(const QByteArrayList& texts)
{
    QByteArray out;
    for (const QByteArray& text : texts)
        out += (out.isEmpty() ? "\"" : ", \"") + text + '"';
    return out;
}

} // namespace

void MainWindow::loadServices()
{
    const ServicesRead read = readServicesFile(programFolder() + QLatin1String(ServicesFileName));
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
}

void MainWindow::useServices(const ServicesConfig& services)
{
    m_services = services;
    m_fetcher->setProxy(m_services.requests.proxy);
    m_fetcher->setUserAgent(m_services.requests.userAgent);
    m_fetcher->setTimeLimit(qint64(m_services.requests.timeLimitS) * 1000);
}

bool MainWindow::pauseBeforeRequest()
{
    const int pauseMs = m_pacer.nextPauseMs();
    if (pauseMs <= 0 || m_runs.stopRequested())
        return true;

    const QPointer<MainWindow> alive(this);
    QElapsedTimer clock;
    clock.start();
    QEventLoop wait;
    QTimer tick;
    tick.setInterval(StopCheckMs);
    // The Stop click and closeEvent set the flag; the wait sees it at the
    // next tick rather than each of them knowing about the wait.
    const auto check = [&] {
        if (!alive || m_runs.stopRequested() || clock.elapsed() >= pauseMs) {
            wait.quit();
            return;
        }
        const qint64 secondsLeft = (pauseMs - clock.elapsed() + 999) / 1000;
        setStatusText("Waiting " + QByteArray::number(secondsLeft) +
                      " s before the next request\xE2\x80\xA6");
    };
    connect(&tick, &QTimer::timeout, &wait, check);
    check();
    tick.start();
    wait.exec();
    return !alive.isNull();
}

void MainWindow::gatherAutocompleteSuggestions()
{
    QSet<QByteArray> added;
    QByteArrayList skipped;
    for (const QByteArray& query : openSearchQueries(m_mainKeyword)) {
        QByteArray page;
        // A failed fetch ends the run and says why (downloadPage); so does a
        // Stop, or the window going away.
        if (!downloadPage(openSearchRequestUrl(m_endpoints.suggest, m_services.suggest.key, query),
                          page))
            return;
        const OpenSearchAnswer answer = parseOpenSearchAnswer(page);
        if (!answer.ok) {
            skipped << query;
            setStatusText("Skipped the answer for \"" + query + "\": " + answer.error.toUtf8() +
                          '.');
            continue;
        }
        appendNewPhrases(answer.phrases, added, *m_model,
                         [this](int rowCount) { setItemCountText(itemsListedText(rowCount)); });
    }
    if (!skipped.isEmpty())
        setStatusText("Skipped answers that are not suggestion lists, for " + quotedList(skipped) +
                      '.');
}

} // namespace zanthe
