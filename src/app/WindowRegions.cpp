// The main window's regions: built top to bottom, fitted, branded.
#include "app/WindowRegions.h"

#include "app/BannerArea.h"
#include "app/Branding.h"
#include "app/ClickLabel.h"
#include "app/KeywordTableActions.h"
#include "app/KeywordTableView.h"
#include "app/LongWorkDisplay.h"
#include "app/Look.h"
#include "app/Panels.h"
#include "app/RunParts.h"
#include "app/StatusBar.h"

#include "app/Translations.h"
#include "table/ByteText.h"
#include "table/KeywordTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace zanthe {

using panels::barButton;

namespace {

// Right of the last button the window keeps at least this much.
constexpr int ButtonGap = 4;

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

WindowRegions::WindowRegions(QWidget* window, MessageBox* messages, const Endpoints& endpoints,
                             const ServicesConfig& services)
    : m_window(window)
{
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The window may be made as small as the user likes.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->addWidget(buildButtonBar());
    bannerArea = new BannerArea(window);
    column->addWidget(bannerArea);
    // Made first, placed last: the table's long work reports on it.
    statusBar = new StatusBar(window);
    longWork = new LongWorkDisplay(statusBar, window);
    column->addWidget(buildTableArea(messages, endpoints, services), 1);
    column->addWidget(buildBottomBar());
    column->addWidget(statusBar);
}

QWidget* WindowRegions::buildButtonBar()
{
    buttonBar = panels::panel(m_window, "bsSkinPanel1", false);
    buttonBar->setFixedHeight(33);
    mainKeywordButton = barButton(buttonBar, "btnMainKeyword", tr("Main Keyword"), 7, 99);
    gatherKeywordsButton =
        barButton(buttonBar, "btnGatherKeyword", tr(GatherKeywordsCaption), 109, 98);
    addKeywordsButton = barButton(buttonBar, "btnAddKeyword", tr("Add Keywords"), 210, 99);
    gatherDataButton = barButton(buttonBar, "btnGatherData", tr(GatherDataCaption), 312, 98);
    saveResultsButton = barButton(buttonBar, "btnSaveResults", tr("Save Results"), 414, 98);
    helpButton = barButton(buttonBar, "btnHelp", tr("Help"), 516, 98);
    checkUpdatesButton = barButton(buttonBar, "btnUpdate", tr("Check Updates"), 618, 99);
    makeMoneyButton = barButton(buttonBar, "btnMakeMoney", tr("Make Money"), 721, 98);
    // A click leaves the focus where it was (the table); Tab reaches them.
    for (QPushButton* b : buttonBar->findChildren<QPushButton*>())
        b->setFocusPolicy(Qt::TabFocus);
    return buttonBar;
}

QWidget* WindowRegions::buildTableArea(MessageBox* messages, const Endpoints& endpoints,
                                       const ServicesConfig& services)
{
    QFrame* area = panels::panel(m_window, "bsSkinPanel3", false);
    auto* tableLayout = new QVBoxLayout(area);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    model = new KeywordTableModel(m_window);
    model->setCountLocale(Translations::numberLocale());
    table = new KeywordTableView(model, messages, area);
    tableActions =
        new KeywordTableActions(table, model, messages, longWork, endpoints, services, m_window);
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, tableActions,
                     &KeywordTableActions::sortByColumn);
    QObject::connect(table, &KeywordTableView::sortRequested, tableActions,
                     &KeywordTableActions::sortByColumn);
    QObject::connect(table, &KeywordTableView::searchRequested, tableActions,
                     &KeywordTableActions::searchForKeyword);
    // The item count after a delete, as the window's setItemCountText says it.
    const auto showCount = [this] {
        statusBar->setItemCountText(toDisplay(itemsListedText(model->count())));
    };
    QObject::connect(table, &KeywordTableView::rowsDeleted, m_window, showCount);
    QObject::connect(tableActions, &KeywordTableActions::deleteAnswered, m_window, showCount);
    tableLayout->addWidget(table);
    return area;
}

QWidget* WindowRegions::buildBottomBar()
{
    bottomBar = panels::panel(m_window, "bsSkinPanel4", true);
    bottomBar->setFixedHeight(54);
    selectAllButton = barButton(bottomBar, "bsSkinButton1", tr("Select All"), 9, 100);
    clearSelectionButton = barButton(bottomBar, "bsSkinButton2", tr("Clear Selection"), 112, 100);
    deleteCheckedButton = barButton(bottomBar, "bsSkinButton3", tr("Delete Selected"), 215, 100);
    // These act on check marks, the table's own keys and menu on the
    // highlight: the tooltips say which.
    selectAllButton->setToolTip(tr("Tick every row: a check mark on each"));
    clearSelectionButton->setToolTip(tr("Untick every row: no check mark left"));
    deleteCheckedButton->setToolTip(tr("Delete the ticked rows (those with a check mark)"));
    deleteAllButton = barButton(bottomBar, "bsSkinButton4", tr("Delete All"), 319, 99);
    link1Label = new LinkLabel("Google", bottomBar);
    link1Label->setObjectName("lblLink1URL");
    link1Label->setAddress("http://www.google.com/");
    link1Label->move(13, 32);
    link1Label->adjustSize();
    link2Label = new LinkLabel("Google", bottomBar);
    link2Label->setObjectName("lblLink2URL");
    link2Label->setAddress("http://www.google.com/");
    link2Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    link2Label->adjustSize();
    link2Label->move(781, 32);

    QObject::connect(selectAllButton, &QPushButton::clicked, tableActions,
                     &KeywordTableActions::tickAll);
    QObject::connect(clearSelectionButton, &QPushButton::clicked, tableActions,
                     &KeywordTableActions::untickAll);
    QObject::connect(deleteCheckedButton, &QPushButton::clicked, tableActions,
                     &KeywordTableActions::deleteChecked);
    QObject::connect(deleteAllButton, &QPushButton::clicked, tableActions,
                     &KeywordTableActions::deleteAll);
    return bottomBar;
}

