#pragma once
// An X server of the test's own (Xvfb on a free display, at a size the test
// chooses) with openbox on it, and what the server says of a window: where
// its frame and client area lie. For tests of where windows land.
#include "widgets/WindowBehaviour.h"

#include <QApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <poll.h>
#include <random>
#include <thread>
#include <signal.h>
#include <sys/prctl.h>
#include <xcb/xcb.h>

// An X server of its own on a free display, and openbox on it unless the
// test brings a window manager of its own.
class XSession {
public:
    enum class Manager { Openbox, None };
    // False when Xvfb or openbox is not installed.
    bool start(int width = 1024, int height = 768, Manager manager = Manager::Openbox)
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (xvfb.isEmpty() || (manager == Manager::Openbox && openbox.isEmpty()))
            return false;
        // Neither outlives the test, however it ends.
        for (QProcess* p : {&mServer, &mWm})
            p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // The server picks a free display and writes its number.
        mServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mServer.setProgram(xvfb);
        mServer.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                              QString("%1x%2x24").arg(width).arg(height)});
        mServer.start();
        QByteArray number;
        while (!number.contains('\n') && mServer.waitForReadyRead(10000))
            number += mServer.readAllStandardOutput();
        bool ok = false;
        const int display = number.trimmed().toInt(&ok);
        if (!ok)
            qFatal("Xvfb gave no display");
        mDisplay = QString(":%1").arg(display);
        if (manager == Manager::None)
            return true;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", mDisplay);
        mWm.setProcessEnvironment(env);
        mWm.setProcessChannelMode(QProcess::ForwardedChannels);
        mWm.setProgram(openbox);
        mWm.setArguments({"--sm-disable"});
        mWm.start();
        if (!mWm.waitForStarted(10000) || !awaitWm())
            qFatal("openbox did not start");
        return true;
    }
    void stop()
    {
        endBusyWm();
        resumeWm();
        if (mProbe)
            xcb_disconnect(mProbe);
        for (QProcess* p : {&mWm, &mServer}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
        }
    }
    // Whether the server answers a client within a fifth of a second; the
    // answer is collected in any case.
    bool serverAnswers()
    {
        const xcb_get_input_focus_cookie_t asked = xcb_get_input_focus(mProbe);
        xcb_flush(mProbe);
        pollfd fd{xcb_get_file_descriptor(mProbe), POLLIN, 0};
        const bool answered = ::poll(&fd, 1, 200) > 0;
        if (!answered)
            resumeWm();
        free(xcb_get_input_focus_reply(mProbe, asked, nullptr));
        return answered;
    }
    // A window manager is up once it owns the screen's manager selection
    // and is asked to map windows: a window mapped before that it might
    // never frame.
    bool awaitWm()
    {
        xcb_connection_t* c = xcb_connect(mDisplay.toLocal8Bit().constData(), nullptr);
        mProbe = c;
        bool up = false;
        if (!xcb_connection_has_error(c)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 5, "WM_S0"), nullptr);
            for (int i = 0; atom && !up && i < 400; ++i) {
                xcb_get_selection_owner_reply_t* owner =
                    xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
                xcb_get_window_attributes_reply_t* attributes =
                    xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
                up = owner && owner->owner != XCB_NONE && attributes
                     && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
                free(attributes);
                free(owner);
                if (!up)
                    QThread::msleep(50);
            }
            free(atom);
        }
        return up;
    }
    QString display() const { return mDisplay; }
    // A window manager that is slow to frame a window. It is stopped only
    // while it holds no grab of the server, which would stop every client.
    void pauseWm()
    {
        if (mWm.processId() <= 0)
            qFatal("no window manager of the session's own to pause");
        for (int tries = 0; tries < 50; ++tries) {
            QTest::qWait(20);
            ::kill(static_cast<pid_t>(mWm.processId()), SIGSTOP);
            if (serverAnswers())
                return;
            resumeWm();
        }
        qFatal("openbox keeps the server grabbed");
    }
    void resumeWm()
    {
        if (mWm.processId() > 0)
            ::kill(static_cast<pid_t>(mWm.processId()), SIGCONT);
    }
    // A window manager busy with other work, as on a loaded machine: held
    // stopped for up to 30 ms at a time, every few tens of milliseconds,
    // until endBusyWm(). Its steps over a window then lie further apart.
    void beginBusyWm()
    {
        if (mWm.processId() <= 0 || mBusy.joinable())
            return;
        mBusyOn = true;
        mBusy = std::thread([this, wm = static_cast<pid_t>(mWm.processId())] {
            std::mt19937 pick(47);
            while (mBusyOn) {
                ::kill(wm, SIGSTOP);
                std::this_thread::sleep_for(std::chrono::milliseconds(pick() % 30));
                ::kill(wm, SIGCONT);
                std::this_thread::sleep_for(std::chrono::milliseconds(pick() % 30));
            }
        });
    }
    void endBusyWm()
    {
        if (!mBusy.joinable())
            return;
        mBusyOn = false;
        mBusy.join();
    }

private:
    QProcess mServer;
    QProcess mWm;
    QString mDisplay;
    xcb_connection_t* mProbe = nullptr;  // a client of the test's own
    std::thread mBusy;
    std::atomic<bool> mBusyOn{false};
};

// Runs a test object's slots in an application on the session's display
// (none: the default platform, where the test skips); for a test's main().
template <class Test>
int RunTestOn(const XSession* session, int argc, char** argv)
{
    if (session) {
        qputenv("DISPLAY", session->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

inline xcb_connection_t* connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window as the X server has it: the outermost window holding the
// client's, which is the window manager's frame once it has framed it.
inline QRect serverFrame(QWidget* w)
{
    xcb_connection_t* c = connection();
    xcb_window_t win = static_cast<xcb_window_t>(w->winId());
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, win), nullptr);
        if (!tree)
            return {};
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        free(tree);
        if (parent == root || parent == XCB_NONE)
            break;
        win = parent;
    }
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, win), nullptr);
    if (!g)
        return {};
    const QRect r(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    free(g);
    return r;
}

// The client area as the X server has it, in screen coordinates.
inline QRect serverClient(QWidget* w)
{
    xcb_connection_t* c = connection();
    const auto win = static_cast<xcb_window_t>(w->winId());
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, win), nullptr);
    if (!g)
        return {};
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, win, g->root, 0, 0), nullptr);
    const QRect r(t ? t->dst_x : 0, t ? t->dst_y : 0, g->width, g->height);
    free(t);
    free(g);
    return r;
}

inline bool framedByWm(QWidget* w)
{
    const QRect frame = serverFrame(w);
    return frame.isValid() && frame != serverClient(w);
}

inline QString rectText(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether the window has settled (the program has placed it, by the frame
// the window manager drew, and the server shows it there), waiting for it
// as long as a busy machine may take.
inline bool settled(QWidget* w)
{
    return QTest::qWaitFor([w] { return StageOf(w) == WindowStage::Settled && framedByWm(w); }, 60000);
}

// What is wrong with where the window's frame lies once it has settled.
inline QString offScreen(QWidget* w)
{
    const QRect room = w->screen()->availableGeometry();
    if (!settled(w))
        return QString("never settled: frame at %1").arg(rectText(serverFrame(w)));
    const QRect frame = serverFrame(w);
    return room.contains(frame) ? QString() : QString("frame at %1 in %2").arg(rectText(frame), rectText(room));
}
