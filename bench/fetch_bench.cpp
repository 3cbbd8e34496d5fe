// Fetches a 150 KB results page many times from a keep-alive loopback
// server that compresses when asked, over plain HTTP and over TLS: as Gather
// Data does in a shown main window, and with libcurl reusing one handle with
// compression (the baseline a well-behaved client sets). Both write each page
// afresh into a file of the same folder. Rows for the same queue without a
// window and the bare fetcher, one fetch at a time, show where any difference
// lies; a last row gives the peak memory of a run that
// reads pages of the size cap. Each round runs one batch of each
// client, in a rotating order; after a warm-up round it prints the median
// times, the bytes each put on the wire and the median ratios as Markdown
// table rows, like bench/run.
//
//   zanthe-fetch-bench [fetches per batch] [page bytes] [rounds]
//                                             (defaults: 300, 153600, 9)
#include "app/Look.h"
#include "app/MainWindow.h"
#include "app/RunPresenter.h"
#include "research/RequestQueue.h"
#include "web/HttpSession.h"
#include "web/PageFetcher.h"
#include "web/ProgramFolder.h"

#include <curl/curl.h>
#include <httplib.h>
#include <zlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The window's fetcher, found by its documented objectName.
zanthe::PageFetcher* fetcherOf(const zanthe::MainWindow& window)
{
    return window.findChild<zanthe::PageFetcher*>(QStringLiteral("IdHTTP1"));
}

// A results page: a table of keyword rows with counts and addresses, words
// drawn from a small vocabulary by a fixed generator, so it compresses about
// as well as a real one (gzip about 4×) and is the same on every run.
std::string makePage(int size)
{
    static const char* const words[] = {
        "golf",   "clubs", "cheap",   "best",    "review", "drivers",  "irons",    "putter",
        "balls",  "bag",   "shoes",   "women",   "men",    "junior",   "used",     "sale",
        "online", "store", "price",   "compare", "brand",  "titleist", "callaway", "ping",
        "taylor", "made",  "lessons", "course",  "near",   "me",       "grip",     "shaft",
        "hybrid", "wedge", "set",     "left",    "handed", "travel",   "cart",     "rangefinder",
        "gps",    "watch", "glove",   "tees",    "towel",  "umbrella", "hat"};
    constexpr int wordCount = int(sizeof words / sizeof *words);
    std::string page = "<html><head><title>Results</title></head><body><table>\n";
    unsigned state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    int row = 0;
    while (int(page.size()) < size) {
        std::string phrase;
        for (int w = 0, n = 2 + int(next() % 3); w < n; ++w)
            phrase += std::string(w ? " " : "") + words[next() % wordCount];
        std::string token;
        for (int c = 0; c < 10; ++c)
            token += "abcdefghijklmnopqrstuvwxyz0123456789"[next() % 36];
        page += "<tr class=\"r" + std::to_string(row++ % 2) + "\"><td><a href=\"/k?id=" + token +
                "\">" + phrase + "</a></td><td align=right>" +
                std::to_string(next() * 31u % 9999991u) + "</td><td>" +
                std::to_string(next() % 100) + "." + std::to_string(next() % 10) + "</td></tr>\n";
    }
    page.resize(size);
    return page;
}

std::string gzip(const std::string& data)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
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

QString fixture(const char* name)
{
    return QStringLiteral(ZANTHE_BENCH_FIXTURES "/") + QLatin1String(name);
}

// Medians per client, in the order of run()'s Client.
struct Outcome {
    double ms[4] = {};
    double ratio[4] = {};
    qint64 windowBytes = 0, curlBytes = 0; // per fetch
    qint64 windowConnections = 0, curlConnections = 0;
};

