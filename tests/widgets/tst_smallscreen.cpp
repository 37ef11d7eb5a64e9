// Every window of the main menu on a small screen (800x600, a 1024x600
// netbook) and on one where it fits (1024x768), under a real X server and
// window manager (Xvfb and openbox, started here at the size given as
// "--screen WxH", 800x600 when none is given): its frame is on the screen,
// and every control on every page is in view or can be scrolled into view.

#include "app/Windows.h"
#include "app/frmMain.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "items/frmPLU.h"
#include "parameters/frmPara.h"
#include "platform/WindowRegistry.h"
#include "support/LinkBench.h"
#include "support/PaintedText.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"
#include "support/XSession.h"
#include "widgets/BusyGuard.h"
#include "widgets/ScrolledWindow.h"
#include "widgets/WindowBehaviour.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

QSize gScreen(800, 600);
XSession* gSession = nullptr;

bool fitsScreen()
{
    return gScreen.height() >= 768;
}

// A dialog of fixed size laid out by hand (as from a form with absolute
// positions), bigger than a small screen, with a control hidden for good
// and the focus given to a control before it shows.
class HandPlacedDialog : public QDialog {
public:
    HandPlacedDialog(QWidget* parent, const QSize& size) : QDialog(parent)
    {
        setObjectName("handPlaced");
        setWindowTitle("Hand placed");
        setFixedSize(size);
        const int right = size.width() - 100;
        const int bottom = size.height() - 40;
        const QPoint corners[] = {{10, 10}, {right, 10}, {10, bottom}, {right, bottom}};
        int i = 0;
        for (const QPoint& at : corners) {
            auto* b = new QPushButton(QString("Corner %1").arg(++i), this);
            b->setObjectName(QString("cmdCorner%1").arg(i));
            b->setGeometry(QRect(at, QSize(90, 30)));
        }
        auto* hidden = new QPushButton("Hidden", this);
        hidden->setObjectName("cmdHidden");
        hidden->setGeometry(400, 300, 90, 30);
        hidden->hide();
        // The window opens with the focus on the last corner.
        findChild<QWidget*>("cmdCorner4")->setFocus();
    }
};

// What the window shows on the screen, in screen coordinates: its scroll
// area's view, or its client area as the X server has it.
QRect viewOf(QWidget* window)
{
    QRect view = serverClient(window);
    if (auto* area = window->findChild<QScrollArea*>(kWindowScrollName)) {
        QWidget* port = area->viewport();
        view &= QRect(port->mapTo(window, QPoint()), port->size()).translated(view.topLeft());
    }
    return view & window->screen()->availableGeometry();
}

// A part of a control (in the control's coordinates) as it lies on the
// screen, and what it shows through: the window's view first, then each
// control that holds it.
struct Sight {
    QRect whole;
    QList<QRect> clips;
};

Sight sightOf(QWidget* control, const QRect& part)
{
    QWidget* window = control->window();
    const QPoint client = serverClient(window).topLeft();
    Sight sight{QRect(control->mapTo(window, part.topLeft()), part.size()).translated(client), {viewOf(window)}};
    for (QWidget* w = control->parentWidget(); w != window; w = w->parentWidget())
        sight.clips << QRect(w->mapTo(window, QPoint()), w->size()).translated(client);
    return sight;
}

// Whether the part shows along one axis: whole, or, where it is longer than
// the view, filling the view but for a few pixels at its start (a margin).
bool showsAlong(const Sight& sight, Qt::Orientation axis)
{
    constexpr int kMargin = 10;
    const bool across = axis == Qt::Horizontal;
    const QRect& whole = sight.whole;
    QRect seen = whole;
    for (const QRect& clip : sight.clips)
        seen &= across ? QRect(clip.left(), whole.top(), clip.width(), whole.height())
                       : QRect(whole.left(), clip.top(), whole.width(), clip.height());
    const int shown = across ? seen.width() : seen.height();
    const int length = across ? whole.width() : whole.height();
    const int view = across ? sight.clips.first().width() : sight.clips.first().height();
    return length <= view ? shown == length : shown >= view - kMargin;
}

