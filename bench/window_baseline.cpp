// Start-up baseline: a bare QWidget of the main window's size, shown and
// painted once, timed the way zanthe-bench startup times the program.
#include "FirstShow.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    const long long mainNs = zanthebench::realtimeNs();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(833, 516);
    zanthebench::FirstShow shown(&window);
    window.show();
    app.exec();
    if (shown.shownNs() == 0)
        return 1;
    zanthebench::printStartup(mainNs, shown.shownNs());
    return 0;
}
