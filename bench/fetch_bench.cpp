// Fetches one page many times from a loopback server through the main
// window's downloadPage, through the bare PageFetcher::get and with libcurl
// (a new connection per fetch, the body written to a file). Each round runs
// one batch of every client, in a rotating order; after a warm-up round it
// prints medians and the median of the per-round ratios as Markdown table
// rows, like bench/run.
//
//   zanthe-fetch-bench [fetches per batch] [page bytes] [rounds]
//                                             (defaults: 300, 20480, 9)
#include "app/Look.h"
#include "app/MainWindow.h"
#include "web/PageFetcher.h"
#include "web/ProgramFolder.h"

#include <curl/curl.h>
#include <httplib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string makePage(int size)
{
    // Lines of HTML-like text, so the read-back has line ends to convert.
    std::string page;
    page.reserve(size);
    int line = 0;
    while (static_cast<int>(page.size()) < size) {
        page += "<tr><td>keyword number " + std::to_string(line++) + "</td><td>12,345</td></tr>\n";
    }
    page.resize(size);
    return page;
}

size_t toFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One batch of fetches; returns the milliseconds and counts failures.
double timeBatch(int fetches, int& failures, const std::function<bool()>& fetch)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < fetches; ++i) {
        if (!fetch())
            ++failures;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zanthe::applyStyleSheet(zanthe::builtInStyleSheet()); // the program's own look
    const int fetches = argc > 1 ? std::atoi(argv[1]) : 300;
    const int size = argc > 2 ? std::atoi(argv[2]) : 20480;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 9;
    if (fetches <= 0 || size <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: %s [fetches per batch] [page bytes] [rounds]\n", argv[0]);
        return 2;
    }

    const std::string body = makePage(size);
    httplib::Server server;
    server.Get("/page", [&body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/page";
    const QByteArray address = QByteArray::fromStdString(url);

    QTemporaryDir folder;
    zanthe::setProgramFolder(folder.path());
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // downloadPage in a shown window, scratch file and read-back included.
    zanthe::MainWindow window;
    window.show();
    QApplication::processEvents();
    QByteArray page;
    const auto ownFetch = [&] {
        // A run begins with its stop flag clear.
        const zanthe::RunScope run(window, zanthe::MainWindow::Run::Counts);
        return window.downloadPage(address, page) && page.size() >= size;
    };

    // The window's client on its own, the body written to a file.
    zanthe::PageFetcher fetcher;
    const QString barePath = folder.filePath("bare.html");
    const auto bareFetch = [&] {
        QFile file(barePath);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               fetcher.get(address, &file) && file.size() == size;
    };

    // libcurl, a new connection each time, the body written to a file.
    const std::string curlPath = folder.filePath("curl.html").toStdString();
    const auto curlFetch = [&] {
        FILE* file = std::fopen(curlPath.c_str(), "wb");
        if (!file)
            return false;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, toFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        long status = 0;
        const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                        status == 200;
        curl_easy_cleanup(curl);
        std::fclose(file);
        return ok;
    };

    const std::vector<std::function<bool()>> clients = {ownFetch, bareFetch, curlFetch};
    std::vector<std::vector<double>> times(clients.size());
    std::vector<double> ownRatio, bareRatio;
    int failures = 0;
    // Round 0 warms up (libraries, the server's threads, the file cache).
    for (int round = 0; round <= rounds; ++round) {
        std::vector<double> ms(clients.size());
        for (size_t k = 0; k < clients.size(); ++k) {
            const size_t which = (k + round) % clients.size(); // rotating order
            ms[which] = timeBatch(fetches, failures, clients[which]);
        }
        std::fprintf(
            stderr, "round %d%s: downloadPage %.0f ms, PageFetcher::get %.0f ms, libcurl %.0f ms\n",
            round, round == 0 ? " (warm-up)" : "", ms[0], ms[1], ms[2]);
        if (round == 0)
            continue;
        for (size_t k = 0; k < clients.size(); ++k)
            times[k].push_back(ms[k]);
        ownRatio.push_back(ms[0] / ms[2]);
        bareRatio.push_back(ms[1] / ms[2]);
    }
    curl_global_cleanup();
    server.stop();
    serverThread.join();

    const double ownMs = median(times[0]), bareMs = median(times[1]), curlMs = median(times[2]);
    std::printf("| %d fetches of %d bytes: the window's downloadPage vs libcurl | %.0f ms "
                "(%.3f ms each) | %.0f ms (%.3f ms each) | %.2f× | ≤ 1.3× |\n",
                fetches, size, ownMs, ownMs / fetches, curlMs, curlMs / fetches, median(ownRatio));
    std::printf("| %d fetches of %d bytes: the bare PageFetcher::get vs libcurl | %.0f ms "
                "(%.3f ms each) | %.0f ms (%.3f ms each) | %.2f× | — |\n",
                fetches, size, bareMs, bareMs / fetches, curlMs, curlMs / fetches,
                median(bareRatio));
    if (failures > 0)
        std::printf("failed fetches: %d\n", failures);
    return failures == 0 ? 0 : 1;
}
