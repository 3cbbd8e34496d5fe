// The program's own table routines on a keyword list file, one timed step
// per run, printed as "<subcommand> <milliseconds>" for bench/run; and the
// program's start-up to its first painted main window.
#include "FirstShow.h"
#include "app/Entry.h"
#include "app/ErrorReport.h"
#include "app/MainWindow.h"
#include "app/Translations.h"
#include "table/CsvExport.h"
#include "table/KeywordFile.h"
#include "table/KeywordTableModel.h"
#include "table/RecoveryFile.h"
#include "table/Sorting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstring>
#include <string>

using namespace zanthe;

namespace {

// Resident and peak resident memory in kB, from the kernel.
void printMemory(const char* label)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return;
    long rss = 0, peak = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            rss = line.mid(6).trimmed().split(' ').first().toLong();
        if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').first().toLong();
    }
    std::fprintf(stderr, "%s rss_kb %ld peak_kb %ld\n", label, rss, peak);
}

// Starts the kernel's peak (VmHWM) over from the present resident size, so
// that a step's peak is not the import's.
void resetPeakMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0); // what the import and the counts left free goes back first
#endif
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool import(KeywordTableModel& model, const QString& path)
{
    // As the window's list import does it: read, split, rows in.
    const KeywordFileRead read = readKeywordFile(path);
    if (!read.ok) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(read.error));
        return false;
    }
    model.clear();
    model.appendRows(keywordRowsFromLines(read.lines, 1));
    return true;
}

QByteArray withCommas(quint64 value)
{
    QByteArray digits = QByteArray::number(value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, ',');
    return digits;
}

