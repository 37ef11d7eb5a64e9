#pragma once
// A window manager of the test's own, on its own X connection and thread,
// that frames windows late the way a busy one does: a window asked to be
// mapped goes at once into a provisional frame and gets its real frame, with
// _NET_FRAME_EXTENTS, only a while later. The provisional frame is of one
// pixel (its sides, read from the window tree, come out negative) or bigger
// than the window (they come out positive, and wrong). Until then it answers
// the window's moves and resizes as a window manager does. For tests of
// where windows land when the frame comes late.
#include <QMargins>
#include <QRect>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

class LateFramingWm {
public:
    // Takes the display's window management; false when another client
    // manages it. Start it before the application connects: Qt reads which
    // hints the window manager supports once, when it connects.
    bool start(const QString& display, const QMargins& frame, int lateMs)
    {
        mFrame = frame;
        mLate = std::chrono::milliseconds(lateMs);
        mConn = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(mConn))
            return false;
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(mConn)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error =
            xcb_request_check(mConn, xcb_change_window_attributes_checked(mConn, mRoot, XCB_CW_EVENT_MASK, &mask));
        if (error) {
            free(error);
            return false;
        }
        mExtents = atom("_NET_FRAME_EXTENTS");
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        const xcb_atom_t supported[] = {mExtents, check};
        xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, mRoot, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 2,
                            supported);
        mCheck = xcb_generate_id(mConn);
        xcb_create_window(mConn, XCB_COPY_FROM_PARENT, mCheck, mRoot, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (xcb_window_t w : {mRoot, mCheck})
            xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, w, check, XCB_ATOM_WINDOW, 32, 1, &mCheck);
        xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, mCheck, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, 4,
                            "late");
        free(xcb_get_input_focus_reply(mConn, xcb_get_input_focus(mConn), nullptr));
        mThread = std::thread([this] { run(); });
        return true;
    }

    void stop()
    {
        if (!mThread.joinable())
            return;
        mStop = true;
        mThread.join();
        xcb_disconnect(mConn);
    }

    ~LateFramingWm() { stop(); }

    // How many windows got their real frame so far.
    int framed() const { return mFramed; }

    // For the windows mapped from now on: the real frame, and how much
    // wider and taller than the window the provisional one is (none: one
    // pixel).
    void setFrames(const QMargins& frame, int provisionalOverlap)
    {
        const std::lock_guard<std::mutex> lock(mSettings);
        mFrame = frame;
        mOverlap = provisionalOverlap;
    }

