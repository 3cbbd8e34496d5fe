// The real main window, shown on the current platform (offscreen in
// bench/run), driven the way a user drives it through one session on a big
// keyword list: Add Keywords with a list file, a click on the Keywords
// header, Ctrl+A, Space, Delete Selected, Save Results and, after one more
// change, Delete Selected of every row. For each action it
// prints how long the event loop stayed busy and its longest stall, so that
// work the window defers (the recovery copy) counts as well as the action's
// own.
//
//   zanthe-window-bench LIST OUT [--recovery FOLDER] [--delete-every K] [--quiet MS]
//
// One line per action on stdout:
//   <action> <free ms> <work ms> <longest stall ms> <stall after work ms> <VmHWM kB>
// then "peak <VmHWM kB>"; after the sort also "ctrl-end-after-sort <ms>": how
// long a Ctrl+End pressed 1 s after the header click waited until handled. Free: from the start of
// the action until the loop, after running a zero timer started when the action returned, has kept
// a 2 ms heartbeat without a gap over 50 ms for 200 ms, and work the action handed to a thread of
// its own (a sort, a save) has ended. Work: the action's own call (a click, a
// key). Stalls: the longest gaps of the heartbeat, over the whole step and after the work alone,
// watched until the loop has been free for --quiet ms (3000). Without --recovery the window keeps
// no recovery copy, as a window whose startRecovery was never called.
#include "app/Entry.h"
#include "app/ErrorReport.h"
#include "app/KeywordFiles.h"
#include "app/KeywordTableActions.h"
#include "app/MainWindow.h"
#include "dialogs/FileChooser.h"
#include "dialogs/ModalSeam.h"
#include "table/KeywordTableModel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace zanthe;

namespace {

// The heartbeat: a late tick is the event loop stalled.
constexpr int HeartbeatMs = 2;
// A gap longer than this counts as the loop still being busy; shorter ones
// are the ordinary repaints and timers of a window at rest.
constexpr double BusyGapMs = 50;
// The loop is free again once it has kept the heartbeat this long; a stall
// after that is counted as a stall, but no longer as the action's time.
constexpr double SettleMs = 200;
// After a step the window is watched until it has been free this long.
constexpr int DefaultQuietMs = 3000;
// When the late key of a step is pressed, after the action returned.
constexpr int LateKeyMs = 1000;
// A step that never settles is given up on after this long.
constexpr double GiveUpMs = 300'000;

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

long peakResidentKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "zanthe-window-bench: %s\n", what);
    std::fflush(stdout);
    std::_Exit(1);
}

template <typename T> T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        fail(qPrintable(QString("no %1 in the window").arg(name)));
    return found;
}

// One action of the session. An action without a name prepares the next
// one: it is waited out but not reported.
struct Step {
    const char* name;
    std::function<void()> action;
    std::function<void()> check; // after the window is free again
    // A key the user presses LateKeyMs after the action, reported as
    // `lateKeyName` with how long after it was pressed it had been handled.
    const char* lateKeyName = nullptr;
    std::function<void()> lateKey;
    // Work the action hands to a thread of its own (a sort, a save of many
    // rows) has ended: until then the step is busy, however free the loop.
    std::function<bool()> finished;
};

// Runs the steps one after another inside the event loop, with the heartbeat
// ticking throughout, and reports each once the loop has been free for
// `quietMs`.
class SessionDriver final : public QObject {
public:
    SessionDriver(std::vector<Step> steps, int quietMs)
        : m_steps(std::move(steps))
        , m_quietMs(quietMs)
    {
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        m_heartbeat.setInterval(HeartbeatMs);
        connect(&m_heartbeat, &QTimer::timeout, this, &SessionDriver::tick);
        // A timer, not a queued call: it runs after the timers the action
        // started (a deferred write, say), not before them.
        m_afterAction.setSingleShot(true);
        connect(&m_afterAction, &QTimer::timeout, this, [this] {
            m_zeroTimerFired = true;
            m_busyUntil = std::max(m_busyUntil, nowMs());
        });
    }

