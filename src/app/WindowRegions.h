#pragma once

#include "research/Endpoints.h"
#include "research/ServicesConfig.h"

#include <QCoreApplication>
#include <QSize>

#include <functional>

class QFrame;
class QPushButton;
class QWidget;

namespace zanthe {

class BannerArea;
class KeywordTableActions;
class KeywordTableModel;
class KeywordTableView;
class LinkLabel;
class MessageBox;
class LongWorkDisplay;
class StatusBar;
struct RunParts;
struct WindowBranding;

// The main window's regions top to bottom, as the design places them: the
// button bar, the banner area, the table area (the keyword table, its model
// and the actions on the whole table), the bottom bar (the whole-table
// buttons, wired here, and the two links) and the status bar. It builds them
// into the window, keeps them fitted to their captions and to the window's
// size, and puts a branding's banner, links and look on them. The window
// connects the other buttons to what they do; the widgets belong to it.
class WindowRegions final {
    // Its texts are the window's, translated under its name.
    Q_DECLARE_TR_FUNCTIONS(zanthe::MainWindow)
public:
    // The window's design size, its smallest unless a font or a language
    // widens the buttons.
    static constexpr QSize DesignSize{833, 516};

    // endpoints, services: the window's own, which the row menu's searches
    // read (KeywordTableActions).
    WindowRegions(QWidget* window, MessageBox* messages, const Endpoints& endpoints,
                  const ServicesConfig& services);

    // Shortcuts for the bar's buttons and `stop` on Esc; tooltips and
    // accessible names that name them.
    void bindKeys(const std::function<void()>& stop);
    // The widgets the runs disable, relabel and show themselves on.
    void addTo(RunParts& parts) const;
    // No control may be clipped: the rows of buttons as wide as their
    // captions need, the window never narrower than they are.
    void fitButtons();
    void arrangeOnShow();
    void arrangeOnResize();
    // The banner, the links, the skin and the icon a branding brought
    // (readWindowBranding); the title and the texts are the window's.
    void showBranding(WindowBranding& branding);

    // Button bar.
    QFrame* buttonBar = nullptr;
    QPushButton* mainKeywordButton = nullptr;
    QPushButton* gatherKeywordsButton = nullptr;
    QPushButton* addKeywordsButton = nullptr;
    QPushButton* gatherDataButton = nullptr;
    QPushButton* saveResultsButton = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* checkUpdatesButton = nullptr;
    QPushButton* makeMoneyButton = nullptr;
    BannerArea* bannerArea = nullptr;
    // Table.
    KeywordTableView* table = nullptr;
    KeywordTableModel* model = nullptr;
    // What the bottom bar, the header and the menu do to the whole table.
    KeywordTableActions* tableActions = nullptr;
    // Bottom bar.
    QFrame* bottomBar = nullptr;
    QPushButton* selectAllButton = nullptr;
    QPushButton* clearSelectionButton = nullptr;
    QPushButton* deleteCheckedButton = nullptr;
    QPushButton* deleteAllButton = nullptr;
    LinkLabel* link1Label = nullptr;
    LinkLabel* link2Label = nullptr;
    StatusBar* statusBar = nullptr;
    // Sorts and saves on their own threads, on the status bar.
    LongWorkDisplay* longWork = nullptr;

private:
    QWidget* buildButtonBar();
    QWidget* buildTableArea(MessageBox* messages, const Endpoints& endpoints,
                            const ServicesConfig& services);
    QWidget* buildBottomBar();
    void placeLink2();

    QWidget* m_window;
};

} // namespace zanthe
