#pragma once

#include <QColor>
#include <QHeaderView>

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

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QColor m_arrowColor; // invalid: the palette's button text
};

} // namespace zanthe
