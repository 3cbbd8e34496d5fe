// A paced Gather Data: KEYWORDS keywords against three engines on three
// loopback hosts (keep-alive servers), DelayMs between two requests to the
// same host, through the program's count run; against a crawler that paces
// the same way with one thread per host and libcurl reusing one handle per
// host, sleeping the delay after each answer. Each round runs one of each, in
// a rotating order; after a warm-up round it prints the median times and the
// median ratio as a Markdown table row, like bench/run.
//
//   zanthe-paced-bench [keywords] [delay ms] [rounds]   (defaults: 50, 300, 3)
#include "research/CountRun.h"
#include "table/KeywordTableModel.h"
#include "web/HttpSession.h"
#include "web/ProgramFolder.h"

#include <curl/curl.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// One engine's host: answers every query with its result page.
class EngineHost {
public:
    explicit EngineHost(std::string page)
        : m_page(std::move(page))
    {
        m_server.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            ++m_requests;
            res.set_content(m_page, "text/html");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~EngineHost()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int requests() const { return m_requests; }

private:
    std::string m_page;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_requests{0};
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// The program: a count run on a table of the keywords.
double programRun(const std::vector<std::string>& keywords, const zanthe::SearchEngines& engines,
                  int delayMs, int& failures)
{
    zanthe::KeywordTableModel table;
    for (const std::string& keyword : keywords)
        table.appendRow("1", {QByteArray::fromStdString(keyword), {}, {}, {}, {}});
    zanthe::CountRun::Settings settings;
    settings.engines = engines;
    settings.pacing.delayMs = delayMs;
    zanthe::CountRun run(table, std::make_shared<zanthe::HttpSession>(), settings);
    QEventLoop wait;
    QObject::connect(&run, &zanthe::CountRun::finished, &wait, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    run.start();
    if (run.isRunning())
        wait.exec();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    for (int row = 0; row < table.count(); ++row)
        for (const int text :
             {zanthe::KeywordTableModel::GoogleText, zanthe::KeywordTableModel::YahooText,
              zanthe::KeywordTableModel::MsnText})
            failures += table.text(row, text).isEmpty() ? 1 : 0;
    return ms;
}

// The baseline: one thread per host, one reused handle, the delay slept
// after each answer.
double crawlerRun(const std::vector<std::string>& keywords, const std::vector<std::string>& bases,
                  int delayMs, int& failures)
{
    std::atomic<int> failed{0};
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (const std::string& base : bases) {
        threads.emplace_back([&, base] {
            CURL* curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
            curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
            for (size_t i = 0; i < keywords.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                const std::string url = base + "/search?q=%22" + keywords[i] + "%22";
                curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
                if (curl_easy_perform(curl) != CURLE_OK)
                    ++failed;
            }
            curl_easy_cleanup(curl);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    failures += failed;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
        .count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int keywordCount = argc > 1 ? std::atoi(argv[1]) : 50;
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : 300;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (keywordCount < 1 || delayMs < 0 || rounds < 1) {
        std::fprintf(stderr, "usage: %s [keywords] [delay ms] [rounds]\n", argv[0]);
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The program's copy of the last page goes to a folder of its own.
    QTemporaryDir folder;
    zanthe::setProgramFolder(folder.path());

    EngineHost google("<font size=-1>Results <b>1</b> - <b>10</b> of about <b>1,234</b> for");
    EngineHost yahoo("<span class=\"infotext\">1 - 10 of 2,345 for golf</span>");
    EngineHost msn("<span id=\"count\">1-10 of 3,456</span>");
    zanthe::SearchEngines engines = zanthe::searchEngines();
    engines[0].url = QByteArray::fromStdString(google.base());
    engines[1].url = QByteArray::fromStdString(yahoo.base());
    engines[2].url = QByteArray::fromStdString(msn.base());
    std::vector<std::string> keywords;
    for (int i = 0; i < keywordCount; ++i)
        keywords.push_back("keyword" + std::to_string(i));

    std::vector<double> programMs, crawlerMs, ratios;
    int failures = 0;
    for (int round = 0; round <= rounds; ++round) {
        double p = 0;
        double c = 0;
        if (round % 2 == 0) {
            p = programRun(keywords, engines, delayMs, failures);
            c = crawlerRun(keywords, {google.base(), yahoo.base(), msn.base()}, delayMs, failures);
        } else {
            c = crawlerRun(keywords, {google.base(), yahoo.base(), msn.base()}, delayMs, failures);
            p = programRun(keywords, engines, delayMs, failures);
        }
        if (round == 0)
            continue; // warm-up
        programMs.push_back(p);
        crawlerMs.push_back(c);
        ratios.push_back(p / c);
    }
    std::printf("| Paced Gather Data, %d keywords × 3 hosts, DelayMs=%d | %.0f ms | crawler, a "
                "thread per host: %.0f ms | %.2f× | ≤ 1.1× |\n",
                keywordCount, delayMs, median(programMs), median(crawlerMs), median(ratios));
    if (failures > 0)
        std::fprintf(stderr, "%d cells or requests failed\n", failures);
    curl_global_cleanup();
    return failures > 0 ? 1 : 0;
}
