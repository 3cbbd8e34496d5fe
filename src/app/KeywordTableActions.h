#pragma once

#include "research/Endpoints.h"
#include "research/ServicesConfig.h"

#include <QObject>

namespace zanthe {

class BackgroundSort;
class KeywordTableModel;
class LongWorkDisplay;
class KeywordTableView;
class MessageBox;

// What the bottom bar's buttons and the table's header and menu do to the
// whole table: tick or untick every row, delete the ticked rows or all of
// them, sort by a column, search an engine for one row's keyword. The view
// handles the highlighted rows itself (KeywordTableView); the window owns
// this and connects its buttons and the view's requests here.
class KeywordTableActions final : public QObject {
    Q_OBJECT
public:
    // endpoints, services: the window's own, read at each search.
    // longWork: shows a sort on its thread.
    KeywordTableActions(KeywordTableView* view, KeywordTableModel* model, MessageBox* messages,
                        LongWorkDisplay* longWork, const Endpoints& endpoints,
                        const ServicesConfig& services, QObject* parent = nullptr);

    // The column the table was last sorted by (-1: none yet) and its direction.
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    // Tables of at least this many rows sort on a thread of their own while
    // the window answers: a million rows take over half a second. Tests
    // set it lower.
    static constexpr int DefaultBackgroundSortRows = 100000;
    void setBackgroundSortRows(int rows) { m_backgroundSortRows = rows; }
    bool isSorting() const;
    // Stops a sort going on its thread (Esc); false when none was.
    bool stopSorting();

    // Whether the last Gather Data counted broad matches (exact phrase until
    // one ran); the row menu's searches ask the same way.
    bool broadSearch() const { return m_broadSearch; }
    void setBroadSearch(bool broad) { m_broadSearch = broad; }

public slots:
    void tickAll();
    void untickAll();
    void deleteChecked();
    void deleteAll();
    // A click on the column's header: sorts by it; the same column again
    // turns the order round.
    void sortByColumn(int column);
    // The engine's results page for one row's keyword.
    void searchForKeyword(int engineIndex, int row);

signals:
    // Delete Selected or Delete All was answered, yes or no.
    void deleteAnswered();

private:
    void sortEnded(bool applied);

    KeywordTableView* m_view;
    KeywordTableModel* m_model;
    MessageBox* m_messages;
    LongWorkDisplay* m_longWork;
    const Endpoints& m_endpoints;
    const ServicesConfig& m_services;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_broadSearch = false;
    BackgroundSort* m_sort;
    int m_backgroundSortRows = DefaultBackgroundSortRows;
    // The order the table had before the sort on its thread began: a
    // stopped sort leaves the table, and so the header's arrow, there.
    int m_sortedColumn = -1;
    bool m_sortedAscending = true;
};

} // namespace zanthe
