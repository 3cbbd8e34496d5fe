#include "app/MainWindow.h"

#include "app/RecoveryKeeper.h"
#include "app/Translations.h"

#include "Branding.h"
#include "Look.h"
#include "dialogs/DialogParts.h"
#include "dialogs/MessageBox.h"
#include "outside/BrandingConfig.h"
#include "research/CountRun.h"
#include "research/Endpoints.h"
#include "research/RunProgress.h"
#include "research/SuggestionRun.h"
#include "table/ByteText.h"
#include "table/KeywordTableModel.h"
#include "web/PageFetcher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QMovie>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace zanthe {

namespace {

// Free space each side of a bar button's caption, border included.
constexpr int CaptionClearance = 6;

// The window's design size, its smallest unless a font or a language widens
// the buttons; then it keeps at least a button gap right of the last one.
constexpr QSize DesignSize(833, 516);
constexpr int ButtonGap = 4;

constexpr const char* GatherDataCaption = QT_TRANSLATE_NOOP("zanthe::MainWindow", "Gather Data");
constexpr const char* GatherKeywordsCaption =
    QT_TRANSLATE_NOOP("zanthe::MainWindow", "Gather Keywords");
constexpr const char* StopCaption = QT_TRANSLATE_NOOP("zanthe::MainWindow", "Stop");
constexpr const char* MainKeywordPrefix = QT_TRANSLATE_NOOP("zanthe::MainWindow", "Main Keyword: ");

// How far a second copy's window opens from the first one's.
constexpr int SecondCopyOffset = 32;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left,
                        int width)
{
    QPushButton* b = dialogparts::button(parent, name, caption, left, 7, width, 20);
    b->setCursor(Qt::PointingHandCursor);
    // Where the design puts it; fitButtonRow widens from there.
    b->setProperty("designGeometry", b->geometry());
    return b;
}

// A row of placed buttons, left to right: each is as wide as the design says
// or as its caption needs, whichever is more, and the ones after it move
// along by what it grew, keeping the design's gaps.
void fitButtonRow(QWidget* bar)
{
    // Each design read once: a property is looked up by name.
    std::vector<std::pair<QRect, QPushButton*>> row;
    for (QPushButton* b : bar->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        row.emplace_back(b->property("designGeometry").toRect(), b);
    std::stable_sort(row.begin(), row.end(),
                     [](const auto& a, const auto& b) { return a.first.left() < b.first.left(); });
    int shift = 0;
    for (const auto& [design, b] : row) {
        b->ensurePolished();
        const int needed = b->fontMetrics().horizontalAdvance(b->text()) + 2 * CaptionClearance;
        const int width = qMax(design.width(), needed);
        b->setGeometry(design.left() + shift, design.top(), width, design.height());
        shift += width - design.width();
    }
}

QFrame* makePanel(QWidget* parent, const char* name, bool framed)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(framed ? QFrame::StyledPanel : QFrame::NoFrame);
    return f;
}

QLabel* makeStatusPanel(QWidget* parent, const char* name, const QString& text,
                        const QString& accessibleName)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAccessibleName(accessibleName);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

} // namespace

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

LinkLabel::LinkLabel(const QString& caption, QWidget* parent)
    : ClickLabel(caption, parent)
{
    setProperty("link", true);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    // The label opens its own address; an empty one opens nothing, nor one
    // that is no web address (the desktop could take it for an option or a
    // local file).
    connect(this, &ClickLabel::clicked, this, [this] {
        if (isWebAddress(m_address))
            QDesktopServices::openUrl(QUrl::fromEncoded(m_address));
    });
}

