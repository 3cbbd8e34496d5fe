#include "DialogWidgets.h"
#include "ModalScript.h"
#include "SearchEngineServer.h"
#include "TestBytes.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/MainWindow.h"
#include "app/RecoveryKeeper.h"
#include "dialogs/FileChooser.h"
#include "dialogs/SearchTypeDialog.h"
#include "table/KeywordTableModel.h"
#include "table/RecoveryFile.h"
#include "table/RecoveryJournal.h"
#include "web/PageFetcher.h"
#include "web/ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>

using namespace zanthe;
using namespace zanthe::test;
using zanthe::test::parts;

namespace {

// The id of a process that has ended.
qint64 deadPid()
{
    QProcess p;
    p.start("true");
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

const QString CloseQuestion = "Save the results before closing?";

// What the recovery copy in `folder` holds now, its change log replayed (no
// rows when unreadable).
RecoveryRead copyIn(const QString& folder)
{
    return readRecovery(fileBytes(QDir(folder).filePath("recovery.kzr"), {}),
                        fileBytes(QDir(folder).filePath("recovery.kzj"), {}));
}

// One text of one row of the copy in `folder`, "<none>" when it lacks it.
QByteArray copiedText(const QString& folder, int row, int text)
{
    const RecoveryRead read = copyIn(folder);
    return row < read.rows.size() ? read.rows[row].texts[size_t(text)] : QByteArray("<none>");
}
bool copiedCheck(const QString& folder, int row)
{
    const RecoveryRead read = copyIn(folder);
    return row < read.rows.size() && read.rows[row].checked;
}

QByteArrayList keywordsOf(const RowStore& rows)
{
    QByteArrayList out;
    for (const KeywordRow& r : rows)
        out << r.texts[KeywordTableModel::KeywordText];
    return out;
}

// Answers the save chooser with a name, or cancels it with an empty one.
struct SaveChooser {
    explicit SaveChooser(const QString& answer)
    {
        setFileChooserHook([this, answer](const FileRequest&) {
            ++asked;
            return answer;
        });
    }
    ~SaveChooser() { setFileChooserHook({}); }
    int asked = 0;
};

} // namespace

class TestUnsaved final : public QObject {
    Q_OBJECT
    QTemporaryDir m_programDir; // no branding files here
    std::unique_ptr<QTemporaryDir> m_dir;

