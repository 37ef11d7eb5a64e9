#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Behaviour every window of the program shares, installed once on the
// application: Enter presses the focused push button (as Space does);
// Ctrl+Tab and Ctrl+Shift+Tab turn a tabbed window's pages from any control;
// dialogs have no maximise or help button and are at least as wide as
// their title; a dialog opens at its settled size, centred on the window
// under it unless the program placed it, at the same place and size each
// time; every window stays within the screen's available area, its frame
// included, when it shows (once the window manager has framed it, however
// late) and whenever the program moves or grows it; date and time boxes
// read left to right in the regional format.
void InstallWindowBehaviour();
// Moves (and if need be shrinks) a window into its screen's available area,
// its frame as the window manager draws it included; a dialog too big for
// it scrolls its content.
void KeepWindowOnScreen(QWidget* window);

// The placement itself, over a window's client area `client` and the
// `frame` the window manager draws around it (left, top, right, bottom).
// The client size whose frame fits into `room`, never below `minimum`.
QSize FittedClientSize(const QRect& room, const QMargins& frame, const QSize& client, const QSize& minimum);
// Where the client area goes so that the whole frame lies in `room`: a
// window that fits stays where it is; of one that does not, the frame's top
// left corner (the title bar and the first buttons) stays in the room.
QPoint PlacedClientPos(const QRect& room, const QMargins& frame, const QRect& client);

// A dialog with this property set true keeps its minimise and maximise
// buttons.
constexpr const char* kSizableWindow = "sizableWindow";
