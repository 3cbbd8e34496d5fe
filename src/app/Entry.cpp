#include "Entry.h"

#include "ErrorReport.h"
#include "Look.h"
#include "app/MainWindow.h"
#include "app/Translations.h"

#include <QCommandLineParser>
#include <QIcon>
#include <QLocale>

namespace zanthe {

void prepareApplication(QApplication& app)
{
    app.setApplicationName("keyword-zanthe");
    app.setApplicationVersion(QStringLiteral(ZANTHE_VERSION));
    app.setDesktopFileName("keyword-zanthe");
    // The installed theme icon; branding may replace it.
    app.setWindowIcon(QIcon::fromTheme("keyword-zanthe"));
    applyStyleSheet(builtInStyleSheet());
}

int runProgram(int argc, char** argv)
{
    ZantheApplication app(argc, argv);
    prepareApplication(app);
    // The user's language, before any text is made.
    const Translations translations{QLocale()};
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("zanthe::Entry", "Keyword research: suggestions, search "
                                                     "counts and a table to sort and save."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption servicesOption(
        QStringLiteral("services"),
        QCoreApplication::translate("zanthe::Entry",
                                    "The services file to read (default: "
                                    "~/.config/keyword-zanthe/services.ini, else the one beside "
                                    "the program)."),
        QStringLiteral("FILE"));
    parser.addOption(servicesOption);
    parser.process(app);
    MainWindow::setNamedServicesFile(parser.value(servicesOption));
    MainWindow window;
    window.show();
    // Once the window shows: offers to restore what a crash left unsaved.
    window.startRecovery(MainWindow::defaultRecoveryFolder());
    return app.exec();
}

} // namespace zanthe
