#pragma once

#include "research/Endpoints.h"
#include "research/ServicesConfig.h"

#include <QtGlobal>

class QPushButton;

namespace zanthe {

class KeywordTableActions;
class KeywordTableModel;
class KeywordTableView;
class MainWindow;
class MessageBox;
class PageFetcher;
class StatusBar;

// The run buttons' captions, the window's texts.
inline constexpr const char* GatherDataCaption =
    QT_TRANSLATE_NOOP("zanthe::MainWindow", "Gather Data");
inline constexpr const char* GatherKeywordsCaption =
    QT_TRANSLATE_NOOP("zanthe::MainWindow", "Gather Keywords");

// What the runs work with and show themselves on: the window's.
struct RunParts {
    // Its title, its status and item count texts, its main keyword and
    // services; closed after a run when a close came during it.
    MainWindow* window = nullptr;
    const Endpoints* endpoints = nullptr;
    const ServicesConfig* services = nullptr;
    KeywordTableModel* model = nullptr;
    KeywordTableView* table = nullptr;
    KeywordTableActions* tableActions = nullptr;
    // Holds the session (connections, cookies, proxy, user agent) the runs
    // share and the limits of their fetches.
    PageFetcher* fetcher = nullptr;
    MessageBox* messages = nullptr;
    StatusBar* statusBar = nullptr;
    QPushButton* mainKeywordButton = nullptr;
    QPushButton* gatherKeywordsButton = nullptr;
    QPushButton* addKeywordsButton = nullptr;
    QPushButton* gatherDataButton = nullptr;
    QPushButton* saveResultsButton = nullptr;
    QPushButton* checkUpdatesButton = nullptr;
    QPushButton* deleteCheckedButton = nullptr;
    QPushButton* deleteAllButton = nullptr;
};

} // namespace zanthe