BannerPlacement centredBanner(int panelWidth, int panelHeight, int bannerWidth, int bannerHeight)
{
    return {panelWidth / 2 - bannerWidth / 2, panelHeight / 2 - bannerHeight / 2};
}

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("frmMain");
    buildWindow();
    applyStartState();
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

    // Button bar.
    m_buttonBar = makePanel(this, "bsSkinPanel1", false);
    m_buttonBar->setFixedHeight(33);
    m_mainKeywordButton = makeButton(m_buttonBar, "btnMainKeyword", tr("Main Keyword"), 7, 99);
    m_gatherKeywordsButton =
        makeButton(m_buttonBar, "btnGatherKeyword", tr(GatherKeywordsCaption), 109, 98);
    m_addKeywordsButton = makeButton(m_buttonBar, "btnAddKeyword", tr("Add Keywords"), 210, 99);
    m_gatherDataButton = makeButton(m_buttonBar, "btnGatherData", tr(GatherDataCaption), 312, 98);
    m_saveResultsButton = makeButton(m_buttonBar, "btnSaveResults", tr("Save Results"), 414, 98);
    m_helpButton = makeButton(m_buttonBar, "btnHelp", tr("Help"), 516, 98);
    m_checkUpdatesButton = makeButton(m_buttonBar, "btnUpdate", tr("Check Updates"), 618, 99);
    m_makeMoneyButton = makeButton(m_buttonBar, "btnMakeMoney", tr("Make Money"), 721, 98);
    // A click leaves the focus where it was (the table); Tab reaches them.
    for (QPushButton* b : m_buttonBar->findChildren<QPushButton*>())
        b->setFocusPolicy(Qt::TabFocus);
    column->addWidget(m_buttonBar);

    // Banner area: the two banners lie on top of each other.
    m_bannerArea = makePanel(this, "panBanner", true);
    m_bannerArea->setFixedHeight(65);
    m_stillBanner = new ClickLabel(m_bannerArea);
    m_stillBanner->setObjectName("imgBanner");
    m_stillBanner->setGeometry(144, -8, 105, 105);
    m_animatedBanner = new ClickLabel(m_bannerArea);
    m_animatedBanner->setObjectName("gifBanner");
    m_animatedBanner->setGeometry(280, 0, 98, 140);
    column->addWidget(m_bannerArea);

    // Table area.
    m_tableArea = makePanel(this, "bsSkinPanel3", false);
    auto* tableLayout = new QVBoxLayout(m_tableArea);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new KeywordTableModel(this);
    m_model->setCountLocale(Translations::numberLocale());
    m_table = new KeywordTableView(m_model, m_messages, m_tableArea);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &MainWindow::sortByColumn);
    connect(m_table, &KeywordTableView::sortRequested, this, &MainWindow::sortByColumn);
    connect(m_table, &KeywordTableView::searchRequested, this, &MainWindow::searchForKeyword);
    connect(m_table, &KeywordTableView::gatherDataRequested, this, &MainWindow::gatherDataFor);
    connect(m_table, &KeywordTableView::rowsDeleted, this,
            [this] { setItemCountText(itemsListedText(m_model->count())); });
    tableLayout->addWidget(m_table);
    column->addWidget(m_tableArea, 1);

    // Bottom bar.
    m_bottomBar = makePanel(this, "bsSkinPanel4", true);
    m_bottomBar->setFixedHeight(54);
    m_selectAllButton = makeButton(m_bottomBar, "bsSkinButton1", tr("Select All"), 9, 100);
    m_clearSelectionButton =
        makeButton(m_bottomBar, "bsSkinButton2", tr("Clear Selection"), 112, 100);
    m_deleteCheckedButton =
        makeButton(m_bottomBar, "bsSkinButton3", tr("Delete Selected"), 215, 100);
    // These act on check marks, the table's own keys and menu on the
    // highlight: the tooltips say which.
    m_selectAllButton->setToolTip(tr("Tick every row: a check mark on each"));
    m_clearSelectionButton->setToolTip(tr("Untick every row: no check mark left"));
    m_deleteCheckedButton->setToolTip(tr("Delete the ticked rows (those with a check mark)"));
    m_deleteAllButton = makeButton(m_bottomBar, "bsSkinButton4", tr("Delete All"), 319, 99);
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
    column->addWidget(m_bottomBar);

    // Status bar.
    m_statusBar = makePanel(this, "bsSkinStatusBar1", false);
    m_statusBar->setFixedHeight(17);
    auto* status = new QHBoxLayout(m_statusBar);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(0);
    m_statusText = makeStatusPanel(m_statusBar, "MainStatusPanel", QString(), tr("Status"));
    m_statusText->setMinimumWidth(1);
    m_mainKeywordText = makeStatusPanel(m_statusBar, "bsSkinStatusPanel1", tr(MainKeywordPrefix),
                                        tr("Main keyword"));
    m_mainKeywordText->setFixedWidth(160);
    m_itemCountText =
        makeStatusPanel(m_statusBar, "SecondStatusPanel",
                        KeywordTableModel::tr(InitialItemCountText), tr("Item count"));
    // 82 at the design font; wider when this font needs it for six digits.
    m_itemCountText->setFixedWidth(qMax(
        82,
        m_itemCountText->fontMetrics().horizontalAdvance(toDisplay(itemsListedText(999999))) + 8));
    m_gauge = new QProgressBar(m_statusBar);
    m_gauge->setObjectName("MainGauge");
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(true);
    m_gauge->setFormat("%p%");
    m_gauge->setFixedWidth(130);
    m_gauge->setAccessibleName(tr("Page download progress"));
    status->addWidget(m_statusText, 1);
    status->addWidget(m_mainKeywordText);
    status->addWidget(m_itemCountText);
    status->addWidget(m_gauge);
    column->addWidget(m_statusBar);

    connect(m_mainKeywordButton, &QPushButton::clicked, this, &MainWindow::enterMainKeyword);
    // A run button's click is decided by when it began (RunGuard).
    for (auto [button, run] : {std::pair{m_gatherKeywordsButton, Run::Suggestions},
                               std::pair{m_gatherDataButton, Run::Counts}}) {
        connect(button, &QPushButton::pressed, this, [this, run] { m_runs.buttonPressed(run); });
        connect(button, &QPushButton::clicked, this, [this, run] { runButtonClicked(run); });
    }
    connect(m_addKeywordsButton, &QPushButton::clicked, this, &MainWindow::addKeywords);
    connect(m_saveResultsButton, &QPushButton::clicked, this, &MainWindow::saveResults);
    connect(m_helpButton, &QPushButton::clicked, this, &MainWindow::openHelp);
    connect(m_checkUpdatesButton, &QPushButton::clicked, this, &MainWindow::checkUpdates);
    connect(m_makeMoneyButton, &QPushButton::clicked, this, &MainWindow::openMakeMoney);
    connect(m_selectAllButton, &QPushButton::clicked, this, &MainWindow::tickAll);
    connect(m_clearSelectionButton, &QPushButton::clicked, this, &MainWindow::untickAll);
    connect(m_deleteCheckedButton, &QPushButton::clicked, this, &MainWindow::deleteChecked);
    connect(m_deleteAllButton, &QPushButton::clicked, this, &MainWindow::deleteAll);
    connect(m_stillBanner, &ClickLabel::clicked, this, &MainWindow::openBannerAddress);
    connect(m_animatedBanner, &ClickLabel::clicked, this, &MainWindow::openBannerAddress);

    createFetcher();
    loadServices();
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
    bindKeys();
    fitButtons();
    setAcceptDrops(true);

    resize(DesignSize);
    dialogparts::centreOnScreen(this);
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
    connect(stop, &QShortcut::activated, this, [this] { stopRun(currentRun()); });
}

