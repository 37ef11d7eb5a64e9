// Where windows land under a real X server and window manager (Xvfb and
// openbox, started here at 1024x768), also when the window manager frames a
// window late: it is held stopped while the window shows.

#include "core/Globals.h"
#include "items/frmCashierStruct.h"
#include "parameters/frmPara.h"
#include "platform/MsgBox.h"
#include "support/TestEnv.h"
#include "widgets/WindowBehaviour.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <xcb/xcb.h>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// An X server of its own on a free display, and openbox on it.
class XSession {
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (xvfb.isEmpty() || openbox.isEmpty())
            return false;
        // Neither outlives the test, however it ends.
        for (QProcess* p : {&mServer, &mWm})
            p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // The server picks a free display and writes its number.
        mServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mServer.setProgram(xvfb);
        mServer.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                              QString("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight)});
        mServer.start();
        QByteArray number;
        while (!number.contains('\n') && mServer.waitForReadyRead(10000))
            number += mServer.readAllStandardOutput();
        bool ok = false;
        const int display = number.trimmed().toInt(&ok);
        if (!ok)
            qFatal("Xvfb gave no display");
        mDisplay = QString(":%1").arg(display);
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
        for (int tries = 0; tries < 50; ++tries) {
            QTest::qWait(20);
            ::kill(static_cast<pid_t>(mWm.processId()), SIGSTOP);
            if (serverAnswers())
                return;
            resumeWm();
        }
        qFatal("openbox keeps the server grabbed");
    }
    void resumeWm() { ::kill(static_cast<pid_t>(mWm.processId()), SIGCONT); }

private:
    QProcess mServer;
    QProcess mWm;
    QString mDisplay;
    xcb_connection_t* mProbe = nullptr;  // a client of the test's own
};

XSession* gSession = nullptr;

xcb_connection_t* connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window as the X server has it: the outermost window holding the
// client's, which is the window manager's frame once it has framed it.
QRect serverFrame(QWidget* w)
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
QRect serverClient(QWidget* w)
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

bool framedByWm(QWidget* w)
{
    const QRect frame = serverFrame(w);
    return frame.isValid() && frame != serverClient(w);
}

QString text(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What is wrong with where the window's frame lies, once the window
// manager has framed it and the program has had time to answer (it watches
// the window manager's moves for half a second after the frame is known).
QString offScreen(QWidget* w)
{
    const QRect room = w->screen()->availableGeometry();
    if (!QTest::qWaitFor([w] { return framedByWm(w); }, 5000))
        return "never framed";
    QTest::qWait(700);
    const QRect frame = serverFrame(w);
    return room.contains(frame) ? QString() : QString("frame at %1 in %2").arg(text(frame), text(room));
}

// A dialog nearly as tall as the screen.
std::unique_ptr<QDialog> tallDialog()
{
    auto d = std::make_unique<QDialog>();
    d->setWindowTitle("Tall");
    d->setFixedSize(700, kScreenHeight - 40);
    return d;
}

} // namespace

class TstPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void boxWithoutWindowIsCentred();
    void frameReportedLate_data();
    void frameReportedLate();
    void windowOpenedRightAfterAnotherCloses();
};

void TstPlacement::initTestCase()
{
    if (!gSession)
        QSKIP("Xvfb and openbox are not installed");
    InstallWindowBehaviour();
    // A window mapped while openbox is still starting may be dropped: a new
    // one is shown until one is framed.
    bool framed = false;
    for (int i = 0; i < 30 && !framed; ++i) {
        QDialog probe;
        probe.show();
        framed = QTest::qWaitFor([&] { return framedByWm(&probe); }, 2000);
    }
    QVERIFY2(framed, "openbox frames no window");
}

void TstPlacement::frameReportedLate_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::newRow("framed at once") << 0;
    QTest::newRow("framed right after the show") << 10;
    QTest::newRow("framed after the first look") << 200;
    QTest::newRow("framed after two and a half seconds") << 2500;
}

// A window moved with its client area to the top of the screen (where Qt
// puts a window as tall as the screen) before the window manager has framed
// it has its whole frame moved onto the screen once it is framed, however
// late that is.
void TstPlacement::frameReportedLate()
{
    QFETCH(int, lateMs);
    auto d = tallDialog();
    if (lateMs == 0) {
        d->move(100, 0);
        d->show();
    } else {
        gSession->pauseWm();
        d->show();
        QTest::qWait(lateMs);
        d->move(100, 0);
        QTest::qWait(50);
        gSession->resumeWm();
    }
    const QString fault = offScreen(d.get());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Cashier settings opened as System parameters closes, again and again.
void TstPlacement::windowOpenedRightAfterAnotherCloses()
{
    TestEnv env;
    gLang = 3;
    for (int round = 0; round < 10; ++round) {
        auto para = std::make_unique<frmPara>();
        para->show();
        QVERIFY(QTest::qWaitFor([&] { return framedByWm(para.get()); }, 5000));
        para->close();
        auto cashiers = std::make_unique<frmCashierStruct>();
        cashiers->show();
        const QString fault = offScreen(cashiers.get());
        QVERIFY2(fault.isEmpty(), qPrintable(QString("round %1: %2").arg(round).arg(fault)));
    }
}

// A message box with no window under it (a warning at start-up) is centred
// on the screen.
void TstPlacement::boxWithoutWindowIsCentred()
{
    QRect client;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (QTest::qWaitFor([box] { return framedByWm(box); }, 5000)) {
            QTest::qWait(700);
            client = serverClient(box);
        }
        box->accept();
    });
    MsgBox::Warning(nullptr, "The code page was chosen for this register.", "Start");
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(client.isValid());
    const QPoint off = client.center() - room.center();
    QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 30,
             qPrintable(QString("box at %1 in %2").arg(text(client), text(room))));
}

int main(int argc, char** argv)
{
    XSession session;
    if (session.start()) {
        gSession = &session;
        qputenv("DISPLAY", session.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        TstPlacement test;
        result = QTest::qExec(&test, argc, argv);
    }
    if (gSession)
        session.stop();
    return result;
}

#include "tst_placement.moc"
