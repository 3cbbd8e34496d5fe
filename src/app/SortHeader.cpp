/*
 * The keyword table's horizontal header, which keeps its size hint between calls and draws its own
 * sort arrow. sizeHint compares a snapshot from measured() with the snapshot taken when the hint
 * was last computed, and reuses the hint while the two match. setModel, event and the model's
 * column and header signals clear the hint through dropSizeHint, so the next call measures again.
 * initStyleOptionForIndex fills each section's style option from the model's header data and the
 * section's place among shown sections. paintSection draws the styled section and then paints the
 * arrow over it.
 */
#include "SortHeader.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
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
    // Every hidden flag is recorded, and the array is sized to count(), so adding, removing,
    // hiding or showing a section changes the snapshot.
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
    // An invalid hint means it was dropped; it is measured again by the base class whenever it was
    // dropped or the snapshot differs.
    if (!m_hint.isValid() || !(now == m_hintFrom)) {
        m_hint = QHeaderView::sizeHint();
        m_hintFrom = std::move(now);
    }
    return m_hint;
}

void SortHeader::setModel(QAbstractItemModel* model)
{
    // The same model again keeps both the connections and the hint.
    if (model == this->model())
        return;
    // The old model's signals must stop dropping this header's hint.
    for (const QMetaObject::Connection& c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    dropSizeHint();
    QHeaderView::setModel(model);
    if (!model)
        return;
    // Each signal that can change captions or columns clears the hint; the connections are kept so
    // the next setModel can cut them.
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
        // The base handler still runs after the hint is dropped.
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

void SortHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    // Nothing is filled without an option or a model.
    if (!option || !model())
        return;
    QStyleOptionHeader& opt = *option;
    if (window()->isActiveWindow())
        opt.state |= QStyle::State_Active;
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder
                                ? QStyleOptionHeader::SortDown
                                : QStyleOptionHeader::SortUp;
    const auto header = [&](int role) {
        return model()->headerData(logicalIndex, orientation(), role);
    };
    opt.section = logicalIndex;
    const QVariant alignment = header(Qt::TextAlignmentRole);
    opt.textAlignment = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : defaultAlignment();
    opt.iconAlignment = Qt::AlignVCenter;
    opt.text = header(Qt::DisplayRole).toString();
    const QVariant decoration = header(Qt::DecorationRole);
    opt.icon = qvariant_cast<QIcon>(decoration);
    // The decoration may hold an icon or a pixmap; the pixmap is tried only when no icon came out.
    if (opt.icon.isNull())
        opt.icon = qvariant_cast<QPixmap>(decoration);
    if (const QVariant font = header(Qt::FontRole); font.isValid() && font.canConvert<QFont>())
        opt.fontMetrics = QFontMetrics(qvariant_cast<QFont>(font));
    if (auto* withElision = qstyleoption_cast<QStyleOptionHeaderV2*>(option))
        withElision->textElideMode = textElideMode();
    if (const QVariant brush = header(Qt::ForegroundRole); brush.canConvert<QBrush>())
        opt.palette.setBrush(QPalette::ButtonText, qvariant_cast<QBrush>(brush));
    if (const QVariant brush = header(Qt::BackgroundRole); brush.canConvert<QBrush>()) {
        opt.palette.setBrush(QPalette::Button, qvariant_cast<QBrush>(brush));
        opt.palette.setBrush(QPalette::Window, qvariant_cast<QBrush>(brush));
    }
    // Where the section stands among those shown.
    const int visual = visualIndex(logicalIndex);
    const auto shownAt = [this](int v) { return !isSectionHidden(this->logicalIndex(v)); };
    bool first = true, last = true;
    // first stays true only while every earlier visual section is hidden. With section 0 hidden
    // and sections 1 and 2 shown, visual 1 is first but not last, so it becomes Beginning.
    for (int v = visual - 1; first && v >= 0; --v)
        first = !shownAt(v);
    for (int v = visual + 1; last && v < count(); ++v)
        last = !shownAt(v);
    // In a right-to-left horizontal header the first visual section sits at the right, so
    // Beginning and End swap.
    const bool reversed = orientation() == Qt::Horizontal && isRightToLeft();
    if (first && last)
        opt.position = QStyleOptionHeader::OnlyOneSection;
    else if (first)
        opt.position = reversed ? QStyleOptionHeader::End : QStyleOptionHeader::Beginning;
    else if (last)
        opt.position = reversed ? QStyleOptionHeader::Beginning : QStyleOptionHeader::End;
    else
        opt.position = QStyleOptionHeader::Middle;
    opt.orientation = orientation();
    // Neighbours' selection is never worked out, so the position is always NotAdjacent.
    opt.selectedPosition = QStyleOptionHeader::NotAdjacent;
}

void SortHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The styled section leaves the painter clipped to nothing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    // Only the section the table is sorted by gets an arrow.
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
    // RowCount / 2 is 2, so the five rows run from two pixels above the vertical centre to two
    // below it.
    const int top = rect.center().y() - RowCount / 2;
    const bool down = sortIndicatorOrder() == Qt::DescendingOrder;
    for (int i = 0; i < RowCount; ++i) {
        // Descending reads the widths 7, 7, 5, 3, 3 from the top, wide end up, so it points down;
        // ascending reads 3, 3, 5, 7, 7 and points up.
        const int width = Rows[down ? i : RowCount - 1 - i];
        // width / 2 rounds down, so a width of 7 spans centre-3 to centre+3 and a width of 3 spans
        // centre-1 to centre+1, keeping the rows symmetric.
        painter->fillRect(centre - width / 2, top + i, width, 1, color);
    }
}

} // namespace zanthe
