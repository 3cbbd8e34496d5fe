#include "app/MainWindow.h"

#include "app/BannerArea.h"
#include "app/ClickLabel.h"
#include "app/GatherDataPresenter.h"
#include "app/KeywordFiles.h"
#include "app/KeywordTableActions.h"
#include "app/KeywordTableView.h"
#include "app/Panels.h"
#include "app/RecoveryKeeper.h"
#include "app/RunPresenter.h"
#include "app/StatusBar.h"
#include "app/Translations.h"

#include "Branding.h"
#include "Look.h"
#include "dialogs/DialogParts.h"
#include "dialogs/MessageBox.h"
#include "table/ByteText.h"
#include "table/KeywordTableModel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace zanthe {

using panels::barButton;

namespace {

// The window's design size, its smallest unless a font or a language widens
// the buttons; then it keeps at least a button gap right of the last one.
constexpr QSize DesignSize(833, 516);
constexpr int ButtonGap = 4;

// How far a second copy's window opens from the first one's.
constexpr int SecondCopyOffset = 32;

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("frmMain");
    buildWindow();
    applyBranding(readWindowBranding(windowTitle(), width()));
}

MainWindow::~MainWindow()
{
    // The keeper goes first: its last write needs the table, and any word
    // about it must not reach a window that is half gone.
    delete m_recoveryKeeper;
    m_recoveryKeeper = nullptr;
}

void MainWindow::buildWindow()
{
    setWindowTitle(tr("Keyword Zanthe"));
    m_messages = new MessageBox(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The window may be made as small as the user likes.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->addWidget(buildButtonBar());
    column->addWidget(buildBannerArea());
    column->addWidget(buildTableArea(), 1);
    column->addWidget(buildBottomBar());
    m_statusBar = new StatusBar(this);
    column->addWidget(m_statusBar);

    createFetcher();
    createRunPresenter();
    loadServices();
    createRecoveryKeeper();
    m_files = new KeywordFiles(this, m_model, m_messages, this);
    bindKeys();
    fitButtons();
    setAcceptDrops(true);

    resize(DesignSize);
    dialogparts::centreOnScreen(this);
}

QWidget* MainWindow::buildButtonBar()
{
    m_buttonBar = panels::panel(this, "bsSkinPanel1", false);
    m_buttonBar->setFixedHeight(33);
    m_mainKeywordButton = barButton(m_buttonBar, "btnMainKeyword", tr("Main Keyword"), 7, 99);
    m_gatherKeywordsButton =
        barButton(m_buttonBar, "btnGatherKeyword", tr(GatherKeywordsCaption), 109, 98);
    m_addKeywordsButton = barButton(m_buttonBar, "btnAddKeyword", tr("Add Keywords"), 210, 99);
    m_gatherDataButton = barButton(m_buttonBar, "btnGatherData", tr(GatherDataCaption), 312, 98);
    m_saveResultsButton = barButton(m_buttonBar, "btnSaveResults", tr("Save Results"), 414, 98);
    m_helpButton = barButton(m_buttonBar, "btnHelp", tr("Help"), 516, 98);
    m_checkUpdatesButton = barButton(m_buttonBar, "btnUpdate", tr("Check Updates"), 618, 99);
    m_makeMoneyButton = barButton(m_buttonBar, "btnMakeMoney", tr("Make Money"), 721, 98);
    // A click leaves the focus where it was (the table); Tab reaches them.
    for (QPushButton* b : m_buttonBar->findChildren<QPushButton*>())
        b->setFocusPolicy(Qt::TabFocus);

    // The run buttons are the run presenter's (createRunPresenter).
    connect(m_mainKeywordButton, &QPushButton::clicked, this, &MainWindow::enterMainKeyword);
    connect(m_addKeywordsButton, &QPushButton::clicked, this, &MainWindow::addKeywords);
    connect(m_saveResultsButton, &QPushButton::clicked, this, &MainWindow::saveResults);
    connect(m_helpButton, &QPushButton::clicked, this, &MainWindow::openHelp);
    connect(m_checkUpdatesButton, &QPushButton::clicked, this, &MainWindow::checkUpdates);
    connect(m_makeMoneyButton, &QPushButton::clicked, this, &MainWindow::openMakeMoney);
    return m_buttonBar;
}

QWidget* MainWindow::buildBannerArea()
{
    m_bannerArea = new BannerArea(this);
    connect(m_bannerArea, &BannerArea::clicked, this, &MainWindow::openBannerAddress);
    return m_bannerArea;
}

QWidget* MainWindow::buildTableArea()
{
    QFrame* area = panels::panel(this, "bsSkinPanel3", false);
    auto* tableLayout = new QVBoxLayout(area);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new KeywordTableModel(this);
    m_model->setCountLocale(Translations::numberLocale());
    m_table = new KeywordTableView(m_model, m_messages, area);
    m_tableActions =
        new KeywordTableActions(m_table, m_model, m_messages, m_endpoints, m_services, this);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, m_tableActions,
            &KeywordTableActions::sortByColumn);
    connect(m_table, &KeywordTableView::sortRequested, m_tableActions,
            &KeywordTableActions::sortByColumn);
    connect(m_table, &KeywordTableView::searchRequested, m_tableActions,
            &KeywordTableActions::searchForKeyword);
    const auto showCount = [this] { setItemCountText(itemsListedText(m_model->count())); };
    connect(m_table, &KeywordTableView::rowsDeleted, this, showCount);
    connect(m_tableActions, &KeywordTableActions::deleteAnswered, this, showCount);
    tableLayout->addWidget(m_table);
    return area;
}

