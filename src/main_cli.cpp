// keyword-zanthe-cli: the research runs without a window, on the core
// library alone (no Qt Widgets or Gui, no display).
#include "cli/CliArguments.h"
#include "cli/CliRun.h"
#include "cli/StopSignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace zanthe;

// Help and version are checked before the parse error, so either one prints to stdout and returns
// 0 even when other arguments failed to parse.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QLatin1String(CliProgramName));
    app.setApplicationVersion(QStringLiteral(ZANTHE_VERSION));

    const CliParse parse = parseCliArguments(app.arguments().mid(1));
    const CliOptions& options = parse.options;
    if (options.help) {
        std::fputs(cliUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", CliProgramName, qPrintable(app.applicationVersion()));
        return 0;
    }
    if (!parse.ok()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more.\n", CliProgramName,
                     parse.error.toLocal8Bit().constData(), CliProgramName);
        return CliRun::InputError;
    }

    // Quiet overrides everything else; otherwise a terminal on stderr gets Terminal progress and a
    // pipe or file gets Lines.
    const CliProgress::Mode mode = options.quiet             ? CliProgress::Mode::Quiet
                                   : ::isatty(STDERR_FILENO) ? CliProgress::Mode::Terminal
                                                             : CliProgress::Mode::Lines;
    CliRun run(options, mode);
    StopSignals stopSignals;
    // A stop signal goes to the run's interrupt slot rather than ending the process on the spot.
    QObject::connect(&stopSignals, &StopSignals::arrived, &run, &CliRun::interrupt);
    // The status carried by ended is passed to exit(), so it becomes exec()'s return value and the
    // process's exit code.
    QObject::connect(
        &run, &CliRun::ended, &app, [](int status) { QCoreApplication::exit(status); },
        Qt::QueuedConnection);
    // Started from the event loop, so an end during start() reaches exit().
    QTimer::singleShot(0, &run, &CliRun::start);
    return app.exec();
}
