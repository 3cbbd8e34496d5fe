#include "Entry.h"

#include "ErrorReport.h"
#include "Look.h"
#include "app/MainWindow.h"
#include "app/Translations.h"

#include <QCommandLineParser>
#include <QEvent>
#include <QIcon>
#include <QLocale>
#include <QTimer>

#include <functional>

namespace zanthe {

namespace {

// Runs `work` once, after the window's first paint (from a zero timer
// started by that paint, so the paint has reached the screen), or after
// LatestMs if the window is not painted by then (shown where nobody sees
// it, say).
class AfterFirstPaint final : public QObject {
public:
    static constexpr int LatestMs = 1000;

    AfterFirstPaint(QWidget* window, std::function<void()> work)
        : QObject(window)
        , m_window(window)
        , m_work(std::move(work))
    {
        window->installEventFilter(this);
        QTimer::singleShot(LatestMs, this, &AfterFirstPaint::run);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint) {
            m_window->removeEventFilter(this);
            QTimer::singleShot(0, this, &AfterFirstPaint::run);
        }
        return false;
    }

private:
    void run()
    {
        if (m_done)
            return;
        m_done = true;
        m_window->removeEventFilter(this);
        m_work();
        deleteLater();
    }

    QWidget* m_window;
    std::function<void()> m_work;
    bool m_done = false;
};

} // namespace

void prepareApplication(QApplication& app)
{
    app.setApplicationName("keyword-zanthe");
    app.setApplicationVersion(QStringLiteral(ZANTHE_VERSION));
    app.setDesktopFileName("keyword-zanthe");
    applyStyleSheet(builtInStyleSheet());
}

void showMainWindow(MainWindow& window, const QString& recoveryFolder)
{
    // The installed theme icon. Looking it up reads the icon theme's index
    // files, which under X took more instructions than building the whole
    // window (bench/README.md); the desktop shows the icon a moment later.
    // Branding's icon, set while the window was built, stays.
    new AfterFirstPaint(&window, [] {
        if (QApplication::windowIcon().isNull())
            QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("keyword-zanthe")));
    });
    window.show();
    // Once the window shows: offers to restore what a crash left unsaved.
    window.startRecovery(recoveryFolder);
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
    showMainWindow(window, MainWindow::defaultRecoveryFolder());
    return app.exec();
}

} // namespace zanthe