// Why `part` of `control` is not in view, or empty. Nothing that holds the
// control may clip it, nor the window's client area as the X server has it,
// nor the screen's available area.
QString notInView(QWidget* control, const QRect& part, const QString& what)
{
    const Sight sight = sightOf(control, part);
    if (showsAlong(sight, Qt::Horizontal) && showsAlong(sight, Qt::Vertical))
        return {};
    QRect seen = sight.whole;
    for (const QRect& clip : sight.clips)
        seen &= clip;
    return QString("%1 at %2, only %3 in view").arg(what, rectText(sight.whole), rectText(seen));
}

// Why `part` of `control` cannot be brought into view, or empty: where its
// window scrolls, the scroll bars are moved, as the user would, until it
// shows.
QString outOfReach(QWidget* control, const QRect& part, const QString& what)
{
    if (auto* area = control->window()->findChild<QScrollArea*>(kWindowScrollName)) {
        for (auto [bar, axis] : {std::pair(area->horizontalScrollBar(), Qt::Horizontal),
                                 std::pair(area->verticalScrollBar(), Qt::Vertical)}) {
            for (int at = bar->minimum(); at <= bar->maximum(); ++at) {
                bar->setValue(at);
                if (showsAlong(sightOf(control, part), axis))
                    break;
            }
        }
    }
    return notInView(control, part, what);
}

// The controls of `window` that the user works with, as far as they show.
QList<QWidget*> controlsShown(QWidget* window)
{
    QList<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)
                             || qobject_cast<QAbstractSpinBox*>(w)
                             || (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget())
                                 && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()));
        if (control && w->window() == window && w->isVisibleTo(window))
            found << w;
    }
    return found;
}

// Where the user looks when `w` has the focus: the text cursor of a box,
// the chosen tab of a tab bar, else the whole control.
QRect focusedPart(QWidget* w)
{
    if (auto* bar = qobject_cast<QTabBar*>(w))
        return bar->tabRect(bar->currentIndex());
    if (qobject_cast<QLineEdit*>(w))
        return w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return w->rect();
}

// Made smaller than a layout would ever make it: its caption is cut.
bool squeezed(const QWidget* w)
{
    if (!w->parentWidget()->layout())
        return false;
    const QSize least = w->minimumSize().isNull() ? w->minimumSizeHint() : w->minimumSize();
    return w->width() < least.width() || w->height() < least.height();
}

QString nameOf(QWidget* w)
{
    return w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
}

// Every tab of every tab control and every control on each page that the
// user can open, out of reach.
QStringList controlsOutOfReach(QWidget* window)
{
    QStringList faults;
    const auto check = [&] {
        for (QWidget* c : controlsShown(window)) {
            QString fault = outOfReach(c, c->rect(), nameOf(c));
            if (fault.isEmpty() && squeezed(c))
                fault = QString("%1 squeezed to %2x%3").arg(nameOf(c)).arg(c->width()).arg(c->height());
            if (!fault.isEmpty() && !faults.contains(fault))
                faults << fault;
        }
    };
    check();
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                continue;
            const QString fault =
                outOfReach(tabs->tabBar(), tabs->tabBar()->tabRect(i), QString("%1 tab %2").arg(nameOf(tabs)).arg(i));
            if (!fault.isEmpty())
                faults << fault;
            tabs->setCurrentIndex(i);
            check();
        }
        tabs->setCurrentIndex(was);
    }
    return faults;
}

// The main window as the program shows it, every window registered.
class Program {
public:
    Program()
    {
        InstallWindowBehaviour();
        RegisterAllWindows();
        main.showMaximized();
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        if (!settled(&main) || !QTest::qWaitFor([&] { return serverFrame(&main) == room; }, 60000))
            qFatal("the main window was never framed maximized");
    }
    ~Program() { WindowRegistry::Clear(); }

