#include "app/ClickLabel.h"

#include "web/PageFetcher.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace zanthe {

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

LinkLabel::LinkLabel(const QString& caption, QWidget* parent)
    : ClickLabel(caption, parent)
{
    setProperty("link", true);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    // The label opens its own address; an empty one opens nothing, nor one
    // that is no web address (the desktop could take it for an option or a
    // local file).
    connect(this, &ClickLabel::clicked, this, [this] {
        if (isWebAddress(m_address))
            QDesktopServices::openUrl(QUrl::fromEncoded(m_address));
    });
}

} // namespace zanthe
