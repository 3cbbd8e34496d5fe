/*
 * Turns the arguments after the program name into CliOptions and at most one error sentence. A
 * single pass sorts each argument into an option or a positional, and value options consume their
 * value. Unless --help or --version was seen, the first positional then chooses the command. The
 * steps that follow fill in the input or the seed and reject combinations that do not fit, and
 * each step is skipped once an error is set. cliUsage holds the matching help text.
 */
#include "CliArguments.h"

#include "table/ByteText.h"

#include <utility>

namespace zanthe {

namespace {

// Options that take a value, as "--out FILE" or "--out=FILE".
void takeValue(const QStringList& arguments, qsizetype& i, const QString& name, QString& value,
               QString& error, const QString& what = QStringLiteral("a file name"))
{
    // "--out=FILE" takes what follows the '='. Otherwise the next argument is consumed and i is
    // advanced past it, so the caller's loop skips it. Even an argument such as "-" is taken as
    // the value.
    const QString& argument = arguments.at(i);
    if (argument.startsWith(name + QLatin1Char('='))) {
        value = argument.mid(name.size() + 1);
    } else if (i + 1 < arguments.size()) {
        value = arguments.at(++i);
    } else {
        // When the name is the last argument, i and value are left as they were.
        error = QStringLiteral("%1 needs %2").arg(name, what);
        return;
    }
    // An empty value such as "--out=" is refused just like a missing one.
    if (value.isEmpty())
        error = QStringLiteral("%1 needs %2").arg(name, what);
}

// The names --format takes, in the order --help lists them.
constexpr std::pair<const char*, ResultsForm> FormNames[] = {{"csv", ResultsForm::Csv},
                                                             {"excel", ResultsForm::ExcelCsv},
                                                             {"tsv", ResultsForm::TabSeparated}};

void takeFormat(const QStringList& arguments, qsizetype& i, ResultsForm& form, QString& error)
{
    // The value is local, so a missing value or an unknown name leaves form at its earlier setting
    // (Csv unless set before).
    QString value;
    takeValue(arguments, i, QStringLiteral("--format"), value, error,
              QStringLiteral("csv, excel or tsv"));
    if (value.isEmpty())
        return;
    for (const auto& [name, named] : FormNames)
        if (value == QLatin1String(name)) {
            form = named;
            return;
        }
    // An unknown name reports only when no error was recorded before: "--format xls" gives
    // "--format takes csv, excel or tsv, not xls".
    if (error.isEmpty())
        error = QStringLiteral("--format takes csv, excel or tsv, not %1").arg(value);
}

bool isValueOption(const QString& argument, const QString& name)
{
    // The name must match exactly or be followed by '='. An argument such as "--output" therefore
    // falls through to "unknown option".
    return argument == name || argument.startsWith(name + QLatin1Char('='));
}

} // namespace

CliParse parseCliArguments(const QStringList& arguments)
{
    CliParse parse;
    CliOptions& o = parse.options;
    QStringList positional;
    QString error;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Arguments after "--", any argument not starting with '-', and a bare "-" are all
        // positional.
        if (optionsEnd || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            positional << a;
        } else if (a == QLatin1String("--")) {
            optionsEnd = true; // a seed or file name that starts with "-" follows
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else if (a == QLatin1String("--broad")) {
            o.broad = true;
        } else if (a == QLatin1String("--resume")) {
            o.resume = true;
        } else if (a == QLatin1String("--quiet") || a == QLatin1String("-q")) {
            o.quiet = true;
        } else if (isValueOption(a, QStringLiteral("--out"))) {
            takeValue(arguments, i, QStringLiteral("--out"), o.out, error);
            // An empty out means stdout, so "--out -" and "--out=-" both mean standard output.
            if (o.out == QLatin1String("-"))
                o.out.clear(); // as a pipeline names standard output
        } else if (isValueOption(a, QStringLiteral("--format"))) {
            takeFormat(arguments, i, o.format, error);
        } else if (isValueOption(a, QStringLiteral("--services"))) {
            takeValue(arguments, i, QStringLiteral("--services"), o.services, error);
        } else if (error.isEmpty()) {
            // Only the first unknown option is reported; later unknown options are ignored.
            error = QStringLiteral("unknown option %1").arg(a);
        }
    }
    // Returns before the command checks with the error left unset, so ok() is true even when the
    // loop found a bad option.
    if (o.help || o.version)
        return parse;

    // value(0) gives an empty string when there are no positionals, which leads to the "name a
    // command" error.
    const QString command = positional.value(0);
    if (error.isEmpty()) {
        if (command.isEmpty())
            error = QStringLiteral("name a command: counts, volumes or suggest");
        else if (command == QLatin1String("counts"))
            o.command = CliOptions::Command::Counts;
        else if (command == QLatin1String("volumes"))
            o.command = CliOptions::Command::Volumes;
        else if (command == QLatin1String("suggest"))
            o.command = CliOptions::Command::Suggest;
        else
            error = QStringLiteral("unknown command %1 (counts, volumes or suggest)").arg(command);
    }
    // This is false for Suggest, and for None when the command was rejected; those cases take the
    // seed wording below.
    const bool fromFile =
        o.command == CliOptions::Command::Counts || o.command == CliOptions::Command::Volumes;
    if (error.isEmpty()) {
        // Exactly two positionals are needed: the command and its file or seed. For example,
        // "counts a.txt b.txt" gives "one file only; b.txt is one too many".
        if (positional.size() < 2)
            error = fromFile
                        ? QStringLiteral("%1 needs a keyword list or results file").arg(command)
                        : QStringLiteral("suggest needs a seed phrase");
        else if (positional.size() > 2)
            error = QStringLiteral("one %1 only; %2 is one too many")
                        .arg(fromFile ? QStringLiteral("file") : QStringLiteral("seed"),
                             positional.at(2));
    }
    if (error.isEmpty() && fromFile) {
        o.input = positional.at(1);
        // Resuming rewrites a results file, so the file has to be named.
        if (o.resume && o.out.isEmpty())
            error = QStringLiteral("--resume needs --out naming the results file to finish");
        else if (o.broad && o.command == CliOptions::Command::Volumes)
            error = QStringLiteral("--broad goes with counts only");
    }
    if (error.isEmpty() && o.command == CliOptions::Command::Suggest) {
        o.seed = fromUser(positional.at(1));
        // A seed made only of spaces, such as "  ", trims to empty and is refused like a missing
        // seed.
        if (o.seed.trimmed().isEmpty())
            error = QStringLiteral("suggest needs a seed phrase");
        else if (o.broad)
            error = QStringLiteral("--broad goes with counts only");
        else if (o.resume)
            error = QStringLiteral("--resume goes with counts only");
    }
    // An empty error here is what makes ok() true.
    parse.error = error;
    return parse;
}

QString cliUsage()
{
    return QStringLiteral(
        "Usage: keyword-zanthe-cli counts FILE [--broad] [--out RESULTS [--resume]] [options]\n"
        "       keyword-zanthe-cli volumes FILE [--out RESULTS [--resume]] [options]\n"
        "       keyword-zanthe-cli suggest SEED [--out RESULTS] [options]\n"
        "\n"
        "Keyword research without a window.\n"
        "\n"
        "Commands:\n"
        "  counts FILE      ask every search engine for the result count of each keyword\n"
        "                   of FILE (a keyword list, one per line, or a saved results file)\n"
        "  volumes FILE     ask the volume service ([Volume NAME] in the services file)\n"
        "                   for the monthly searches of the keywords of FILE whose\n"
        "                   Searches are empty, BatchSize keywords a request; says on\n"
        "                   stderr how many requests it makes before it makes them\n"
        "  suggest SEED     gather phrases related to SEED from the autocomplete service\n"
        "\n"
        "Options:\n"
        "  --out RESULTS    write the results there (atomically) rather than to stdout;\n"
        "                   a regular file or a new name only (\"-\" is stdout)\n"
        "  --format FORM    how the results are written, as the window's Save Results\n"
        "                   writes them: csv (the default), excel (CSV for Excel) or tsv\n"
        "                   (tab-separated text); excel and tsv guard cells that a\n"
        "                   spreadsheet would run as formulas with a leading '\n"
        "  --broad          broad search: keywords without quotes (counts)\n"
        "  --resume         RESULTS exists: ask only its missing counts (or volumes) and\n"
        "                   rewrite it\n"
        "  --services FILE  the services file (default: the user's\n"
        "                   ~/.config/keyword-zanthe/services.ini, else services.ini\n"
        "                   beside the program);\n"
        "                   ZANTHE_SUGGEST_URL, ZANTHE_GOOGLE_URL, ZANTHE_YAHOO_URL and\n"
        "                   ZANTHE_MSN_URL replace its addresses\n"
        "  -q, --quiet      no progress on stderr (errors still go there)\n"
        "  -h, --help       this text\n"
        "  --version        the program's version\n"
        "\n"
        "Progress goes to stderr: one updating line on a terminal, else a line per 5%.\n"
        "\n"
        "Exit status:\n"
        "  0    done\n"
        "  1    a request's tries were spent, or suggest could read none of the answers;\n"
        "       the results hold what was done\n"
        "  2    a usage or input error (nothing asked), or the results could not be written\n"
        "  130  stopped by SIGINT or SIGTERM; the results hold what was done\n");
}

} // namespace zanthe