    // Runs `look` on the window `name` opens, modally over the main window,
    // once the window manager has framed it; with what is wrong with where
    // its frame lies, if anything.
    void open(const QString& name, const std::function<void(QDialog*, const QString&)>& look)
    {
        onNextDialog([look](QDialog* d) { look(d, offScreen(d)); });
        if (name.startsWith("handPlaced")) {
            // Or one that would fit the screen but for its frame's sides.
            const QSize size = name == "handPlaced" ? QSize(900, 700) : QSize(gScreen.width() - 1, 300);
            HandPlacedDialog d(&main, size);
            d.exec();
        } else {
            WindowRegistry::Find(name)(&main);
        }
    }

    frmMain main;
};

} // namespace

class TstSmallScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyControlInReach_data();
    void everyControlInReach();
    void tabScrollsToTheFocus_data();
    void tabScrollsToTheFocus();
    void focusOrderKept_data();
    void focusOrderKept();
    void transferKeepsTheWindowScrollable();
    void transferKeepsTheView_data();
    void transferKeepsTheView();
};

void TstSmallScreen::initTestCase()
{
    if (!gSession)
        QSKIP("Xvfb and openbox are not installed");
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), gScreen);
}

void TstSmallScreen::everyControlInReach_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("keyboard");  // the keyboard kind the key layout window shows
    QTest::addColumn<int>("lang");
    for (const char* name :
         {"frmSelectDb", "frmBackupDb", "frmCommSet", "frmAbout", "frmModifyLoginPasswd", "frmCashierStruct",
          "frmDepart", "frmDownLoad", "frmPLU", "frmImport", "frmPara", "frmKeyboardType", "frmMember",
          "frmPromotion", "frmBundle", "frmFlashCash", "frmFiscal", "frmMemberRpt", "frmRpt1", "frmRpt4", "frmRpt5",
          "frmRpt8", "frmRpt9", "frmRpt10", "frmRpt11", "frmRpt12", "frmSaleData", "frmRpt6", "frmRpt7", "frmRpt2",
          "frmRpt3"})
        QTest::newRow(name) << name << 2 << int(LANG_ENGLISH);
    for (int keyboard : {0, 1, 2, 3})
        QTest::addRow("ShowKeyDefineForm, keyboard kind %d", keyboard) << "ShowKeyDefineForm" << keyboard
                                                                        << int(LANG_ENGLISH);
    // The biggest windows in other scripts, and right to left.
    for (const char* name : {"frmPara", "frmPLU"}) {
        QTest::addRow("%s, Simplified Chinese", name) << name << 2 << int(LANG_SIMPLIFIED);
        QTest::addRow("%s, Farsi", name) << name << 2 << int(LANG_FARSI);
        QTest::addRow("%s, Thai", name) << name << 2 << int(LANG_THAILAND);
    }
    QTest::newRow("fixed size, placed by hand") << "handPlaced" << 2 << int(LANG_ENGLISH);
    QTest::newRow("fixed size, placed by hand, a pixel narrower than the screen")
        << "handPlacedWide" << 2 << int(LANG_ENGLISH);
}

// Opened from the main window, a window's frame lies on the screen and
// every control on every page can be seen whole, scrolled to where the
// window is bigger than the screen. Where it fits, it is not scrolled.
void TstSmallScreen::everyControlInReach()
{
    QFETCH(QString, window);
    QFETCH(int, keyboard);
    QFETCH(int, lang);
    TestEnv env;
    InLanguage shown(lang);
    db::Exec("UPDATE info SET keyboard = ?", {keyboard});
    Program program;
    bool looked = false;
    program.open(window, [&](QDialog* d, const QString& frame) {
        if (fitsScreen() && window != "handPlacedWide")
            QVERIFY2(!d->findChild<QScrollArea*>(kWindowScrollName), "scrolled where it fits");
        QStringList faults = controlsOutOfReach(d);
        if (!frame.isEmpty())
            faults.prepend(frame);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        if (window.startsWith("handPlaced")) {
            QVERIFY(child<QWidget>(d, "cmdHidden")->isHidden());
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, "cmdCorner4"));
        }
        looked = true;
    });
    QVERIFY(looked);
}

