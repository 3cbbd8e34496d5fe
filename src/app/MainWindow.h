#pragma once

#include "app/Branding.h"
#include "app/KeywordTableView.h"
#include "app/RunGuard.h"
#include "research/Endpoints.h"
#include "research/RequestQueue.h"
#include "research/ServicesConfig.h"
#include "table/CsvExport.h"
#include "table/RecoveryFile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QTimer;
class QPushButton;

namespace zanthe {

class BannerArea;
class CountRun;
class LinkLabel;
class KeywordTableActions;
class KeywordTableModel;
class PageFetcher;
class StatusBar;
class SuggestionRun;
class RecoveryKeeper;
class MessageBox;

namespace test {
class WindowParts;
}

// The main window. Its behaviour lies in the handlers below; each calls core
// code (src/table, src/web, src/research, src/outside) that tests call directly.
// The handlers are split over MainWindow*.cpp by concern. Its widgets are
// reached by their objectNames (docs/ARCHITECTURE.md), its state through the
// getters here.
class MainWindow final : public QWidget {
    Q_OBJECT
public:
    using Run = RunGuard::Run;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The services file named on the command line (--services), for the
    // windows made after this; empty: the user's own, else the one beside
    // the program.
    static void setNamedServicesFile(const QString& path);

    // The main keyword Gather Keywords starts from; the status bar shows it.
    const QByteArray& mainKeyword() const { return m_mainKeyword; }
    void setMainKeyword(const QByteArray& keyword);
    // The keyword table's rows, read-only: only the table view and the window's handlers change
    // them.
    const KeywordTableModel& model() const { return *m_model; }
    // What branding set (Branding.cpp reads it, applyBranding applies it).
    const BrandingTexts& branding() const { return m_branding; }

    // Service addresses: built in, from services.ini, then the environment.
    const Endpoints& endpoints() const { return m_endpoints; }
    void setEndpoints(const Endpoints& endpoints) { m_endpoints = endpoints; }
    // The rest of services.ini: engine markers, suggestion format, pacing,
    // proxy and user agent (MainWindowServices.cpp).
    const ServicesConfig& services() const { return m_services; }

    // Status texts are bytes; these decode them for display. A status text
    // too long for its panel shows elided, whole in the panel's tooltip.
    void setStatusText(const QByteArray& text);
    // The status text whole, as last set (the panel may show it elided).
    const QString& fullStatusText() const;
    void setItemCountText(const QByteArray& text);

    // Keyword list import and export (MainWindowKeywords.cpp). An import
    // onto rows asks whether to add or replace; every way a list comes in
    // (Add Keywords, a dropped file) goes through importKeywordList.
    void importKeywordList(const QString& path);
    // True once the table is saved; false when cancelled or failed.
    bool exportResults();
    // Tests only: called at each step of an import before the table changes,
    // so a test can make that step fail (throw std::bad_alloc, for one).
    enum class ImportStep { Read, RowsBuilt };
    void setImportStepHook(std::function<void(ImportStep)> hook)
    {
        m_importStepHook = std::move(hook);
    }

    // Unsaved results and the recovery copy (RecoveryKeeper).
    // True while the table holds changes since start or the last save.
    bool hasUnsavedChanges() const;
    // Keeps a recovery copy in `folder` from now on and offers to restore
    // one left there by an earlier session. Without this call the window
    // keeps none.
    void startRecovery(const QString& folder);
    static QString defaultRecoveryFolder();
    RecoveryStore* recoveryStore() const;
    RecoveryKeeper* recoveryKeeper() const { return m_recoveryKeeper; }

    // Takes these services for the next runs: proxy and user agent go to the
    // fetcher at once (MainWindowServices.cpp).
    void useServices(const ServicesConfig& services);

    // Runs: a run object of the core (CountRun, SuggestionRun) does the
    // work; the window starts it, shows it and stops it. While one is under
    // way the table-changing controls and the other run's button are
    // disabled, and the run's own button is its Stop button (MainWindow.cpp).
    Run currentRun() const { return m_runs.current(); }
    void beginRun(Run run);
    void endRun();
    // True while a click on Gather Data means Stop.
    bool showsStop() const { return m_runs.stoppable(Run::Counts); }
    // The run under way ends at once; the flag stays set until a run begins.
    bool stopRequested() const { return m_runs.stopRequested(); }
    void requestStop() { stopFetching(); }

public slots:
    void enterMainKeyword();
    void gatherKeywords();
    void addKeywords();
    void gatherData();
    // Gather Data for these rows only (the table's menu); every row when empty.
    void gatherDataFor(std::vector<int> rows);
    void saveResults();
    void openHelp();
    void checkUpdates();
    void openMakeMoney();
    void openBannerAddress();

    // The window title during a run: the run's progress or step before the
    // caption it had when the run began.
    void showRunProgress(const QString& progress);
    // Requests done of requests planned, on the gauge and in the title.
    void showRequestProgress(int done, int planned);
    // A run's requests on the status bar (the address asked, the pauses),
    // the gauge and the title. Both runs use it; so may any caller with a
    // queue of its own.
    void showRunRequests(RequestQueue& queue);

signals:
    // A run sent a request (the status bar shows its address meanwhile).
    void requestStarted(const QByteArray& url);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A text file dropped on the window is imported like a list file.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Tests reach the widgets through WindowParts (tests/common).
    friend class test::WindowParts;

