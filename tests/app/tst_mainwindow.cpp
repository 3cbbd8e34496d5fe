/*
 * Drives a real MainWindow through QTest to pin down its layout, keys, table actions, message
 * boxes and error reporting. Each slot builds its own window, usually shows it and waits for
 * exposure, then reaches inner widgets through the parts() accessor. Data-driven slots pair an
 * _data table with a body that QFETCHes each column by name. Slots that apply the built-in style
 * sheet reset it to empty with a scope guard, and slots that install a modal or file-chooser hook
 * remove it again, so no look or hook carries into the next slot. initTestCase first points the
 * program folder at an empty temporary directory.
 */
#include "ArgRecorder.h"
#include "ModalScript.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/ErrorReport.h"
#include "app/Look.h"
#include "app/MainWindow.h"
#include "dialogs/FileChooser.h"
#include "dialogs/MessageBox.h"
#include "table/KeywordTableModel.h"
#include "web/ProgramFolder.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeySequence>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace zanthe;
using zanthe::test::addRows;
using zanthe::test::captions;
using zanthe::test::parts;

namespace {
// An object whose handler fails the way an unexpected error does.
class Thrower final : public QObject {
public:
    // Throws only for the user event type; every other event goes on to QObject, so the object
    // behaves normally until errorReportKeepsTheProgramGoing posts that one event.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("disk on fire");
        return QObject::event(e);
    }
};
} // namespace