void TstSmallScreen::tabScrollsToTheFocus_data()
{
    QTest::addColumn<int>("lang");
    QTest::newRow("English") << int(LANG_ENGLISH);
    QTest::newRow("Farsi") << int(LANG_FARSI);
}

// In a window bigger than the screen, the control the window gives the
// focus to (as to an entry it refuses) comes into view, as do the control
// Tab or Shift+Tab goes to and the tab the arrow keys choose.
void TstSmallScreen::tabScrollsToTheFocus()
{
    QFETCH(int, lang);
    TestEnv env;
    InLanguage shown(lang);
    Program program;
    bool looked = false;
    QStringList faults;
    program.open("frmPara", [&](QDialog* d, const QString& frame) {
        QVERIFY2(frame.isEmpty(), qPrintable(frame));
        auto* para = static_cast<frmPara*>(d);
        const auto look = [&](QWidget* focus, const QRect& part, const QString& what) {
            const QString fault = notInView(focus, part, what);
            if (!fault.isEmpty())
                faults << fault;
        };
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            for (QScrollBar* bar : d->findChildren<QScrollBar*>())
                bar->setValue(0);
            para->cmdExit->setFocus();
            look(para->cmdExit, para->cmdExit->rect(), "Exit, given the focus");
            QWidget* first = nullptr;
            for (int step = 0; step < 200; ++step) {
                QTest::keyClick(QApplication::focusWidget(), key);
                QWidget* focus = QApplication::focusWidget();
                QVERIFY(focus);
                if (focus == first)
                    break;
                if (!first)
                    first = focus;
                look(focus, focusedPart(focus), nameOf(focus));
            }
        }
        // The arrow keys on the tab bar, to the last page and back.
        QTabBar* bar = para->SSTab1->tabBar();
        bar->setFocus(Qt::TabFocusReason);
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
            for (int i = 1; i < bar->count(); ++i) {
                QTest::keyClick(bar, key);
                look(bar, focusedPart(bar), QString("tab %1").arg(bar->currentIndex()));
            }
        }
        looked = true;
    });
    QVERIFY(looked);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
}

void TstSmallScreen::focusOrderKept_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("System parameters") << "frmPara";
    QTest::newRow("PLU management") << "frmPLU";
}

// Scrolled or not, a window's controls take the focus in the order the
// window gives them.
void TstSmallScreen::focusOrderKept()
{
    QFETCH(QString, window);
    TestEnv env;
    gLang = 3;
    Program program;
    const auto order = [](QWidget* w) {
        QStringList names;
        for (QWidget* next = w->nextInFocusChain(); next != w; next = next->nextInFocusChain())
            if (next->focusPolicy() & Qt::TabFocus && !next->objectName().isEmpty())
                names << next->objectName();
        return names;
    };
    QStringList given;
    {
        std::unique_ptr<QDialog> unshown;
        if (window == "frmPara")
            unshown = std::make_unique<frmPara>();
        else
            unshown = std::make_unique<frmPLU>();
        given = order(unshown.get());
    }
    QVERIFY(given.size() > 10);
    QStringList taken;
    program.open(window, [&](QDialog* d, const QString&) { taken = order(d); });
    QCOMPARE(taken, given);
}

