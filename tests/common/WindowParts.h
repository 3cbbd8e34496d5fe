#pragma once

#include "TableTexts.h"

#include "app/BannerArea.h"
#include "app/ClickLabel.h"
#include "app/KeywordFiles.h"
#include "app/KeywordTableActions.h"
#include "app/KeywordTableView.h"
#include "app/MainWindow.h"
#include "app/RunPresenter.h"
#include "dialogs/MessageBox.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"

#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace zanthe::test {

// The main window's parts as a test reaches them: each widget by its
// documented objectName (docs/ARCHITECTURE.md), the table's model through
// the table. A part that is not there fails the test at once.
class WindowParts final {
public:
    explicit WindowParts(const MainWindow& window)
        : m_window(window)
    {}

    QFrame* buttonBar() const { return part<QFrame>("bsSkinPanel1"); }
    QPushButton* mainKeywordButton() const { return part<QPushButton>("btnMainKeyword"); }
    QPushButton* gatherKeywordsButton() const { return part<QPushButton>("btnGatherKeyword"); }
    QPushButton* addKeywordsButton() const { return part<QPushButton>("btnAddKeyword"); }
    QPushButton* gatherDataButton() const { return part<QPushButton>("btnGatherData"); }
    QPushButton* saveResultsButton() const { return part<QPushButton>("btnSaveResults"); }
    QPushButton* helpButton() const { return part<QPushButton>("btnHelp"); }
    QPushButton* checkUpdatesButton() const { return part<QPushButton>("btnUpdate"); }
    QPushButton* makeMoneyButton() const { return part<QPushButton>("btnMakeMoney"); }

    QFrame* bannerArea() const { return part<QFrame>("panBanner"); }
    ClickLabel* stillBanner() const { return part<ClickLabel>("imgBanner"); }
    ClickLabel* animatedBanner() const { return part<ClickLabel>("gifBanner"); }
    QMovie* bannerMovie() const { return animatedBanner()->movie(); }

    QFrame* tableArea() const { return part<QFrame>("bsSkinPanel3"); }
    KeywordTableView* table() const { return part<KeywordTableView>("lvwItems"); }
    KeywordTableModel* model() const
    {
        auto* shown = qobject_cast<ShownRows*>(table()->model());
        if (!shown)
            qFatal("the window's table shows no ShownRows");
        return shown->table();
    }
    // What the bottom bar, the header and the row menu do to the whole table,
    // and the table's sort state.
    KeywordTableActions* tableActions() const { return part<KeywordTableActions>("tableActions"); }

    QFrame* bottomBar() const { return part<QFrame>("bsSkinPanel4"); }
    QPushButton* selectAllButton() const { return part<QPushButton>("bsSkinButton1"); }
    QPushButton* clearSelectionButton() const { return part<QPushButton>("bsSkinButton2"); }
    QPushButton* deleteCheckedButton() const { return part<QPushButton>("bsSkinButton3"); }
    QPushButton* deleteAllButton() const { return part<QPushButton>("bsSkinButton4"); }
    LinkLabel* link1Label() const { return part<LinkLabel>("lblLink1URL"); }
    LinkLabel* link2Label() const { return part<LinkLabel>("lblLink2URL"); }

    QFrame* statusBar() const { return part<QFrame>("bsSkinStatusBar1"); }
    QLabel* statusText() const { return part<QLabel>("MainStatusPanel"); }
    QLabel* mainKeywordText() const { return part<QLabel>("bsSkinStatusPanel1"); }
    QLabel* itemCountText() const { return part<QLabel>("SecondStatusPanel"); }
    QProgressBar* gauge() const { return part<QProgressBar>("MainGauge"); }

    MessageBox* messages() const { return part<MessageBox>("msgMain"); }
    // Starts, shows and stops the runs; a test may begin and end one itself.
    RunPresenter* runs() const { return part<RunPresenter>("runPresenter"); }
    PageFetcher* fetcher() const { return part<PageFetcher>("IdHTTP1"); }
    // Lists in, results out (a QObject without meta-object of its own).
    KeywordFiles* files() const
    {
        return static_cast<KeywordFiles*>(part<QObject>("keywordFiles"));
    }

    // The search type the row menu's searches use, as if the last Gather
    // Data had asked for it.
    static void setBroadSearch(MainWindow& window, bool broad)
    {
        WindowParts(window).tableActions()->setBroadSearch(broad);
    }
    // The clock the run buttons' clicks are timed by (RunGuard), one the
    // test moves itself.
    static void setRunClock(MainWindow& window, RunGuard::Clock clock)
    {
        WindowParts(window).runs()->setClock(std::move(clock));
    }

private:
    template <typename Part> Part* part(const char* name) const
    {
        auto* found = m_window.findChild<Part*>(QLatin1String(name));
        if (!found)
            qFatal("the main window has no %s named %s", Part::staticMetaObject.className(), name);
        return found;
    }

    const MainWindow& m_window;
};

// WindowParts(w) in a shorter form, for one part at a time.
inline WindowParts parts(const MainWindow& window)
{
    return WindowParts(window);
}

// Appends rows "1" to "n" with keywords "k1" to "kn" and no other texts.
inline void addRows(MainWindow& window, int n)
{
    for (int i = 1; i <= n; ++i)
        parts(window).model()->appendRow(QByteArray::number(i),
                                         {"k" + QByteArray::number(i), {}, {}, {}, {}});
}

// Appends one row per keyword, numbered on from the last, no other texts.
inline void addRows(MainWindow& window, const QByteArrayList& keywords)
{
    for (const QByteArray& k : keywords)
        parts(window).model()->appendRow(QByteArray::number(parts(window).model()->count() + 1),
                                         {k, {}, {}, {}, {}});
}

inline QByteArrayList captions(const MainWindow& window)
{
    return captions(*parts(window).model());
}

inline QByteArrayList checkedCaptions(const MainWindow& window)
{
    return checkedCaptions(*parts(window).model());
}

inline QByteArrayList engineTexts(const MainWindow& window, int row)
{
    return engineTexts(*parts(window).model(), row);
}

// The whole status text, not what the label shows of it.
inline QByteArray status(const MainWindow& window)
{
    return window.fullStatusText().toUtf8();
}

// Calls `action` once, as soon as `ready` holds, while the test waits for a
// run; polls every 5 ms.
struct WhenReady {
    QTimer timer;
    WhenReady(std::function<bool()> ready, std::function<void()> action)
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, ready, action] {
            if (ready()) {
                timer.stop();
                action();
            }
        });
        timer.start();
    }
};

// Lets the run under way go on in the event loop until it has ended and its
// buttons are back; false when that took longer than `ms`.
inline bool finishRun(const MainWindow& window, int ms = 30000)
{
    return QTest::qWaitFor(
        [&] {
            return window.currentRun() == MainWindow::Run::None &&
                   parts(window).gatherDataButton()->isEnabled() &&
                   parts(window).gatherKeywordsButton()->isEnabled();
        },
        ms);
}

} // namespace zanthe::test
