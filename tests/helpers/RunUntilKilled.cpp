// Test helper, killed by the test that starts it.
//   zanthe-run-until-killed LIST-FILE: the program's window as the program
//     starts it (same application name, so the same recovery folder), with
//     the list imported and a Gather Data run started.
//   zanthe-run-until-killed --write-loop FOLDER: writes recovery copies of
//     20000 rows into FOLDER without end, each generation's number in its
//     rows, so a kill lands in the middle of a write.
//   zanthe-run-until-killed --change-loop FOLDER: writes one copy of 20000
//     rows, then appends changes to it without end, each batch writing its
//     generation's number into the first and the last row.
//   zanthe-run-until-killed --write-past-limit FOLDER: writes a copy of 300
//     rows, then, with files limited to 16 KiB (RLIMIT_FSIZE, SIGXFSZ
//     ignored, so a write past it fails as on a full disk), one of 3000.
//     Exits 0 when that write reported its failure, 5 when it claimed
//     success.
//   zanthe-run-until-killed --restore-limited FOLDER MIB: starts the window
//     on the recovery copy in FOLDER with no more than MIB MiB of address
//     space beyond what it uses once built; prints each message's text and
//     "started ROWS" once the start is over (the limit ends there).
#include "app/ErrorReport.h"
#include "app/MainWindow.h"
#include "app/RecoveryKeeper.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SearchTypeDialog.h"
#include "table/RecoveryFile.h"

#include <QAbstractItemView>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace zanthe;
    if (argc < 2) {
        std::fputs("usage: zanthe-run-until-killed LIST-FILE | --write-loop FOLDER | "
                   "--change-loop FOLDER | --write-past-limit FOLDER | "
                   "--restore-limited FOLDER MIB\n",
                   stderr);
        return 2;
    }
    if (QByteArray(argv[1]) == "--write-loop" && argc > 2) {
        RecoveryStore store(QString::fromLocal8Bit(argv[2]));
        if (!store.open())
            return 3;
        std::vector<KeywordRow> rows(20000);
        for (qint64 generation = 1;; ++generation) {
            for (KeywordRow& r : rows)
                r.caption = QByteArray::number(generation);
            if (!store.write(rows).ok)
                return 4;
        }
    }
    if (QByteArray(argv[1]) == "--change-loop" && argc > 2) {
        RecoveryStore store(QString::fromLocal8Bit(argv[2]));
        if (!store.open() || !store.write(std::vector<KeywordRow>(20000)).ok)
            return 3;
        for (qint64 generation = 1;; ++generation) {
            RecoveryChanges changes;
            const QByteArray text = QByteArray(200, 'x') + QByteArray::number(generation);
            changes.textWritten(0, 2, text);
            changes.allChecksSet(generation % 2 == 0);
            changes.textWritten(19999, 2, text);
            if (!store.append(changes.bytes()).ok)
                return 4;
        }
    }
    if (QByteArray(argv[1]) == "--write-past-limit" && argc > 2) {
        RecoveryStore store(QString::fromLocal8Bit(argv[2]));
        const auto rows = [](int count) {
            std::vector<KeywordRow> out(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                out[static_cast<size_t>(i)] = {QByteArray::number(i + 1),
                                               {"keyword " + QByteArray::number(i), "", "", "", ""},
                                               false};
            return out;
        };
        if (!store.open() || !store.write(rows(300)).ok)
            return 3;
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16 << 10, 16 << 10};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        const RecoveryWriteResult result = store.write(rows(3000));
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return result.ok ? 5 : 0;
    }
    if (QByteArray(argv[1]) == "--restore-limited" && argc > 3) {
        ZantheApplication app(argc, argv);
        app.setApplicationName("keyword-zanthe");
        setModalHook([](QDialog* d) {
            if (auto* box = qobject_cast<QMessageBox*>(d))
                std::printf("message: %s\n", qPrintable(box->text()));
            d->accept();
        });
        MainWindow w;
        w.show();
        QFile statm("/proc/self/statm");
        if (!statm.open(QIODevice::ReadOnly))
            return 3;
        const rlim_t used =
            statm.readAll().split(' ').value(0).toULongLong() * rlim_t(::sysconf(_SC_PAGESIZE));
        const rlim_t room = used + (rlim_t(QByteArray(argv[3]).toULongLong()) << 20);
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = room; // the hard limit as it was, so it can be lifted again
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return 3;
        w.startRecovery(QString::fromLocal8Bit(argv[2]));
        // A large copy is read while the window answers.
        while (w.recoveryKeeper()->isReadingCopy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("started %d\n", w.findChild<QAbstractItemView*>()->model()->rowCount());
        std::fflush(stdout);
        // The restore is what is limited; the copy the window writes as it
        // closes is not.
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_AS, &limit);
        return 0;
    }
    ZantheApplication app(argc, argv);
    app.setApplicationName("keyword-zanthe");
    // Search Type is answered OK; any other dialog would be a fault here.
    setModalHook([](QDialog* d) {
        if (auto* s = qobject_cast<SearchTypeDialog*>(d))
            s->findChild<QPushButton*>("btnOk")->click();
        else
            d->reject();
    });
    MainWindow w;
    w.show();
    w.startRecovery(MainWindow::defaultRecoveryFolder());
    if (!w.recoveryStore())
        return 3;
    w.importKeywordList(QString::fromLocal8Bit(argv[1]));
    QTimer::singleShot(
        0, &w, [&w] { w.findChild<QPushButton*>(QStringLiteral("btnGatherData"))->click(); });
    return app.exec();
}