    // The regions top to bottom; the window lays them out and owns them.
    void buildWindow();
    QWidget* buildButtonBar();
    QWidget* buildBannerArea();
    QWidget* buildTableArea();
    QWidget* buildBottomBar();
    void createRecoveryKeeper();
    // Puts what readWindowBranding found on the window's widgets.
    void applyBranding(WindowBranding branding);
    void arrangeOnShow();
    void arrangeOnResize();
    void placeLink2();
    void createFetcher(); // MainWindowRuns.cpp
    // After a failed fetch: the address and the reason as the status
    // panel's tooltip and on stderr.
    void reportFetchFailure(const QByteArray& url, const QString& reason);
    void loadServices(); // MainWindowServices.cpp
    void countRunEnded();
    void suggestionRunEnded();
    void answerChallenge(const QByteArray& page, bool again); // MainWindowSuggestions.cpp
    // The status, the controls back, and after a failure a message saying
    // where and why.
    void endRunWith(RequestQueue::End end, const QByteArray& status,
                    const RequestQueue::Failure& failure, const QString& message);
    // The Stop click of either run, while `run` is under way and its Stop
    // is unused; false otherwise.
    bool stopRun(Run run);
    // A click on a run's own button: Stop, a new run, or nothing when it
    // began too close to the Stop it was meant for.
    void runButtonClicked(Run run);
    // Stops the run under way and drops the fetch it waits for.
    void stopFetching();
    void showGatherDataRunning(bool running);
    void showGatherKeywordsRunning(bool running);

    // Asks before a close that would lose unsaved results; true to close.
    bool confirmClose();
    void fitButtons();
    // Shortcuts for the bar's buttons and Esc for Stop; tooltips and
    // accessible names that name them.
    void bindKeys();
    // A second copy of the program opens offset from the first, not over it.
    void stepAsideFromFirstCopy();

    QByteArray m_mainKeyword;
    // Service addresses: built in, from services.ini, then the environment.
    Endpoints m_endpoints;
    BrandingTexts m_branding;
    ServicesConfig m_services;
    std::function<void(ImportStep)> m_importStepHook;

    // Regions.
    QFrame* m_buttonBar = nullptr;
    BannerArea* m_bannerArea = nullptr;
    QFrame* m_bottomBar = nullptr;
    StatusBar* m_statusBar = nullptr;
    // Button bar.
    QPushButton* m_mainKeywordButton = nullptr;
    QPushButton* m_gatherKeywordsButton = nullptr;
    QPushButton* m_addKeywordsButton = nullptr;
    QPushButton* m_gatherDataButton = nullptr;
    QPushButton* m_saveResultsButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPushButton* m_checkUpdatesButton = nullptr;
    QPushButton* m_makeMoneyButton = nullptr;
    // Table.
    KeywordTableView* m_table = nullptr;
    KeywordTableModel* m_model = nullptr;
    // What the bottom bar, the header and the menu do to the whole table.
    KeywordTableActions* m_tableActions = nullptr;
    // Bottom bar.
    QPushButton* m_selectAllButton = nullptr;
    QPushButton* m_clearSelectionButton = nullptr;
    QPushButton* m_deleteCheckedButton = nullptr;
    QPushButton* m_deleteAllButton = nullptr;
    LinkLabel* m_link1Label = nullptr;
    LinkLabel* m_link2Label = nullptr;
    // Components without a visible place.
    MessageBox* m_messages = nullptr;
    // Fetches nothing itself: holds the session (connections, cookies,
    // proxy, user agent) the runs share and the limits of their fetches.
    PageFetcher* m_fetcher = nullptr;

    RunGuard m_runs;
    CountRun* m_countRun = nullptr;           // while Gather Data runs
    SuggestionRun* m_suggestionRun = nullptr; // while Gather Keywords runs
    // Whether the table's counts are broad ones (none: not known, such as
    // counts read from a file).
    std::optional<bool> m_countsBroad;
    bool m_closeAfterRun = false;
    // A run's address and progress are shown at most every RunDisplayMs: a
    // fast server would otherwise cost a relayout and repaint of the status
    // bar, gauge and title for every answer, more than the answer itself.
    static constexpr int RunDisplayMs = 40;
    void showRunDisplaySoon();
    void showRunDisplayNow();
    QTimer* m_runDisplayTimer = nullptr;
    QElapsedTimer m_runDisplayClock;
    std::optional<QByteArray> m_runAddressSoon;
    std::optional<std::pair<int, int>> m_runProgressSoon;

    // Where and in which form the last save went (the next save opens
    // there), empty before the first (MainWindowKeywords.cpp).
    QString m_lastExportFolder;
    ResultsForm m_lastExportForm = ResultsForm::Csv;

    RecoveryKeeper* m_recoveryKeeper = nullptr;
    // The window title when the current run began, and the run's clock.
    QString m_runCaption;
    QElapsedTimer m_runClock;
};

} // namespace zanthe