void WindowRegions::addTo(RunParts& parts) const
{
    parts.model = model;
    parts.table = table;
    parts.tableActions = tableActions;
    parts.statusBar = statusBar;
    parts.mainKeywordButton = mainKeywordButton;
    parts.gatherKeywordsButton = gatherKeywordsButton;
    parts.addKeywordsButton = addKeywordsButton;
    parts.gatherDataButton = gatherDataButton;
    parts.saveResultsButton = saveResultsButton;
    parts.checkUpdatesButton = checkUpdatesButton;
    parts.deleteCheckedButton = deleteCheckedButton;
    parts.deleteAllButton = deleteAllButton;
}

void WindowRegions::bindKeys(const std::function<void()>& stop)
{
    const auto bind = [this](QPushButton* button, const QKeySequence& key) {
        auto* shortcut = new QShortcut(key, m_window);
        // Through the button: a disabled button ignores its key too, and a
        // run's button means Stop while its run is under way.
        QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
        button->setToolTip(
            tr("%1 (%2)").arg(button->text(), key.toString(QKeySequence::NativeText)));
    };
    bind(mainKeywordButton, QKeySequence(Qt::CTRL | Qt::Key_M));
    bind(gatherKeywordsButton, QKeySequence(Qt::CTRL | Qt::Key_G));
    bind(addKeywordsButton, QKeySequence(Qt::CTRL | Qt::Key_O));
    bind(gatherDataButton, QKeySequence(Qt::Key_F5));
    bind(saveResultsButton, QKeySequence(Qt::CTRL | Qt::Key_S));
    bind(helpButton, QKeySequence(Qt::Key_F1));
    const QString stopKey = QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText);
    for (QPushButton* runButton : {gatherKeywordsButton, gatherDataButton})
        runButton->setToolTip(
            tr("%1; during the run: Stop (%2)").arg(runButton->toolTip(), stopKey));

    auto* stopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), m_window);
    QObject::connect(stopShortcut, &QShortcut::activated, m_window, stop);
}

void WindowRegions::fitButtons()
{
    panels::fitButtonRow(buttonBar);
    panels::fitButtonRow(bottomBar);
    // Never smaller than the design, and wider when a font or a language
    // widens a row of buttons.
    int rowsEnd = 0;
    for (const QWidget* bar : {buttonBar, bottomBar})
        for (const QPushButton* b : bar->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            rowsEnd = qMax(rowsEnd, b->geometry().right() + 1);
    m_window->setMinimumSize(qMax(DesignSize.width(), rowsEnd + ButtonGap), DesignSize.height());
}

void WindowRegions::arrangeOnShow()
{
    // A skin may have changed the font since the window was built.
    fitButtons();
    bannerArea->centre();
    placeLink2();
    statusBar->fitTexts();
}

void WindowRegions::arrangeOnResize()
{
    // The layout gives the panels their new size only when it is activated;
    // do that first so the centring reads the current banner area.
    if (m_window->layout())
        m_window->layout()->activate();
    bannerArea->centre();
    placeLink2();
    statusBar->fitTexts();
}

void WindowRegions::placeLink2()
{
    // Right-aligned label kept at the bar's right edge (design: 13 pixels in).
    link2Label->adjustSize();
    link2Label->move(bottomBar->width() - 13 - link2Label->width(), 32);
}

void WindowRegions::showBranding(WindowBranding& branding)
{
    if (branding.styleSheet && !branding.found) {
        // Reading failed: the built-in look, nothing else.
        applyStyleSheet(*branding.styleSheet);
        return;
    }
    if (!branding.found)
        return;
    if (!branding.texts.bannerUrl.isEmpty())
        bannerArea->setOpensAddress();
    bannerArea->showBanner(branding);

    setLink(link1Label, branding.texts.link1Name, branding.texts.link1Url);
    setLink(link2Label, branding.texts.link2Name, branding.texts.link2Url);
    if (branding.styleSheet)
        applyStyleSheet(*branding.styleSheet);
    fitToText(link1Label);
    fitToText(link2Label);
    if (!branding.icon.isNull())
        QApplication::setWindowIcon(branding.icon);
}

} // namespace zanthe
