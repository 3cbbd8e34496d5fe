#include "Entry.h"

#include "ErrorReport.h"
#include "Look.h"
#include "app/MainWindow.h"

#include <QIcon>

namespace zanthe {

void prepareApplication(QApplication& app)
{
    app.setApplicationName("keyword-zanthe");
    app.setDesktopFileName("keyword-zanthe");
    // The installed theme icon; branding may replace it.
    app.setWindowIcon(QIcon::fromTheme("keyword-zanthe"));
    applyStyleSheet(builtInStyleSheet());
}

int runProgram(int argc, char** argv)
{
    ZantheApplication app(argc, argv);
    prepareApplication(app);
    MainWindow window;
    window.show();
    // Once the window shows: offers to restore what a crash left unsaved.
    window.startRecovery(MainWindow::defaultRecoveryFolder());
    return app.exec();
}

} // namespace zanthe
