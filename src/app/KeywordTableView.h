#pragma once

#include "research/Endpoints.h"
#include "table/ShownRows.h"

#include <QList>
#include <QTableView>

#include <vector>

class QAction;
class QMenu;

namespace zanthe {

class KeywordTableColumns;
class KeywordTableModel;
class MessageBox;

// The keyword table as the user handles it: highlighting rows, ticking them
// with Space, deleting them with Delete, copying them for a spreadsheet, the
// context menu, the sort arrow, and columns that fit their contents and the
// window (KeywordTableColumns). The rules it applies live in core
// (src/table/TableRows.h).
class KeywordTableView final : public QTableView {
    Q_OBJECT
public:
    // messages: the window's message box, for the questions it asks.
    KeywordTableView(KeywordTableModel* model, MessageBox* messages, QWidget* parent = nullptr);

    // While a run goes on the view deletes no row: sorting and filtering
    // move rows under a run, but only the run adds them.
    void setRowsLocked(bool locked) { m_rowsLocked = locked; }
    bool rowsLocked() const { return m_rowsLocked; }
    // The arrow on the column the table is sorted by.
    void showSortOrder(int column, bool ascending);

    // The rows shown: every row, or those a filter takes. The view's rows
    // are its rows; every action works on the table positions behind them.
    ShownRows* shownRows() const { return m_shown; }
    void setRowFilter(ShownRows::Predicate predicate) { m_shown->setFilter(std::move(predicate)); }

    // Table positions of the highlighted rows, ascending.
    std::vector<int> highlightedRows() const;

    // The context menu and its actions, null until the menu is first opened.
    QMenu* m_contextMenu = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_tickAction = nullptr;
    QAction* m_untickAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_removeDuplicatesAction = nullptr;
    QAction* m_gatherDataAction = nullptr;
    QAction* m_gatherVolumesAction = nullptr;
    QList<QAction*> m_searchActions; // one per engine column
    // "Sort by": one action per column, as a header click sorts.
    QMenu* m_sortMenu = nullptr;
    QList<QAction*> m_sortActions;

public slots:
    void copyHighlighted();
    void tickHighlighted();
    void untickHighlighted();
    // Ticks the highlighted rows, or unticks them when all are ticked already.
    void toggleHighlighted();
    void deleteHighlighted();
    void removeDuplicateKeywords();

signals:
    // "Sort by" this column from the menu: what a click on its header means.
    void sortRequested(int column);
    // Rows went through one of the view's own commands.
    void rowsDeleted();
    // "Search … for this keyword": engine 0, 1, 2 (Google, Yahoo, MSN) for
    // the keyword of this row. The window knows the engines' addresses.
    void searchRequested(int engineIndex, int row);
    // "Gather Data for the highlighted rows": these positions, ascending.
    void gatherDataRequested(const std::vector<int>& rows);
    // "Gather Volumes for the highlighted rows": these positions, ascending.
    void gatherVolumesRequested(const std::vector<int>& rows);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Measures the No column as the delegate paints it (initViewItemOption).
    friend class KeywordTableColumns;

    void buildContextMenu();
    void setHighlightedChecked(bool checked);
    void searchKeyword(int engineIndex);

    KeywordTableModel* m_model;
    ShownRows* m_shown;
    MessageBox* m_messages;
    bool m_rowsLocked = false;
    // The table position the context menu was opened on (-1: none).
    int m_menuRow = -1;
    // Column widths that fit the numbers and the view.
    KeywordTableColumns* m_columns = nullptr;
};

} // namespace zanthe
