#pragma once

#include <QByteArray>
#include <QObject>

namespace zanthe {

class KeywordTableModel;
class KeywordTableView;

// The keyword table's column widths: the design's at start; the No column
// as wide as its longest number needs, measured as rows come, change or go;
// the Keywords column taking the room the others leave in the view, never
// narrower than the design or than the user last dragged it.
class KeywordTableColumns final : public QObject {
public:
    // A child of `view`, which calls fitKeywordsColumn when it is resized.
    KeywordTableColumns(KeywordTableView* view, KeywordTableModel* model);

    void fitKeywordsColumn();

private:
    // Widths for columns not sized before (all, the first time).
    void sizeNewColumns();
    void noteCaptions(int first, int last);
    void measureAllCaptions();
    void fitNumberColumn();

    KeywordTableView* m_view;
    KeywordTableModel* m_model;
    // The longest number in the No column, which that column must show whole.
    QByteArray m_longestCaption;
    bool m_measurePending = false;
    // The Keywords column never gets narrower than this when the window
    // shrinks; a drag on its edge sets it.
    int m_keywordsMinWidth = 0;
    int m_sizedColumns = 0;
    bool m_fitting = false;
};

} // namespace zanthe
