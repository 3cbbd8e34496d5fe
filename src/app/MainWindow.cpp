/*
 * Builds the main window and ties its parts together. The constructor makes them in an order each
 * one depends on: the message box and regions first, then the fetcher and run presenter that
 * loadServices and status texts need, then the recovery keeper, file handling, keyword entry and
 * outside links, and last the size, place and branding. Services flow through useServices into the
 * table's columns and the fetcher's settings. Closing asks the run presenter first, then the file
 * handling, and the destructor removes the recovery keeper before the rest.
 */
#include "app/MainWindow.h"

#include "app/BannerArea.h"
#include "app/GatherDataPresenter.h"
#include "app/GatherVolumesPresenter.h"
#include "app/KeywordEntry.h"
#include "app/KeywordFiles.h"
#include "app/KeywordTableActions.h"
#include "app/KeywordTableView.h"
#include "app/LongWorkDisplay.h"
#include "app/OutsideLinks.h"
#include "app/RecoveryKeeper.h"
#include "app/RunPresenter.h"
#include "app/ServicesAtStart.h"
#include "app/StatusBar.h"
#include "app/WindowRegions.h"

#include "Branding.h"
#include "dialogs/DialogParts.h"
#include "dialogs/MessageBox.h"
#include "table/ByteText.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace zanthe {

namespace {

// How far a second copy's window opens from the first one's.
constexpr int SecondCopyOffset = 32;

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("frmMain");
    setWindowTitle(tr("Keyword Zanthe"));
    m_messages = new MessageBox(this);
    m_regions = std::make_unique<WindowRegions>(this, m_messages, m_endpoints, m_services);
    // The model is the one the regions built; the window keeps a plain pointer to it.
    m_model = m_regions->model;

    m_fetcher = new PageFetcher(this);
    m_fetcher->setObjectName("IdHTTP1");
    createRunPresenter();
    // This comes after the run presenter and fetcher: a status from reading the services goes
    // through setStatusText, which asks m_runs, and useServices sets up m_fetcher and the model.
    loadServices();
    createRecoveryKeeper();
    // This needs the regions built, since it takes the table's shown rows and the long-work
    // display.
    m_files = new KeywordFiles(this, m_model, m_regions->table->shownRows(), m_messages,
                               m_regions->longWork, this);
    m_keywordEntry = new KeywordEntry(this, m_model, m_messages, this);
    m_outside = new OutsideLinks(this, m_branding, m_messages, this);
    connectButtons();
    // Esc stops a sort or a save on its thread first: they are the quicker
    // things, and the run goes on.
    m_regions->bindKeys([this] {
        // Both stops are tried every time, so one Esc ends a sort and a save together; the run
        // stops only when neither was going.
        const bool sortStopped = m_regions->tableActions->stopSorting();
        if (!m_files->stopSaving() && !sortStopped)
            m_runs->stopRun(currentRun());
    });
    m_regions->fitButtons();
    setAcceptDrops(true);

    resize(WindowRegions::DesignSize);
    dialogparts::centreOnScreen(this);
    // Branding reads the width after the resize, and the title while it is still the default.
    applyBranding(readWindowBranding(windowTitle(), width()));
}

MainWindow::~MainWindow()
{
    // The keeper goes first: its last write needs the table, and any word
    // about it must not reach a window that is half gone.
    delete m_recoveryKeeper;
    // The pointer is null from here on, so a setMainKeyword during the rest of the teardown skips
    // the keeper.
    m_recoveryKeeper = nullptr;
}

