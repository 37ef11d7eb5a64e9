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
// their title; a dialog opens centred on the window under it unless the
// program placed it, by the size it settles at, at the same place and size
// each time; every window stays within the screen's available area, its
// frame included, when it shows (placed before it is mapped by the frame it
// is expected to get, and again by the real one however late the window
// manager gives it) and whenever the program moves or grows it; date and
// time boxes read left to right in the regional format.
void InstallWindowBehaviour();
// Moves (and if need be shrinks) a window into its screen's available area,
// its frame as the window manager draws it included; a dialog too big for
// it scrolls its content.
void KeepWindowOnScreen(QWidget* window);

// How far the program has got with placing a shown window. Placed: put,
// before it was mapped, where it goes by the frame the window manager is
// expected to draw. Framed: the window manager has framed it, and it has
// been placed again by that frame. Settled: painted, and shown by the window
// system where it was put; it moves no more unless the program or the user
// moves it. A window the window manager places goes the same way, but for
// the placing.
enum class WindowStage { None, Placed, Framed, Settled };
WindowStage StageOf(const QWidget* window);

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
