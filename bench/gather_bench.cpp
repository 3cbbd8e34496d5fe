// Gather Data's start on a big table: how long from the start until the
// first request reaches a loopback server, and how much memory the run
// takes beside the table. Three engines on three loopback hosts (keep-alive
// servers) answer at once; the run is stopped after its first REQUESTS
// answers, so the row measures the start and not the whole run.
//
//   zanthe-gather-bench core LIST [REQUESTS]     # a count run as the command line starts it
//   zanthe-gather-bench window LIST [REQUESTS]   # the real main window's Gather Data
//
// core prints
//   first-request <ms>   from the call of CountRun::start() to the first request at a server
//   start-call <ms>      the call itself
//   memory <before kB> <table kB> <peak kB> <after kB>
// window prints
//   first-request <ms>   from the Gather Data click to the first request at a server
//   click <ms>           the click itself (its search type question answered on the way)
//   stall <ms>           the longest gap of a 2 ms heartbeat from the click until REQUESTS requests
//   memory <before kB> <table kB> <peak kB> <after kB>
// Memory (/proc/self/status): resident before the list is read, resident
// once it is the table (freed heap handed back), the peak from then until
// the run has ended (started over just before the run), and resident once
// the run has ended (freed heap handed back): the table with its first
// counts, which make a count column hold a span for every row.
#include "app/Entry.h"
#include "app/ErrorReport.h"
#include "app/MainWindow.h"
#include "dialogs/ModalSeam.h"
#include "research/CountRun.h"
#include "table/KeywordFile.h"
#include "table/KeywordTableModel.h"
#include "web/HttpSession.h"
#include "web/ProgramFolder.h"

#include <httplib.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace zanthe;

namespace {

using Clock = std::chrono::steady_clock;

// When the first request of all reached any of the servers, and how many
// have reached them.
std::atomic<long long> firstRequestNs{0};
std::atomic<int> servedRequests{0};

long long sinceEpochNs(Clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// One engine's host: answers every query with its result page at once.
class EngineHost {
public:
    explicit EngineHost(std::string page)
        : m_page(std::move(page))
    {
        m_server.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            long long none = 0;
            firstRequestNs.compare_exchange_strong(none, sinceEpochNs(Clock::now()));
            ++servedRequests;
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
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(m_port); }

private:
    std::string m_page;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

struct Engines {
    EngineHost google{"<font size=-1>Results <b>1</b> - <b>10</b> of about <b>1,234</b> for"};
    EngineHost yahoo{"<span class=\"infotext\">1 - 10 of 2,345 for golf</span>"};
    EngineHost msn{"<span id=\"count\">1-10 of 3,456</span>"};
    SearchEngines engines() const
    {
        SearchEngines e = searchEngines();
        e[0].url = google.base();
        e[1].url = yahoo.base();
        e[2].url = msn.base();
        return e;
    }
};

long statusKb(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    return 0;
}

// Freed heap back to the kernel, then the resident size.
long settledKb()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return statusKb("VmRSS:");
}

// Starts the kernel's peak (VmHWM) over from the present resident size.
void resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "zanthe-gather-bench: %s\n", what);
    std::fflush(stdout);
    std::_Exit(1);
}

double msSince(long long startNs, long long endNs)
{
    return double(endNs - startNs) / 1e6;
}

int core(int& argc, char** argv, const QString& list, int requests)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    setProgramFolder(folder.path());
    Engines engines;
    const long before = settledKb();
    KeywordTableModel table;
    {
        // As the command line reads its list.
        const KeywordFileRead read = readKeywordFile(list);
        if (!read.ok)
            fail("cannot read the list");
        table.replaceRows(keywordRowsFromLines(read.lines, 1));
    }
    const long tableKb = settledKb();
    resetPeak();

    CountRun::Settings settings;
    settings.engines = engines.engines();
    auto run =
        std::make_unique<CountRun>(table, std::make_shared<HttpSession>(), std::move(settings));
    run->queue().setKeepsScratchCopy(false);
    int answered = 0;
    QObject::connect(&run->queue(), &RequestQueue::answered, run.get(), [&] {
        if (++answered == requests)
            run->stop();
    });
    QEventLoop ended;
    QObject::connect(run.get(), &CountRun::finished, &ended, &QEventLoop::quit);
    const long long startNs = sinceEpochNs(Clock::now());
    run->start();
    const long long startedNs = sinceEpochNs(Clock::now());
    ended.exec();
    if (run->outcome().end != RequestQueue::End::Stopped || answered < requests)
        fail("the run did not get its answers");
    run.reset(); // the table it leaves, without the run
    std::printf("first-request %.1f\n", msSince(startNs, firstRequestNs));
    std::printf("start-call %.1f\n", msSince(startNs, startedNs));
    const long peakKb = statusKb("VmHWM:");
    std::printf("memory %ld %ld %ld %ld\n", before, tableKb, peakKb, settledKb());
    return 0;
}