void MainWindow::applyStartState()
{
    m_animatedBanner->setGeometry(m_stillBanner->x(), m_stillBanner->y(), m_stillBanner->width(),
                                  m_stillBanner->height());
    m_sortColumn = -1;
    m_sortAscending = true;
    applyBranding(readWindowBranding(windowTitle(), width()));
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
    if (!m_branding.bannerUrl.isEmpty()) {
        m_stillBanner->setCursor(Qt::PointingHandCursor);
        m_animatedBanner->setCursor(Qt::PointingHandCursor);
    }

    if (branding.animatedBanner) {
        QMovie* movie = branding.animatedBanner.release();
        movie->setParent(this);
        const QSize size = movie->currentImage().size();
        m_animatedBanner->show();
        m_stillBanner->hide();
        m_animatedBanner->setMovie(movie);
        m_animatedBanner->resize(size);
        movie->start();
        m_bannerArea->setFixedHeight(bannerPanelHeight(size.height()));
    } else if (!branding.stillBanner.isNull()) {
        m_animatedBanner->hide();
        m_stillBanner->show();
        m_stillBanner->setPixmap(QPixmap::fromImage(branding.stillBanner));
        m_stillBanner->resize(branding.stillBanner.size());
        m_bannerArea->setFixedHeight(bannerPanelHeight(branding.stillBanner.height()));
    } else {
        // A banner that is missing or cannot be read hides the panel, quietly.
        m_bannerArea->hide();
    }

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
    elideMainKeywordText();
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
    centreBanners();
    placeLink2();
    elideStatusText();
    elideMainKeywordText();
}

