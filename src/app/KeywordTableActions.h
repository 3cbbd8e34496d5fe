#pragma once

#include "research/Endpoints.h"
#include "research/ServicesConfig.h"

#include <QObject>

namespace zanthe {

class KeywordTableModel;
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
    KeywordTableActions(KeywordTableView* view, KeywordTableModel* model, MessageBox* messages,
                        const Endpoints& endpoints, const ServicesConfig& services,
                        QObject* parent = nullptr);

    // The column the table was last sorted by (-1: none yet) and its direction.
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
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
    KeywordTableView* m_view;
    KeywordTableModel* m_model;
    MessageBox* m_messages;
    const Endpoints& m_endpoints;
    const ServicesConfig& m_services;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_broadSearch = false;
};

} // namespace zanthe
