/*
 * Helpers that create a child widget, name it and place it at absolute coordinates, plus centring
 * a window on the primary screen and recognising either Enter key.
 */
#include "DialogParts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace zanthe::dialogparts {

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // The label's height comes from its own size hint, so callers give only left, top and width.
    l->setGeometry(left, top, width, l->sizeHint().height());
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(left, top, width, height);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top,
                    int width, int height)
{
    auto* b = new QPushButton(caption, parent);
    // Screen readers name a button by what it says.
    b->setAccessibleName(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(left, top, width, height);
    return b;
}

void centreOnScreen(QWidget* window)
{
    // Without a primary screen the window stays where it is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() -
                     QPoint(window->width() / 2, window->height() / 2));
}

bool isEnter(const QKeyEvent* key)
{
    // Return is the main keyboard key and Enter the keypad one; both count.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace zanthe::dialogparts
