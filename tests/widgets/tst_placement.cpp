// Where windows land under a real X server and window manager (Xvfb and
// openbox, started here at 1024x768), also when the window manager frames a
// window late: it is held stopped while the window shows. The windows of the
// main menu open where and as big as they did the last time.

#include "app/Windows.h"
#include "app/frmMain.h"
#include "core/Globals.h"
#include "items/frmCashierStruct.h"
#include "parameters/frmPara.h"
#include "platform/MsgBox.h"
#include "support/TestEnv.h"
#include "support/XSession.h"
#include "widgets/ScrolledWindow.h"
#include "widgets/WindowBehaviour.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

XSession* gSession = nullptr;
// The frame openbox draws around a main window shown normal.
QMargins gWindowFrame;

// A dialog nearly as tall as the screen.
std::unique_ptr<QDialog> tallDialog()
{
    auto d = std::make_unique<QDialog>();
    d->setWindowTitle("Tall");
    d->setFixedSize(700, kScreenHeight - 40);
    return d;
}

// The window's frame and client area as the X server has them once the
// window has settled; null if it never does.
struct Landing {
    QRect frame;
    QRect client;
    bool operator==(const Landing& o) const { return frame == o.frame && client == o.client; }
    bool operator!=(const Landing& o) const { return !(*this == o); }
};

QString landingText(const Landing& l)
{
    return QString("frame %1, client %2").arg(rectText(l.frame), rectText(l.client));
}

Landing settledLanding(QWidget* w)
{
    if (!settled(w))
        return {};
    return {serverFrame(w), serverClient(w)};
}

// The entries of the main menu that open a window, in the menu's order.
const char* const kMenuWindows[] = {
    "mnuSysPara",    "mnuKey",        "mnuSeller",    "mnuDept",      "mnuBmpDownload",    "mnuSetPLU",
    "mnuImport",     "mnuSaleDataView", "mnuCash",    "mnuRpt10",     "mnuRpt101",         "mnuRpt102",
    "mnuRpt11",      "mnuRpt12",      "mnuRpt17",     "mnuRpt13",     "mnuRpt14",          "mnuRpt16",
    "mnuRpt3",       "mnuRpt4",       "mnuBundleInfo", "mnuMemberInfo", "mnuMemberRpt",     "mnuFiscalData",
    "mnuPromotion",  "mnuKeyboard",   "mnuDbBackup",  "mnuSelectDb",  "mnuComm",           "mnuChangePassword",
    "mnuAbout",
};
constexpr int kRounds = 20;

// A dialog whose content grows as it is first painted, as a list does that
// fits its columns to rows it reads while it shows.
class GrowsWhenPainted : public QDialog {
public:
    explicit GrowsWhenPainted(QWidget* parent) : QDialog(parent)
    {
        setObjectName("grows");
        setWindowTitle("Grows");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new Sheet(this));
    }

private:
    class Sheet : public QWidget {
    public:
        explicit Sheet(QWidget* parent) : QWidget(parent) { setMinimumSize(200, 100); }

    protected:
        void paintEvent(QPaintEvent*) override { setMinimumSize(600, 400); }
    };
};

// A dialog of fixed size, or of that size at least, with a button in each
// corner.
std::unique_ptr<QDialog> dialogOf(const QSize& size, bool fixed)
{
    auto d = std::make_unique<QDialog>();
    d->setWindowTitle("Sized");
    if (fixed)
        d->setFixedSize(size);
    else
        d->setMinimumSize(size);
    const int right = size.width() - 100;
    const int bottom = size.height() - 40;
    for (const QPoint& at : {QPoint(10, 10), QPoint(right, 10), QPoint(10, bottom), QPoint(right, bottom)})
        (new QPushButton("Corner", d.get()))->setGeometry(QRect(at, QSize(90, 30)));
    return d;
}

