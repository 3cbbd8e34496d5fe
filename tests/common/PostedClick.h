#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace zanthe::test {

// A click that waits in the event queue like one the user made meanwhile,
// so it arrives while a run pumps events rather than at once.
inline void postClick(QWidget* widget)
{
    const QPointF at(5, 5);
    const QPointF global = widget->mapToGlobal(at);
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace zanthe::test
