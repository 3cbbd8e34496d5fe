/*
 * Drives MainWindow's Gather Data button end to end against SearchEngineServer, a local HTTP
 * server that serves search pages with set counts, redirects, slow bodies or errors per engine and
 * query. init gives each test slot a fresh temporary program folder and server, and window()
 * builds a shown MainWindow pointed at that server's engines. A DialogAnswers object answers every
 * modal dialog the run opens, through its real widgets, and records what each one said. Each test
 * clicks Gather Data, waits with finishRun, then checks the requested targets, table cells, notes,
 * status text and window titles, and that every control is back to idle. Tests that click again
 * after a run inject a run clock with setRunClock and advance it by RunGuard::StopEchoMs, because
 * a click too soon after a Stop starts no run.
 */
#include "DialogWidgets.h"
#include "NoPlaceForFiles.h"
#include "PostedClick.h"
#include "SearchEngineServer.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/MainWindow.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SearchTypeDialog.h"
#include "research/ServicesConfig.h"
#include "table/CsvExport.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"
#include "web/ProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>

using namespace zanthe;
using zanthe::test::engineTexts;
using zanthe::test::finishRun;
using zanthe::test::LoopbackHttp;
using zanthe::test::msnPage;
using zanthe::test::parts;
using zanthe::test::postClick;
using zanthe::test::SearchEngineServer;
using zanthe::test::status;
using zanthe::test::WhenReady;
using zanthe::test::WindowParts;
using zanthe::test::yahooPage;

namespace {

// failedYahooFetch compares the status bar to this text byte for byte.
const QByteArray ConnectionError = "Connection error, check if you are connected and url exists.";

// Answers every modal dialog through its real widgets: the Select Search
// Type dialog as set here, message boxes and error reports with OK.
struct DialogAnswers {
    // Whether the Select Search Type dialog is left with Ok (true) or with Cancel; after Cancel no
    // request may be sent.
    bool ok = true;
    // The wanted state of the Precise box; the hook clicks the box only when its state differs, so
    // the result does not depend on how the dialog opened.
    bool precise = true;
    // The wanted state of the Broad box, applied the same way as precise.
    bool broad = false;
    // The answer to "Save the results before closing?".
    QMessageBox::StandardButton closeAnswer = QMessageBox::Discard;
    // The answer to "Ask only the N rows that are missing counts?" (NoButton:
    // Enter).
    QMessageBox::StandardButton resumeAnswer = QMessageBox::No;
    // How many times the search-type dialog opened. Each click that starts a run opens it first,
    // so tests count it to tell whether a click started a run.
    int searchDialogs = 0;
    // Texts of message boxes that have no Yes button and are not named "errorReport", in the order
    // they opened.
    QStringList messages;
    // Texts of message boxes that offer a Yes button, recorded before they are answered.
    QStringList questions;
    // Texts of message boxes whose objectName is "errorReport", kept apart so a test can require
    // that none opened.
    QStringList errorReports;
    // What the search-type dialog looked like when it opened.
    QStringList looks;