QWidget* MainWindow::buildBottomBar()
{
    m_bottomBar = panels::panel(this, "bsSkinPanel4", true);
    m_bottomBar->setFixedHeight(54);
    m_selectAllButton = barButton(m_bottomBar, "bsSkinButton1", tr("Select All"), 9, 100);
    m_clearSelectionButton =
        barButton(m_bottomBar, "bsSkinButton2", tr("Clear Selection"), 112, 100);
    m_deleteCheckedButton =
        barButton(m_bottomBar, "bsSkinButton3", tr("Delete Selected"), 215, 100);
    // These act on check marks, the table's own keys and menu on the
    // highlight: the tooltips say which.
    m_selectAllButton->setToolTip(tr("Tick every row: a check mark on each"));
    m_clearSelectionButton->setToolTip(tr("Untick every row: no check mark left"));
    m_deleteCheckedButton->setToolTip(tr("Delete the ticked rows (those with a check mark)"));
    m_deleteAllButton = barButton(m_bottomBar, "bsSkinButton4", tr("Delete All"), 319, 99);
    m_link1Label = new LinkLabel("Google", m_bottomBar);
    m_link1Label->setObjectName("lblLink1URL");
    m_link1Label->setAddress("http://www.google.com/");
    m_link1Label->move(13, 32);
    m_link1Label->adjustSize();
    m_link2Label = new LinkLabel("Google", m_bottomBar);
    m_link2Label->setObjectName("lblLink2URL");
    m_link2Label->setAddress("http://www.google.com/");
    m_link2Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_link2Label->adjustSize();
    m_link2Label->move(781, 32);

    connect(m_selectAllButton, &QPushButton::clicked, m_tableActions,
            &KeywordTableActions::tickAll);
    connect(m_clearSelectionButton, &QPushButton::clicked, m_tableActions,
            &KeywordTableActions::untickAll);
    connect(m_deleteCheckedButton, &QPushButton::clicked, m_tableActions,
            &KeywordTableActions::deleteChecked);
    connect(m_deleteAllButton, &QPushButton::clicked, m_tableActions,
            &KeywordTableActions::deleteAll);
    return m_bottomBar;
}

void MainWindow::createRunPresenter()
{
    RunParts parts;
    parts.window = this;
    parts.endpoints = &m_endpoints;
    parts.services = &m_services;
    parts.model = m_model;
    parts.table = m_table;
    parts.tableActions = m_tableActions;
    parts.fetcher = m_fetcher;
    parts.messages = m_messages;
    parts.statusBar = m_statusBar;
    parts.mainKeywordButton = m_mainKeywordButton;
    parts.gatherKeywordsButton = m_gatherKeywordsButton;
    parts.addKeywordsButton = m_addKeywordsButton;
    parts.gatherDataButton = m_gatherDataButton;
    parts.saveResultsButton = m_saveResultsButton;
    parts.checkUpdatesButton = m_checkUpdatesButton;
    parts.deleteCheckedButton = m_deleteCheckedButton;
    parts.deleteAllButton = m_deleteAllButton;
    m_runs = new RunPresenter(parts, this);
    connect(m_runs, &RunPresenter::requestStarted, this, &MainWindow::requestStarted);
    connect(m_table, &KeywordTableView::gatherDataRequested, m_runs->gatherData(),
            &GatherDataPresenter::gatherDataFor);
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

void MainWindow::createRecoveryKeeper()
{
    m_recoveryKeeper = new RecoveryKeeper(m_model, m_messages, this);
    connect(m_recoveryKeeper, &RecoveryKeeper::unprotected, this, [this](const QString& reason) {
        setStatusText(fromUser(tr("Unsaved results are not protected: %1").arg(reason)));
    });
    connect(m_recoveryKeeper, &RecoveryKeeper::restored, this,
            [this](const QByteArray& mainKeyword) {
                setItemCountText(itemsListedText(m_model->count()));
                if (!mainKeyword.isEmpty())
                    setMainKeyword(mainKeyword);
            });
}

void MainWindow::bindKeys()
{
    const auto bind = [this](QPushButton* button, const QKeySequence& key) {
        auto* shortcut = new QShortcut(key, this);
        // Through the button: a disabled button ignores its key too, and a
        // run's button means Stop while its run is under way.
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
        button->setToolTip(
            tr("%1 (%2)").arg(button->text(), key.toString(QKeySequence::NativeText)));
    };
    bind(m_mainKeywordButton, QKeySequence(Qt::CTRL | Qt::Key_M));
    bind(m_gatherKeywordsButton, QKeySequence(Qt::CTRL | Qt::Key_G));
    bind(m_addKeywordsButton, QKeySequence(Qt::CTRL | Qt::Key_O));
    bind(m_gatherDataButton, QKeySequence(Qt::Key_F5));
    bind(m_saveResultsButton, QKeySequence(Qt::CTRL | Qt::Key_S));
    bind(m_helpButton, QKeySequence(Qt::Key_F1));
    const QString stopKey = QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText);
    for (QPushButton* runButton : {m_gatherKeywordsButton, m_gatherDataButton})
        runButton->setToolTip(
            tr("%1; during the run: Stop (%2)").arg(runButton->toolTip(), stopKey));

    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop, &QShortcut::activated, this, [this] { m_runs->stopRun(currentRun()); });
}

