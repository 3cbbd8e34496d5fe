#include "app/Panels.h"

#include "dialogs/DialogParts.h"

#include <QFrame>
#include <QPushButton>

#include <algorithm>

namespace zanthe::panels {

namespace {

// Free space each side of a bar button's caption, border included.
constexpr int CaptionClearance = 6;

} // namespace

QFrame* panel(QWidget* parent, const char* name, bool framed)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(framed ? QFrame::StyledPanel : QFrame::NoFrame);
    return f;
}

QPushButton* barButton(QWidget* parent, const char* name, const QString& caption, int left,
                       int width)
{
    QPushButton* b = dialogparts::button(parent, name, caption, left, 7, width, 20);
    b->setCursor(Qt::PointingHandCursor);
    // Where the design puts it; fitButtonRow widens from there.
    b->setProperty("designGeometry", b->geometry());
    return b;
}

void fitButtonRow(QWidget* bar)
{
    QList<QPushButton*> row = bar->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    std::sort(row.begin(), row.end(), [](QPushButton* a, QPushButton* b) {
        return a->property("designGeometry").toRect().left() <
               b->property("designGeometry").toRect().left();
    });
    int shift = 0;
    for (QPushButton* b : row) {
        const QRect design = b->property("designGeometry").toRect();
        b->ensurePolished();
        const int needed = b->fontMetrics().horizontalAdvance(b->text()) + 2 * CaptionClearance;
        const int width = qMax(design.width(), needed);
        b->setGeometry(design.left() + shift, design.top(), width, design.height());
        shift += width - design.width();
    }
}

} // namespace zanthe::panels