void MainWindow::connectButtons()
{
    // The run buttons are the run presenter's, the bottom bar's the table
    // actions' (WindowRegions).
    const WindowRegions& r = *m_regions;
    connect(r.mainKeywordButton, &QPushButton::clicked, m_keywordEntry,
            &KeywordEntry::enterMainKeyword);
    connect(r.addKeywordsButton, &QPushButton::clicked, m_keywordEntry, &KeywordEntry::addKeywords);
    connect(r.saveResultsButton, &QPushButton::clicked, m_files,
            [this] { m_files->exportResults(); });
    connect(r.helpButton, &QPushButton::clicked, m_outside, &OutsideLinks::openHelp);
    connect(r.checkUpdatesButton, &QPushButton::clicked, m_outside, &OutsideLinks::checkUpdates);
    connect(r.makeMoneyButton, &QPushButton::clicked, m_outside, &OutsideLinks::openMakeMoney);
    connect(r.bannerArea, &BannerArea::clicked, m_outside, &OutsideLinks::openBannerAddress);
}

void MainWindow::createRunPresenter()
{
    RunParts parts;
    parts.window = this;
    parts.endpoints = &m_endpoints;
    parts.services = &m_services;
    parts.fetcher = m_fetcher;
    parts.messages = m_messages;
    // The regions put their own widgets into the parts before the presenter takes them.
    m_regions->addTo(parts);
    m_runs = new RunPresenter(parts, this);
    connect(m_runs, &RunPresenter::requestStarted, this, &MainWindow::requestStarted);
    // The table's menu commands go straight to the presenters, with the rows the table chose.
    connect(m_regions->table, &KeywordTableView::gatherDataRequested, m_runs->gatherData(),
            &GatherDataPresenter::gatherDataFor);
    connect(m_regions->table, &KeywordTableView::gatherVolumesRequested, m_runs->gatherVolumes(),
            &GatherVolumesPresenter::gatherVolumesFor);
    // Every row shown, as F5 gathers data for every row shown.
    auto* volumes = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), this);
    volumes->setObjectName("gatherVolumesShortcut");
    connect(volumes, &QShortcut::activated, m_runs->gatherVolumes(),
            [this] { m_runs->gatherVolumes()->gatherVolumesFor({}); });
}

MainWindow::Run MainWindow::currentRun() const
{
    return m_runs->currentRun();
}

bool MainWindow::showsStop() const
{
    return m_runs->showsStop();
}

bool MainWindow::stopRequested() const
{
    return m_runs->stopRequested();
}

void MainWindow::requestStop()
{
    m_runs->stopFetching();
}

void MainWindow::setNamedServicesFile(const QString& path)
{
    nameServicesFile(path);
}

void MainWindow::loadServices()
{
    const ServicesAtStart read = readServicesAtStart(namedServicesFile());
    m_endpoints = read.endpoints;
    useServices(read.services);
    if (!read.status.isEmpty())
        setStatusText(read.status);
}

void MainWindow::setEngines(const SearchEngines& engines)
{
    // This is a copy with only the engines changed, so the columns and fetcher settings are worked
    // out again as for any services.
    ServicesConfig services = m_services;
    services.engines = engines;
    useServices(services);
}

void MainWindow::useServices(const ServicesConfig& services)
{
    m_services = services;
    // A column per engine; columns the table holds counts in stay.
    const ColumnSet columns = columnsFor(m_services);
    // An empty table takes the new columns as they are. With rows, the table's current columns are
    // merged in, so an engine dropped from the services keeps the counts gathered for it.
    m_model->setColumns(m_model->count() == 0 ? columns : columns.merged(m_model->columns()));
    m_fetcher->setProxy(m_services.requests.proxy);
    m_fetcher->setUserAgent(m_services.requests.userAgent);
    // Seconds become milliseconds in 64 bits, cast before the product: 30 s gives 30000 ms.
    m_fetcher->setTimeLimit(qint64(m_services.requests.timeLimitS) * 1000);
}