    void start()
    {
        m_heartbeat.start();
        QTimer::singleShot(0, this, &SessionDriver::runStep);
    }

private:
    void runStep()
    {
        if (m_next == m_steps.size()) {
            m_heartbeat.stop();
            std::printf("peak %ld\n", peakResidentKb());
            QCoreApplication::quit();
            return;
        }
        const Step& step = m_steps[m_next];
        m_zeroTimerFired = false;
        m_settled = false;
        m_start = nowMs();
        m_lastTick = m_start;
        m_longest = 0;
        m_inAction = true;
        step.action();
        m_workEnd = nowMs();
        m_inAction = false;
        m_longest = std::max(m_longest, m_workEnd - m_lastTick);
        m_lastTick = m_workEnd;
        m_stallAfter = 0;
        m_busyUntil = m_workEnd;
        m_lastBusyGap = m_workEnd;
        m_afterAction.start(0);
        if (step.lateKey) {
            m_lateKeyPending = true;
            // Pressed at its time whatever the loop does; a loop busy then
            // runs this late, and the key waits as long.
            QTimer::singleShot(LateKeyMs, Qt::PreciseTimer, this, [this] {
                m_steps[m_next].lateKey();
                m_lateKeyWait = nowMs() - (m_workEnd + LateKeyMs);
                m_lateKeyPending = false;
            });
        }
    }

    void tick()
    {
        const double now = nowMs();
        const double gap = now - m_lastTick;
        m_lastTick = now;
        m_longest = std::max(m_longest, gap);
        if (m_inAction)
            return; // a modal dialog of the action runs its own loop
        m_stallAfter = std::max(m_stallAfter, gap);
        if (gap > BusyGapMs) {
            m_lastBusyGap = now;
            if (!m_settled)
                m_busyUntil = now;
        }
        if (!m_settled && m_steps[m_next].finished && !m_steps[m_next].finished())
            m_busyUntil = now;
        if (m_zeroTimerFired && now - m_busyUntil >= SettleMs)
            m_settled = true;
        if (!m_settled || m_lateKeyPending || now - m_lastBusyGap < m_quietMs) {
            if (now - m_start > GiveUpMs)
                fail("the window did not settle");
            return;
        }
        const Step& step = m_steps[m_next];
        if (step.check)
            step.check();
        if (step.name) {
            std::printf("%s %.1f %.1f %.1f %.1f %ld\n", step.name, m_busyUntil - m_start,
                        m_workEnd - m_start, m_longest, m_stallAfter, peakResidentKb());
            if (step.lateKey)
                std::printf("%s %.1f\n", step.lateKeyName, m_lateKeyWait);
            std::fflush(stdout);
        }
        ++m_next;
        QTimer::singleShot(0, this, &SessionDriver::runStep);
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_quietMs;
    QTimer m_heartbeat;
    QTimer m_afterAction;
    bool m_inAction = false;
    bool m_zeroTimerFired = false;
    bool m_settled = false;
    bool m_lateKeyPending = false;
    double m_lateKeyWait = 0;
    double m_start = 0;
    double m_workEnd = 0;
    double m_lastTick = 0;
    double m_busyUntil = 0;
    double m_lastBusyGap = 0;
    double m_longest = 0;
    double m_stallAfter = 0;
};

int usage()
{
    std::fprintf(stderr, "usage: zanthe-window-bench LIST OUT [--recovery FOLDER] "
                         "[--delete-every K] [--quiet MS]\n");
    return 2;
}

qsizetype countLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qsizetype lines = 0;
    char last = '\n';
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        lines += block.count('\n');
        last = block.back();
    }
    return lines + (last != '\n' ? 1 : 0);
}

} // namespace