    // Installs the modal hook for as long as this object lives; each test makes one on its stack
    // before building the window.
    DialogAnswers()
    {
        // The branches are tried in order: the search-type dialog, then a message box with a Yes
        // button (a question), then any other message box, and anything else is rejected so no
        // unexpected dialog stays open.
        setModalHook([this](QDialog* d) {
            if (auto* s = qobject_cast<SearchTypeDialog*>(d)) {
                ++searchDialogs;
                looks = {s->windowTitle(),
                         test::widgets(*s).preciseBox()->text(),
                         QString::number(test::widgets(*s).preciseBox()->isChecked()),
                         test::widgets(*s).broadBox()->text(),
                         QString::number(test::widgets(*s).broadBox()->isChecked()),
                         test::widgets(*s).okButton()->text(),
                         test::widgets(*s).cancelButton()->text(),
                         QString::number(s->height())};
                // Both captions show whole.
                for (QCheckBox* box :
                     {test::widgets(*s).preciseBox(), test::widgets(*s).broadBox()})
                    if (box->width() < box->sizeHint().width() ||
                        !s->rect().contains(box->geometry()))
                        looks << "clipped " + box->objectName();
                // Each box is clicked 6 px from its left edge at mid height, and only when its
                // state differs from the wanted one. A click on an already matching box would flip
                // it.
                for (auto [box, wanted] : {std::pair{test::widgets(*s).preciseBox(), precise},
                                           std::pair{test::widgets(*s).broadBox(), broad}})
                    if (box->isChecked() != wanted)
                        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                // Ok lets the run go on with the boxes as set; Cancel must leave the table, the
                // broad-search setting and any pending stop as they were.
                QTest::mouseClick(ok ? test::widgets(*s).okButton()
                                     : test::widgets(*s).cancelButton(),
                                  Qt::LeftButton);
            } else if (auto* box = qobject_cast<QMessageBox*>(d);
                       box && box->button(QMessageBox::Yes)) {
                // The question text is kept before answering, so pacedRunThatResumes can check
                // which question was asked.
                questions << box->text();
                // NoButton stands for pressing Enter, which takes the button the box marks as
                // default rather than a named one.
                if (resumeAnswer == QMessageBox::NoButton)
                    QTest::keyClick(box, Qt::Key_Return); // the default answer
                else
                    QTest::mouseClick(box->button(resumeAnswer), Qt::LeftButton);
            } else if (auto* message = qobject_cast<QMessageBox*>(d)) {
                (message->objectName() == "errorReport" ? errorReports : messages)
                    << message->text();
                // Plain messages carry Ok. The close question has no Ok, so closeAnswer (Discard
                // unless a test changes it) is clicked instead.
                QAbstractButton* b = message->button(QMessageBox::Ok);
                if (!b)
                    b = message->button(closeAnswer);
                QTest::mouseClick(b, Qt::LeftButton);
            } else {
                // Rejecting leaves a stray dialog closed without choosing any of its buttons.
                d->reject();
            }
        });
    }
    // Clears the hook so a dialog opened after this test cannot reach a destroyed object.
    ~DialogAnswers() { setModalHook({}); }
};

// Appends one row per keyword, numbered count + 1, with search column "s<n>" and engine cells "old
// g", "old y" and "old m", so a test can see which cells a run overwrote. For example, on an empty
// table {"a", "b"} gives rows 1 "a" "s1" and 2 "b" "s2".
void addRows(MainWindow& w, const QByteArrayList& keywords)
{
    for (const QByteArray& k : keywords) {
        const QByteArray n = QByteArray::number(parts(w).model()->count() + 1);
        parts(w).model()->appendRow(n, {k, "s" + n, "old g", "old y", "old m"});
    }
}

// Google's page for `value` redirects to a body that trickles in slowly,
// so a test can act while it arrives.
void slowGooglePageFor(SearchEngineServer& server, const QByteArray& value)
{
    // 10 s whole: a run that waited for the end is told apart from one
    // stopped at once even on a loaded machine.
    server.http.slowPage("/google/slow", "first\n", "more\n", 100, 100);
    // The engine's search URL for this value answers with a 302 to /google/slow. Tests wait until
    // that path shows among the targets to know a run is in the middle of a page.
    server.handler(SearchEngineServer::Google, value,
                   [](const httplib::Request&, httplib::Response& res) {
                       res.status = 302;
                       res.set_header("Location", "/google/slow");
                   });
}

// Registers one count per engine for the same encoded query value; the three texts are stored as
// given, separators included.
void setCounts(SearchEngineServer& server, const QByteArray& value, const QByteArray& g,
               const QByteArray& y, const QByteArray& m)
{
    server.count(SearchEngineServer::Google, value, g);
    server.count(SearchEngineServer::Yahoo, value, y);
    server.count(SearchEngineServer::Msn, value, m);
}

// The controls a run switches off, and those that stay usable.
QList<QPushButton*> lockedDuringRun(const MainWindow& w)
{
    // The six buttons that must be disabled while a run is under way.
    return {parts(w).mainKeywordButton(),   parts(w).gatherKeywordsButton(),
            parts(w).addKeywordsButton(),   parts(w).checkUpdatesButton(),
            parts(w).deleteCheckedButton(), parts(w).deleteAllButton()};
}
// The six buttons that stay enabled during a run; Gather Data is among them because it reads Stop
// and ends the run.
QList<QPushButton*> usableDuringRun(const MainWindow& w)
{
    return {parts(w).gatherDataButton(), parts(w).saveResultsButton(),
            parts(w).selectAllButton(),  parts(w).clearSelectionButton(),
            parts(w).helpButton(),       parts(w).makeMoneyButton()};
}

// True only when the button reads "Gather Data" again, its "running" property is false, header
// sections are clickable, no run is current, and all twelve buttons from both lists are enabled.
bool idle(const MainWindow& w)
{
    bool all = parts(w).gatherDataButton()->text() == "Gather Data" &&
               !parts(w).gatherDataButton()->property("running").toBool() &&
               parts(w).table()->horizontalHeader()->sectionsClickable() &&
               w.currentRun() == MainWindow::Run::None;
    // Any disabled button makes the result false.
    for (QPushButton* b : lockedDuringRun(w) + usableDuringRun(w))
        all = all && b->isEnabled();
    return all;
}

// Clicks 5 px inside the given header section at mid height. sectionViewportPosition follows
// sorting moves and scrolling, so the click hits that section wherever it is shown.
void clickHeader(MainWindow& w, int section)
{
    QHeaderView* header = parts(w).table()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
}

} // namespace

// Each slot gets a fresh folder, server and window through init and cleanup, so no test sees
// another's counts, request log or table.
class TestGatherData final : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // The local server whose engines the window is pointed at; tests register counts and handlers
    // on it before clicking.
    std::unique_ptr<SearchEngineServer> m_server;
    // Owns the window so cleanup can destroy it before the server.
    std::unique_ptr<MainWindow> m_window;

    // Builds a new window on each call, replacing any earlier one, and points it at m_server's
    // engines. It needs init to have made the server.
    MainWindow& window()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->setEngines(m_server->engines());
        m_window->show();
        return *m_window;
    }

