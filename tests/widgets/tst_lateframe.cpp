// Where a window lands when the window manager frames it late: on an X
// server of its own (Xvfb at 1024x768), the test's own window manager puts
// each window first into a provisional frame, whose sides read wrong, and
// draws the real frame only a while later.

#include "support/LateFramingWm.h"
#include "support/XSession.h"
#include "widgets/WindowBehaviour.h"

#include <QApplication>
#include <QDialog>
#include <QStyle>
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
    void provisionalFrameThenTheRealOne_data();
    void provisionalFrameThenTheRealOne();
};

void TstLateFrame::initTestCase()
{
    if (!gWm)
        QSKIP("Xvfb is not installed");
    InstallWindowBehaviour();
}

void TstLateFrame::provisionalFrameThenTheRealOne_data()
{
    QTest::addColumn<bool>("centred");  // not placed by the program: centred on the screen
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("overlap");  // of the provisional frame beyond the window; none: one pixel
    QTest::addColumn<QMargins>("frame");
    // Where the client area lands, moved only as far as the real frame
    // needs; a window too big for the screen is fitted to it, a scroll bar
    // below where it is too wide.
    QTest::addColumn<QRect>("landed");
    QTest::addColumn<bool>("barBelow");
    const QMargins wider(6, 30, 6, 10);
    // The real frame comes after the first second of the show.
    QTest::newRow("client area at the top")
        << false << QPoint(100, 0) << QSize(700, kScreenHeight - 40) << 0 << kFrame
        << QRect(100, 22, 700, kScreenHeight - 40) << false;
    QTest::newRow("client area at the top left")
        << false << QPoint(0, 0) << QSize(400, 300) << 0 << kFrame << QRect(1, 22, 400, 300) << false;
    QTest::newRow("frame past the right edge") << false << QPoint(kScreenWidth - 400, 200) << QSize(400, 300) << 0
                                               << kFrame << QRect(kScreenWidth - 401, 200, 400, 300) << false;
    QTest::newRow("frame past the bottom") << false << QPoint(200, kScreenHeight - 300) << QSize(400, 300) << 0
                                           << kFrame << QRect(200, kScreenHeight - 305, 400, 300) << false;
    // Read from the window tree, the provisional frame's sides come out
    // positive, as if the window manager drew a frame far bigger than it
    // does.
    QTest::newRow("provisional frame bigger than the window: client area at the top")
        << false << QPoint(100, 0) << QSize(700, kScreenHeight - 40) << 300 << kFrame
        << QRect(100, 22, 700, kScreenHeight - 40) << false;
    QTest::newRow("provisional frame bigger than the window: frame past the right edge")
        << false << QPoint(kScreenWidth - 400, 200) << QSize(400, 300) << 300 << kFrame
        << QRect(kScreenWidth - 401, 200, 400, 300) << false;
    QTest::newRow("provisional frame bigger than the window: centred")
        << true << QPoint() << QSize(400, 300) << 300 << kFrame << QRect(QPoint(), QSize(400, 300)) << false;
    QTest::newRow("provisional frame bigger than the window: wider than the screen")
        << false << QPoint(0, 100) << QSize(kScreenWidth + 56, 400) << 300 << kFrame
        << QRect(1, 100, kScreenWidth - 2, 400) << true;
    // The window is placed first by the frame the last window got.
    QTest::newRow("a wider frame than the last one: wider than the screen")
        << false << QPoint(0, 100) << QSize(kScreenWidth + 56, 400) << 0 << wider
        << QRect(6, 100, kScreenWidth - 12, 400) << true;
    QTest::newRow("a wider frame than the last one: centred")
        << true << QPoint() << QSize(400, 300) << 0 << wider << QRect(QPoint(), QSize(400, 300)) << false;
}

// A window whose real frame comes more than a second after the show, its
// provisional frame read wrong meanwhile, settles where the real frame puts
// it: its whole frame on the screen, moved only as far as that frame needs,
// at its own size unless too big for the screen; centred if it was.
void TstLateFrame::provisionalFrameThenTheRealOne()
{
    QFETCH(bool, centred);
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    QFETCH(int, overlap);
    QFETCH(QMargins, frame);
    QFETCH(QRect, landed);
    QFETCH(bool, barBelow);
    gWm->setFrames(frame, overlap);
    const int framedBefore = gWm->framed();
    QDialog d;
    d.setWindowTitle("Late");
    d.setFixedSize(size);
    if (!centred)
        d.move(at);
    d.show();
    QVERIFY(QTest::qWaitFor([&] { return gWm->framed() > framedBefore; }, 60000));
    QVERIFY2(settled(&d), qPrintable(QString("frame at %1").arg(rectText(serverFrame(&d)))));
    const QRect room(0, 0, kScreenWidth, kScreenHeight);
    const QRect outer = serverFrame(&d);
    QVERIFY2(room.contains(outer), qPrintable(QString("frame at %1 in %2").arg(rectText(outer), rectText(room))));
    if (barBelow)
        landed.setHeight(landed.height() + d.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const QRect client = serverClient(&d);
    if (centred) {
        QCOMPARE(client.size(), landed.size());
        const QPoint off = outer.center() - room.center();
        QVERIFY2(qAbs(off.x()) <= 3 && qAbs(off.y()) <= 3,
                 qPrintable(QString("frame at %1 in %2").arg(rectText(outer), rectText(room))));
    } else {
        QCOMPARE(client, landed);
    }
    QCOMPARE(outer, client.marginsAdded(frame));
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