void MainWindow::fitButtons()
{
    fitButtonRow(m_buttonBar);
    fitButtonRow(m_bottomBar);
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
    centreBanners();
    placeLink2();
    elideStatusText();
    elideMainKeywordText();
}

void MainWindow::centreBanners()
{
    const BannerPlacement img = centredBanner(m_bannerArea->width(), m_bannerArea->height(),
                                              m_stillBanner->width(), m_stillBanner->height());
    m_stillBanner->move(img.left, img.top);
    const BannerPlacement gif =
        centredBanner(m_bannerArea->width(), m_bannerArea->height(), m_animatedBanner->width(),
                      m_animatedBanner->height());
    m_animatedBanner->move(gif.left, gif.top);
}

void MainWindow::placeLink2()
{
    // Right-aligned label kept at the bar's right edge (design: 13 pixels in).
    m_link2Label->adjustSize();
    m_link2Label->move(m_bottomBar->width() - 13 - m_link2Label->width(), 32);
}

void MainWindow::setStatusText(const QByteArray& text)
{
    m_runAddressSoon.reset(); // a run's address waiting to be shown is older
    m_statusFullText = toDisplay(text);
    elideStatusText();
}

void MainWindow::elideStatusText()
{
    // A few pixels spare for the style's own padding inside the panel.
    const int room = m_statusText->contentsRect().width() - 2 * m_statusText->margin() - 6;
    // Before the window shows, the panel has no width of its own yet.
    const QString shown =
        m_statusText->isVisible()
            ? m_statusText->fontMetrics().elidedText(m_statusFullText, Qt::ElideMiddle, room)
            : m_statusFullText;
    m_statusText->setText(shown);
    // Only the tooltip eliding put there is eliding's to change.
    const QString tip = shown == m_statusFullText ? QString() : m_statusFullText;
    const QString current = m_statusText->toolTip();
    if (current.isEmpty() || current == m_statusElisionTip) {
        m_statusText->setToolTip(tip);
        m_statusElisionTip = tip;
    }
}

void MainWindow::elideMainKeywordText()
{
    const QString text = tr(MainKeywordPrefix) + toDisplay(m_mainKeyword);
    const int room =
        m_mainKeywordText->contentsRect().width() - 2 * m_mainKeywordText->margin() - 6;
    const QString shown =
        m_mainKeywordText->isVisible()
            ? m_mainKeywordText->fontMetrics().elidedText(text, Qt::ElideRight, room)
            : text;
    m_mainKeywordText->setText(shown);
    m_mainKeywordText->setToolTip(shown == text ? QString() : text);
}

void MainWindow::showRunProgress(const QString& progress)
{
    m_runProgressSoon.reset(); // a run's progress waiting to be shown is older
    setWindowTitle(runTitle(progress, m_runCaption));
}

// --- Drag and drop ---------------------------------------------------------

