#include "app/Panels.h"

#include "dialogs/DialogParts.h"

#include <QFrame>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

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
    // Each design read once: a property is looked up by name.
    std::vector<std::pair<QRect, QPushButton*>> row;
    for (QPushButton* b : bar->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        row.emplace_back(b->property("designGeometry").toRect(), b);
    std::stable_sort(row.begin(), row.end(),
                     [](const auto& a, const auto& b) { return a.first.left() < b.first.left(); });
    int shift = 0;
    for (const auto& [design, b] : row) {
        b->ensurePolished();
        const int needed = b->fontMetrics().horizontalAdvance(b->text()) + 2 * CaptionClearance;
        const int width = qMax(design.width(), needed);
        b->setGeometry(design.left() + shift, design.top(), width, design.height());
        shift += width - design.width();
    }
}

} // namespace zanthe::panels