    QString recoveryFolder() const { return m_dir->filePath("cache/keyword-zanthe"); }

private slots:
    void initTestCase() { setProgramFolder(m_programDir.path()); }
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    // Closing with unsaved rows: each answer, and what a save that does not
    // happen does to the close.
    void closeQuestion_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("saveAs"); // "": chooser cancelled
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("copyLeft");
        QTest::addColumn<QStringList>("messages");
        const QString saved = "saved.csv";
        QTest::newRow("Enter saves")
            << ButtonAnswerer::Default << saved << true << false << QStringList{CloseQuestion};
        QTest::newRow("Save") << QMessageBox::Save << saved << true << false
                              << QStringList{CloseQuestion};
        QTest::newRow("Save, chooser cancelled")
            << QMessageBox::Save << QString() << false << true << QStringList{CloseQuestion};
        QTest::newRow("Save fails") << QMessageBox::Save << "no/such/folder/x.csv" << false << true
                                    << QStringList{CloseQuestion, "The file %1 could not be saved"};
        QTest::newRow("Discard") << QMessageBox::Discard << saved << true << false
                                 << QStringList{CloseQuestion};
        QTest::newRow("Cancel") << QMessageBox::Cancel << saved << false << true
                                << QStringList{CloseQuestion};
    }
    void closeQuestion()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, closes);
        QFETCH(bool, copyLeft);
        QFETCH(QStringList, messages);
        const QString target = saveAs.isEmpty() ? QString() : m_dir->filePath(saveAs);

        MainWindow w;
        w.show();
        w.startRecovery(recoveryFolder());
        addRows(w, {"golf", "tee"});
        QVERIFY(w.hasUnsavedChanges());
        QTRY_VERIFY(w.recoveryStore()->hasCopy());

        SaveChooser chooser(target);
        ButtonAnswerer answers{answer, QMessageBox::Ok};
        QCOMPARE(w.close(), closes);
        QCOMPARE(w.isVisible(), !closes);
        QCOMPARE(answers.texts.size(), messages.size());
        QCOMPARE(answers.texts[0], messages[0]);
        if (messages.size() > 1)
            QVERIFY2(answers.texts[1].startsWith(messages[1].arg(target)),
                     qPrintable(answers.texts[1]));
        QCOMPARE(chooser.asked, answer == QMessageBox::Save || answer == ButtonAnswerer::Default);
        w.recoveryKeeper()->sync(); // the copy is written and removed off the window's thread
        QCOMPARE(w.recoveryStore()->hasCopy(), copyLeft);
        QCOMPARE(w.hasUnsavedChanges(), copyLeft);
        if (closes && answer != QMessageBox::Discard)
            QVERIFY(fileBytes(target).contains("\"golf\""));
        QCOMPARE(parts(w).model()->count(), 2);
    }

    // What does not count as unsaved: nothing done, a saved table sorted or
    // ticked, a table emptied.
    void noQuestion_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("untouched") << "";
        QTest::newRow("saved") << "add save";
        QTest::newRow("saved, then sorted") << "add save sort";
        QTest::newRow("saved, then ticked") << "add save tick";
        QTest::newRow("all deleted") << "add deleteAll";
        QTest::newRow("checked rows deleted") << "add tick deleteChecked";
    }
    void noQuestion()
    {
        QFETCH(QString, steps);
        MainWindow w;
        w.show();
        w.startRecovery(recoveryFolder());
        SaveChooser chooser(m_dir->filePath("out.csv"));
        ButtonAnswerer answers{QMessageBox::Ok, QMessageBox::Ok};
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            if (step == "add")
                addRows(w, {"b", "a"});
            else if (step == "save")
                QTest::mouseClick(parts(w).saveResultsButton(), Qt::LeftButton);
            else if (step == "sort")
                parts(w).tableActions()->sortByColumn(KeywordTableModel::Keywords);
            else if (step == "tick")
                QTest::mouseClick(parts(w).selectAllButton(), Qt::LeftButton);
            else if (step == "deleteAll")
                QTest::mouseClick(parts(w).deleteAllButton(), Qt::LeftButton);
            else if (step == "deleteChecked")
                QTest::mouseClick(parts(w).deleteCheckedButton(), Qt::LeftButton);
        }
        QVERIFY(!w.hasUnsavedChanges());
        QTest::qWait(20); // a pending copy write would land now
        QVERIFY(!w.recoveryStore()->hasCopy());
        const qsizetype asked = answers.texts.size();
        QVERIFY(w.close());
        QCOMPARE(answers.texts.size(), asked);
        QVERIFY(!answers.texts.contains(CloseQuestion));
    }

    // The copy follows the table: written after each change, ticks and
    // order included, gone once saved or emptied.
    void copyFollowsTheTable()
    {
        MainWindow w;
        w.startRecovery(recoveryFolder());
        const QString folder = recoveryFolder();
        const QString list = m_dir->filePath("list.txt");
        writeFile(list, "golf\nsoccer\n");
        w.importKeywordList(list);
        QTRY_COMPARE(keywordsOf(copyIn(folder).rows), (QByteArrayList{"golf", "soccer"}));

        parts(w).model()->setChecked(1, true);
        QTRY_VERIFY(copiedCheck(folder, 1));
        w.setMainKeyword("golf");
        QTRY_COMPARE(copyIn(folder).mainKeyword, QByteArray("golf"));
        parts(w).tableActions()->sortByColumn(KeywordTableModel::Keywords);
        parts(w).tableActions()->sortByColumn(KeywordTableModel::Keywords); // descending
        QTRY_COMPARE(keywordsOf(copyIn(folder).rows), (QByteArrayList{"soccer", "golf"}));

        SaveChooser chooser(m_dir->filePath("out.csv"));
        QVERIFY(w.exportResults());
        w.recoveryKeeper()->sync();
        QVERIFY(!w.recoveryStore()->hasCopy());
        parts(w).model()->setText(0, KeywordTableModel::GoogleText, "77");
        QTRY_COMPARE(copiedText(folder, 0, KeywordTableModel::GoogleText), QByteArray("77"));
        parts(w).model()->clear();
        w.recoveryKeeper()->sync();
        QVERIFY(!w.recoveryStore()->hasCopy());
        QVERIFY(!w.hasUnsavedChanges());
    }

    // Save Results works while a count run is under way: the file holds the
    // table as it stood, and the run goes on to its end.
    void saveDuringRun()
    {
        SearchEngineServer server;
        for (const QByteArray value : {"%22a%22", "%22b%22"}) {
            server.count(SearchEngineServer::Google, value, value == "%22a%22" ? "10" : "11");
            server.count(SearchEngineServer::Yahoo, value, "2");
            server.count(SearchEngineServer::Msn, value, "3");
        }
        server.http.slowPage("/google/slow", "first\n", "more\n", 20, 20);
        server.handler(SearchEngineServer::Google, "%22b%22",
                       [](const httplib::Request&, httplib::Response& res) {
                           res.status = 302;
                           res.set_header("Location", "/google/slow");
                       });
        MainWindow w;
        w.setEngines(server.engines());
        w.show();
        addRows(w, {"a", "b"});
        const QString target = m_dir->filePath("midway.csv");
        SaveChooser chooser(target);
        ModalScript script({[](QDialog* d) {
            if (auto* searchType = qobject_cast<SearchTypeDialog*>(d))
                QTest::mouseClick(widgets(*searchType).okButton(), Qt::LeftButton);
        }});
        bool clicked = false;
        bool enabled = false;
        WhenReady save(
            [&] {
                return !parts(w).model()->text(0, KeywordTableModel::MsnText).isEmpty() &&
                       w.fullStatusText().contains("%22b%22");
            },
            [&] {
                clicked = true; // during the slow page for b
                enabled = parts(w).saveResultsButton()->isEnabled();
                QTest::mouseClick(parts(w).saveResultsButton(), Qt::LeftButton);
            });
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        QVERIFY(clicked);
        QVERIFY(enabled);
        QCOMPARE(chooser.asked, 1);
        QCOMPARE(fileBytes(target), QByteArray("\"No\",\"Keywords\",\"Searches\",\"Google\","
                                               "\"Yahoo\",\"Msn\"\r\n"
                                               "\"1\",\"a\",\"\",\"10\",\"2\",\"3\"\r\n"
                                               "\"2\",\"b\",\"\",\"\",\"\",\"\"\r\n"));
        // The run went on: b has its Yahoo and Msn counts, and they are
        // unsaved again.
        QCOMPARE(parts(w).model()->text(1, KeywordTableModel::YahooText), QByteArray("2"));
        QCOMPARE(parts(w).model()->text(1, KeywordTableModel::MsnText), QByteArray("3"));
        QVERIFY(w.hasUnsavedChanges());
        QVERIFY(script.messages.isEmpty());
        QCOMPARE(script.dialogsShown, 1);
    }

    // A table of many rows is saved on a thread of its own: the status says
    // so and then what was saved, the bytes are those of a save on the
    // window's thread, and the table counts as saved only when it did not
    // change meanwhile. A close waits for a save going.
    void saveOnItsThread()
    {
        MainWindow w;
        w.show();
        w.startRecovery(recoveryFolder());
        addRows(w, {"b", "=a", "c"});
        KeywordFiles* files = parts(w).files();
        files->setBackgroundSaveRows(1);
        const QString target = m_dir->filePath("big.csv");
        SaveChooser chooser(target);
        QTest::mouseClick(parts(w).saveResultsButton(), Qt::LeftButton);
        QVERIFY(files->isSaving()); // its end comes through the event loop
        QCOMPARE(parts(w).statusText()->text(), QString("Saving 3 rows to big.csv (Esc stops)..."));
        QTRY_VERIFY(!files->isSaving());
        QCOMPARE(parts(w).statusText()->text(), QString("Saved 3 rows to big.csv"));
        QVERIFY(!w.hasUnsavedChanges());
        const QString inPlace = m_dir->filePath("in-place.csv");
        QVERIFY(saveCsvFile(inPlace, *parts(w).model()).ok);
        QCOMPARE(fileBytes(target), fileBytes(inPlace));

        QTest::mouseClick(parts(w).saveResultsButton(), Qt::LeftButton);
        parts(w).model()->setText(0, KeywordTableModel::SearchesText, "5");
        QTRY_VERIFY(!files->isSaving());
        QVERIFY(w.hasUnsavedChanges()); // the 5 came after the copy was taken
        QVERIFY(!fileBytes(target).contains("\"5\""));

        QTest::mouseClick(parts(w).saveResultsButton(), Qt::LeftButton);
        QVERIFY(files->isSaving());
        ButtonAnswerer answers{QMessageBox::Cancel};
        QVERIFY(w.close()); // nothing changed since this save began: no question
        QVERIFY(!files->isSaving());
        QVERIFY(answers.texts.isEmpty());
        QVERIFY(fileBytes(target).contains("\"5\""));
    }

    // At start, a copy left by an earlier session: every answer.
    void restoreQuestion_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("restored");
        QTest::newRow("Enter restores") << ButtonAnswerer::Default << true;
        QTest::newRow("Yes restores") << QMessageBox::Yes << true;
        QTest::newRow("No moves the copy aside") << QMessageBox::No << false;
    }
    void restoreQuestion()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, restored);
        const std::vector<KeywordRow> rows{
            KeywordRow{"12", {"golf", "880", "1,000", "2", ""}, true},
            KeywordRow{"3", {"tee\ntime", "", "", "", "9"}, false},
            KeywordRow{"7", {"caf\xe9", "", "", "", ""}, true}};
        {
            RecoveryStore earlier(recoveryFolder()); // the session that left it
            QVERIFY(earlier.open());
            QVERIFY(earlier.write(rows, "golf clubs").ok);
        }
        const QByteArray copy = fileBytes(QDir(recoveryFolder()).filePath("recovery.kzr"));

        MainWindow w;
        ButtonAnswerer answers{answer};
        w.startRecovery(recoveryFolder());
        QCOMPARE(answers.texts,
                 QStringList{"Restore the 3 keywords that were not saved last time?"});
        // The main keyword comes back with the rows it belongs to.
        QCOMPARE(w.mainKeyword(), restored ? QByteArray("golf clubs") : QByteArray());
        QCOMPARE(answers.unexpected, 0);
        QCOMPARE(w.hasUnsavedChanges(), restored);
        if (restored) {
            QCOMPARE(parts(w).model()->count(), 3);
            for (size_t i = 0; i < rows.size(); ++i) {
                QCOMPARE(parts(w).model()->row(int(i)).caption, rows[i].caption);
                QCOMPARE(parts(w).model()->row(int(i)).texts, rows[i].texts);
                QCOMPARE(parts(w).model()->row(int(i)).checked, rows[i].checked);
            }
            QCOMPARE(parts(w).itemCountText()->text(), QString("3 items listed"));
            // Still unsaved, so still kept.
            QTest::qWait(20);
            QCOMPARE(copyIn(recoveryFolder()).rows.size(), size_t(3));
        } else {
            QCOMPARE(parts(w).model()->count(), 0);
            QVERIFY(!w.recoveryStore()->hasCopy());
            // Kept under a dated name: one wrong click loses nothing.
            const QStringList aside =
                QDir(recoveryFolder()).entryList({"recovery-declined-*.kzr"}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(fileBytes(QDir(recoveryFolder()).filePath(aside[0])), copy);
        }
    }

    // A large copy is read while the window answers: the status says so, a
    // keyword added meanwhile stays, the copy is neither overwritten nor
    // dropped before the question, and the answer does what it does for a
    // small copy; then the copy follows the table.
    void restoreReadWhileTheWindowAnswers_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("Yes") << QMessageBox::Yes;
        QTest::newRow("No") << QMessageBox::No;
    }
    void restoreReadWhileTheWindowAnswers()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        const bool restored = answer == QMessageBox::Yes;
        {
            RecoveryStore earlier(recoveryFolder());
            QVERIFY(earlier.open());
            QVERIFY(earlier
                        .write(std::vector<KeywordRow>{KeywordRow{"1", {"golf", {}, {}, {}, {}}},
                                                       KeywordRow{"2", {"tee", {}, {}, {}, {}}}},
                               "golf clubs")
                        .ok);
        }
        const QByteArray copy = fileBytes(QDir(recoveryFolder()).filePath("recovery.kzr"));
        MainWindow w;
        w.show();
        w.recoveryKeeper()->setBackgroundReadBytes(0);
        ButtonAnswerer answers{answer};
        w.startRecovery(recoveryFolder());
        QVERIFY(w.recoveryKeeper()->isReadingCopy());
        QCOMPARE(parts(w).statusText()->text(),
                 QString("Reading the unsaved keywords of the last session..."));
        QVERIFY(answers.texts.isEmpty());
        addRows(w, {"typed"}); // the event loop has not run: the read is not in yet
        QTRY_COMPARE(answers.texts,
                     QStringList{"Restore the 2 keywords that were not saved last time?"});
        QVERIFY(!w.recoveryKeeper()->isReadingCopy());
        QCOMPARE(parts(w).statusText()->text(), QString());
        QCOMPARE(keywordsOf(parts(w).model()->rows()),
                 restored ? (QByteArrayList{"typed", "golf", "tee"}) : QByteArrayList{"typed"});
        if (!restored) {
            const QStringList aside =
                QDir(recoveryFolder()).entryList({"recovery-declined-*.kzr"}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(fileBytes(QDir(recoveryFolder()).filePath(aside[0])), copy);
        }
        QVERIFY(w.hasUnsavedChanges());
        w.recoveryKeeper()->sync();
        QCOMPARE(keywordsOf(copyIn(recoveryFolder()).rows), keywordsOf(parts(w).model()->rows()));
    }

    // A copy that cannot be read is moved aside under a dated name and
    // reported; nothing is restored and nothing is deleted.
    void unreadableCopyIsMovedAside()
    {
        const QByteArray whole = recoveryBytes({KeywordRow{"1", {"golf", "", "", "", ""}, false},
                                                KeywordRow{"2", {"tee", "", "", "", ""}, false}});
        const QByteArray half = whole.first(whole.size() / 2);
        writeFile(QDir(recoveryFolder()).filePath("recovery.kzr"), half);
        MainWindow w;
        ButtonAnswerer answers{QMessageBox::Ok};
        w.startRecovery(recoveryFolder());
        QCOMPARE(answers.texts.size(), 1);
        const QStringList aside =
            QDir(recoveryFolder()).entryList({"recovery-unreadable-*.kzr"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY(aside[0].contains(QDate::currentDate().toString("yyyy-MM-dd")));
        QCOMPARE(fileBytes(QDir(recoveryFolder()).filePath(aside[0])), half);
        QVERIFY2(answers.texts[0].startsWith("The recovery copy of the last session could not be "
                                             "read: it ends early."),
                 qPrintable(answers.texts[0]));
        QVERIFY(answers.texts[0].contains(aside[0]));
        QCOMPARE(parts(w).model()->count(), 0);
        QVERIFY(!w.recoveryStore()->hasCopy());
        // The window keeps its own copy from now on.
        addRows(w, {"new"});
        QTRY_COMPARE(keywordsOf(copyIn(recoveryFolder()).rows), QByteArrayList{"new"});
    }

    // A second window (another running program) on the same folder keeps
    // no copy, so it can neither restore nor overwrite the first one's.
    void secondProgramKeepsNoCopy()
    {
        MainWindow first;
        first.startRecovery(recoveryFolder());
        addRows(first, {"mine"});
        QTRY_VERIFY(first.recoveryStore()->hasCopy());
        MainWindow second;
        ButtonAnswerer answers;
        second.startRecovery(recoveryFolder());
        QVERIFY(!second.recoveryStore());
        QCOMPARE(parts(second).statusText()->text(),
                 "Unsaved results are not protected: another running copy of the program keeps "
                 "its recovery copy in " +
                     recoveryFolder());
        QVERIFY(answers.texts.isEmpty()); // not asked to restore the first one's rows
        addRows(second, {"theirs"});
        QTest::qWait(20);
        QCOMPARE(keywordsOf(copyIn(recoveryFolder()).rows), QByteArrayList{"mine"});
    }

    // The second window opens offset from the first, not over it; a window
    // that keeps its copy stays where it opened.
    void secondProgramOpensOffset()
    {
        MainWindow first;
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        const QPoint firstPlace = first.pos();
        first.startRecovery(recoveryFolder());
        QCOMPARE(first.pos(), firstPlace);
        MainWindow second;
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(second.pos(), firstPlace);
        second.startRecovery(recoveryFolder());
        QTRY_COMPARE(second.pos(), firstPlace + QPoint(32, 32));
    }

    // A copy that cannot be written is said once, not at every change.
    void copyThatCannotBeWritten()
    {
        MainWindow w;
        w.startRecovery(recoveryFolder());
        // The folder is replaced by a file: nothing can be written in it.
        QVERIFY(QDir(recoveryFolder()).removeRecursively());
        writeFile(recoveryFolder(), "in the way");
        ButtonAnswerer answers{QMessageBox::Ok};
        addRows(w, {"golf"});
        QTRY_COMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts[0].startsWith("The recovery copy " +
                                             QDir(recoveryFolder()).filePath("recovery.kzr") +
                                             " could not be written: "),
                 qPrintable(answers.texts[0]));
        QVERIFY(answers.texts[0].endsWith("Save the results to keep them."));
        addRows(w, {"tee"});
        QTest::qWait(50);
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY(w.hasUnsavedChanges());
    }

    // The cache disk fills up: a write that fails keeps the copy before it
    // whole, says so once in the window, and the copy is written again once
    // there is room.
    void fullCacheDisk()
    {
        const QString disk = m_dir->filePath("disk");
        QVERIFY(QDir().mkpath(disk));
        if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP(qPrintable("a tmpfs cannot be mounted here (" +
                             QString::fromLocal8Bit(std::strerror(errno)) +
                             "); limitedFileSize covers the same fault without one"));
        const auto unmount =
            qScopeGuard([&] { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });
        const QString folder = disk + "/cache";
        {
            MainWindow w;
            w.startRecovery(folder);
            QByteArrayList small;
            for (int i = 0; i < 300; ++i)
                small << "keyword " + QByteArray::number(i);
            addRows(w, small);
            QTRY_COMPARE(copyIn(folder).rows.size(), size_t(300));
            QVERIFY(QFileInfo(QDir(folder).filePath("recovery.kzr")).size() < 16 << 10);

            // Every block taken.
            QFile filler(disk + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {
            }
            filler.close();

            ButtonAnswerer answers{QMessageBox::Ok};
            std::vector<KeywordRow> many(2500, KeywordRow{"", {"more", "", "", "", ""}, false});
            parts(w).model()->appendRows(many); // too many for the change log: a new base
            QTRY_COMPARE(answers.texts.size(), 1);
            QVERIFY2(answers.texts[0].startsWith("The recovery copy " +
                                                 QDir(folder).filePath("recovery.kzr") +
                                                 " could not be written: The disk holding the "
                                                 "recovery copy is full\n"),
                     qPrintable(answers.texts[0]));
            QVERIFY(parts(w).statusText()->text().startsWith(
                "Unsaved results are not protected: the recovery copy could not be written: "));
            QCOMPARE(copyIn(folder).rows.size(), size_t(300));
            addRows(w, {"one more"});
            QTest::qWait(2 * RecoveryJournal::FlushIntervalMs);
            QCOMPARE(answers.texts.size(), 1);
            QCOMPARE(copyIn(folder).rows.size(), size_t(300));
            // No temporary file is left to fill the disk further.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                     QStringList({"recovery.kzj", "recovery.kzr", "recovery.lock"}));

            QVERIFY(QFile::remove(disk + "/filler"));
            addRows(w, {"room again"});
            QTRY_COMPARE(copyIn(folder).rows.size(), size_t(2802));
            QCOMPARE(answers.texts.size(), 1);
        }
    }

    // The same fault without a mount: a child whose files may not grow past
    // 16 KiB writes a larger copy. The write fails and the copy before it
    // is still there.
    void limitedFileSize()
    {
        const QString folder = m_dir->filePath("limited");
        QProcess child;
        child.start(ZANTHE_RUN_UNTIL_KILLED, {"--write-past-limit", folder});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        const RecoveryRead copy = copyIn(folder);
        QVERIFY2(copy.ok, qPrintable(copy.error));
        QCOMPARE(copy.rows.size(), 300);
        QCOMPARE(copy.rows[299].texts[0], QByteArray("keyword 299"));
    }

    // Whatever a lock file holds, it is taken when its program is gone; a
    // lock a running program holds is never taken, however old.
    void staleLock_data()
    {
        QTest::addColumn<QByteArray>("lock"); // "<held>": a running window's
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("keeper"); // who keeps the copy, when not taken
        const QString thisMachine =
            "another running copy of the program keeps its recovery copy in ";
        const QByteArray here = QSysInfo::machineHostName().toUtf8();
        QTest::newRow("empty, from a power cut") << QByteArray() << 60 << true << QString();
        QTest::newRow("garbled") << QByteArray("\x01\xff garbage\n") << 60 << true << QString();
        QTest::newRow("this machine, program gone")
            << QByteArray::number(deadPid()) + "\nkeyword-zanthe\n" + here + '\n'
            << 0 << true << QString();
        QTest::newRow("another machine, long ago")
            << QByteArray("4242\nkeyword-zanthe\nelsewhere.invalid\n") << 24 * 3600 << true
            << QString();
        QTest::newRow("another machine, just now")
            << QByteArray("4242\nkeyword-zanthe\nelsewhere.invalid\n") << 0 << false
            << "a copy of the program on another machine (elsewhere.invalid) keeps its recovery "
               "copy in ";
        QTest::newRow("held by a running window, long ago")
            << QByteArray("<held>") << 24 * 3600 << false << thisMachine;
    }
    void staleLock()
    {
        QFETCH(QByteArray, lock);
        QFETCH(int, ageSeconds);
        QFETCH(bool, taken);
        QFETCH(QString, keeper);
        const QString lockPath = QDir(recoveryFolder()).filePath("recovery.lock");
        std::unique_ptr<MainWindow> holder;
        if (lock == "<held>") {
            holder = std::make_unique<MainWindow>();
            holder->startRecovery(recoveryFolder());
            QVERIFY(holder->recoveryStore());
        } else {
            writeFile(lockPath, lock);
        }
        writeFile(QDir(recoveryFolder()).filePath("recovery.kzr"),
                  recoveryBytes({KeywordRow{"1", {"golf", "", "", "", ""}, false},
                                 KeywordRow{"2", {"tee", "", "", "", ""}, false}}));
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime));
        file.close();

        MainWindow w;
        ButtonAnswerer answers{QMessageBox::Yes};
        w.startRecovery(recoveryFolder());
        QCOMPARE(w.recoveryStore() != nullptr, taken);
        if (taken) {
            QCOMPARE(answers.texts,
                     QStringList{"Restore the 2 keywords that were not saved last time?"});
            QCOMPARE(parts(w).model()->count(), 2);
            QVERIFY(parts(w).statusText()->text().isEmpty());
        } else {
            QVERIFY(answers.texts.isEmpty());
            QCOMPARE(parts(w).statusText()->text(),
                     "Unsaved results are not protected: " + keeper + recoveryFolder());
        }
    }

    // Under umask 022 the copy is its owner's alone: the folder 0700 (one an
    // earlier version made too), the copy, its change log and its lock 0600.
    void privateFiles_data()
    {
        QTest::addColumn<bool>("folderExists"); // made 0755 by an earlier version
        QTest::newRow("new folder") << false;
        QTest::newRow("folder made before") << true;
    }
    void privateFiles()
    {
        QFETCH(bool, folderExists);
        const mode_t oldMask = ::umask(022);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        if (folderExists)
            QVERIFY(QDir().mkpath(recoveryFolder()));
        const auto mode = [](const QString& path) {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777
                                                                           : 01000u;
        };
        MainWindow w;
        w.startRecovery(recoveryFolder());
        addRows(w, {"golf"});
        w.recoveryKeeper()->sync();
        QCOMPARE(mode(recoveryFolder()), 0700u);
        for (const char* name : {"recovery.kzr", "recovery.kzj", "recovery.lock"})
            QCOMPARE(mode(QDir(recoveryFolder()).filePath(name)), 0600u);
    }

    // The restore question says how many changes a damaged change log lost;
    // rows that are whole come back as the changes before them left them.
    void restoreSaysWhatWasLost_data()
    {
        QTest::addColumn<int>("damagedBatch"); // of three, 1 and 2 and 1 changes
        QTest::addColumn<QString>("question");
        const QString restore = "Restore the 2 keywords that were not saved last time?\n";
        QTest::newRow("last batch") << 3
                                    << restore + "The last change to them could not be read (the "
                                                 "copy's change log is damaged): they are as they "
                                                 "were before it.";
        QTest::newRow("second batch") << 2
                                      << restore + "The last 3 changes to them could not be read "
                                                   "(the copy's change log is damaged): they are "
                                                   "as they were before them.";
    }
    void restoreSaysWhatWasLost()
    {
        QFETCH(int, damagedBatch);
        QFETCH(QString, question);
        const QString logPath = QDir(recoveryFolder()).filePath("recovery.kzj");
        qsizetype damageAt = 0;
        {
            RecoveryStore earlier(recoveryFolder());
            QVERIFY(earlier.open());
            QVERIFY(earlier
                        .write({KeywordRow{"1", {"golf", "", "", "", ""}, false},
                                KeywordRow{"2", {"tee", "", "", "", ""}, false}})
                        .ok);
            RecoveryChanges batches[3];
            batches[0].textWritten(0, 2, "12,000");
            batches[1].checksSet({0}, true);
            batches[1].textWritten(1, 2, "5");
            batches[2].checksSet({1}, true);
            for (int b = 0; b < 3; ++b) {
                if (b == damagedBatch - 1)
                    damageAt = QFileInfo(logPath).size() + 16; // inside its changes
                QVERIFY(earlier.append(batches[b].bytes(), batches[b].count()).ok);
            }
        }
        QByteArray log = fileBytes(logPath);
        log[damageAt] = char(log[damageAt] ^ 0x01);
        writeFile(logPath, log);

        MainWindow w;
        ButtonAnswerer answers{QMessageBox::Yes};
        w.startRecovery(recoveryFolder());
        QCOMPARE(answers.texts, QStringList{question});
        QCOMPARE(parts(w).model()->text(0, KeywordTableModel::GoogleText), QByteArray("12,000"));
        QCOMPARE(parts(w).model()->isChecked(0), damagedBatch == 3);
    }

    // A window destroyed while its last change cannot be written: the
    // keeper goes first, the failure is printed, and no message box comes
    // up for a window that is gone.
    void closingWithAFailingWrite()
    {
        ButtonAnswerer answers{QMessageBox::Ok};
        {
            auto w = std::make_unique<MainWindow>();
            w->startRecovery(recoveryFolder());
            addRows(*w, {"golf"});
            w->recoveryKeeper()->sync();
            QVERIFY(w->recoveryStore()->hasCopy());
            // No file of this process may grow from here on (a full disk
            // without a mount): the change log cannot take the next batch.
            const QString log = QDir(recoveryFolder()).filePath("recovery.kzj");
            const rlim_t size = rlim_t(QFileInfo(log).size());
            rlimit old{};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
            const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limited{size, old.rlim_max};
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
            const auto restore = qScopeGuard([&] {
                ::setrlimit(RLIMIT_FSIZE, &old);
                std::signal(SIGXFSZ, oldSignal);
            });
            parts(*w).model()->setText(0, KeywordTableModel::GoogleText, "12,000");
            w.reset(); // before the change was flushed
        }
        QCOMPARE(answers.texts, QStringList());
        const RecoveryRead left = copyIn(recoveryFolder());
        QVERIFY2(left.ok, qPrintable(left.error));
        QCOMPARE(keywordsOf(left.rows), QByteArrayList{"golf"});
    }

    // Wherever no copy can be kept, the window says so in its status bar.
    void unprotectedSaysWhy_data()
    {
        QTest::addColumn<QString>("cacheHome"); // "<file>": a plain file's name
        QTest::addColumn<bool>("homeSet");
        QTest::addColumn<QString>("reason");
        QTest::newRow("XDG_CACHE_HOME names a file")
            << "<file>" << true << "the folder <file>/keyword-zanthe cannot be made";
        QTest::newRow("HOME unset")
            << QString() << false
            << "there is no cache folder (neither HOME nor XDG_CACHE_HOME is set)";
    }
    void unprotectedSaysWhy()
    {
        QFETCH(QString, cacheHome);
        QFETCH(bool, homeSet);
        QFETCH(QString, reason);
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            if (oldCache.isNull())
                qunsetenv("XDG_CACHE_HOME");
            else
                qputenv("XDG_CACHE_HOME", oldCache);
        });
        const QString plainFile = m_dir->filePath("plain-file");
        writeFile(plainFile, "not a folder");
        cacheHome.replace("<file>", plainFile);
        reason.replace("<file>", plainFile);
        if (cacheHome.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", cacheHome.toUtf8());
        if (!homeSet)
            qunsetenv("HOME");
        QCoreApplication::setApplicationName("keyword-zanthe");
        MainWindow w;
        ButtonAnswerer answers;
        w.startRecovery(MainWindow::defaultRecoveryFolder());
        QVERIFY(!w.recoveryStore());
        QVERIFY(answers.texts.isEmpty());
        QCOMPARE(parts(w).statusText()->text(), "Unsaved results are not protected: " + reason);
    }

    // A copy that cannot be restored, whatever is named recovery.kzr, is
    // moved aside and named in a message, and the window starts at once
    // and keeps its own copy from then on.
    void copyThatCannotBeRestored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo"
                              << "recovery.kzr is not a regular file";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "recovery.kzr is not a regular file";
        QTest::newRow("40 GB sparse file") << "sparse"
                                           << "it would need about ";
        QTest::newRow("change log a FIFO") << "fifo log"
                                           << "recovery.kzj is not a regular file";
    }
    void copyThatCannotBeRestored()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkpath(recoveryFolder()));
        const QString base = QDir(recoveryFolder()).filePath("recovery.kzr");
        const QString log = QDir(recoveryFolder()).filePath("recovery.kzj");
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(base).constData(), 0600), 0);
        } else if (kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", base));
        } else if (kind == "sparse") {
            QFile sparse(base);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize(40LL << 30));
        } else {
            writeFile(base, recoveryBytes({KeywordRow{"1", {"golf", "", "", "", ""}, false}}));
            QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
        }
        MainWindow w;
        ButtonAnswerer answers{QMessageBox::Ok};
        w.startRecovery(recoveryFolder());
        // A copy that claims to be large is read while the window answers.
        QTRY_VERIFY(!w.recoveryKeeper()->isReadingCopy());
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts[0].startsWith(
                     "The recovery copy of the last session could not be read: " + reason),
                 qPrintable(answers.texts[0]));
        const QStringList aside =
            QDir(recoveryFolder())
                .entryList({"recovery-unreadable-*.kzr"}, QDir::System | QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY(answers.texts[0].contains(aside[0]));
        QVERIFY(!QFileInfo::exists(base));
        QCOMPARE(parts(w).model()->count(), 0);
        addRows(w, {"new"});
        QTRY_COMPARE(keywordsOf(copyIn(recoveryFolder()).rows), QByteArrayList{"new"});
    }

    // Under a limit of 64 MiB of address space, a copy whose rows fit is
    // restored (read a piece at a time into the table: never the file's
    // bytes or a second form of the rows); one too large for it is refused
    // before it is read, moved aside, and the program starts.
    void copyUnderMemoryLimit_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("restored");
        QTest::newRow("200,000 rows, about 9 MB: restored") << 200000 << true;
        // Estimated at twice the file and 105 bytes a row, this one was refused.
        QTest::newRow("600,000 rows, about 28 MB: restored") << 600000 << true;
        QTest::newRow("2,000,000 rows, about 90 MB: refused") << 2000000 << false;
    }
    void copyUnderMemoryLimit()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves address space that an RLIMIT_AS would cut into");
