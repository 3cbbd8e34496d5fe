#pragma once

#include <QBitArray>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QList>
#include <QStyle>

namespace zanthe {

// The keyword table's column header. It draws its sort arrow itself: the
// style sheet styles the sections, and a styled section shows no arrow of the
// platform style's, while an arrow picture named in the style sheet would
// have Qt load every image plugin at start to read it. Its colour comes from
// the style sheet too (qproperty-sortArrowColor), so a skin can change it.
class SortHeader final : public QHeaderView {
    Q_OBJECT
    Q_PROPERTY(QColor sortArrowColor READ sortArrowColor WRITE setSortArrowColor)
public:
    explicit SortHeader(QWidget* parent = nullptr);

    QColor sortArrowColor() const { return m_arrowColor; }
    void setSortArrowColor(const QColor& color);

    // Qt measures every section's caption again after any section is
    // resized, which the table does as it fits its columns to the window
    // (six times before the window is first painted); the hint depends
    // only on what is measured, so it is kept while that stays the same.
    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

protected:
    bool event(QEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    // Qt's own also works out whether the neighbouring sections are
    // selected, and finds that by asking every row of both neighbours: a
    // header click selects a column and Ctrl+A all of them, half a second of
    // painting at ten million rows. The window's style draws a section the
    // same in every state, so that part, and hover and press, are left out.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

private:
    // What the captions are measured with, besides the model's header data
    // (whose changes drop the hint).
    struct Measured {
        const QStyle* style = nullptr;
        QFont font;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool sortIndicator = false;
        QBitArray hidden; // one bit per section
        bool operator==(const Measured&) const = default;
    };
    Measured measured() const;
    void dropSizeHint() { m_hint = QSize(); }

    QColor m_arrowColor;  // invalid: the palette's button text
    mutable QSize m_hint; // invalid: to be measured
    mutable Measured m_hintFrom;
    QList<QMetaObject::Connection> m_modelConnections;
};

} // namespace zanthe