// m_dir lives as long as the test object, so the program folder set in initTestCase stays valid
// for every slot that follows.
class TestMainWindow final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir; // no branding files here
private slots:
    // Runs once before any slot, so every window below starts with no branding read from the
    // program folder.
    void initTestCase() { setProgramFolder(m_dir.path()); }

    void startState()
    {
        // The program's own look: with it the window opens at its design size.
        applyStyleSheet(builtInStyleSheet());
        // Clears the style sheet on every exit path, including a failed QCOMPARE that returns
        // early, so later slots see the plain look.
        const auto plain = qScopeGuard([] { applyStyleSheet({}); });
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.objectName(), QString("frmMain"));
        QCOMPARE(w.windowTitle(), QString("Keyword Zanthe"));
        QCOMPARE(w.size(), QSize(833, 516));
        QCOMPARE(parts(w).statusText()->text(), QString());
        QCOMPARE(parts(w).mainKeywordText()->text(), QString("Main Keyword: "));
        QCOMPARE(parts(w).itemCountText()->text(), QString("0 item listed"));
        QCOMPARE(parts(w).gauge()->value(), 0);
        QCOMPARE(parts(w).gauge()->maximum(), 100);
        QCOMPARE(parts(w).link1Label()->text(), QString("Google"));
        QCOMPARE(parts(w).link2Label()->text(), QString("Google"));
        QVERIFY(parts(w).bannerArea()->isVisible());
        QCOMPARE(parts(w).bannerArea()->height(), 65);
        QCOMPARE(parts(w).buttonBar()->height(), 33);
        QCOMPARE(parts(w).bottomBar()->height(), 54);
        QCOMPARE(parts(w).statusBar()->height(), 17);
        // The table takes what the four fixed bars leave: 516 - 33 - 65 - 54 - 17 = 347 pixels.
        QCOMPARE(parts(w).tableArea()->height(), 516 - 33 - 65 - 54 - 17);
        // Column -1 with ascending order means no sort has been chosen yet.
        QCOMPARE(parts(w).tableActions()->sortColumn(), -1);
        QCOMPARE(parts(w).tableActions()->sortAscending(), true);
        QVERIFY(!w.stopRequested());
        QVERIFY(!parts(w).tableActions()->broadSearch());
        QVERIFY(w.findChild<QObject*>("msgMain"));
        QCOMPARE(parts(w).mainKeywordText()->width(), 160);
        QVERIFY(parts(w).itemCountText()->width() >= 82);
        // A six-digit count fits the item-count panel whole.
        const QLabel* count = parts(w).itemCountText();
        // Measured with the plural text, so the panel holds any count up to six digits without
        // clipping.
        QVERIFY(count->width() >= count->fontMetrics().horizontalAdvance("999999 items listed"));
        QCOMPARE(parts(w).gauge()->width(), 130);
        // The status text gets the remaining width; with an item-count panel of exactly 82 that is
        // 833 - 160 - 82 - 130 = 461.
        QCOMPARE(parts(w).statusText()->width(),
                 833 - 160 - parts(w).itemCountText()->width() - 130);
        // The GIF banner covers the picture banner's rectangle.
        QCOMPARE(parts(w).animatedBanner()->size(), parts(w).stillBanner()->size());
        QCOMPARE(parts(w).animatedBanner()->pos(), parts(w).stillBanner()->pos());
    }

    // The design size is the smallest: no control can be clipped.
    void smallestSizeIsTheDesignSize()
    {
        applyStyleSheet(builtInStyleSheet());
        const auto plain = qScopeGuard([] { applyStyleSheet({}); });
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.minimumSize(), QSize(833, 516));
        // A request below the minimum size is ignored; the short wait lets any resize settle
        // before the size is read back.
        w.resize(640, 480);
        QTest::qWait(20);
        QCOMPARE(w.size(), QSize(833, 516));
        const QRect inside = w.rect();
        // Each push button's rectangle, mapped into window coordinates, must lie wholly inside the
        // window; the failing button's objectName is printed.
        for (QPushButton* b : w.findChildren<QPushButton*>())
            QVERIFY2(inside.contains(QRect(b->mapTo(&w, QPoint(0, 0)), b->size())),
                     qPrintable(b->objectName()));
        // What Qt would store per user lands in a throw-away folder.
        const QSettings qtOwn(QSettings::UserScope, "QtProject");
        const QString userConfig =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // On failure the settings file name is printed, showing where Qt's own per-user settings
        // would have been written.
        QVERIFY2(!qtOwn.fileName().startsWith(userConfig), qPrintable(qtOwn.fileName()));
    }

    // A font that widens the buttons widens the smallest window with them.
    void widerButtonsWidenTheSmallestSize()
    {
        MainWindow w;
        QFont big = w.font();
        // Doubling the point size widens every caption, so the last top-bar button ends past the
        // design width of 833.
        big.setPointSize(big.pointSize() * 2);
        w.setFont(big);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPushButton* last = parts(w).makeMoneyButton();
        QVERIFY(last->geometry().right() > 833);
        // The minimum width is the last button's right edge plus one, the first pixel past it,
        // plus a 4-pixel margin; a right edge of 900 gives 905.
        QCOMPARE(w.minimumWidth(), last->geometry().right() + 1 + 4);
        QVERIFY(w.width() >= w.minimumWidth());
    }

    // The Main Keyword panel elides a long keyword and shows it whole as a
    // tooltip; a short one shows whole with no tooltip.
    void mainKeywordPanelElides()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QLabel* panel = parts(w).mainKeywordText();
        const QByteArray longKeyword = "cheap golf clubs for left handed beginners in scotland";
        // The keyword is far wider than the 160-pixel panel, so the shown text has to be cut.
        w.setMainKeyword(longKeyword);
        QVERIFY(panel->text().startsWith("Main Keyword: cheap"));
        QVERIFY(panel->text().endsWith(QChar(0x2026)));
        // The cut text, ellipsis included, must fit the panel's contents rectangle, not just its
        // outer width.
        QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <=
                panel->contentsRect().width());
        QCOMPARE(panel->toolTip(), QString("Main Keyword: " + longKeyword));
        w.setMainKeyword("golf");
        QCOMPARE(panel->text(), QString("Main Keyword: golf"));
        // A keyword that fits clears the tooltip set for the long one, so no stale tooltip is left
        // behind.
        QCOMPARE(panel->toolTip(), QString());
    }

    // Each bar key presses its button; the tooltip names the key.
    void shortcuts_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("effect"); // a dialog's objectName, a message, or a launch
        QTest::newRow("Ctrl+M") << "btnMainKeyword" << QKeySequence("Ctrl+M") << "frmMainKeyword";
        // With no main keyword set, Gather Keywords only shows this message instead of starting.
        QTest::newRow("Ctrl+G") << "btnGatherKeyword" << QKeySequence("Ctrl+G")
                                << "Please enter a main keyword before gather keywords.";
        QTest::newRow("Ctrl+O") << "btnAddKeyword" << QKeySequence("Ctrl+O") << "frmAddKeywords";
        QTest::newRow("F5") << "btnGatherData" << QKeySequence("F5") << "frmSelSearch";
        // The chooser hook below turns a save request into this text.
        QTest::newRow("Ctrl+S") << "btnSaveResults" << QKeySequence("Ctrl+S") << "save chooser";
        // F1 is expected to launch the program named by BROWSER.
        QTest::newRow("F1") << "btnHelp" << QKeySequence("F1") << "browser";
    }
    void shortcuts()
    {
        QFETCH(QString, button);
        QFETCH(QKeySequence, key);
        QFETCH(QString, effect);
        // BROWSER is pointed at an ArgRecorder program in the temporary folder and restored on
        // exit, so a launch shows up through browser.called().
        test::ArgRecorder browser(m_dir.path(), "browser");
        const QByteArray oldBrowser = qgetenv("BROWSER");
        qputenv("BROWSER", browser.path().toLocal8Bit());
        const auto restoreBrowser = qScopeGuard([&] { qputenv("BROWSER", oldBrowser); });
        QStringList chosen;
        // Records whether a chooser was asked to open or to save and answers with an empty path,
        // so no file is written.
        setFileChooserHook([&chosen](FileRequest& request) {
            chosen << (request.mode == FileRequest::Mode::Save ? "save chooser" : "open chooser");
            return QString();
        });
        const auto dropChooser = qScopeGuard([] { setFileChooserHook({}); });

        MainWindow w;
        addRows(w, 2);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Keys are sent while the table has focus, so the shortcuts must work from inside the
        // table, not only from the bar.
        parts(w).table()->setFocus();
        QStringList dialogs;
        // ModalScript gathers the objectName of each dialog shown and, in script.messages, the
        // texts of message boxes.
        test::ModalScript script{[&dialogs](QDialog* d) { dialogs << d->objectName(); }};
        QTest::keySequence(&w, key);

        QStringList seen;
        // Some effects arrive late, such as the launched browser, so this polls for up to 5000 ms
        // until anything at all has been seen.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                seen = dialogs + script.messages + chosen;
                if (browser.called())
                    seen << "browser";
                return !seen.isEmpty();
            }(),
            5000);
        // Exactly one effect, and the expected one: a key that also set off a second effect fails
        // here.
        QCOMPARE(seen, QStringList{effect});
        // NativeText writes the key as the platform shows it, which is the form the tooltip must
        // carry in brackets.
        const QString keyName = key.toString(QKeySequence::NativeText);
        QVERIFY2(w.findChild<QPushButton*>(button)->toolTip().contains("(" + keyName + ")"),
                 qPrintable(w.findChild<QPushButton*>(button)->toolTip()));
    }

    // Esc is Stop while either run is under way, and nothing otherwise.
    void escapeStopsTheRun_data()
    {
        QTest::addColumn<int>("run");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("counts") << int(MainWindow::Run::Counts) << "btnGatherData"
                                << "Gather Data";
        QTest::newRow("suggestions") << int(MainWindow::Run::Suggestions) << "btnGatherKeyword"
                                     << "Gather Keywords";
    }
    void escapeStopsTheRun()
    {
        QFETCH(int, run);
        QFETCH(QString, button);
        QFETCH(QString, caption);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Before any run Esc does nothing: no stop is requested.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.stopRequested());

        // Starting the run through runs() turns that run's bar button into Stop.
        parts(w).runs()->beginRun(MainWindow::Run(run));
        auto* stop = w.findChild<QPushButton*>(button);
        QCOMPARE(stop->text(), QString("Stop"));
        QVERIFY(stop->toolTip().contains("Stop (Esc)"));
        // Sent to the table rather than the window, so Esc must work from where focus sits during
        // a run.
        QTest::keyClick(parts(w).table(), Qt::Key_Escape);
        QVERIFY(w.stopRequested());
        QCOMPARE(stop->text(), caption);
        QVERIFY(!stop->isEnabled()); // used up, like a click on Stop
        // Ends the run so the window is destroyed with no run under way.
        parts(w).runs()->endRun();
    }

    // Tab and Shift+Tab leave the table for the buttons around it.
    void tabLeavesTheTable_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("reached");
        QTest::newRow("Tab") << false << "bsSkinButton1";
        QTest::newRow("Shift+Tab") << true << "btnMakeMoney";
    }
    void tabLeavesTheTable()
    {
        QFETCH(bool, backwards);
        QFETCH(QString, reached);
        MainWindow w;
        addRows(w, 3);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Focus moves only within an active window, so the window is activated and waited for
        // before keys are sent.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        KeywordTableView* table = parts(w).table();
        table->setFocus();
        // A cell in the middle of the table: Tab must still leave the view rather than step to the
        // next cell.
        table->setCurrentIndex(table->model()->index(1, 1));
        QTest::keyClick(table, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        // Focus changes through the event loop, so this waits until it has left the table before
        // checking where it went.
        QTRY_VERIFY(QApplication::focusWidget() != table);
        // Forward reaches the first bottom-bar button, backwards the last top-bar button.
        QCOMPARE(QApplication::focusWidget()->objectName(), reached);
    }

    // Every control and status panel can be named by a screen reader.
    void accessibleNames()
    {
        MainWindow w;
        QList<QWidget*> named;
        // The table's own parts (header, corner button) are the table's.
        for (QWidget* c : w.findChildren<QWidget*>())
            if (c != parts(w).table() && parts(w).table()->isAncestorOf(c))
                continue;
            else if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QAbstractItemView*>(c) ||
                     qobject_cast<QProgressBar*>(c) || c->parent() == parts(w).statusBar())
                named << c;
        // Seventeen widgets in all, written as 12 + 1 + 4: twelve buttons as listed in
        // buttons_data, one item view and four status-bar widgets; any new control matching the
        // filter above changes this count.
        QCOMPARE(named.size(), 12 + 1 + 4);
        for (const QWidget* c : named)
            QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
        // Beyond being non-empty, two names are fixed words; the button's matches its caption.
        QCOMPARE(parts(w).table()->accessibleName(), QString("Keywords"));
        QCOMPARE(parts(w).gatherDataButton()->accessibleName(), QString("Gather Data"));
    }

    // Design left edge and width of each button; the btn names sit in the top bar and the
    // bsSkinButton names in the bottom bar.
    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        QTest::newRow("1") << "btnMainKeyword"
                           << "Main Keyword" << 7 << 99;
        QTest::newRow("2") << "btnGatherKeyword"
                           << "Gather Keywords" << 109 << 98;
        QTest::newRow("3") << "btnAddKeyword"
                           << "Add Keywords" << 210 << 99;
        QTest::newRow("4") << "btnGatherData"
                           << "Gather Data" << 312 << 98;
        QTest::newRow("5") << "btnSaveResults"
                           << "Save Results" << 414 << 98;
        QTest::newRow("6") << "btnHelp"
                           << "Help" << 516 << 98;
        QTest::newRow("7") << "btnUpdate"
                           << "Check Updates" << 618 << 99;
        QTest::newRow("8") << "btnMakeMoney"
                           << "Make Money" << 721 << 98;
        QTest::newRow("b1") << "bsSkinButton1"
                            << "Select All" << 9 << 100;
        QTest::newRow("b2") << "bsSkinButton2"
                            << "Clear Selection" << 112 << 100;
        QTest::newRow("b3") << "bsSkinButton3"
                            << "Delete Selected" << 215 << 100;
        QTest::newRow("b4") << "bsSkinButton4"
                            << "Delete All" << 319 << 99;
    }
    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, left);
        QFETCH(int, width);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* b = w.findChild<QPushButton*>(name);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        // At its design place or moved right by the buttons before it that
        // grew; as wide as designed or wider, never so narrow that the
        // caption touches an edge.
        QCOMPARE(b->y(), 7);
        QCOMPARE(b->height(), 20);
        QVERIFY(b->x() >= left);
        QVERIFY(b->width() >= width);
        // Spare width is the button's width minus the caption's advance; a 98-pixel button with an
        // 80-pixel caption leaves 18, above the minimum of 12.
        const int free = b->width() - b->fontMetrics().horizontalAdvance(caption);
        QVERIFY2(free >= 12, qPrintable(QString::number(free)));
        // Every bar button shows the pointing-hand cursor.
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
    }

    // Buttons that grew push the next ones along: the design's gaps stay.
    void buttonRowsKeepTheirGaps()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Buttons are sorted by x because findChildren order says nothing about position; each gap
        // is the next x minus right() + 1, which equals the previous x + width.
        const auto gaps = [](QWidget* bar) {
            QList<QPushButton*> row = bar->findChildren<QPushButton*>();
            std::sort(row.begin(), row.end(),
                      [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
            QList<int> out;
            for (int i = 1; i < row.size(); ++i)
                out << row[i]->x() - (row[i - 1]->geometry().right() + 1);
            return out;
        };
        // These follow from buttons_data: 109 - (7 + 99) = 3 up to 721 - (618 + 99) = 4 on top,
        // and 112 - (9 + 100) = 3 up to 319 - (215 + 100) = 4 at the bottom.
        QCOMPARE(gaps(parts(w).buttonBar()), (QList<int>{3, 3, 3, 4, 4, 4, 4}));
        QCOMPARE(gaps(parts(w).bottomBar()), (QList<int>{3, 3, 4}));
    }

    void tableView()
    {
        MainWindow w;
        QCOMPARE(parts(w).table()->objectName(), QString("lvwItems"));
        // Six columns, 625 pixels in all at their design widths.
        const int widths[] = {49, 132, 132, 104, 104, 104};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(parts(w).table()->columnWidth(c), widths[c]);
        QVERIFY(parts(w).table()->showGrid());
        QCOMPARE(parts(w).table()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(parts(w).table()->selectionBehavior(), QAbstractItemView::SelectRows);
        // The view's own sorting is off while header clicks still register; the sort state is read
        // from tableActions, whose start values startState checks.
        QVERIFY(!parts(w).table()->isSortingEnabled());
        QVERIFY(parts(w).table()->horizontalHeader()->sectionsClickable());
    }

    void centring_data()
    {
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QSize>("banner");
        QTest::addColumn<QPoint>("expected");
        // Design size: 833/2 - 105/2 = 416 - 52 = 364 across and 65/2 - 105/2 = 32 - 52 = -20
        // down, so a banner taller than its panel starts above the panel's top.
        QTest::newRow("design size") << QSize(833, 65) << QSize(105, 105) << QPoint(364, -20);
        // This row pins down that each size is halved with integer division before subtracting:
        // 834/2 - 467/2 = 417 - 233 = 184, where halving the difference 367 would give 183.
        QTest::newRow("even panel, odd banner")
            << QSize(834, 65) << QSize(467, 60) << QPoint(184, 2);
        QTest::newRow("60px banner in 70") << QSize(833, 70) << QSize(100, 60) << QPoint(366, 5);
        // A banner wider than the panel gets a negative left: 100/2 - 301/2 = 50 - 150 = -100.
        QTest::newRow("banner wider than panel")
            << QSize(100, 65) << QSize(301, 20) << QPoint(-100, 22);
    }
    void centring()
    {
        QFETCH(QSize, panel);
        QFETCH(QSize, banner);
        QFETCH(QPoint, expected);
        const BannerPlacement p =
            centredBanner(panel.width(), panel.height(), banner.width(), banner.height());
        QCOMPARE(QPoint(p.left, p.top), expected);
    }

    void centringFollowsTheWindow()
    {
        applyStyleSheet(builtInStyleSheet());
        const auto plain = qScopeGuard([] { applyStyleSheet({}); });
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(parts(w).bannerArea()->width(), 833);
        // The same rule as the centring rows at the design width.
        QCOMPARE(parts(w).stillBanner()->pos(), QPoint(364, -20));
        QCOMPARE(parts(w).animatedBanner()->pos(), QPoint(364, -20));
        w.resize(934, 516); // banner area 934 wide
        // The banner area's new width reaches it through layout, so it is polled.
        QTRY_COMPARE(parts(w).bannerArea()->width(), 934);
        // At 934 wide the left becomes 934/2 - 105/2 = 467 - 52 = 415, so both banners move when
        // the window is resized, not only when it is built.
        QCOMPARE(parts(w).stillBanner()->pos(), QPoint(467 - 52, -20));
        QCOMPARE(parts(w).animatedBanner()->pos(), QPoint(467 - 52, -20));
        // The right link label stays at the bar's right edge.
        QCOMPARE(parts(w).link2Label()->geometry().right(), parts(w).bottomBar()->width() - 14);
    }

    void deleteSelected_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QList<int>>("checkedPositions");
        QTest::addColumn<QByteArrayList>("remaining");
        QTest::addColumn<QString>("countText");
        // Positions are zero-based, so ticking 1 and 3 removes the rows captioned 2 and 4.
        QTest::newRow("ok") << true << QList<int>{1, 3} << QByteArrayList{"1", "3", "5"}
                            << "3 items listed";
        QTest::newRow("cancel") << false << QList<int>{1, 3}
                                << QByteArrayList{"1", "2", "3", "4", "5"} << "5 items listed";
        QTest::newRow("nothing marked")
            << true << QList<int>{} << QByteArrayList{"1", "2", "3", "4", "5"} << "5 items listed";
    }
    void deleteSelected()
    {
        QFETCH(bool, answer);
        QFETCH(QList<int>, checkedPositions);
        QFETCH(QByteArrayList, remaining);
        QFETCH(QString, countText);
        MainWindow w;
        addRows(w, 5);
        // A text unlike the counter's own, so the comparisons show that the button rewrites it
        // even on Cancel or with nothing ticked.
        w.setItemCountText("Total: 5");
        for (int p : checkedPositions)
            parts(w).model()->setChecked(p, true);
        test::MessageAnswerer answers{answer};
        QTest::mouseClick(parts(w).deleteCheckedButton(), Qt::LeftButton);
        QCOMPARE(answers.texts,
                 QStringList{"Are you sure do you want to delete the selected keywords?"});
        // The history records 1 for OK and 2 for Cancel, the same codes messageBoxKeys checks.
        QCOMPARE(parts(w).messages()->history().last().result, answer ? 1 : 2);
        QCOMPARE(parts(w).messages()->history().last().kind, MessageBox::Kind::Information);
        QCOMPARE(captions(w), remaining);
        QCOMPARE(parts(w).itemCountText()->text(), countText);
        // A cancelled delete must keep the ticks as well as the rows.
        if (!answer)
            QVERIFY(parts(w).model()->isChecked(1) && parts(w).model()->isChecked(3));
    }

    void deleteAll_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("countText");
        // Even an empty table is asked about, and the counter then reads the plural with 0, unlike
        // the singular 0 item listed of a fresh window.
        QTest::newRow("empty, ok") << 0 << true << "0 items listed";
        QTest::newRow("empty, cancel") << 0 << false << "0 items listed";
        QTest::newRow("three, ok") << 3 << true << "0 items listed";
        QTest::newRow("three, cancel") << 3 << false << "3 items listed";
    }
    void deleteAll()
    {
        QFETCH(int, rows);
        QFETCH(bool, answer);
        QFETCH(QString, countText);
        MainWindow w;
        addRows(w, rows);
        test::MessageAnswerer answers{answer};
        QTest::mouseClick(parts(w).deleteAllButton(), Qt::LeftButton);
        QCOMPARE(answers.texts, QStringList{"Are you sure do you want to delete all?"});
        QCOMPARE(parts(w).itemCountText()->text(), countText);
        QCOMPARE(parts(w).model()->count(), answer ? 0 : rows);
    }

    void selectAllAndClear()
    {
        MainWindow w;
        addRows(w, 3);
        // Its texts must stay empty: ticking and unticking never ask anything.
        test::MessageAnswerer none;
        QTest::mouseClick(parts(w).selectAllButton(), Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            QVERIFY(parts(w).model()->isChecked(i));
        QTest::mouseClick(parts(w).clearSelectionButton(), Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!parts(w).model()->isChecked(i));
        QCOMPARE(none.texts, QStringList());
        // The counter keeps its start text, so these two buttons do not refresh it.
        QCOMPARE(parts(w).itemCountText()->text(), QString("0 item listed"));
    }

    // The buttons of the bottom bar act on check marks, the table's keys and
    // menu on the highlight: the tooltips tell the buttons' part.
    void tickButtonsSayTheyWorkOnTicks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("Select All") << "bsSkinButton1"
                                    << "Tick every row: a check mark on each";
        QTest::newRow("Clear Selection") << "bsSkinButton2"
                                         << "Untick every row: no check mark left";
        QTest::newRow("Delete Selected") << "bsSkinButton3"
                                         << "Delete the ticked rows (those with a check mark)";
    }
    void tickButtonsSayTheyWorkOnTicks()
    {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        MainWindow w;
        auto* button = w.findChild<QPushButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), tip);
        // What the tooltip event shows is that text.
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::sendEvent(button, &event);
        // The tooltip may appear after the event is handled, so its text is polled.
        QTRY_COMPARE(QToolTip::text(), tip);
        // Hidden so the tooltip does not carry into the next row or slot.
        QToolTip::hideText();
    }

    void messageBoxKeys_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("enter, ok/cancel") << true << int(Qt::Key_Return) << 1;
        QTest::newRow("escape, ok/cancel") << true << int(Qt::Key_Escape) << 2;
        QTest::newRow("enter, ok") << false << int(Qt::Key_Return) << 1;
        QTest::newRow("escape, ok") << false << int(Qt::Key_Escape) << 1;
    }
    void messageBoxKeys()
    {
        QFETCH(bool, withCancel);
        QFETCH(int, key);
        QFETCH(int, expected);
        MainWindow w;
        QString shownTitle;
        // Runs while the box is shown modally; it records the title and sends the row's key to the
        // box to close it.
        setModalHook([&](QDialog* d) {
            shownTitle = d->windowTitle();
            QTest::keyClick(d, Qt::Key(key));
        });
        // Called straight on the window's message box, with no button click in between.
        const int result = parts(w).messages()->showMessage(
            QByteArray("question"), MessageBox::Kind::Information,
            withCancel ? MessageBox::Buttons::OkCancel : MessageBox::Buttons::Ok);
        // Removed before any comparison, so a failed QCOMPARE does not leave the hook in place.
        setModalHook({});
        QCOMPARE(result, expected);
        QVERIFY(!shownTitle.isEmpty());
        // With OK alone, Escape still counts as OK, code 1; only an OK/Cancel box gives 2 for
        // Escape.
        QCOMPARE(parts(w).messages()->history().size(), 1);
        QCOMPARE(parts(w).messages()->history().first().text, QString("question"));
    }

    void errorReportKeepsTheProgramGoing()
    {
        QString report;
        // The error report is expected as a message box whose label, found by Qt's qt_msgbox_label
        // name, holds the exception text; accepting it lets the loop go on.
        setModalHook([&](QDialog* d) {
            report = d->findChild<QLabel*>("qt_msgbox_label")->text();
            d->accept();
        });
        Thrower thrower;
        // Posted rather than sent, so the throw happens inside the running event loop, where the
        // program's error handling has to catch it.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_VERIFY(report.contains("disk on fire"));
        setModalHook({});
        // Events still flow afterwards.
        bool later = false;
        // A zero-delay timer that still fires shows the event loop keeps dispatching after the
        // exception.
        QTimer::singleShot(0, [&] { later = true; });
        QTRY_VERIFY(later);
    }
};

ZANTHE_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
