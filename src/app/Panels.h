#pragma once

#include <QString>

class QFrame;
class QPushButton;
class QWidget;

namespace zanthe::panels {

// A region of the main window: a frame the style sheet knows by name.
QFrame* panel(QWidget* parent, const char* name, bool framed);

// A button of the button bar or the bottom bar, where the design puts it;
// fitButtonRow widens it from there.
QPushButton* barButton(QWidget* parent, const char* name, const QString& caption, int left,
                       int width);

// A row of placed buttons, left to right: each is as wide as the design says
// or as its caption needs, whichever is more, and the ones after it move
// along by what it grew, keeping the design's gaps.
void fitButtonRow(QWidget* bar);

} // namespace zanthe::panels