// Deterministic counts from the row number, the way a Gather Data run
// leaves them: Searches plain with commas, the engines sometimes empty.
void fillCounts(KeywordTableModel& model)
{
    for (int i = 0; i < model.count(); ++i) {
        const quint64 h = quint64(i + 1) * 0x9E3779B97F4A7C15ull;
        model.setText(i, KeywordTableModel::SearchesText, withCommas((h >> 40) % 2'000'000));
        model.setText(i, KeywordTableModel::GoogleText, withCommas((h >> 20) % 3'000'000'000ull));
        if (i % 7 != 0)
            model.setText(i, KeywordTableModel::YahooText, withCommas((h >> 8) % 90'000'000));
        model.setText(i, KeywordTableModel::MsnText, QByteArray::number((h >> 30) % 50'000));
    }
}

int usage()
{
    std::fprintf(stderr, "usage: zanthe-bench import FILE\n"
                         "       zanthe-bench sort FILE searches|keyword\n"
                         "       zanthe-bench export FILE OUT\n"
                         "       zanthe-bench delete-checked FILE K\n"
                         "       zanthe-bench restore FILE FOLDER\n"
                         "       zanthe-bench startup [PICTURE.png]\n");
    return 2;
}

// As runProgram starts the program, up to the first painted window; the
// recovery copy goes to a scratch folder instead of the user's cache. With a
// file name, the window as it stands after that first paint is saved there
// as a picture: a change to the start-up must leave it as it was.
int startup(int argc, char** argv, long long mainNs)
{
    const QString picture = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    ZantheApplication app(argc, argv);
    prepareApplication(app);
    const Translations translations{QLocale()};
    const long long preparedNs = zanthebench::realtimeNs();
    QTemporaryDir recoveryFolder;
    MainWindow window;
    const long long builtNs = zanthebench::realtimeNs();
    showMainWindow(window, recoveryFolder.path());
    const long long startedNs = zanthebench::realtimeNs();
    // Watching from here, its filter goes before the window's own: the
    // first paint is timed before anything the window leaves for after it.
    zanthebench::FirstShow shown(&window, mainNs);
    app.exec();
    if (shown.shownNs() == 0)
        return 1;
    zanthebench::printStartup(mainNs, shown.shownNs());
    if (!picture.isEmpty() && !window.grab().save(picture, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(picture));
        return 1;
    }
    // Where the time went, for the record on stderr.
    const auto ms = [](long long from, long long to) { return double(to - from) / 1e6; };
    std::fprintf(stderr, "application %.1f, window built %.1f, shown %.1f, painted %.1f ms\n",
                 ms(mainNs, preparedNs), ms(preparedNs, builtNs), ms(builtNs, startedNs),
                 ms(startedNs, shown.shownNs()));
    // What the window leaves for after its first paint runs before the
    // process ends, as it would in the program.
    QCoreApplication::processEvents();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const long long mainNs = zanthebench::realtimeNs();
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "startup") == 0)
        return startup(argc, argv, mainNs);
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    const QString file = QString::fromLocal8Bit(argv[2]);
    KeywordTableModel model;
    QElapsedTimer timer;
    qint64 elapsed = 0;
    if (command == "import" && argc == 3) {
        printMemory("before");
        timer.start();
        if (!import(model, file))
            return 1;
        elapsed = timer.elapsed();
        printMemory("after");
        std::fprintf(stderr, "rows %d\n", model.count());
    } else if (command == "sort" && argc == 4) {
        const std::string by = argv[3];
        if (by != "searches" && by != "keyword")
            return usage();
        if (!import(model, file))
            return 1;
        fillCounts(model);
        const int column =
            by == "searches" ? KeywordTableModel::Searches : KeywordTableModel::Keywords;
        const KeywordCollation keywords;
        // The locale the keyword order follows, for bench/run to check.
        std::fprintf(stderr, "collation %s\n", qPrintable(keywords.collator().locale().name()));
        resetPeakMemory();
        printMemory("before");
        timer.start();
        // sortTable's two steps, timed apart for the record on stderr.
        std::vector<int> order = sortOrder(model.rows(), column, true, keywords);
        const qint64 ordered = timer.elapsed();
        model.applyOrder(std::move(order));
        elapsed = timer.elapsed();
        printMemory("after");
        std::fprintf(stderr, "order %lld ms, apply %lld ms\n", static_cast<long long>(ordered),
                     static_cast<long long>(elapsed - ordered));
    } else if (command == "export" && argc == 4) {
        if (!import(model, file))
            return 1;
        fillCounts(model);
        timer.start();
        const CsvWriteResult saved = saveCsvFile(QString::fromLocal8Bit(argv[3]), model);
        elapsed = timer.elapsed();
        if (!saved.ok) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(saved.error));
            return 1;
        }
    } else if (command == "delete-checked" && argc == 4) {
        const int k = std::atoi(argv[3]);
        if (k < 1)
            return usage();
        if (!import(model, file))
            return 1;
        model.setAllChecked(true);
        for (int i = 0; i < model.count(); i += k)
            model.setChecked(i, false);
        timer.start();
        model.removeChecked();
        elapsed = timer.elapsed();
        std::fprintf(stderr, "rows left %d\n", model.count());
    } else if (command == "restore" && argc == 4) {
        // The list's rows as the recovery copy keeps them, then the copy
        // read back as a start-up restore does, measured from an empty heap.
        const QString folder = QString::fromLocal8Bit(argv[3]);
        {
            RecoveryStore store(folder);
            if (!import(model, file) || !store.open() || !store.write(model.rows()).ok) {
                std::fprintf(stderr, "cannot write the recovery copy in %s\n", argv[3]);
                return 1;
            }
            model.clear();
        }
        resetPeakMemory();
        printMemory("before");
        timer.start();
        RecoveryStore store(folder);
        if (!store.open())
            return 1;
        RecoveryRead read = store.read();
        if (!read.ok) {
            std::fprintf(stderr, "cannot restore: %s\n", qPrintable(read.error));
            return 1;
        }
        model.appendRows(std::move(read.rows));
        elapsed = timer.elapsed();
        printMemory("after");
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        printMemory("trimmed");
        std::fprintf(stderr, "rows %d\n", model.count());
        store.remove();
    } else {
        return usage();
    }
    std::printf("%s %lld\n", command.c_str(), static_cast<long long>(elapsed));
    return 0;
}