namespace {

// The one local text file among the dropped items; empty for anything else.
QString droppedTextFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isFile())
        return {};
    if (!QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("text/plain")))
        return {};
    return path;
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // A run holds the rows where its loop expects them.
    // Always a copy: a move would let the file manager take the list away.
    if (currentRun() == Run::None && !droppedTextFile(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = droppedTextFile(event->mimeData());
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
    m_itemCountText->setText(toDisplay(text));
}

// --- Table buttons -------------------------------------------------------

void MainWindow::tickAll()
{
    m_model->setAllChecked(true);
}

void MainWindow::untickAll()
{
    m_model->setAllChecked(false);
}

void MainWindow::deleteChecked()
{
    const int answer =
        m_messages->showMessage(tr("Are you sure do you want to delete the selected keywords?"),
                                MessageBox::Kind::Information, MessageBox::Buttons::OkCancel);
    if (answer == MessageBox::ResultOk)
        m_model->removeChecked();
    setItemCountText(itemsListedText(m_model->count()));
}

void MainWindow::deleteAll()
{
    const int answer =
        m_messages->showMessage(tr("Are you sure do you want to delete all?"),
                                MessageBox::Kind::Information, MessageBox::Buttons::OkCancel);
    if (answer == MessageBox::ResultOk)
        m_model->clear();
    setItemCountText(itemsListedText(m_model->count()));
}

// --- Run guards ----------------------------------------------------------

void MainWindow::stopFetching()
{
    m_runs.requestStop();
    // A run ends at once, its end handled before this returns.
    if (m_countRun)
        m_countRun->stop();
    if (m_suggestionRun)
        m_suggestionRun->stop();
}

void MainWindow::runButtonClicked(Run run)
{
    // A click that began on Stop, or just after the button stopped reading
    // Stop, was aimed at the run that has ended since: it starts nothing.
    if (!m_runs.stoppable(run) && !m_runs.clickMayStart(run))
        return;
    if (run == Run::Counts)
        gatherData();
    else
        gatherKeywords();
}

bool MainWindow::stopRun(Run run)
{
    if (!m_runs.stoppable(run))
        return false;
    m_runs.stopShownEnded(run);
    // Every transfer and wait of the run is dropped: it ends now.
    stopFetching();
    if (currentRun() == run) {
        // Not ended yet (its end is on the way): the Stop is used up.
        QPushButton* button = run == Run::Counts ? m_gatherDataButton : m_gatherKeywordsButton;
        if (run == Run::Counts)
            showGatherDataRunning(false);
        else
            showGatherKeywordsRunning(false);
        button->setEnabled(false);
    }
    return true;
}

void MainWindow::showGatherDataRunning(bool running)
{
    m_gatherDataButton->setText(tr(running ? StopCaption : GatherDataCaption));
    m_gatherDataButton->setAccessibleName(m_gatherDataButton->text());
    // The style sheet colours the button while a count run is under way.
    m_gatherDataButton->setProperty("running", running);
    m_gatherDataButton->style()->unpolish(m_gatherDataButton);
    m_gatherDataButton->style()->polish(m_gatherDataButton);
}

void MainWindow::showGatherKeywordsRunning(bool running)
{
    m_gatherKeywordsButton->setText(tr(running ? StopCaption : GatherKeywordsCaption));
    m_gatherKeywordsButton->setAccessibleName(m_gatherKeywordsButton->text());
}

void MainWindow::beginRun(Run run)
{
    m_runs.begin(run);
    if (run == Run::Counts)
        showGatherDataRunning(true);
    if (run == Run::Suggestions)
        showGatherKeywordsRunning(true);
    // Rows must stay where the run writes its results, and only one run
    // goes at a time. Save Results stays: it writes the table as it stands
    // and the run goes on.
    for (QPushButton* b : {m_mainKeywordButton, m_gatherKeywordsButton, m_addKeywordsButton,
                           m_checkUpdatesButton, m_deleteCheckedButton, m_deleteAllButton})
        b->setEnabled(false);
    m_gatherDataButton->setEnabled(run == Run::Counts);
    // Each run's own button is its Stop button.
    m_gatherKeywordsButton->setEnabled(run == Run::Suggestions);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->setRowsLocked(true);
    m_runCaption = windowTitle();
    m_runClock.start();
}

void MainWindow::endRun()
{
    // The run's last progress is shown; an address it asked is not, the
    // run's end having said what came of it.
    m_runAddressSoon.reset();
    showRunDisplayNow();
    if (currentRun() != Run::None)
        m_runs.stopShownEnded(currentRun());
    m_runs.end();
    showGatherDataRunning(false);
    showGatherKeywordsRunning(false);
    for (QPushButton* b : {m_mainKeywordButton, m_addKeywordsButton, m_saveResultsButton,
                           m_checkUpdatesButton, m_deleteCheckedButton, m_deleteAllButton})
        b->setEnabled(true);
    // The run buttons come back once the events already queued are handled:
    // a Stop click made while the button still said Stop must not start a
    // new run when it arrives after the end.
    m_gatherDataButton->setEnabled(false);
    m_gatherKeywordsButton->setEnabled(false);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (currentRun() != Run::None)
                return;
            m_gatherDataButton->setEnabled(true);
            m_gatherKeywordsButton->setEnabled(true);
        },
        Qt::QueuedConnection);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->setRowsLocked(false);
    if (!m_runCaption.isEmpty())
        setWindowTitle(m_runCaption);
    m_runCaption.clear();
    // A close asked for during the run (closeEvent) happens once it has returned.
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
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
