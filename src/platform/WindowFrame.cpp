// The window system's word on a top-level window's frame and place: asked of
// the X server where there is one, else Qt's copy.
#include "platform/WindowFrame.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace {

// The Qt application's X connection; null without an application object or on another platform,
// which the callers take to mean that no X server can be asked.
xcb_connection_t* x11()
{
    auto* x = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x ? x->connection() : nullptr;
}

// xcb hands its replies out as malloc'ed memory that the caller frees. A null reply, as after a
// failed request, is held as null and frees nothing.
template <class T>
std::unique_ptr<T, decltype(&std::free)> owned(T* reply)
{
    return {reply, &std::free};
}

// Waits for one answer from the server. The 0 lets the server make an atom that does not exist
// yet, so XCB_ATOM_NONE comes back only when the request itself fails.
xcb_atom_t atomNamed(xcb_connection_t* c, const char* name)
{
    const auto reply = owned(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_atom_t extentsAtom(xcb_connection_t* c)
{
    // Asked once and kept: an atom keeps its number as long as the X server runs.
    static const xcb_atom_t atom = atomNamed(c, "_NET_FRAME_EXTENTS");
    return atom;
}

// Whether the window manager says it gives its frames' extents.
bool wmGivesExtents(xcb_connection_t* c, xcb_window_t root)
{
    // Only the atom is kept between calls. The list itself is read from the root window each time,
    // so it follows a change of window manager.
    static const xcb_atom_t supported = atomNamed(c, "_NET_SUPPORTED");
    const auto reply =
        owned(xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length comes in bytes and an atom takes four: a list of 240 bytes holds 60 atoms.
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + n, extentsAtom(c)) != atoms + n;
}

// The X server counts the screen's pixels; Qt's windows, scaled ones.
QRect unscaled(const QRect& r, qreal scale)
{
    if (scale == 1.0)
        return r;
    // Corner and size are rounded apart. At scale 2 a window at (200, 100) of 800 x 600 pixels
    // becomes one at (100, 50) of 400 x 300.
    return {(QPointF(r.topLeft()) / scale).toPoint(), (QSizeF(r.size()) / scale).toSize()};
}

QMargins unscaled(const QMargins& m, qreal scale)
{
    if (scale == 1.0)
        return m;
    return QMargins(qRound(m.left() / scale), qRound(m.top() / scale), qRound(m.right() / scale),
                    qRound(m.bottom() / scale));
}

// Tells the listeners once Qt has taken in what the window system reported,
// once for each window however many reports came together.
class FrameWatch : public QAbstractNativeEventFilter {
public:
    std::vector<std::function<void(QWindow*)>> listeners;

    // Sees each X event before Qt does and returns false throughout, so that Qt still handles it.
    // The window is only noted here; the listeners run later.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t id = XCB_NONE;
        // The top bit marks an event sent by another client, such as a window manager's own
        // configure notice. Masking it off lets both sorts match.
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY:
            id = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            id = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            break;
        case XCB_MAP_NOTIFY:
            id = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            // Properties change often for other reasons, such as a new title; only the frame
            // extents matter here.
            if (property->atom == mExtents)
                id = property->window;
            break;
        }
        default:
            break;
        }
        if (id != XCB_NONE)
            tell(id);
        return false;
    }

    void watchAtoms(xcb_connection_t* c) { mExtents = extentsAtom(c); }

private:
    void tell(xcb_window_t id)
    {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            // The handle is tested before winId(), which would otherwise create a native window
            // for one that has none.
            if (!window->handle() || window->winId() != id || mPending.contains(window))
                continue;
            mPending.insert(window);
            // Queued, because Qt has not yet handled the event when the filter runs: a listener
            // called at once would find Qt's old geometry.
            QMetaObject::invokeMethod(
                qApp,
                [this, window = QPointer<QWindow>(window), key = window] {
                    // The plain pointer serves only as the key, so the entry goes even when the
                    // window has been destroyed meanwhile. It is removed before the listeners run,
                    // so a change they cause is reported again.
                    mPending.remove(key);
                    if (!window)
                        return;
                    for (const auto& listener : listeners)
                        listener(window);
                },
                Qt::QueuedConnection);
        }
    }

    xcb_atom_t mExtents = XCB_ATOM_NONE;
    QSet<QWindow*> mPending;
};

} // namespace