private slots:
    // The program folder is set before any window is built, so the files a run writes land in the
    // temporary directory.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setProgramFolder(m_dir->path());
        m_server = std::make_unique<SearchEngineServer>();
    }
    // The window goes first, then the server it asked, and the program folder is unset last.
    void cleanup()
    {
        m_window.reset();
        m_server.reset();
        setProgramFolder({});
    }

    // With no rows a click shows one message and returns to idle without the search-type dialog or
    // any request.
    void emptyTable()
    {
        DialogAnswers answers;
        MainWindow& w = window();
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        QCOMPARE(answers.messages,
                 QStringList{"You need add keywords to gather data from search engines."});
        QCOMPARE(answers.searchDialogs, 0);
        QVERIFY(idle(w));
        QVERIFY(m_server->http.requests().isEmpty());
    }

    // requestStop before the click leaves a stop pending, and broad search starts off. Cancelling
    // with Precise unticked must keep both as they were, send nothing and leave row 0's old
    // counts.
    void cancelChangesNothing()
    {
        DialogAnswers answers;
        answers.ok = false;
        answers.precise = false;
        MainWindow& w = window();
        addRows(w, {"a"});
        w.requestStop();
        WindowParts::setBroadSearch(w, false);
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        QCOMPARE(answers.searchDialogs, 1);
        QVERIFY(w.stopRequested());
        QVERIFY(!parts(w).tableActions()->broadSearch());
        QVERIFY(idle(w));
        QVERIFY(m_server->http.requests().isEmpty());
        QCOMPARE(engineTexts(w, 0), (QByteArrayList{"old g", "old y", "old m"}));
    }

    // Only the first box decides; the dialog opens the same every time.
    void searchType_data()
    {
        // Each row gives the boxes to tick and the encoded query the engines must receive.
        QTest::addColumn<bool>("precise");
        QTest::addColumn<bool>("broad");
        QTest::addColumn<QByteArray>("value");
        // Precise quotes the phrase: "golf clubs" is asked as %22golf+clubs%22.
        QTest::newRow("precise") << true << false << QByteArray("%22golf+clubs%22");
        QTest::newRow("both ticked") << true << true << QByteArray("%22golf+clubs%22");
        QTest::newRow("broad") << false << true << QByteArray("golf+clubs");
        // With neither box ticked the phrase is asked unquoted, as with Broad alone.
        QTest::newRow("neither ticked") << false << false << QByteArray("golf+clubs");
    }
    void searchType()
    {
        QFETCH(bool, precise);
        QFETCH(bool, broad);
        QFETCH(QByteArray, value);
        // Counts exist only for the expected query form, so a request in the other form finds no
        // count and row 0 would not read 1, 2, 3.
        setCounts(*m_server, value, "1", "2", "3");
        DialogAnswers answers;
        answers.precise = precise;
        answers.broad = broad;
        MainWindow& w = window();
        addRows(w, {"golf clubs"});
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));

        // The dialog's title, both captions, their first states ("1" for Precise, "0" for Broad),
        // both button captions and a height of 114 must be the same in every row, whatever the
        // answers. Any "clipped" entry would also break this comparison.
        QCOMPARE(answers.looks,
                 (QStringList{"Select Search Type",
                              "Precise Search Eg: \"golf clubs\" Should appear the word in the "
                              "same order.",
                              "1",
                              "Broad Search Eg: golf clubs, any word no matther the order or "
                              "position in the text.",
                              "0", "Ok", "Cancel", "114"}));
        // Broad search is stored as true exactly when the query went unquoted.
        QCOMPARE(parts(w).tableActions()->broadSearch(), !value.startsWith("%22"));
        // One request per engine, in the order Google, Yahoo, Msn; Yahoo names its parameter p,
        // the others q.
        QCOMPARE(m_server->http.targets(),
                 (QByteArrayList{"/google/search?q=" + value, "/yahoo/search?p=" + value,
                                 "/msn/results.aspx?q=" + value}));
        QCOMPARE(engineTexts(w, 0), (QByteArrayList{"1", "2", "3"}));
    }

    // Three keywords in a shown order that differs from the stored one; one page has no MSN count,
    // and controls, titles and header clicks are checked during and after the run.
    void fullRun()
    {
        // Counts keep their separators: "1,000" is stored as text, not as a number.
        setCounts(*m_server, "%22a%22", "1,000", "2,000", "3,000");
        setCounts(*m_server, "%22b%22", "11", "22", "33");
        m_server->count(SearchEngineServer::Google, "%22c%22", "7");
        m_server->count(SearchEngineServer::Yahoo, "%22c%22", "8");
        // No MSN count for "c": its page has no markers.
        DialogAnswers answers;
        MainWindow& w = window();
        addRows(w, {"a", "b", "c"});
        // Rows are asked in the order the table shows.
        parts(w).model()->applyOrder({2, 0, 1});
        // Counts header clicks, to show the header takes clicks again once the run ends.
        QSignalSpy headerClicks(parts(w).table()->horizontalHeader(), &QHeaderView::sectionClicked);

        bool checked = false;
        QStringList wrong;
        // Once a run is current, the button must read Stop and carry "running", and each button
        // must sit in the state its list gives. Setting checked proves the check ran, and wrong
        // collects the offenders.
        WhenReady during([&] { return w.currentRun() != MainWindow::Run::None; },
                         [&] {
                             checked = true;
                             if (parts(w).gatherDataButton()->text() != "Stop" ||
                                 !parts(w).gatherDataButton()->property("running").toBool())
                                 wrong << "button";
                             for (QPushButton* b : lockedDuringRun(w))
                                 if (b->isEnabled())
                                     wrong << b->objectName();
                             for (QPushButton* b : usableDuringRun(w))
                                 if (!b->isEnabled())
                                     wrong << b->objectName();
                         });
        QStringList titles;
        // Records every title the window takes, from the first progress title to the restored
        // caption.
        connect(&w, &QWidget::windowTitleChanged, this,
                [&](const QString& title) { titles << title; });
        // The elapsed time bounds how many progress titles the run may show.
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        const qint64 ms = clock.elapsed();

        // Requests done and the time left at this pace, then the caption
        // again. Counts that come faster than a person reads are shown at
        // most every 40 ms: the first and the last always.
        QVERIFY2(titles.size() >= 3, qPrintable(titles.join('\n')));
        // The first title shows 0 of 9 requests: 3 rows times 3 engines.
        QCOMPARE(titles.first(), QString("0/9 – Keyword Zanthe"));
        // The last two titles are the completed count and then the plain caption.
        QCOMPARE(titles.mid(titles.size() - 2),
                 (QStringList{"9/9 – Keyword Zanthe", "Keyword Zanthe"}));
        int last = 0;
        // Middle titles must carry a done count between 1 and 9 and an estimate, and each count
        // must be larger than the one before.
        for (const QString& title : titles.mid(1, titles.size() - 3)) {
            const QRegularExpressionMatch m =
                QRegularExpression("^(\\d)/9 · less than a minute left – "
                                   "Keyword Zanthe$")
                    .match(title);
            QVERIFY2(m.hasMatch() && m.captured(1).toInt() > last, qPrintable(title));
            last = m.captured(1).toInt();
        }
        // At most the first, the last and the caption, one title per 40 ms elapsed and one more.
        // For example, a 200 ms run allows 3 + 5 + 1 = 9 titles.
        QVERIFY2(titles.size() <= 3 + ms / 40 + 1, qPrintable(titles.join('\n')));
        QVERIFY(checked);
        QCOMPARE(wrong, QStringList());
        QCOMPARE(m_server->http.targets(),
                 (QByteArrayList{"/google/search?q=%22c%22", "/yahoo/search?p=%22c%22",
                                 "/msn/results.aspx?q=%22c%22", "/google/search?q=%22a%22",
                                 "/yahoo/search?p=%22a%22", "/msn/results.aspx?q=%22a%22",
                                 "/google/search?q=%22b%22", "/yahoo/search?p=%22b%22",
                                 "/msn/results.aspx?q=%22b%22"}));
        // Row 0 is "c": its MSN cell is empty because that page had no count.
        QCOMPARE(engineTexts(w, 0), (QByteArrayList{"7", "8", ""}));
        QCOMPARE(engineTexts(w, 1), (QByteArrayList{"1,000", "2,000", "3,000"}));
        QCOMPARE(engineTexts(w, 2), (QByteArrayList{"11", "22", "33"}));
        // The one page without a count is named, and its cell says why.
        QCOMPARE(status(w), QByteArray("Msn showed no count on 1 of 3 pages."));
        // The empty cell's tooltip gives the reason.
        QCOMPARE(parts(w).model()->data(parts(w).model()->index(0, KeywordTableModel::Msn),
                                        Qt::ToolTipRole),
                 QVariant(QString("No count on the page: the markers were not found")));
        QVERIFY(!w.stopRequested());
        QVERIFY(idle(w));
        // After the run a header click reaches sectionClicked again.
        clickHeader(w, 1);
        QCOMPARE(headerClicks.count(), 1);
        QVERIFY(answers.errorReports.isEmpty());
    }

    // The table sorts and filters while a run goes on (a header click, a
    // filter, again the other way, another column, no filter): every answer
    // still lands in the row of its keyword, and each cell is asked once.
    void sortAndFilterDuringRun()
    {
        // 24 rows times 3 engines gives 72 answers, enough to sort and filter several times before
        // the run ends.
        constexpr int Rows = 24;
        QByteArrayList keywords;
        for (int i = 0; i < Rows; ++i) {
            // Zero-padded names, k00 to k23, so a keyword sort matches numeric order.
            const QByteArray k = QByteArray("k") + (i < 10 ? "0" : "") + QByteArray::number(i);
            keywords << k;
            // Each row's counts encode its own index: k05 gets 105, 205 and 305, so a count
            // written to the wrong row shows.
            setCounts(*m_server, "%22" + k + "%22", QByteArray::number(100 + i),
                      QByteArray::number(200 + i), QByteArray::number(300 + i));
        }
        DialogAnswers answers;
        MainWindow& w = window();
        addRows(w, keywords);
        KeywordTableModel& model = *parts(w).model();
        int answered = 0;
        QList<bool> duringRun;
        // As the user would: from the event loop, between answers.
        const auto later = [&](std::function<void()> act) {
            QTimer::singleShot(0, this, [&, act] {
                duringRun << (w.currentRun() == MainWindow::Run::Counts);
                act();
            });
        };
        // Keeps rows whose keyword's last character has an even code. The digits '0' to '9' are
        // codes 48 to 57, so "k04" is kept and "k13" is hidden.
        const auto evenOnly = [](const RowStore& rows, int position) {
            return rows.text(position, KeywordTableModel::KeywordText).back() % 2 == 0;
        };
        // Every dataChanged counts as one answer. At 10 and 30 the keyword header is clicked (the
        // second click reverses the order), at 20 the filter is set, at 50 the table sorts by
        // Google and at 60 the filter is cleared: five actions in all.
        connect(&model, &QAbstractItemModel::dataChanged, this, [&] {
            ++answered;
            if (answered == 10 || answered == 30)
                later([&] { clickHeader(w, KeywordTableModel::Keywords); });
            if (answered == 20)
                later([&] { parts(w).table()->setRowFilter(evenOnly); });
            if (answered == 50)
                later([&] { clickHeader(w, KeywordTableModel::Google); });
            if (answered == 60)
                later([&] { parts(w).table()->setRowFilter({}); });
        });
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        // All five deferred actions ran while the count run was still current.
        QCOMPARE(duringRun, (QList<bool>{true, true, true, true, true}));
        // The filter was cleared, so all 24 rows show.
        QCOMPARE(parts(w).table()->model()->rowCount(), Rows);
        // The last header click, on Google, is the sort still in force.
        QCOMPARE(parts(w).tableActions()->sortColumn(), int(KeywordTableModel::Google));
        // Reads each row's number from its keyword ("k07" gives 7) and requires that row's own
        // counts and no note on its Google cell.
        for (int row = 0; row < Rows; ++row) {
            const int i = model.text(row, KeywordTableModel::KeywordText).mid(1).toInt();
            QCOMPARE(engineTexts(w, row),
                     (QByteArrayList{QByteArray::number(100 + i), QByteArray::number(200 + i),
                                     QByteArray::number(300 + i)}));
            QVERIFY(model.cellNote(row, KeywordTableModel::GoogleText).isEmpty());
        }
        // 72 requests, each cell asked once despite the reordering.
        QCOMPARE(m_server->http.requests().size(), 3 * Rows);
        QCOMPARE(status(w), QByteArray("Process completed sucessfull!"));
    }

    // While a filter hides rows, Gather Data asks the rows shown; with none
    // shown it asks nothing and says why.
    void asksTheRowsShown()
    {
        // No counts are set for "b", because the filter hides it and it must not be asked.
        setCounts(*m_server, "%22a%22", "1", "2", "3");
        setCounts(*m_server, "%22c%22", "7", "8", "9");
        DialogAnswers answers;
        MainWindow& w = window();
        // An injected clock for the run. It stays at 1000 until the test moves it past the echo
        // window that follows a run.
        qint64 now = 1000;
        WindowParts::setRunClock(w, [&now] { return now; });
        addRows(w, {"a", "b", "c"});
        // Hides "b"; the run must ask only "a" and "c".
        parts(w).table()->setRowFilter([](const RowStore& rows, int position) {
            return rows.text(position, KeywordTableModel::KeywordText) != "b";
        });
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        // 6 = 2 shown rows times 3 engines.
        QCOMPARE(m_server->http.targets().size(), 6);
        // Row 1 is the hidden "b" and keeps its old cells.
        QCOMPARE(engineTexts(w, 1), (QByteArrayList{"old g", "old y", "old m"}));
        QCOMPARE(engineTexts(w, 2), (QByteArrayList{"7", "8", "9"}));

        // Hides every row; the next click must start nothing.
        parts(w).table()->setRowFilter([](const RowStore&, int) { return false; });
        // Moves past the interval after the last run in which a click would count as a Stop.
        now += RunGuard::StopEchoMs;
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        // A message says why, no run becomes current and no request is added.
        QCOMPARE(answers.messages, QStringList{"No keyword is shown: the filter hides every row."});
        QCOMPARE(w.currentRun(), MainWindow::Run::None);
        QCOMPARE(m_server->http.targets().size(), 6);
    }

    // A failure no second try would change ends the run; what it reached
    // stays, and a message says where and why.
    // A fourth engine (services.ini's [Engine NAME]) is a column of its own:
    // shown after the others, asked on its own host, sorted by a header
    // click, copied and saved with its header.
    void fourthEngine()
    {
        // The built-in engines answer on m_server; the extra engine answers on bingHost.
        setCounts(*m_server, "%22a%22", "1", "2", "3");
        setCounts(*m_server, "%22b%22", "11", "22", "33");
        SearchEngineServer bingHost;
        bingHost.count(SearchEngineServer::Google, "%22a%22", "500");
        bingHost.count(SearchEngineServer::Google, "%22b%22", "40");
        DialogAnswers answers;
        MainWindow& w = window();
        SearchEngines engines = w.engines();
        // The extra engine reuses bingHost's Google engine, renamed, so it sends Google-style
        // requests to its own host.
        SearchEngine bing = bingHost.engines()[SearchEngineServer::Google];
        bing.name = "Bing";
        engines.push_back(bing);
        w.setEngines(engines);
        KeywordTableModel& model = *parts(w).model();
        // Seven columns: No, Keywords, Searches, the three built-in engines and Bing after them.
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QString("Bing"));
        addRows(w, {"a", "b"});
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        // Bing's host saw one request per row.
        QCOMPARE(bingHost.http.requests().size(), 2);
        // A row's texts hold keyword, searches and the four engine counts; the row number is not
        // among them.
        QCOMPARE(model.row(0).texts, (std::vector<QByteArray>{"a", "s1", "1", "2", "3", "500"}));

        // Sorting by the Bing column puts "b" (40) above "a" (500).
        clickHeader(w, 6);
        QCOMPARE(model.text(0, KeywordTableModel::KeywordText), QByteArray("b"));
        parts(w).table()->selectAll();
        // Ctrl+C copies the selection as tab-separated lines, header first, in shown order.
        QTest::keyClick(parts(w).table(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QString("No\tKeywords\tSearches\tGoogle\tYahoo\tMsn\tBing\n"
                         "2\tb\ts2\t11\t22\t33\t40\n"
                         "1\ta\ts1\t1\t2\t3\t500\n"));
        // The saved file quotes each header field and ends the line with CRLF, with Bing's header
        // included.
        const QString saved = m_dir->filePath("saved.csv");
        QVERIFY(saveCsvFile(saved, model).ok);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readLine(),
                 QByteArray("\"No\",\"Keywords\",\"Searches\",\"Google\",\"Yahoo\",\"Msn\","
                            "\"Bing\"\r\n"));
    }

    // Yahoo answers 404 for "b". Row "a" is complete, "b" keeps only its Google count, "c" is
    // untouched, and 5 requests were sent: 3 for "a" and 2 for "b". The message names row 2 of 3
    // and the local host, and says the 404 was asked once.
    void failedYahooFetch()
    {
        setCounts(*m_server, "%22a%22", "1", "2", "3");
        setCounts(*m_server, "%22b%22", "4", "5", "6");
        setCounts(*m_server, "%22c%22", "7", "8", "9");
        m_server->handler(
            SearchEngineServer::Yahoo, "%22b%22",
            [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        DialogAnswers answers;
        MainWindow& w = window();
        addRows(w, {"a", "b", "c"});
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        QCOMPARE(engineTexts(w, 0), (QByteArrayList{"1", "2", "3"}));
        QCOMPARE(engineTexts(w, 1), (QByteArrayList{"4", "old y", "old m"}));
        QCOMPARE(engineTexts(w, 2), (QByteArrayList{"old g", "old y", "old m"}));
        QCOMPARE(m_server->http.requests().size(), 5);
        QCOMPARE(status(w), ConnectionError);
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY2(answers.messages.front().startsWith("Gather Data stopped at row 2 of 3: "
                                                     "127.0.0.1:") &&
                     answers.messages.front().contains("The server answered 404 Not Found; asked "
                                                       "once"),
                 qPrintable(answers.messages.front()));
        // The failed cell keeps a note with the server's answer.
        QCOMPARE(parts(w).model()->cellNote(1, KeywordTableModel::YahooText),
                 QString("The server answered 404 Not Found"));
        QVERIFY(idle(w));
    }

    // Stop while a page arrives, with two more clicks queued behind it: the
    // run ends at once, counts already stored stay, and no second run starts
    // inside the first. The click is a Stop whatever the button reads (a
    // translation, a skin).
    void stopClick_data()
    {
        // An empty caption leaves the button's own text; the other row relabels it before the
        // clicks.
        QTest::addColumn<QString>("caption");
        QTest::newRow("reads Stop") << QString();
        QTest::newRow("caption translated") << QString("Anhalten");
    }

    // Stops a run in the middle of b's slow Google page, with three clicks queued behind the
    // first.
    void stopClick()
    {
        QFETCH(QString, caption);
        setCounts(*m_server, "%22a%22", "1", "2", "3");
        slowGooglePageFor(*m_server, "%22b%22");
        DialogAnswers answers;
        MainWindow& w = window();
        addRows(w, {"a", "b", "c"});
        // An injected clock, so the test decides when a later click is far enough from the Stop.
        qint64 now = 1000;
        WindowParts::setRunClock(w, [&now] { return now; });
        bool clicked = false;
        // When the slow page is first asked for, the button is relabelled if the row asks for it
        // and three clicks are posted. The first must stop the run; the other two must not start
        // another.
        WhenReady stop([&] { return m_server->http.targets().contains("/google/slow"); },
                       [&] {
                           clicked = true;
                           if (!caption.isEmpty())
                               parts(w).gatherDataButton()->setText(caption);
                           for (int i = 0; i < 3; ++i)
                               postClick(parts(w).gatherDataButton());
                       });
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        QVERIFY(clicked);
        // The slow body takes about 10 s, so finishing under 5 s shows the stop did not wait for
        // it.
        QVERIFY2(clock.elapsed() < 5000, "the stop did not end the run");
        QCOMPARE(answers.searchDialogs, 1);
        QCOMPARE(engineTexts(w, 0), (QByteArrayList{"1", "2", "3"}));
        QCOMPARE(engineTexts(w, 1), (QByteArrayList{"old g", "old y", "old m"}));
        QCOMPARE(status(w), QByteArray("Process aborted!"));
        QVERIFY(w.stopRequested());
        QVERIFY(idle(w));
        // Runs the queued clicks; the dialog count staying at 1 shows none of them started a run.
        QCoreApplication::processEvents(); // any click still queued
        QCOMPARE(answers.searchDialogs, 1);
        // 5 requests: three for "a", then b's Google redirect and the slow page.
        QCOMPARE(m_server->http.requests().size(), 5);

        // Back to normal: the next click starts a run again.
        answers.ok = false;
        // Moves past the echo window, so the next click starts a run; answers.ok is false, so that
        // run ends at the dialog.
        now += RunGuard::StopEchoMs;
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        QCOMPARE(answers.searchDialogs, 2);
    }

    // A click near a run's end was aimed at its Stop: one that began while
    // the button read Stop (posted as the last count arrived, handled after
    // the end) or less than 500 ms after it stopped reading Stop starts no
    // run. The press decides, not the release.
    void clickNearRunEnd_data()
    {
        // -1 posts the click while the last count is written; other values are press and release
        // times after the run's end on the injected clock.
        QTest::addColumn<int>("pressMs"); // after the end; -1: posted as the last count arrives
        QTest::addColumn<int>("releaseMs");
        QTest::addColumn<bool>("starts");
        QTest::newRow("posted as the last count arrives") << -1 << -1 << false;
        QTest::newRow("at the end") << 0 << 0 << false;
        QTest::newRow("499 ms after") << 499 << 499 << false;
        QTest::newRow("pressed 100 ms after, released 600 ms after") << 100 << 600 << false;
        // 500 ms is the first press far enough from the end to start a new run.
        QTest::newRow("500 ms after") << 500 << 500 << true;
    }

    void clickNearRunEnd()
    {
        QFETCH(int, pressMs);
        QFETCH(int, releaseMs);
        QFETCH(bool, starts);
        setCounts(*m_server, "%22a%22", "1", "2", "3");
        DialogAnswers answers;
        MainWindow& w = window();
        addRows(w, {"a"});
        qint64 now = 1000;
        WindowParts::setRunClock(w, [&now] { return now; });
        QPushButton* button = parts(w).gatherDataButton();
        bool posted = false;
        // The run ends in the same turn as its last answer is written.
        connect(parts(w).model(), &QAbstractItemModel::dataChanged, button, [&] {
            if (pressMs < 0 && !posted && engineTexts(w, 0) == QByteArrayList{"1", "2", "3"}) {
                QVERIFY(w.showsStop());
                postClick(button);
                posted = true;
            }
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(finishRun(w));
        QCOMPARE(status(w), QByteArray("Process completed sucessfull!"));
        QCOMPARE(posted, pressMs < 0);

        answers.ok = false;
        // Press and release are placed on the injected clock separately; in the 100/600 row only
        // the press time decides.
        if (pressMs >= 0) {
            now += pressMs;
            QTest::mousePress(button, Qt::LeftButton);
            now += releaseMs - pressMs;
            QTest::mouseRelease(button, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        // Only the 500 ms row opens a second search-type dialog.
        QCOMPARE(answers.searchDialogs, starts ? 2 : 1);
        QVERIFY(idle(w));

        // Once the time has passed, a click starts a run again.
        now += RunGuard::StopEchoMs;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(answers.searchDialogs, starts ? 3 : 2);
    }

    // Closing the window mid-run stops the run; the window closes once the
    // run has returned.
    void closeDuringRun()
    {
        // Closes the window while a's Google page trickles in.
        slowGooglePageFor(*m_server, "%22a%22");
        DialogAnswers answers;
        MainWindow& w = window();
        addRows(w, {"a", "b"});
        bool closeAccepted = true;
        // close() is refused while the run goes on. The run stops, the save question is answered
        // with Discard and the window then hides.
        WhenReady closeNow([&] { return m_server->http.targets().contains("/google/slow"); },
                           [&] { closeAccepted = w.close(); });
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!closeAccepted);
        QVERIFY(w.stopRequested());
        QCOMPARE(status(w), QByteArray("Process aborted!"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 2000);
        // Asked once the run had stopped: the rows were never saved.
        QCOMPARE(answers.messages, QStringList{"Save the results before closing?"});
        // 2 requests: a's Google redirect and the slow page; "b" was never asked.
        QCOMPARE(m_server->http.requests().size(), 2);
        QVERIFY(answers.errorReports.isEmpty());
    }

    // With nowhere to put the scratch file the run ends through its normal
    // closing steps, and the status names the file.
    void scratchFileUnavailable()
    {
        // The status must start with the scratch-file message naming nowhere.blocker, and one
        // message must say the same.
        const test::NoPlaceForFiles nowhere(QDir(m_dir->path()));
        QVERIFY(nowhere.created);
        const QString& blocker = nowhere.blocker;
        DialogAnswers answers;
        MainWindow& w = window();
        addRows(w, {"a", "b"});
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w));
        QVERIFY2(status(w).startsWith("Cannot create the scratch file \"" + blocker.toUtf8()),
                 status(w));
        QVERIFY(idle(w));
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY(answers.messages.front().contains("Cannot create the scratch file"));
        QVERIFY(answers.errorReports.isEmpty());
    }

    // Three engines on three hosts, paced: a 429 and a dropped connection
    // are asked again and every count ends right; each host sees at least
    // the delay between its requests. Stopped half-way, Gather Data again
    // (Enter: only the missing) asks no engine again for a keyword it
    // answered.
    void pacedRunThatResumes()
    {
        // Each engine answers on its own server, so each host's request times can be checked
        // separately.
        SearchEngineServer google, yahoo, msn;
        SearchEngines engines = searchEngines();
        engines[0].url = google.engines()[0].url;
        engines[1].url = yahoo.engines()[1].url;
        engines[2].url = msn.engines()[2].url;
        QByteArrayList keywords;
        for (int i = 1; i <= 12; ++i)
            keywords << "k" + QByteArray::number(i);
        for (const QByteArray& k : keywords) {
            const QByteArray v = "%22" + k + "%22";
            // Counts prefix the keyword's number with the engine's digit: k4 gets 14, 24 and 34.
            google.count(SearchEngineServer::Google, v, "1" + k.mid(1));
            yahoo.count(SearchEngineServer::Yahoo, v, "2" + k.mid(1));
            msn.count(SearchEngineServer::Msn, v, "3" + k.mid(1));
        }
        // Yahoo's first answer for k4 is a 429 asking for a 1 s wait; its second is a page with
        // 24.
        yahoo.handler(SearchEngineServer::Yahoo, "%22k4%22",
                      test::failingFirst(
                          1,
                          [](const httplib::Request&, httplib::Response& res) {
                              res.status = 429;
                              res.set_header("Retry-After", "1");
                          },
                          yahooPage("24")));
        // MSN's first answer for k7 is cut short; the second is a page with 37.
        msn.handler(SearchEngineServer::Msn, "%22k7%22",
                    test::failingFirst(1, test::cutBody, msnPage("37")));

        DialogAnswers answers;
        MainWindow& w = window();
        // The clock starts at 0 and is moved by StopEchoMs before each later click.
        qint64 now = 0; // each run's click well after the Stop before it
        WindowParts::setRunClock(w, [&now] { return now; });
        w.setEngines(engines);
        ServicesConfig services = w.services();
        // At least 300 ms between requests to one host, and a 200 ms wait before asking again.
        services.requests.pacing.delayMs = 300;
        services.requests.pacing.retryDelayMs = 200;
        w.useServices(services);
        // Rows start with empty engine cells and are numbered by the keyword's digits.
        for (const QByteArray& k : keywords)
            parts(w).model()->appendRow(k.mid(1), {k, {}, {}, {}, {}});

        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w, 60000));
        QCOMPARE(status(w), QByteArray("Process completed sucessfull!"));
        for (int row = 0; row < keywords.size(); ++row) {
            const QByteArray n = keywords[row].mid(1);
            QCOMPARE(engineTexts(w, row), (QByteArrayList{"1" + n, "2" + n, "3" + n}));
        }
        QVERIFY(answers.messages.isEmpty());
        for (const SearchEngineServer* server : {&google, &yahoo, &msn}) {
            const QList<LoopbackHttp::Seen> seen = server->http.requests();
            // Google needs 12 requests; Yahoo and MSN each need one more for their repeated page.
            QCOMPARE(seen.size(), server == &google ? 12 : 13);
            std::vector<qint64> gaps;
            for (qsizetype i = 1; i < seen.size(); ++i)
                gaps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(seen[i].at -
                                                                                     seen[i - 1].at)
                                   .count());
            // No two requests to one host come closer than the 300 ms delay.
            QVERIFY2(*std::min_element(gaps.begin(), gaps.end()) >= 300,
                     qPrintable(QString::number(*std::min_element(gaps.begin(), gaps.end()))));
            // nth_element puts the middle gap in place without sorting all of them.
            std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
            qInfo("median gap %lld ms", qlonglong(gaps[gaps.size() / 2]));
            // Not a timing goal: a gap of twice the delay would mean paced twice.
            QVERIFY(gaps[gaps.size() / 2] < 600);
        }
        // Two requests in a row for the same Yahoo target are the 429 and its repeat, which must
        // be at least 1000 ms apart after Retry-After 1.
        const QList<LoopbackHttp::Seen> yahooSeen = yahoo.http.requests();
        for (qsizetype i = 1; i < yahooSeen.size(); ++i)
            if (yahooSeen[i].target == yahooSeen[i - 1].target)
                QVERIFY(std::chrono::duration_cast<std::chrono::milliseconds>(yahooSeen[i].at -
                                                                              yahooSeen[i - 1].at)
                            .count() >= 1000);

        // Again from empty cells, stopped half-way.
        for (int row = 0; row < keywords.size(); ++row)
            for (const int text : {KeywordTableModel::GoogleText, KeywordTableModel::YahooText,
                                   KeywordTableModel::MsnText})
                parts(w).model()->setText(row, text, {});
        // Clears each request log, so the next checks see only the stopped run.
        for (SearchEngineServer* server : {&google, &yahoo, &msn})
            server->http.clearLog();
        // After Google's fifth request, a click on the button, which now reads Stop, ends the run.
        WhenReady stop([&] { return google.http.requests().size() >= 5; },
                       [&] { QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton); });
        // Moves past the echo window before starting the run that is stopped.
        now += RunGuard::StopEchoMs;
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w, 60000));
        QCOMPARE(status(w), QByteArray("Process aborted!"));
        // What each engine answered in the stopped run.
        QList<QByteArrayList> answered(3);
        // Per engine, the keywords whose cells the stopped run filled.
        for (int row = 0; row < keywords.size(); ++row)
            for (int e = 0; e < 3; ++e)
                if (!engineTexts(w, row)[e].isEmpty())
                    answered[e] << keywords[row];
        // The stop came between the first and last row: Google answered some keywords but not all.
        QVERIFY(!answered[0].isEmpty() && answered[0].size() < keywords.size());
        for (SearchEngineServer* server : {&google, &yahoo, &msn})
            server->http.clearLog();

        // Enter takes the question's default answer, which must ask only the missing cells.
        answers.resumeAnswer = QMessageBox::NoButton; // Enter
        now += RunGuard::StopEchoMs;
        QTest::mouseClick(parts(w).gatherDataButton(), Qt::LeftButton);
        QVERIFY(finishRun(w, 60000));
        // Exactly one question was asked, and it offered to ask only the missing rows.
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY2(answers.questions.front().startsWith("Ask only the "),
                 qPrintable(answers.questions.front()));
        const QList<const SearchEngineServer*> servers{&google, &yahoo, &msn};
        // No engine got a request ending in a quoted keyword it had already answered.
        for (int e = 0; e < 3; ++e)
            for (const QByteArray& target : servers[e]->http.targets())
                for (const QByteArray& k : answered[e])
                    QVERIFY2(!target.endsWith("%22" + k + "%22"), target);
        // After the resumed run every cell holds its count.
        for (int row = 0; row < keywords.size(); ++row) {
            const QByteArray n = keywords[row].mid(1);
            QCOMPARE(engineTexts(w, row), (QByteArrayList{"1" + n, "2" + n, "3" + n}));
        }
    }
};

ZANTHE_TEST(TestGatherData)
#include "tst_gatherdata.moc"
