#include "SortHeader.h"

#include <QPainter>

#include <iterator>

namespace zanthe {

SortHeader::SortHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{}

void SortHeader::setSortArrowColor(const QColor& color)
{
    m_arrowColor = color;
    viewport()->update();
}

void SortHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The styled section leaves the painter clipped to nothing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (!isSortIndicatorShown() || logicalIndex != sortIndicatorSection())
        return;
    // In the room the style sheet keeps at the section's right, drawn row by
    // row so that it stays crisp at any size; ascending points up (smallest
    // at the top, as the desktop's file lists show it).
    static constexpr int Rows[] = {7, 7, 5, 3, 3};
    constexpr int RowCount = int(std::size(Rows));
    const QColor color =
        m_arrowColor.isValid() ? m_arrowColor : palette().color(QPalette::ButtonText);
    const int centre = rect.right() - 8;
    const int top = rect.center().y() - RowCount / 2;
    const bool down = sortIndicatorOrder() == Qt::DescendingOrder;
    for (int i = 0; i < RowCount; ++i) {
        const int width = Rows[down ? i : RowCount - 1 - i];
        painter->fillRect(centre - width / 2, top + i, width, 1, color);
    }
}

} // namespace zanthe