// Gathers the state in steps and returns early with what is known so far: nothing without a native
// window, client and outer rectangle for an unframed one, and the frame's sides last.
WindowFrameState FrameStateOf(QWindow* window)
{
    WindowFrameState state;
    if (!window || !window->handle())
        return state;
    xcb_connection_t* c = x11();
    // Without an X server Qt's margins are taken as final, and the window counts as framed even
    // when they are all zero.
    if (!c) {
        state.framed = true;
        state.frame = window->frameMargins();
        state.client = window->geometry();
        state.outer = state.client.marginsAdded(state.frame);
        return state;
    }
    const qreal scale = window->devicePixelRatio();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Asked together, answered in one wait.
    const auto treeAsked = xcb_query_tree(c, id);
    const auto sizeAsked = xcb_get_geometry(c, id);
    const auto placeAsked = xcb_translate_coordinates(c, id, root, 0, 0);
    const auto extentsAsked = xcb_get_property(c, 0, id, extentsAtom(c), XCB_ATOM_CARDINAL, 0, 4);
    auto tree = owned(xcb_query_tree_reply(c, treeAsked, nullptr));
    const auto size = owned(xcb_get_geometry_reply(c, sizeAsked, nullptr));
    const auto place = owned(xcb_translate_coordinates_reply(c, placeAsked, nullptr));
    const auto extents = owned(xcb_get_property_reply(c, extentsAsked, nullptr));
    // A request fails when, say, the window has just been destroyed; the client rectangle then
    // stays null.
    if (!tree || !size || !place)
        return state;
    state.client = unscaled(QRect(place->dst_x, place->dst_y, size->width, size->height), scale);
    state.outer = state.client;
    // Until the window manager has taken the window into a frame of its
    // own, extents left from an earlier showing are not this one's.
    if (tree->parent == tree->root)
        return state;
    // The frame window is the one whose parent is the root.
    xcb_window_t outer = tree->parent;
    // A window manager may nest several windows around the client. With the client in A, A in B
    // and B in the root, the climb ends at B. Each step waits for one answer.
    for (;;) {
        tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, outer), nullptr));
        if (!tree)
            return state;
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            break;
        outer = tree->parent;
    }
    // X gives a window's place at the outer corner of its border but its size without the border,
    // so the border counts twice: 800 wide with a border of 1 takes 802.
    if (const auto frame = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, outer), nullptr)))
        state.outer = unscaled(QRect(frame->x, frame->y, frame->width + 2 * frame->border_width,
                                     frame->height + 2 * frame->border_width),
                               scale);
    if (extents && extents->format == 32 && xcb_get_property_value_length(extents.get()) == 16) {
        const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
        state.framed = true;
        // The property lists left, right, top, bottom, while QMargins takes left, top, right,
        // bottom: 4, 4, 30, 5 becomes QMargins(4, 30, 4, 5).
        state.frame = unscaled(QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3])), scale);
    } else if (!wmGivesExtents(c, root)) {
        // Qt reads the frame off the window tree then.
        const QMargins frame = window->frameMargins();
        // A negative side means that Qt has no usable frame either, and the window is reported as
        // unframed. A window manager that lists the extents but has not set them yet does not get
        // here.
        state.framed = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
        state.frame = state.framed ? frame : QMargins();
    }
    return state;
}

// Does nothing without an X server. The first call installs the one watcher, which stays for the
// life of the program; later calls only add a listener, and none is ever taken off.
void OnWindowFrameChange(std::function<void(QWindow*)> changed)
{
    static FrameWatch* watch = nullptr;
    xcb_connection_t* c = x11();
    if (!c)
        return;
    if (!watch) {
        watch = new FrameWatch;
        watch->watchAtoms(c);
        qApp->installNativeEventFilter(watch);
    }
    watch->listeners.push_back(std::move(changed));
}
