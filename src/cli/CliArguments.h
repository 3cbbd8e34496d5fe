#pragma once

#include "table/CsvExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zanthe {

inline constexpr char CliProgramName[] = "keyword-zanthe-cli";

// What the command line asked for.
struct CliOptions {
    enum class Command { None, Counts, Suggest, Volumes };
    Command command = Command::None;
    QString input;    // counts, volumes: the keyword list or results file
    QByteArray seed;  // suggest: the phrase suggestions start from
    QString out;      // empty (or "-" on the command line): the results go to stdout
    QString services; // empty: services.ini beside the program
    // --format: the form Save Results writes (csv, excel, tsv)
    ResultsForm format = ResultsForm::Csv;
    bool broad = false;
    bool resume = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

struct CliParse {
    CliOptions options;
    QString error; // a usage error in one sentence; empty when the line is good
    bool ok() const { return error.isEmpty(); }
};

// Reads the arguments after the program's name. --help and --version win
// over everything else on the line, errors included.
CliParse parseCliArguments(const QStringList& arguments);

// The --help text.
QString cliUsage();

} // namespace zanthe