int main(int argc, char** argv)
{
    ZantheApplication app(argc, argv);
    prepareApplication(app);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString list = QFileInfo(args[0]).absoluteFilePath();
    const QString out = QFileInfo(args[1]).absoluteFilePath();
    QString recoveryFolder;
    int deleteEvery = 100;
    int quietMs = DefaultQuietMs;
    for (qsizetype i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--recovery")
            recoveryFolder = args[i + 1];
        else if (args[i] == "--delete-every")
            deleteEvery = args[i + 1].toInt();
        else if (args[i] == "--quiet")
            quietMs = args[i + 1].toInt();
        else
            return usage();
    }
    if (args.size() % 2 != 0 || deleteEvery < 1 || quietMs < 1)
        return usage();
    // Blank lines are not keywords; the generated lists have none.
    const qsizetype listRows = countLines(list);
    if (listRows <= 0)
        fail("the list is missing or empty");
    QFile::remove(out);

    MainWindow window;
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        fail("the window was never shown");
    if (!recoveryFolder.isEmpty())
        window.startRecovery(recoveryFolder);

    auto* table = child<QTableView>(&window, "lvwItems");
    QAbstractItemModel* model = table->model();

    // The questions on the way: the Add Keywords dialog gets the list, every
    // message box is answered OK (Delete Selected asks first).
    setModalHook([&](QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (!ok)
                fail(qPrintable("unexpected question: " + box->text()));
            QTest::mouseClick(ok, Qt::LeftButton);
            return;
        }
        if (auto* listEdit = dialog->findChild<QLineEdit*>("edtList")) {
            listEdit->setText(list);
            QTest::mouseClick(child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
            return;
        }
        fail("unexpected dialog");
    });
    setFileChooserHook([&](const FileRequest&) { return out; });

    const auto click = [&](const char* button) {
        return [&window, button] {
            QTest::mouseClick(child<QPushButton>(&window, button), Qt::LeftButton);
        };
    };
    const auto expectRows = [model](qsizetype rows, const char* what) {
        return [model, rows, what] {
            if (model->rowCount() != rows)
                fail(what);
        };
    };
    const qsizetype ticked = (listRows + deleteEvery - 1) / deleteEvery;
    std::vector<Step> steps;
    const auto add = [&steps](const char* name, std::function<void()> action,
                              std::function<void()> check) {
        steps.push_back({name, std::move(action), std::move(check), nullptr, {}, {}});
    };
    add("import", click("btnAddKeyword"), expectRows(listRows, "the list was not imported whole"));
    // Not timed: a click on the first keyword, as a user takes up the table.
    add(nullptr,
        [table, model] {
            const QPoint at =
                table->visualRect(model->index(0, KeywordTableModel::Keywords)).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        },
        {});
    add(
        "sort-keywords",
        [table] {
            QHeaderView* header = table->horizontalHeader();
            const int column = KeywordTableModel::Keywords;
            const QPoint at(header->sectionViewportPosition(column) +
                                header->sectionSize(column) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        },
        [table] {
            if (table->horizontalHeader()->sortIndicatorSection() != KeywordTableModel::Keywords)
                fail("the header click did not sort");
        });
    auto* tableActions = child<KeywordTableActions>(&window, "tableActions");
    steps.back().finished = [tableActions] { return !tableActions->isSorting(); };
    steps.back().lateKeyName = "ctrl-end-after-sort";
    // Checked as it is handled: a sort still going on its thread moves the
    // current row with its row when it lands.
    steps.back().lateKey = [table, model] {
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        if (table->currentIndex().row() != model->rowCount() - 1)
            fail("Ctrl+End did not reach the last row");
    };
    add("select-all", [table] { QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier); }, {});
    add(
        "space", [table] { QTest::keyClick(table, Qt::Key_Space); },
        [model, listRows] {
            const QModelIndex last = model->index(int(listRows) - 1, 0);
            if (model->data(last, Qt::CheckStateRole).toInt() != Qt::Checked)
                fail("Space did not tick every row");
        });
    // Not timed: back to no row ticked, then every K-th row ticked, so that
    // Delete Selected leaves most of the list to save.
    add(nullptr,
        [&window, model, deleteEvery] {
            QTest::mouseClick(child<QPushButton>(&window, "bsSkinButton2"), Qt::LeftButton);
            for (int row = 0; row < model->rowCount(); row += deleteEvery)
                model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        },
        {});
    add("delete-selected", click("bsSkinButton3"),
        expectRows(listRows - ticked, "Delete Selected left the wrong rows"));
    add("save-results", click("btnSaveResults"), [&out] {
        if (QFileInfo(out).size() <= 0)
            fail("Save Results wrote nothing");
    });
    auto* files = static_cast<KeywordFiles*>(child<QObject>(&window, "keywordFiles"));
    steps.back().finished = [files] { return !files->isSaving(); };
    // Not timed: the first row highlighted and deleted with the Delete key,
    // so the table holds unsaved changes again (and the copy a new base),
    // then every row ticked with Select All.
    add(
        nullptr,
        [table, model] {
            const QPoint at =
                table->visualRect(model->index(0, KeywordTableModel::Keywords)).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::keyClick(table, Qt::Key_Delete);
        },
        expectRows(listRows - ticked - 1, "the Delete key did not delete the highlighted row"));
    add(nullptr, click("bsSkinButton1"), {});
    add("delete-all", click("bsSkinButton3"), expectRows(0, "Delete Selected left rows"));

    std::fprintf(stderr,
                 "%lld rows, %s recovery copy; columns: action, free ms, work ms, longest "
                 "stall ms, longest stall after the work ms, VmHWM kB\n",
                 static_cast<long long>(listRows), recoveryFolder.isEmpty() ? "no" : "with a");
    SessionDriver driver(std::move(steps), quietMs);
    driver.start();
    const int status = app.exec();
    setModalHook({});
    setFileChooserHook({});
    QFile::remove(out);
    return status;
}