private:
    struct Client {
        xcb_window_t frame = 0;
        QRect area;  // the client area, in root coordinates
        QMargins sides;  // of the real frame
        int overlap = 0;  // of the provisional frame beyond the window
        std::chrono::steady_clock::time_point due;
        bool framed = false;
    };

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            mConn, xcb_intern_atom(mConn, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(r);
        return a;
    }

    void run()
    {
        pollfd fd{xcb_get_file_descriptor(mConn), POLLIN, 0};
        while (!mStop) {
            ::poll(&fd, 1, 10);
            while (xcb_generic_event_t* event = xcb_poll_for_event(mConn)) {
                handle(event);
                free(event);
            }
            const auto now = std::chrono::steady_clock::now();
            for (auto& [window, client] : mClients)
                if (!client.framed && now >= client.due)
                    frameFully(window, client);
            xcb_flush(mConn);
        }
    }

    void handle(xcb_generic_event_t* event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST:
            manage(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
            break;
        case XCB_CONFIGURE_REQUEST:
            configure(reinterpret_cast<xcb_configure_request_event_t*>(event));
            break;
        case XCB_UNMAP_NOTIFY:
            release(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window, false);
            break;
        case XCB_DESTROY_NOTIFY:
            release(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window, true);
            break;
        default:
            break;
        }
    }

    // Into the provisional frame at the window's place, the window at its
    // corner: read from the window tree, the frame's right and bottom sides
    // come out negative for a frame of one pixel.
    void manage(xcb_window_t window)
    {
        if (mClients.count(window)) {
            xcb_map_window(mConn, window);
            return;
        }
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(mConn, xcb_get_geometry(mConn, window), nullptr);
        if (!g)
            return;
        Client client;
        client.area = QRect(g->x, g->y, g->width, g->height);
        {
            const std::lock_guard<std::mutex> lock(mSettings);
            client.sides = mFrame;
            client.overlap = mOverlap;
        }
        free(g);
        client.frame = xcb_generate_id(mConn);
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const QRect outer = outerOf(client);
        xcb_create_window(mConn, XCB_COPY_FROM_PARENT, client.frame, mRoot, static_cast<int16_t>(outer.x()),
                          static_cast<int16_t>(outer.y()), static_cast<uint16_t>(outer.width()),
                          static_cast<uint16_t>(outer.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_reparent_window(mConn, window, client.frame, 0, 0);
        xcb_map_window(mConn, window);
        xcb_map_window(mConn, client.frame);
        client.due = std::chrono::steady_clock::now() + mLate;
        mClients[window] = client;
        tell(window, client.area);
    }

    // The real frame around the window where it is, and its extents.
    void frameFully(xcb_window_t window, Client& client)
    {
        client.framed = true;
        const QMargins& sides = client.sides;
        const uint32_t extents[] = {static_cast<uint32_t>(sides.left()), static_cast<uint32_t>(sides.right()),
                                    static_cast<uint32_t>(sides.top()), static_cast<uint32_t>(sides.bottom())};
        xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, window, mExtents, XCB_ATOM_CARDINAL, 32, 4, extents);
        const uint32_t inside[] = {static_cast<uint32_t>(sides.left()), static_cast<uint32_t>(sides.top())};
        xcb_configure_window(mConn, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, inside);
        place(window, client);
        ++mFramed;
    }

    // The frame around the client area, as far as the window is framed.
    static QRect outerOf(const Client& client)
    {
        if (client.framed)
            return client.area.marginsAdded(client.sides);
        const QSize provisional = client.overlap > 0 ? client.area.size() + QSize(client.overlap, client.overlap)
                                                     : QSize(1, 1);
        return {client.area.topLeft(), provisional};
    }

    void place(xcb_window_t window, const Client& client)
    {
        const QRect outer = outerOf(client);
        const uint32_t values[] = {static_cast<uint32_t>(outer.x()), static_cast<uint32_t>(outer.y()),
                                   static_cast<uint32_t>(outer.width()), static_cast<uint32_t>(outer.height())};
        xcb_configure_window(mConn, client.frame,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        const uint32_t size[] = {static_cast<uint32_t>(client.area.width()),
                                 static_cast<uint32_t>(client.area.height())};
        xcb_configure_window(mConn, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        tell(window, client.area);
    }

    // A move or resize the window asks for: done as asked before it is
    // managed; afterwards its client area goes where it asked (its own
    // corner, as for static gravity), the frame around it.
    void configure(const xcb_configure_request_event_t* request)
    {
        auto it = mClients.find(request->window);
        if (it == mClients.end()) {
            uint32_t values[7];
            int n = 0;
            const uint16_t mask = request->value_mask;
            if (mask & XCB_CONFIG_WINDOW_X)
                values[n++] = static_cast<uint32_t>(request->x);
            if (mask & XCB_CONFIG_WINDOW_Y)
                values[n++] = static_cast<uint32_t>(request->y);
            if (mask & XCB_CONFIG_WINDOW_WIDTH)
                values[n++] = request->width;
            if (mask & XCB_CONFIG_WINDOW_HEIGHT)
                values[n++] = request->height;
            if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
                values[n++] = request->border_width;
            if (mask & XCB_CONFIG_WINDOW_SIBLING)
                values[n++] = request->sibling;
            if (mask & XCB_CONFIG_WINDOW_STACK_MODE)
                values[n++] = request->stack_mode;
            xcb_configure_window(mConn, request->window, mask, values);
            return;
        }
        Client& client = it->second;
        if (request->value_mask & XCB_CONFIG_WINDOW_X)
            client.area.moveLeft(request->x);
        if (request->value_mask & XCB_CONFIG_WINDOW_Y)
            client.area.moveTop(request->y);
        if (request->value_mask & XCB_CONFIG_WINDOW_WIDTH)
            client.area.setWidth(request->width);
        if (request->value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            client.area.setHeight(request->height);
        place(request->window, client);
    }

    // The window's place in root coordinates, as a window manager tells a
    // framed window.
    void tell(xcb_window_t window, const QRect& area)
    {
        xcb_configure_notify_event_t e{};
        e.response_type = XCB_CONFIGURE_NOTIFY;
        e.event = window;
        e.window = window;
        e.x = static_cast<int16_t>(area.x());
        e.y = static_cast<int16_t>(area.y());
        e.width = static_cast<uint16_t>(area.width());
        e.height = static_cast<uint16_t>(area.height());
        xcb_send_event(mConn, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
    }

    // An unmapped window goes back to the root; the frame goes.
    void release(xcb_window_t window, bool destroyed)
    {
        auto it = mClients.find(window);
        if (it == mClients.end())
            return;
        if (!destroyed) {
            xcb_unmap_window(mConn, it->second.frame);
            xcb_reparent_window(mConn, window, mRoot, static_cast<int16_t>(it->second.area.x()),
                                static_cast<int16_t>(it->second.area.y()));
        }
        xcb_destroy_window(mConn, it->second.frame);
        mClients.erase(it);
    }

    xcb_connection_t* mConn = nullptr;
    xcb_window_t mRoot = 0;
    xcb_window_t mCheck = 0;
    xcb_atom_t mExtents = XCB_ATOM_NONE;
    std::mutex mSettings;
    QMargins mFrame;
    int mOverlap = 0;
    std::chrono::milliseconds mLate{0};
    std::map<xcb_window_t, Client> mClients;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<int> mFramed{0};
};