// While the parameters are read, the window's scroll bars stay usable, so
// that Stop can be scrolled to.
void TstSmallScreen::transferKeepsTheWindowScrollable()
{
    if (fitsScreen())
        QSKIP("the window fits this screen");
    TestEnv env;
    gLang = 3;
    Program program;
    bool looked = false;
    program.open("frmPara", [&](QDialog* d, const QString& frame) {
        QVERIFY2(frame.isEmpty(), qPrintable(frame));
        auto* para = static_cast<frmPara*>(d);
        auto* area = child<QScrollArea>(d, kWindowScrollName);
        BusyGuard busy(d, {para->lblProgress, para->cmdStop});
        QVERIFY(!para->cmdUpload->isEnabled());
        QVERIFY(area->verticalScrollBar()->isEnabled());
        QVERIFY(area->horizontalScrollBar()->isEnabled() || !area->horizontalScrollBar()->isVisible());
        para->cmdStop->show();
        const QString fault = outOfReach(para->cmdStop, para->cmdStop->rect(), "Stop");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        looked = true;
    });
    QVERIFY(looked);
}

namespace {

// Answers each message box as the user does, once the window manager has
// made it the active window: a click on Yes, else on OK. Keeps the texts.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer()
    {
        connect(&mPoll, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || QApplication::activeWindow() != box)
                return;
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            said << QTextDocumentFragment::fromHtml(box->text()).toPlainText();
            QTest::mouseClick(yes ? yes : box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        mPoll.start(10);
    }
    QStringList said;

private:
    QTimer mPoll;
};

} // namespace

void TstSmallScreen::transferKeepsTheView_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("boxes");
    QTest::newRow("PLUs sent") << "frmPLU" << "cmdDownload"
                               << QList<int>{MSG_CONFIRM_SEND, MSG_TRANSFER_SUCCEEDED};
    // The parameter window locks its own controls before the run.
    QTest::newRow("parameters read") << "frmPara" << "cmdUpload" << QList<int>{MSG_READ_SUCCEEDED};
}

// After a transfer run from a window bigger than the screen, its view stays
// where the user had it: the question and the outcome answered in real
// boxes, the focus goes back to the button that started it.
void TstSmallScreen::transferKeepsTheView()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(QList<int>, boxes);
    LinkBench bench(5000);
    gLang = 3;
    Program program;
    bool looked = false;
    program.open(window, [&](QDialog* d, const QString& frame) {
        QVERIFY2(frame.isEmpty(), qPrintable(frame));
        auto* start = child<QPushButton>(d, button);
        auto* area = d->findChild<QScrollArea*>(kWindowScrollName);
        // Scrolled to the far right and the bottom, where the button still
        // shows; an 800 pixels wide screen is too narrow for the window.
        QScrollBar* across = area ? area->horizontalScrollBar() : nullptr;
        QScrollBar* down = area ? area->verticalScrollBar() : nullptr;
        QVERIFY(gScreen.width() > 800 || (across && across->maximum() > 0));
        for (QScrollBar* bar : {across, down})
            if (bar)
                bar->setValue(bar->maximum());
        const QPoint seen = area ? QPoint(across->value(), down->value()) : QPoint();
        const QString hidden = notInView(start, start->rect(), button);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));

        BoxAnswerer answerer;
        QTest::mouseClick(start, Qt::LeftButton);
        QStringList said;
        for (int msg : boxes)
            said << GetMessage(msg);
        QCOMPARE(answerer.said, said);
        QVERIFY(!bench.sim.frames().isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), start);
        if (area)
            QCOMPARE(QPoint(across->value(), down->value()), seen);
        looked = true;
    });
    QVERIFY(looked);
}

int main(int argc, char** argv)
{
    QList<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--screen" && i + 1 < argc) {
            const QList<QByteArray> size = QByteArray(argv[++i]).split('x');
            gScreen = QSize(size.value(0).toInt(), size.value(1).toInt());
        } else {
            args << argv[i];
        }
    }
    XSession session;
    if (session.start(gScreen.width(), gScreen.height()))
        gSession = &session;
    const int result = RunTestOn<TstSmallScreen>(gSession, int(args.size()), args.data());
    if (gSession)
        session.stop();
    return result;
}

#include "tst_smallscreen.moc"
