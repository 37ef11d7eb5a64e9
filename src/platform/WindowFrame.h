#pragma once
// What the window system says now of a top-level window: whether the window
// manager has framed it, the frame's sides and where the client area lies;
// and word whenever that may have changed.

#include <QMargins>
#include <QRect>
#include <functional>

class QWindow;

struct WindowFrameState {
    // Framed by the window manager, `frame` being the sides it drew.
    bool framed = false;
    QMargins frame;
    // The client area on the screen; null when the window system cannot say.
    QRect client;
    // The window manager's frame window as it lies on the screen now: the
    // client area and `frame` around it once the window manager is done
    // with it.
    QRect outer;
};

// On X11 this is asked of the X server and the window manager's own word
// (its frame extents once it has reparented the window): Qt's copy of a
// frame may be read while the window manager is still reparenting the
// window, and is kept until the window moves, whatever the window manager
// says after. Elsewhere Qt's copy is all there is.
WindowFrameState FrameStateOf(QWindow* window);

// `changed` is called, from the event loop, with each top-level window of
// which the window system has reported a new frame, parent or place.
void OnWindowFrameChange(std::function<void(QWindow*)> changed);