Outcome run(bool secure, const std::string& body, const std::string& packed, int fetches,
            int rounds, QTemporaryDir& folder, int& failures)
{
    std::unique_ptr<httplib::Server> server;
    if (secure) {
        server =
            std::make_unique<httplib::SSLServer>(fixture("loopback-cert.pem").toStdString().c_str(),
                                                 fixture("loopback-key.pem").toStdString().c_str());
    } else {
        server = std::make_unique<httplib::Server>();
    }
    server->set_keep_alive_max_count(1 << 30);
    server->set_tcp_nodelay(true); // no 40 ms wait for a delayed ACK between head and body
    server->set_keep_alive_timeout(5);
    // The page is compressed once, as a server with a page cache would.
    // "Text/html" (a media type is case-blind) keeps cpp-httplib from
    // compressing it again on every request, brotli at its slowest.
    server->Get("/search", [&body, &packed](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(packed, "Text/html");
        } else {
            res.set_content(body, "Text/html");
        }
    });
    const int port = server->bind_to_any_port("127.0.0.1");
    std::thread serverThread([&server] { server->listen_after_bind(); });
    while (!server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = std::string(secure ? "https" : "http") +
                            "://127.0.0.1:" + std::to_string(port) + "/search?q=golf";
    const QByteArray address = QByteArray::fromStdString(url);

    // A shown window, whose session every client but libcurl fetches on.
    zanthe::MainWindow window;
    window.show();
    QApplication::processEvents();

    // libcurl, one handle for every fetch, compressed pages, the body
    // written to a file made afresh like the window's test.html.
    const std::string curlPath = folder.filePath("curl.html").toStdString();
    const std::string cert = fixture("loopback-cert.pem").toStdString();
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_CAINFO, cert.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, toFile);
    qint64 curlWire = 0;
    qint64 curlConnections = 0;
    const auto curlFetch = [&] {
        std::remove(curlPath.c_str());
        FILE* file = std::fopen(curlPath.c_str(), "wb");
        if (!file)
            return false;
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        long status = 0, request = 0, head = 0, connects = 0;
        curl_off_t received = 0;
        const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                        status == 200;
        curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &request);
        curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &head);
        curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
        curlWire += request + head + received;
        curlConnections += connects;
        return std::fclose(file) == 0 && ok;
    };

    // The fetcher class on its own, on the window's session, one fetch at a
    // time (started, and its end awaited), into a file made afresh. Its
    // fetches give the bytes on the wire.
    zanthe::PageFetcher bare(fetcherOf(window)->session());
    qint64 windowWire = 0;
    QObject::connect(&bare, &zanthe::PageFetcher::fetchEnded,
                     [&](const zanthe::FetchResult& r) { windowWire += r.wireBytes; });
    const QString barePath = folder.filePath("bare.html");
    const auto bareFetch = [&] {
        QFile::remove(barePath);
        QFile file(barePath);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        bool ok = false;
        QEventLoop wait;
        const QMetaObject::Connection ended = QObject::connect(
            &bare, &zanthe::PageFetcher::fetchEnded, &wait, [&](const zanthe::FetchResult& r) {
                ok = r.ok;
                wait.quit();
            });
        // An end within start() leaves nothing to wait for.
        if (bare.start(address, &file) && bare.isBusy())
            wait.exec();
        QObject::disconnect(ended);
        return ok && file.size() == qint64(body.size());
    };

    // What Gather Data does: a request queue on the window's session, each
    // page written to test.html and made page text on the way; `shown`, the
    // window shows its requests (status, gauge, title) as in a run. A batch
    // is one run, timed as one.
    const auto runBatch = [&](bool shown, int& failed) {
        zanthe::RequestQueue queue(fetcherOf(window)->session(), {});
        if (shown)
            window.findChild<zanthe::RunPresenter*>(QStringLiteral("runPresenter"))
                ->showRunRequests(queue);
        for (int i = 0; i < fetches; ++i)
            queue.add(address, i);
        int pages = 0;
        QObject::connect(&queue, &zanthe::RequestQueue::answered,
                         [&](const zanthe::RequestQueue::Request&, const QByteArray& text) {
                             pages += text.size() >= qsizetype(body.size()) ? 1 : 0;
                         });
        QEventLoop wait;
        QObject::connect(&queue, &zanthe::RequestQueue::finished, &wait, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        queue.start();
        if (queue.isRunning())
            wait.exec();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        failed += fetches - pages;
        return ms;
    };

    // Each client runs a batch and returns its milliseconds.
    enum Client { ShownRun, Curl, QueueOnly, Bare, ClientCount };
    const std::function<double(int&)> clients[ClientCount] = {
        [&](int& failed) { return runBatch(true, failed); },
        [&](int& failed) { return timeBatch(fetches, failed, curlFetch); },
        [&](int& failed) { return runBatch(false, failed); },
        [&](int& failed) { return timeBatch(fetches, failed, bareFetch); },
    };
    std::vector<double> times[ClientCount];
    std::vector<double> ratios[ClientCount];
    // Round 0 warms up (libraries, the server's threads, the file cache,
    // the connections).
    for (int round = 0; round <= rounds; ++round) {
        double ms[ClientCount] = {};
        for (int k = 0; k < ClientCount; ++k) {
            const int which = (k + round) % ClientCount; // rotating order
            ms[which] = clients[which](failures);
        }
        std::fprintf(stderr,
                     "%s round %d%s: shown run %.0f ms, libcurl %.0f ms, queue %.0f ms, "
                     "bare PageFetcher %.0f ms\n",
                     secure ? "https" : "http", round, round == 0 ? " (warm-up)" : "", ms[ShownRun],
                     ms[Curl], ms[QueueOnly], ms[Bare]);
        if (round == 0)
            continue;
        for (int k = 0; k < ClientCount; ++k) {
            times[k].push_back(ms[k]);
            ratios[k].push_back(ms[k] / ms[Curl]);
        }
    }
    curl_easy_cleanup(curl);
    Outcome o;
    for (int k = 0; k < ClientCount; ++k) {
        o.ms[k] = median(times[k]);
        o.ratio[k] = median(ratios[k]);
    }
    const qint64 total = qint64(fetches) * (rounds + 1);
    o.windowBytes = windowWire / total;
    o.curlBytes = curlWire / total;
    o.windowConnections = fetcherOf(window)->session()->connectionsOpened();
    o.curlConnections = curlConnections;
    server->stop();
    serverThread.join();
    return o;
}

