// Start-up baseline: a bare QWidget of the main window's size, shown and
// painted once, timed the way zanthe-bench startup times the program.
// With "--text" the window also shows one line of text in a QLabel: the least
// a window with words on it pays (the font database and one font loaded).
// It links what the program links, Qt Network and libcurl included, so that
// loading and binding the libraries costs both the same.
#include "FirstShow.h"

#include <QApplication>
#include <QLabel>
#include <QTcpSocket>
#include <QWidget>

#include <curl/curl.h>

#include <cstring>

int main(int argc, char** argv)
{
    const long long mainNs = zanthebench::realtimeNs();
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    // One use each of Qt Network and libcurl keeps the linker from dropping
    // them (the loader then loads and binds them and everything they need);
    // nothing of either runs, as the program runs nothing of them before its
    // first paint.
    if (argc > 99) {
        QTcpSocket().abort();
        std::puts(curl_version());
    }
    QApplication app(argc, argv);
    QWidget window;
    window.resize(833, 516);
    if (withText)
        (new QLabel(QStringLiteral("Gather Keywords"), &window))->move(10, 10);
    zanthebench::FirstShow shown(&window, mainNs);
    window.show();
    app.exec();
    if (shown.shownNs() == 0)
        return 1;
    zanthebench::printStartup(mainNs, shown.shownNs());
    return 0;
}