// Opens the window of a menu entry of `main` and gives where it settled.
Landing landingOf(frmMain& main, const char* entry, const std::function<void()>& shown = {})
{
    Landing landing;
    QTimer::singleShot(0, [&] {
        if (shown)
            shown();
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        landing = settledLanding(dialog);
        dialog->reject();
    });
    main.findChild<QAction*>(entry)->trigger();
    return landing;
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
    void menuWindowsOpenAlikeEachTime();
    void centredOnMainWindowShownNormal_data();
    void centredOnMainWindowShownNormal();
    void grownWhenPaintedIsCentred();
    void tooBigOneWayOnly_data();
    void tooBigOneWayOnly();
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
    QWidget window;
    window.show();
    QVERIFY(settled(&window));
    const QRect outer = serverFrame(&window);
    const QRect client = serverClient(&window);
    gWindowFrame = QMargins(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                            outer.bottom() - client.bottom());
}

void TstPlacement::frameReportedLate_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::newRow("framed at once") << 0;
    QTest::newRow("framed right after the show") << 10;
    QTest::newRow("framed after a fifth of a second") << 200;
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

// Every window of the main menu, opened from the shown main window right
// after the one before it closed, twenty times over, the window manager
// busy: each opens with the same frame and client area each time, centred
// on the main window (where it fits, as every one does at 1024x768), its
// whole frame on the screen.
void TstPlacement::menuWindowsOpenAlikeEachTime()
{
    TestEnv env;
    gLang = 3;
    RegisterAllWindows();
    frmMain main;
    main.showMaximized();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // Maximized and framed, and known so to the program.
    QVERIFY(settled(&main));
    QVERIFY(QTest::qWaitFor([&] { return serverFrame(&main) == room; }, 60000));
    const QPoint middle = serverFrame(&main).center();

    QHash<QString, Landing> first;
    QStringList faults;
    struct Busy {
        Busy() { gSession->beginBusyWm(); }
        ~Busy() { gSession->endBusyWm(); }
    } busy;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* entry : kMenuWindows) {
            QString opened;
            Landing landing;
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                opened = dialog->objectName();
                landing = settledLanding(dialog);
                dialog->reject();
            });
            auto* action = main.findChild<QAction*>(entry);
            QVERIFY(action);
            action->trigger();
            QVERIFY2(!opened.isEmpty(), entry);
            const QString where = QString("%1 (%2), round %3: ").arg(opened, entry).arg(round + 1);
            if (!landing.frame.isValid()) {
                faults << where + "never settled";
                continue;
            }
            if (round == 0) {
                first.insert(entry, landing);
                const QPoint off = landing.frame.center() - middle;
                if (qAbs(off.x()) > 3 || qAbs(off.y()) > 3)
                    faults << where + landingText(landing) + " is not centred on the main window";
            } else if (landing != first.value(entry)) {
                faults << where + landingText(landing) + ", not " + landingText(first.value(entry));
            }
            if (!room.contains(landing.frame))
                faults << where + landingText(landing) + " is not whole on the screen";
        }
    }
    QCOMPARE(first.size(), int(std::size(kMenuWindows)));
    for (const QString& fault : faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 openings amiss, listed above").arg(faults.size())));
}

void TstPlacement::centredOnMainWindowShownNormal_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("mainFramedFirst");
    for (const char* entry : {"mnuSelectDb", "mnuAbout", "mnuComm"}) {
        QTest::addRow("%s over the framed main window", entry) << entry << true;
        QTest::addRow("%s opened before the main window is framed", entry) << entry << false;
    }
}

// A window opened over a main window shown normal, off the screen's centre,
// is centred on that main window's frame: also when it opens before the
// window manager has framed the main window.
void TstPlacement::centredOnMainWindowShownNormal()
{
    QFETCH(QString, entry);
    QFETCH(bool, mainFramedFirst);
    TestEnv env;
    gLang = 3;
    RegisterAllWindows();
    frmMain main;
    const QRect outer(0, 0, 600, 450);
    main.setGeometry(outer.marginsRemoved(gWindowFrame));
    if (!mainFramedFirst)
        gSession->pauseWm();
    main.show();
    if (mainFramedFirst)
        QVERIFY(settled(&main));
    const Landing landing = landingOf(main, qPrintable(entry), [] { gSession->resumeWm(); });
    QVERIFY(landing.frame.isValid());
    QVERIFY(settled(&main));
    QCOMPARE(serverFrame(&main), outer);
    const QPoint off = landing.frame.center() - outer.center();
    QVERIFY2(qAbs(off.x()) <= 3 && qAbs(off.y()) <= 3,
             qPrintable(landingText(landing) + " is not centred on the main window at " + rectText(outer)));
}

