#include "SortHeader.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include <iterator>

namespace zanthe {

SortHeader::SortHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{}

SortHeader::Measured SortHeader::measured() const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    Measured now;
    now.style = style();
    now.font = font();
    now.state = option.state;
    now.direction = option.direction;
    now.sortIndicator = isSortIndicatorShown();
    now.hidden.resize(count());
    for (int i = 0; i < count(); ++i)
        now.hidden.setBit(i, isSectionHidden(i));
    return now;
}

QSize SortHeader::sizeHint() const
{
    Measured now = measured();
    if (!m_hint.isValid() || !(now == m_hintFrom)) {
        m_hint = QHeaderView::sizeHint();
        m_hintFrom = std::move(now);
    }
    return m_hint;
}

void SortHeader::setModel(QAbstractItemModel* model)
{
    if (model == this->model())
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    dropSizeHint();
    QHeaderView::setModel(model);
    if (!model)
        return;
    const auto drop = [this, model](auto signal) {
        m_modelConnections << connect(model, signal, this, &SortHeader::dropSizeHint);
    };
    drop(&QAbstractItemModel::headerDataChanged);
    drop(&QAbstractItemModel::modelReset);
    drop(&QAbstractItemModel::layoutChanged);
    drop(&QAbstractItemModel::columnsInserted);
    drop(&QAbstractItemModel::columnsRemoved);
    drop(&QAbstractItemModel::columnsMoved);
}

bool SortHeader::event(QEvent* event)
{
    // A style sheet set or changed (the same style may measure otherwise),
    // or captions in another language.
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::Polish:
    case QEvent::LanguageChange:
        dropSizeHint();
        break;
    default:
        break;
    }
    return QHeaderView::event(event);
}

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