// Resident memory in bytes: "VmRSS:" now, "VmHWM:" its peak.
qint64 residentBytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return -1;
    const qsizetype end = text.indexOf('\n', at);
    return text.mid(at + qstrlen(key), end - at - qstrlen(key))
               .trimmed()
               .split(' ')[0]
               .toLongLong() *
           1024;
}

// The peak of resident memory above the idle program while a run's queue
// fetches `pages` pages of the size cap and reads each as page text, as
// Gather Data does. -1 where the peak cannot be reset.
qint64 pagePeak(const std::string& body, int pages)
{
    httplib::Server server;
    server.set_keep_alive_max_count(1 << 30);
    // Sent from `body` as it stands: a copy in the answer would count as
    // the program's.
    server.Get("/big", [&body](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(body.size(), "Text/html",
                                 [&body](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(body.data() + offset,
                                                       std::min<size_t>(length, 64 * 1024));
                                 });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(port) + "/big";
    qint64 peak = -1;
    {
        auto session = std::make_shared<zanthe::HttpSession>();
        zanthe::RequestQueue queue(session, {});
        for (int i = 0; i < pages; ++i)
            queue.add(address, i);
        int whole = 0;
        QObject::connect(&queue, &zanthe::RequestQueue::answered,
                         [&](const zanthe::RequestQueue::Request&, const QByteArray& text) {
                             whole += text.size() >= qsizetype(body.size()) ? 1 : 0;
                         });
        QEventLoop wait;
        QObject::connect(&queue, &zanthe::RequestQueue::finished, &wait, &QEventLoop::quit);
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly) && reset.write("5") == 1) {
            reset.close();
            const qint64 idle = residentBytes("VmRSS:");
            queue.start();
            if (queue.isRunning())
                wait.exec();
            peak = whole == pages ? residentBytes("VmHWM:") - idle : -1;
        }
    }
    server.stop();
    serverThread.join();
    return peak;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zanthe::applyStyleSheet(zanthe::builtInStyleSheet()); // the program's own look
    const int fetches = argc > 1 ? std::atoi(argv[1]) : 300;
    const int size = argc > 2 ? std::atoi(argv[2]) : 150 * 1024;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 9;
    if (fetches <= 0 || size <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: %s [fetches per batch] [page bytes] [rounds]\n", argv[0]);
        return 2;
    }
    const std::string body = makePage(size);
    const std::string packed = gzip(body);
    std::fprintf(stderr, "page: %zu bytes, %zu gzipped (%.1f×)\n", body.size(), packed.size(),
                 double(body.size()) / double(packed.size()));

    QTemporaryDir folder;
    zanthe::setProgramFolder(folder.path());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The window trusts the loopback certificate as if it were the system's.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(fixture("loopback-cert.pem"));
    config.addCaCertificates(certs);
    QSslConfiguration::setDefaultConfiguration(config);

    int failures = 0;
    for (const bool secure : {false, true}) {
        const Outcome o = run(secure, body, packed, fetches, rounds, folder, failures);
        const char* over = secure ? "TLS" : "HTTP";
        const auto row = [&](const char* what, int client, const char* goal) {
            std::printf("| %s | %.0f ms (%.3f ms each) | %.0f ms (%.3f ms each) | %.2f× | %s |\n",
                        what, o.ms[client], o.ms[client] / fetches, o.ms[1], o.ms[1] / fetches,
                        o.ratio[client], goal);
        };
        const QByteArray shown =
            QStringLiteral("%1 fetches of a %2 KB results page over %3 (keep-alive, "
                           "compressed): Gather Data's path in a shown window (a run's "
                           "request queue, each page to test.html and page text, the "
                           "window showing the requests) vs libcurl reusing one handle")
                .arg(fetches)
                .arg(size / 1024)
                .arg(QLatin1String(over))
                .toUtf8();
        row(shown.constData(), 0, "≤ 1.1×");
        row("The same run's queue without a window", 2, "≤ 1.1×");
        row("The bare PageFetcher on the window's session, one fetch at a time (start, "
            "fetchEnded) into a file",
            3, "—");
        std::printf("| Bytes on the wire per fetch over %s (HTTP heads and bodies; connections "
                    "opened: %lld and %lld) | %lld B | %lld B | %.2f× | ≤ 1.05× |\n",
                    over, o.windowConnections, o.curlConnections, o.windowBytes, o.curlBytes,
                    double(o.windowBytes) / double(std::max<qint64>(1, o.curlBytes)));
        std::fflush(stdout);
    }
    // Memory for pages of the size cap: results-page text, and bare line
    // feeds, which page text doubles.
    const qint64 cap = zanthe::PageSizeLimit;
    const qint64 textPeak = pagePeak(makePage(int(cap)), 3);
    const qint64 feedPeak = pagePeak(std::string(size_t(cap), '\n'), 3);
    if (textPeak < 0 || feedPeak < 0)
        ++failures;
    std::printf("| Peak resident memory above the idle program while a run reads three pages of "
                "the %lld MiB cap: results text / bare line feeds | %.1f MiB | %.1f MiB | %.2f× / "
                "%.2f× the cap | ≤ 2.5× |\n",
                cap >> 20, double(textPeak) / (1 << 20), double(feedPeak) / (1 << 20),
                double(textPeak) / double(cap), double(feedPeak) / double(cap));
    curl_global_cleanup();
    if (failures > 0)
        std::printf("failed fetches: %d\n", failures);
    return failures == 0 ? 0 : 1;
}