void MainWindow::createRecoveryKeeper()
{
    m_recoveryKeeper = new RecoveryKeeper(m_model, m_messages, this);
    connect(m_recoveryKeeper, &RecoveryKeeper::unprotected, this, [this](const QString& reason) {
        setStatusText(fromUser(tr("Unsaved results are not protected: %1").arg(reason)));
    });
    connect(m_recoveryKeeper, &RecoveryKeeper::readingCopy, this, [this](bool reading) {
        // Reading the copy has no measure, so the progress gives 0 of 0 and LongWorkDisplay keeps
        // the gauge at 0; the keeper is the work's owner for the matching ended().
        if (reading)
            m_regions->longWork->began(m_recoveryKeeper,
                                       tr("Reading the unsaved keywords of the last session..."),
                                       [] { return std::pair(qint64(0), qint64(0)); });
        else
            m_regions->longWork->ended(m_recoveryKeeper);
    });
    connect(m_recoveryKeeper, &RecoveryKeeper::restored, this,
            [this](const QByteArray& mainKeyword) {
                // The count shows the restored rows; an empty main keyword in the copy leaves the
                // current one.
                setItemCountText(itemsListedText(m_model->count()));
                if (!mainKeyword.isEmpty())
                    setMainKeyword(mainKeyword);
            });
}

void MainWindow::applyBranding(WindowBranding branding)
{
    // Without branding found, the title and texts stay; the regions are given the branding either
    // way.
    if (branding.found) {
        setWindowTitle(branding.caption);
        m_branding = branding.texts;
    }
    m_regions->showBranding(branding);
}

void MainWindow::setMainKeyword(const QByteArray& keyword)
{
    m_mainKeyword = keyword;
    m_regions->statusBar->setMainKeyword(toDisplay(keyword));
    // The keeper is null before createRecoveryKeeper and after the destructor.
    if (m_recoveryKeeper)
        m_recoveryKeeper->setMainKeyword(keyword);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_regions->arrangeOnShow();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_regions->arrangeOnResize();
}

void MainWindow::setStatusText(const QByteArray& text)
{
    m_runs->dropPendingAddress(); // a run's address waiting to be shown is older
    m_regions->statusBar->setStatusText(toDisplay(text));
}

const QString& MainWindow::fullStatusText() const
{
    return m_regions->statusBar->statusText();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    m_files->dragEntered(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    m_files->dropped(event);
}

// --- Unsaved results and closing ---------------------------------------------

QString MainWindow::defaultRecoveryFolder()
{
    return RecoveryKeeper::defaultFolder();
}

void MainWindow::startRecovery(const QString& folder)
{
    m_recoveryKeeper->start(folder);
    if (m_recoveryKeeper->anotherCopyRunning())
        stepAsideFromFirstCopy();
}

bool MainWindow::hasUnsavedChanges() const
{
    return m_recoveryKeeper->hasUnsavedChanges();
}

RecoveryStore* MainWindow::recoveryStore() const
{
    return m_recoveryKeeper->store();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A run is stopped first; the close follows once it has ended, and asks
    // then (RunPresenter::closeAfterRun).
    if (m_runs->closeAfterRun()) {
        event->ignore();
        return;
    }
    // Unsaved results: saved, discarded, or the window stays (KeywordFiles).
    if (!m_files->saveBeforeClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::setItemCountText(const QByteArray& text)
{
    m_regions->statusBar->setItemCountText(toDisplay(text));
}

void MainWindow::stepAsideFromFirstCopy()
{
    const QRect here = frameGeometry();
    QRect placed = here.translated(SecondCopyOffset, SecondCopyOffset);
    // A window the screen holds stays on it: to the screen's top left corner
    // when the step would push it over the edge.
    if (const QScreen* shownOn = screen()) {
        const QRect room = shownOn->availableGeometry();
        // Example: an 800×600 frame at (1100, 400) on a 1920×1040 screen would step to (1132,
        // 432), past the right edge, so it goes to the screen's top left instead; a frame at (100,
        // 100) just moves to (132, 132). A frame already off the screen steps regardless.
        if (room.contains(here) && !room.contains(placed))
            placed.moveTopLeft(room.topLeft());
    }
    // move() places the frame, matching the frameGeometry the step was taken from.
    move(placed.topLeft());
}

} // namespace zanthe
