// Where a window lands when the window manager frames it late: on an X
// server of its own (Xvfb at 1024x768), the test's own window manager puts
// each window first into a frame of one pixel, whose sides read negative,
// and draws the real frame only a while later.

#include "support/LateFramingWm.h"
#include "support/XSession.h"
#include "widgets/WindowBehaviour.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>
#include <memory>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// openbox's frame of a dialog.
const QMargins kFrame(1, 22, 1, 5);

LateFramingWm* gWm = nullptr;

} // namespace

class TstLateFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void negativeFrameThenTheRealOne_data();
    void negativeFrameThenTheRealOne();
};

void TstLateFrame::initTestCase()
{
    if (!gWm)
        QSKIP("Xvfb is not installed");
    InstallWindowBehaviour();
}

void TstLateFrame::negativeFrameThenTheRealOne_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    // The real frame comes after the first second of the show.
    QTest::newRow("client area at the top") << QPoint(100, 0) << QSize(700, kScreenHeight - 40);
    QTest::newRow("client area at the top left") << QPoint(0, 0) << QSize(400, 300);
    QTest::newRow("frame past the right edge") << QPoint(kScreenWidth - 400, 200) << QSize(400, 300);
    QTest::newRow("frame past the bottom") << QPoint(200, kScreenHeight - 300) << QSize(400, 300);
}

// A window whose frame reads negative while the window manager reparents
// it, and whose real frame comes more than half a second later, still has
// its whole frame on the screen once the real frame is drawn.
void TstLateFrame::negativeFrameThenTheRealOne()
{
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    const int framedBefore = gWm->framed();
    QDialog d;
    d.setWindowTitle("Late");
    d.setFixedSize(size);
    d.move(at);
    d.show();
    QVERIFY(QTest::qWaitFor([&] { return gWm->framed() > framedBefore; }, 5000));
    // The program looks for the frame every twentieth of a second at first.
    const QRect drawn = QRect(at, size).marginsAdded(kFrame);
    QVERIFY(QTest::qWaitFor([&] { return serverFrame(&d).size() == drawn.size(); }, 2000));
    QTest::qWait(300);
    const QRect frame = serverFrame(&d);
    const QRect room(0, 0, kScreenWidth, kScreenHeight);
    QVERIFY2(room.contains(frame), qPrintable(QString("frame at %1 in %2").arg(rectText(frame), rectText(room))));
    QCOMPARE(serverClient(&d).size(), size);
}

int main(int argc, char** argv)
{
    XSession session;
    LateFramingWm wm;
    const bool started = session.start(kScreenWidth, kScreenHeight, XSession::Manager::None);
    if (started) {
        if (!wm.start(session.display(), kFrame, 1500))
            qFatal("the test's window manager could not take the display");
        gWm = &wm;
    }
    const int result = RunTestOn<TstLateFrame>(started ? &session : nullptr, argc, argv);
    wm.stop();
    if (started)
        session.stop();
    return result;
}

#include "tst_lateframe.moc"
