#pragma once

// Start-up timing shared by the program's side (zanthe-bench startup) and the
// bare window (zanthe-bench-window): both measure the same way, from launch
// to the end of the first paint of the exposed window.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace zanthebench {

inline long long realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// The launch time: ZANTHE_LAUNCH_NS (nanoseconds since the epoch, taken by
// bench/run just before it starts the process, so loading the libraries
// counts), else the first line of main.
inline long long launchNs(long long mainNs)
{
    const char* given = std::getenv("ZANTHE_LAUNCH_NS");
    return given && *given ? std::atoll(given) : mainNs;
}

// Quits the event loop once the window is exposed and its first paint is
// done, and keeps the time of that moment. With ZANTHE_EXIT_AT_PAINT set, the
// process reports and ends right there instead, without the normal exit and
// before anything left for after the paint runs: a count of the whole
// process (callgrind's) is then one of launch to paint.
class FirstShow final : public QObject {
public:
    FirstShow(QWidget* window, long long mainNs)
        : m_window(window)
        , m_mainNs(mainNs)
    {
        window->installEventFilter(this);
    }

    long long shownNs() const { return m_shownNs; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_painted &&
            m_window->windowHandle() && m_window->windowHandle()->isExposed()) {
            m_painted = true;
            // Runs after this paint pass, flush to the screen included.
            QTimer::singleShot(0, this, [this] {
                m_shownNs = realtimeNs();
                exitAtPaintIfAsked();
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    void exitAtPaintIfAsked() const;

    QWidget* m_window;
    long long m_mainNs;
    bool m_painted = false;
    long long m_shownNs = 0;
};

// "startup <ms from launch>" on stdout, "from main <ms>" on stderr.
inline void printStartup(long long mainNs, long long shownNs)
{
    std::printf("startup %.1f\n", double(shownNs - launchNs(mainNs)) / 1e6);
    std::fprintf(stderr, "from main %.1f ms\n", double(shownNs - mainNs) / 1e6);
}

inline void FirstShow::exitAtPaintIfAsked() const
{
    const char* asked = std::getenv("ZANTHE_EXIT_AT_PAINT");
    if (!asked || !*asked)
        return;
    printStartup(m_mainNs, m_shownNs);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace zanthebench