#endif
        QFETCH(int, rows);
        QFETCH(bool, restored);
        {
            QByteArray lines;
            for (int i = 0; i < rows; ++i)
                lines += "keyword number " + QByteArray::number(i) + '\n';
            RecoveryStore store(recoveryFolder());
            QVERIFY(store.open());
            QVERIFY(store.write(RowStore(TextColumn::fromTextLines(std::move(lines)), 1)).ok);
        }
        QProcess child;
        child.start(ZANTHE_RUN_UNTIL_KILLED, {"--restore-limited", recoveryFolder(), "64"});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray out = child.readAllStandardOutput();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 out + child.readAllStandardError());
        const QDir folder(recoveryFolder());
        if (restored) {
            QCOMPARE(out, "message: Restore the " + QByteArray::number(rows) +
                              " keywords that were not saved last time?\nstarted " +
                              QByteArray::number(rows) + '\n');
            QCOMPARE(folder.entryList({"recovery-*.kzr"}).size(), 0);
        } else {
            QVERIFY2(out.contains("message: The recovery copy of the last session could not be "
                                  "read: it would need about "),
                     out.constData());
            QVERIFY2(out.endsWith("started 0\n"), out.constData());
            QCOMPARE(folder.entryList({"recovery-unreadable-*.kzr"}).size(), 1);
        }
    }

    // The program is killed (SIGKILL) during a count run and loses no row:
    // the recovery copy on disk holds every row and the counts gathered
    // until its last write, the program starts again on it, and the start-up
    // path restores it.
    void killedDuringRun()
    {
        SearchEngineServer server;
        for (const QByteArray value : {"%22alpha%22", "%22beta%22"}) {
            server.count(SearchEngineServer::Google, value, "1,000");
            server.count(SearchEngineServer::Yahoo, value, "2,000");
            server.count(SearchEngineServer::Msn, value, "3,000");
        }
        // gamma's page trickles in for 30 s: the run is under way when killed.
        server.http.slowPage("/google/slow", "first\n", "more\n", 1500, 20);
        server.handler(SearchEngineServer::Google, "%22gamma%22",
                       [](const httplib::Request&, httplib::Response& res) {
                           res.status = 302;
                           res.set_header("Location", "/google/slow");
                       });
        const QString list = m_dir->filePath("list.txt");
        writeFile(list, "alpha\nbeta\ngamma\n");
        const SearchEngines e = server.engines();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CACHE_HOME", m_dir->filePath("cache"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        for (const SearchEngine& engine : e)
            env.insert(QString::fromLatin1(addressVariable(engine.name)),
                       QString::fromLatin1(engine.url));
        env.insert("ZANTHE_SUGGEST_URL", QString::fromLatin1(server.http.base()));
        env.insert("no_proxy", "*");
        env.remove("http_proxy");

        QProcess run;
        run.setProcessEnvironment(env);
        run.start(ZANTHE_RUN_UNTIL_KILLED, {list});
        QVERIFY(run.waitForStarted());
        auto killRun = qScopeGuard([&] {
            run.kill();
            run.waitForFinished();
        });
        const QString folder = recoveryFolder();
        QTRY_VERIFY_WITH_TIMEOUT(copyIn(folder).rows.size() == 3, 10000);
        // Counts reach the copy as they come, while the run goes on.
        QTRY_VERIFY_WITH_TIMEOUT(copiedText(folder, 1, KeywordTableModel::MsnText) == "3,000",
                                 25000);
        QCOMPARE(run.state(), QProcess::Running);
        QVERIFY(server.http.targets().contains("/google/slow"));
        ::kill(pid_t(run.processId()), SIGKILL);
        QVERIFY(run.waitForFinished());
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        killRun.dismiss();

        const QByteArray onDisk = fileBytes(QDir(folder).filePath("recovery.kzr")) +
                                  fileBytes(QDir(folder).filePath("recovery.kzj"));
        const RecoveryRead left = copyIn(folder);
        QVERIFY2(left.ok, qPrintable(left.error));
        QCOMPARE(keywordsOf(left.rows), (QByteArrayList{"alpha", "beta", "gamma"}));
        QCOMPARE(left.rows[0].caption, QByteArray("1"));
        QCOMPARE(left.rows[2].caption, QByteArray("3"));
        for (int i : {0, 1})
            QCOMPARE(left.rows[size_t(i)].texts,
                     (std::vector<QByteArray>{left.rows[size_t(i)].texts[0], "", "1,000", "2,000",
                                              "3,000"}));
        QCOMPARE(left.rows[2].texts[KeywordTableModel::GoogleText], QByteArray());

        // The program itself starts on it: it takes over the dead run's lock
        // (no "keeps no recovery copy" on stderr), waits on the restore
        // question, and leaves the copy as it was.
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(ZANTHE_PROGRAM, {});
        QVERIFY(program.waitForStarted());
        // The lock names the program once it has taken it over; a program
        // that gave up on the copy would keep none and never write it.
        const auto lockHolder = [&folder] {
            qint64 pid = 0;
            QString host, app;
            return QLockFile(QDir(folder).filePath("recovery.lock")).getLockInfo(&pid, &host, &app)
                       ? pid
                       : 0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), program.processId(), 30000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished());
        QVERIFY2(!program.readAllStandardError().contains("keeps no recovery copy"),
                 "the program did not take over the recovery copy");
        QCOMPARE(fileBytes(QDir(folder).filePath("recovery.kzr")) +
                     fileBytes(QDir(folder).filePath("recovery.kzj")),
                 onDisk);

        // The start-up path the program runs, answered with Enter here.
        MainWindow w;
        ButtonAnswerer answers{ButtonAnswerer::Default};
        w.startRecovery(folder);
        QCOMPARE(answers.texts,
                 QStringList{"Restore the 3 keywords that were not saved last time?"});
        QCOMPARE(parts(w).model()->count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(parts(w).model()->row(i).caption, left.rows[size_t(i)].caption);
            QCOMPARE(parts(w).model()->row(i).texts, left.rows[size_t(i)].texts);
        }
    }

    // Killed while the copy is being written, or while changes are added to
    // it, the program leaves a whole copy: the last base finished, with the
    // batches of changes that were whole, never a part of either.
    void killedWhileWriting_data()
    {
        QTest::addColumn<QString>("loop");
        QTest::newRow("writing bases") << "--write-loop";
        QTest::newRow("adding changes") << "--change-loop";
    }
    void killedWhileWriting()
    {
        QFETCH(QString, loop);
        const QString folder = recoveryFolder();
        for (int round = 0; round < 6; ++round) {
            QProcess writer;
            writer.start(ZANTHE_RUN_UNTIL_KILLED, {loop, folder});
            QVERIFY(writer.waitForStarted());
            QTRY_VERIFY(QFileInfo::exists(QDir(folder).filePath("recovery.kzr")));
            QTest::qWait(37 * round % 150 + 10);
            QCOMPARE(writer.state(), QProcess::Running); // took the dead writer's lock
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished());
            const RecoveryRead read = copyIn(folder);
            QVERIFY2(read.ok, qPrintable(read.error));
            QCOMPARE(read.rows.size(), 20000);
            const KeywordRow first = read.rows[0];
            const KeywordRow last = read.rows[19999];
            QCOMPARE(last.caption, first.caption);
            QCOMPARE(last.texts, first.texts);
            QCOMPARE(last.checked, first.checked);
        }
    }
};

ZANTHE_TEST(TestUnsaved)
#include "tst_unsaved.moc"
