#pragma once

#include "app/Branding.h"
#include "app/KeywordFiles.h"
#include "app/RunGuard.h"
#include "research/Endpoints.h"
#include "research/ServicesConfig.h"

#include <QByteArray>
#include <QWidget>

#include <functional>

class QFrame;
class QPushButton;

namespace zanthe {

class BannerArea;
class LinkLabel;
class KeywordTableActions;
class KeywordTableModel;
class KeywordTableView;
class PageFetcher;
class RunPresenter;
class StatusBar;
class RecoveryKeeper;
class RecoveryStore;
class MessageBox;

// The main window. It builds and lays out its regions (button bar, banner
// area, table, bottom bar, status bar) and hands the work to the parts that
// do it: RunPresenter for the runs (GatherDataPresenter,
// GatherKeywordsPresenter), KeywordTableActions for the whole table,
// KeywordFiles for lists in and results out, RecoveryKeeper for the recovery
// copy. The other buttons' handlers are split over MainWindow*.cpp by
// concern. Its widgets are reached by their objectNames
// (docs/ARCHITECTURE.md), its state through the getters here.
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
    // The engines Gather Data asks (and the table's count columns).
    void setEngines(const SearchEngines& engines);
    // The rest of services.ini: engine markers, suggestion format, pacing,
    // proxy and user agent (MainWindowServices.cpp).
    const ServicesConfig& services() const { return m_services; }
    const SearchEngines& engines() const { return m_services.engines; }

    // Status texts are bytes; these decode them for display. A status text
    // too long for its panel shows elided, whole in the panel's tooltip.
    void setStatusText(const QByteArray& text);
    // The status text whole, as last set (the panel may show it elided).
    const QString& fullStatusText() const;
    void setItemCountText(const QByteArray& text);

    // Keyword list import and export (KeywordFiles). Every way a list
    // comes in (Add Keywords, a dropped file) goes through importKeywordList.
    void importKeywordList(const QString& path);
    // True once the table is saved; false when cancelled or failed.
    bool exportResults();
    using ImportStep = KeywordFiles::ImportStep;
    void setImportStepHook(std::function<void(ImportStep)> hook)
    {
        m_files->setImportStepHook(std::move(hook));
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

    // Runs (RunPresenter): the one under way, if any.
    Run currentRun() const;
    // True while a click on Gather Data means Stop.
    bool showsStop() const;
    // The run under way ends at once; the flag stays set until a run begins.
    bool stopRequested() const;
    void requestStop();

public slots:
    void enterMainKeyword();
    void addKeywords();
    void saveResults();
    void openHelp();
    void checkUpdates();
    void openMakeMoney();
    void openBannerAddress();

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
    void createFetcher(); // MainWindowServices.cpp
    void loadServices();
    void createRunPresenter();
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

    // Starts, shows and stops the runs.
    RunPresenter* m_runs = nullptr;

    // Keyword lists in, results out.
    KeywordFiles* m_files = nullptr;

    RecoveryKeeper* m_recoveryKeeper = nullptr;
};

} // namespace zanthe
