#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// A dialog that cannot fit the screen's available area `room` at its
// smallest size, its frame included (a fixed-size window on an 800x600 or
// 1024x600 screen), has its content moved into a scroll area, unsqueezed,
// and takes the size of that area where its content is bigger: every
// control stays within reach, and the view follows the focus. A dialog that
// fits is left as it is. `frame` is the window manager's frame, or the one
// it is expected to draw (that of the window under the dialog), null while
// neither is known: a caller that learns the frame later calls again.
void ScrollIfTooBig(QWidget* window, const QRect& room, const QMargins& frame);

// The scroll area's object name.
constexpr const char* kWindowScrollName = "windowScroll";