// A dialog that grows as it is first painted is centred on the main window
// by the size it grew to, each time it opens, the window manager busy.
void TstPlacement::grownWhenPaintedIsCentred()
{
    TestEnv env;
    gLang = 3;
    frmMain main;
    main.showMaximized();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(settled(&main));
    QVERIFY(QTest::qWaitFor([&] { return serverFrame(&main) == room; }, 60000));
    struct Busy {
        Busy() { gSession->beginBusyWm(); }
        ~Busy() { gSession->endBusyWm(); }
    } busy;
    Landing first;
    for (int round = 0; round < 5; ++round) {
        GrowsWhenPainted dialog(&main);
        Landing landing;
        QTimer::singleShot(0, [&] {
            landing = settledLanding(&dialog);
            dialog.reject();
        });
        dialog.exec();
        QVERIFY2(landing.frame.isValid(), "never settled");
        QVERIFY2(landing.client.width() >= 600 && landing.client.height() >= 400, qPrintable(landingText(landing)));
        const QPoint off = landing.frame.center() - room.center();
        QVERIFY2(qAbs(off.x()) <= 3 && qAbs(off.y()) <= 3,
                 qPrintable(QString("round %1: %2 is not centred").arg(round + 1).arg(landingText(landing))));
        if (round == 0)
            first = landing;
        QVERIFY2(landing == first, qPrintable(QString("round %1: %2, not %3")
                                                  .arg(round + 1)
                                                  .arg(landingText(landing), landingText(first))));
    }
}

void TstPlacement::tooBigOneWayOnly_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("fixed size, taller than the screen") << QSize(500, kScreenHeight + 200) << true;
    QTest::newRow("fixed size, wider than the screen") << QSize(kScreenWidth + 200, 400) << true;
    QTest::newRow("least size taller than the screen") << QSize(500, kScreenHeight + 200) << false;
    QTest::newRow("least size wider than the screen") << QSize(kScreenWidth + 200, 400) << false;
}

// A window too big for the screen one way only fills the screen that way
// and scrolls there; the other way it is as big as its content and the
// scroll bar across it, with no bar along it.
void TstPlacement::tooBigOneWayOnly()
{
    QFETCH(QSize, size);
    QFETCH(bool, fixed);
    auto d = dialogOf(size, fixed);
    d->show();
    QVERIFY(settled(d.get()));
    const Landing landing = settledLanding(d.get());
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    auto* area = d->findChild<QScrollArea*>(kWindowScrollName);
    QVERIFY(area);
    QScrollBar* down = area->verticalScrollBar();
    QScrollBar* across = area->horizontalScrollBar();
    const QMargins frame(landing.client.left() - landing.frame.left(), landing.client.top() - landing.frame.top(),
                         landing.frame.right() - landing.client.right(),
                         landing.frame.bottom() - landing.client.bottom());
    if (size.height() > kScreenHeight) {
        QVERIFY(down->isVisible());
        QVERIFY(!across->isVisible());
        QCOMPARE(landing.client.size(), QSize(size.width() + down->width(), room.height() - frame.top() - frame.bottom()));
    } else {
        QVERIFY(across->isVisible());
        QVERIFY(!down->isVisible());
        QCOMPARE(landing.client.size(), QSize(room.width() - frame.left() - frame.right(), size.height() + across->height()));
    }
    QVERIFY(room.contains(landing.frame));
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
        if (settled(box))
            client = serverClient(box);
        box->accept();
    });
    MsgBox::Warning(nullptr, "The code page was chosen for this register.", "Start");
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(client.isValid());
    const QPoint off = client.center() - room.center();
    QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 30,
             qPrintable(QString("box at %1 in %2").arg(rectText(client), rectText(room))));
}

int main(int argc, char** argv)
{
    XSession session;
    if (session.start(kScreenWidth, kScreenHeight))
        gSession = &session;
    const int result = RunTestOn<TstPlacement>(gSession, argc, argv);
    if (gSession)
        session.stop();
    return result;
}

#include "tst_placement.moc"
