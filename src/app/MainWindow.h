#pragma once

#include "app/Branding.h"
#include "app/KeywordFiles.h"
#include "app/RunGuard.h"
#include "research/Endpoints.h"
#include "research/ServicesConfig.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <memory>

namespace zanthe {

class KeywordEntry;
class KeywordTableModel;
class MessageBox;
class OutsideLinks;
class PageFetcher;
class RecoveryKeeper;
class RecoveryStore;
class RunPresenter;
class WindowRegions;

// The main window. WindowRegions builds and lays out its regions (button
// bar, banner area, table, bottom bar, status bar); the window owns them and
// the parts that do the work, and connects the buttons to them: RunPresenter
// for the runs (GatherDataPresenter, GatherKeywordsPresenter),
// KeywordTableActions for the whole table (wired by WindowRegions),
// KeywordEntry for Main Keyword and Add Keywords, KeywordFiles for lists in
// and results out, OutsideLinks for Help, Make Money, the banner and Check
// Updates, RecoveryKeeper for the recovery copy. Its widgets are reached by
// their objectNames (docs/ARCHITECTURE.md), its state through the getters
// here.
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
    // proxy and user agent (ServicesAtStart.cpp).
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
    void importKeywordList(const QString& path) { m_files->importKeywordList(path); }
    // True once the table is saved; false when cancelled or failed.
    bool exportResults() { return m_files->exportResults(); }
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
    // fetcher at once.
    void useServices(const ServicesConfig& services);

    // Runs (RunPresenter): the one under way, if any.
    Run currentRun() const;
    // True while a click on Gather Data means Stop.
    bool showsStop() const;
    // The run under way ends at once; the flag stays set until a run begins.
    bool stopRequested() const;
    void requestStop();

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
    // Puts what readWindowBranding found on the window and its regions.
    void applyBranding(WindowBranding branding);
    void loadServices();
    void connectButtons();
    void createRunPresenter();
    void createRecoveryKeeper();
    // A second copy of the program opens offset from the first, not over it.
    void stepAsideFromFirstCopy();

    QByteArray m_mainKeyword;
    // Service addresses: built in, from services.ini, then the environment.
    Endpoints m_endpoints;
    BrandingTexts m_branding;
    ServicesConfig m_services;

    MessageBox* m_messages = nullptr;
    // The widgets, top to bottom.
    std::unique_ptr<WindowRegions> m_regions;
    KeywordTableModel* m_model = nullptr;
    // Fetches nothing itself: holds the session (connections, cookies,
    // proxy, user agent) the runs share and the limits of their fetches.
    PageFetcher* m_fetcher = nullptr;
    // Starts, shows and stops the runs.
    RunPresenter* m_runs = nullptr;
    // Keyword lists in, results out.
    KeywordFiles* m_files = nullptr;
    KeywordEntry* m_keywordEntry = nullptr;
    OutsideLinks* m_outside = nullptr;
    RecoveryKeeper* m_recoveryKeeper = nullptr;
};

} // namespace zanthe