template <typename T> T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        fail(qPrintable(QString("no %1 in the window").arg(name)));
    return found;
}

int window(int& argc, char** argv, const QString& list, int requests)
{
    ZantheApplication app(argc, argv);
    prepareApplication(app);
    QTemporaryDir folder;
    setProgramFolder(folder.path());
    Engines engines;
    MainWindow window;
    window.setEngines(engines.engines());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        fail("the window was never shown");
    QCoreApplication::processEvents();

    // Add Keywords gets the list, Gather Data's question is answered Ok
    // (precise), any message box Ok.
    setModalHook([&](QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (!ok)
                fail(qPrintable("unexpected question: " + box->text()));
            QTest::mouseClick(ok, Qt::LeftButton);
            return;
        }
        if (auto* listEdit = dialog->findChild<QLineEdit*>("edtList"))
            listEdit->setText(list);
        QTest::mouseClick(child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
    });

    auto* table = child<QTableView>(&window, "lvwItems");
    auto* gather = child<QPushButton>(&window, "btnGatherData");
    const long before = settledKb();
    QTest::mouseClick(child<QPushButton>(&window, "btnAddKeyword"), Qt::LeftButton);
    const int rows = table->model()->rowCount();
    if (rows == 0)
        fail("the list was not imported");
    // The window at rest with its table before the run.
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const long tableKb = settledKb();
    resetPeak();

    // The heartbeat: a late tick is the event loop stalled.
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(2);
    long long lastTickNs = 0;
    double longestMs = 0;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const long long now = sinceEpochNs(Clock::now());
        longestMs = std::max(longestMs, msSince(lastTickNs, now));
        lastTickNs = now;
    });
    const long long clickNs = sinceEpochNs(Clock::now());
    lastTickNs = clickNs;
    heartbeat.start();
    QTest::mouseClick(gather, Qt::LeftButton);
    const long long clickedNs = sinceEpochNs(Clock::now());
    longestMs = std::max(longestMs, msSince(lastTickNs, clickedNs));
    lastTickNs = clickedNs;
    QElapsedTimer waited;
    waited.start();
    while (servedRequests < requests && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    heartbeat.stop();
    if (servedRequests < requests)
        fail("the run did not ask its requests");
    // Stop, and wait for the run's end to reach the window.
    QTest::mouseClick(gather, Qt::LeftButton);
    waited.restart();
    while (!gather->isEnabled() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!gather->isEnabled())
        fail("the run did not end after Stop");
    // The window lets go of the run once it has ended: the table it leaves,
    // without the run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::printf("first-request %.1f\n", msSince(clickNs, firstRequestNs));
    std::printf("click %.1f\n", msSince(clickNs, clickedNs));
    std::printf("stall %.1f\n", longestMs);
    const long peakKb = statusKb("VmHWM:");
    std::printf("memory %ld %ld %ld %ld\n", before, tableKb, peakKb, settledKb());
    setModalHook({});
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: zanthe-gather-bench core|window LIST [REQUESTS]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const QString list = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const int requests = argc > 3 ? std::atoi(argv[3]) : 300;
    if (requests < 1)
        return 2;
    if (mode == "core")
        return core(argc, argv, list, requests);
    if (mode == "window")
        return window(argc, argv, list, requests);
    std::fprintf(stderr, "usage: zanthe-gather-bench core|window LIST [REQUESTS]\n");
    return 2;
}
