#include "TestSupport.h"

#ifdef ZANTHE_TEST_WIDGETS
#include "app/ErrorReport.h"
#else
#include <QCoreApplication>
#endif

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// Runs every test object of this area. A class name given as the first
// argument runs only that class (the rest of the arguments go to QTest).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A developer's own ~/.config/keyword-zanthe/services.ini is not the
    // tests': the programs and windows they start read this empty folder.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Nor is the cache folder theirs, and test processes run side by side
    // (ctest -j): each has its own, so one's recovery copy and its lock never
    // meet another's.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
#ifdef ZANTHE_TEST_WIDGETS
    // The program's own application object, so tests see its error report.
    zanthe::ZantheApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
#else
    // The core areas need no window system, as the command line needs none.
    QCoreApplication app(argc, argv);
#endif

    QStringList args = app.arguments();
    QString only;
    if (args.size() > 1 && !args.at(1).startsWith('-')) {
        only = args.at(1);
        args.removeAt(1);
    }
    int failures = 0;
    bool ran = false;
    for (auto& [name, factory] : zanthe::test::registry()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        ran = true;
        std::unique_ptr<QObject> object = factory();
        failures += QTest::qExec(object.get(), args) != 0 ? 1 : 0;
    }
    // A renamed class would otherwise leave its ctest entry passing on nothing.
    if (!ran) {
        std::fprintf(stderr, "No test class named %s here\n", qPrintable(only));
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