namespace {

void setLink(LinkLabel* label, const QByteArray& name, const QByteArray& url)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(toDisplay(name));
    label->setAddress(url);
}

// Sized with the look that will draw it: the skin may change the font.
void fitToText(LinkLabel* label)
{
    label->ensurePolished();
    label->adjustSize();
}

} // namespace

void MainWindow::applyBranding(WindowBranding branding)
{
    if (branding.styleSheet && !branding.found) {
        // Reading failed: the built-in look, nothing else.
        applyStyleSheet(*branding.styleSheet);
        return;
    }
    if (!branding.found)
        return;
    setWindowTitle(branding.caption);
    m_branding = branding.texts;
    if (!m_branding.bannerUrl.isEmpty())
        m_bannerArea->setOpensAddress();
    m_bannerArea->showBanner(branding);

    setLink(m_link1Label, m_branding.link1Name, m_branding.link1Url);
    setLink(m_link2Label, m_branding.link2Name, m_branding.link2Url);
    if (branding.styleSheet)
        applyStyleSheet(*branding.styleSheet);
    fitToText(m_link1Label);
    fitToText(m_link2Label);
    if (!branding.icon.isNull())
        QApplication::setWindowIcon(branding.icon);
}

void MainWindow::setMainKeyword(const QByteArray& keyword)
{
    m_mainKeyword = keyword;
    m_statusBar->setMainKeyword(toDisplay(keyword));
    if (m_recoveryKeeper)
        m_recoveryKeeper->setMainKeyword(keyword);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    arrangeOnShow();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeOnResize();
}

void MainWindow::arrangeOnShow()
{
    // A skin may have changed the font since the window was built.
    fitButtons();
    m_bannerArea->centre();
    placeLink2();
    m_statusBar->fitTexts();
}

void MainWindow::fitButtons()
{
    panels::fitButtonRow(m_buttonBar);
    panels::fitButtonRow(m_bottomBar);
    // No control may be clipped: never smaller than the design, and wider
    // when a font or a language widens a row of buttons.
    int rowsEnd = 0;
    for (const QWidget* bar : {m_buttonBar, m_bottomBar})
        for (const QPushButton* b : bar->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            rowsEnd = qMax(rowsEnd, b->geometry().right() + 1);
    setMinimumSize(qMax(DesignSize.width(), rowsEnd + ButtonGap), DesignSize.height());
}

void MainWindow::arrangeOnResize()
{
    // The layout gives the panels their new size only when it is activated;
    // do that first so the centring reads the current banner area.
    if (layout())
        layout()->activate();
    m_bannerArea->centre();
    placeLink2();
    m_statusBar->fitTexts();
}

void MainWindow::placeLink2()
{
    // Right-aligned label kept at the bar's right edge (design: 13 pixels in).
    m_link2Label->adjustSize();
    m_link2Label->move(m_bottomBar->width() - 13 - m_link2Label->width(), 32);
}

void MainWindow::setStatusText(const QByteArray& text)
{
    m_runs->dropPendingAddress(); // a run's address waiting to be shown is older
    m_statusBar->setStatusText(toDisplay(text));
}

const QString& MainWindow::fullStatusText() const
{
    return m_statusBar->statusText();
}

// --- Drag and drop ---------------------------------------------------------

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // A run holds the rows where its loop expects them.
    // Always a copy: a move would let the file manager take the list away.
    if (currentRun() == Run::None && !KeywordFiles::droppedTextFile(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = KeywordFiles::droppedTextFile(event->mimeData());
    if (currentRun() != Run::None || path.isEmpty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Imported once the drop has returned: the import may ask questions,
    // and the program the file came from should not wait for the answers.
    QTimer::singleShot(0, this, [this, path] {
        if (currentRun() == Run::None)
            importKeywordList(path);
    });
}

void MainWindow::setItemCountText(const QByteArray& text)
{
    m_statusBar->setItemCountText(toDisplay(text));
}

void MainWindow::stepAsideFromFirstCopy()
{
    const QRect here = frameGeometry();
    QRect placed = here.translated(SecondCopyOffset, SecondCopyOffset);
    // A window the screen holds stays on it: to the screen's top left corner
    // when the step would push it over the edge.
    if (const QScreen* shownOn = screen()) {
        const QRect room = shownOn->availableGeometry();
        if (room.contains(here) && !room.contains(placed))
            placed.moveTopLeft(room.topLeft());
    }
    move(placed.topLeft());
}

} // namespace zanthe
