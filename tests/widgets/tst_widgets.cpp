// The shared window machinery: the form helper that applies catalogue texts,
// fonts and the Enter key, and the busy guard of the waits.

#include "app/frmCommSet.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "items/frmCashierStruct.h"
#include "offers/frmBundle.h"
#include "platform/ListingReport.h"
#include "widgets/ListingReportWindow.h"
#include "widgets/WindowBehaviour.h"
#include "widgets/frmPrint.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"
#include "widgets/BusyGuard.h"
#include "widgets/FormHelper.h"
#include "widgets/ScrolledWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QTabWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

// Tests the behaviour shared by the program's windows, partly on small dialogs built on the spot
// and partly on real windows. The form tests put message numbers on controls and compare the texts
// applied with the catalogue; the BusyGuard tests use a block as the wait, so that its closing
// brace ends the guard. Placement is tested twice, as bare arithmetic on rectangles and on windows
// that are really shown. Tests that need the catalogue or the database create a TestEnv first and
// then choose the language through the global gLang, before they build the window.
class TstWidgets : public QObject {
    Q_OBJECT
private slots:
    void formFromUiFile_data();
    void formFromUiFile();
    void formEveryKindOfControl();
    void formEnterMovesOn();
    void busyGuardKeepsOnlyStop();
    void busyGuardsNest();
    void busyGuardGivesFocusBack();
    void busyGuardKeepsTheView();
    void windowsStayOnScreen_data();
    void windowsStayOnScreen();
    void placementKeepsTheFrameOnScreen_data();
    void placementKeepsTheFrameOnScreen();
    void dateBoxesReadLeftToRight_data();
    void dateBoxesReadLeftToRight();
    void ctrlTabSkipsUnusablePages_data();
    void ctrlTabSkipsUnusablePages();
};

void TstWidgets::formFromUiFile_data()
{
    QTest::addColumn<int>("lang");
    // Just the Traditional Chinese row names a family; for the others formFromUiFile skips the
    // font check.
    QTest::addColumn<QString>("font");  // empty: the designed font
    QTest::newRow("Simplified Chinese") << 1 << "";
    QTest::newRow("Traditional Chinese") << 2 << QStringLiteral("新細明體");
    QTest::newRow("English") << 3 << "";
    QTest::newRow("Thai") << 7 << "";
}

void TstWidgets::formFromUiFile()
{
    QFETCH(int, lang);
    QFETCH(QString, font);
    TestEnv env;
    gLang = lang;
    // The language must be set by now: the test applies no texts itself, so the window has to take
    // them while it is constructed.
    frmCommSet w;
    QCOMPARE(w.objectName(), QString("frmCommSet"));
    QCOMPARE(w.windowTitle(), GetMessage(111306));
    QCOMPARE(child<QLabel>(&w, "Label1")->text(), GetMessage(111520));
    QCOMPARE(child<QLabel>(&w, "Label2")->text(), GetMessage(MSG_BAUD_RATE));
    QCOMPARE(child<QPushButton>(&w, "cmdSave")->text(), GetMessage(MSG_SAVE));
    QCOMPARE(child<QPushButton>(&w, "cmdCancel")->text(), GetMessage(MSG_CANCEL));
    // The comparisons above would also hold between two empty texts; this shows that the catalogue
    // really has one.
    QVERIFY(!GetMessage(MSG_SAVE).isEmpty());
    QCOMPARE(child<QComboBox>(&w, "cboComm")->count(), 8);
    if (!font.isEmpty())
        QCOMPARE(child<QPushButton>(&w, "cmdSave")->font().family(), font);
    // To look at the window: QEV_GRAB_DIR=/tmp/x tst_widgets
    if (qEnvironmentVariableIsSet("QEV_GRAB_DIR")) {
        // Each row writes its own picture, such as frmCommSet_7.png for Thai. The directory must
        // exist already, because save does not create it.
        w.show();
        w.grab().save(qEnvironmentVariable("QEV_GRAB_DIR") + QString("/frmCommSet_%1.png").arg(lang));
    }
}

void TstWidgets::formEveryKindOfControl()
{
    // One control of each kind, carrying its message number in a property. The word "designed"
    // stands for the text from the form, which ApplyForm must replace.
    TestEnv env;
    gLang = 3;
    QDialog w;
    w.setProperty(kMsgProperty, 110015);
    auto* tabs = new QTabWidget(&w);
    auto* page = new QWidget;
    // The number sits on the page, but the caption belongs to the tab widget, so the text has to
    // arrive in tabText(0).
    page->setProperty(kMsgProperty, 111253);
    tabs->addTab(page, "designed");
    auto* group = new QGroupBox(page);
    group->setProperty(kMsgProperty, 111041);
    auto* button = new QPushButton("designed", group);
    button->setProperty(kMsgProperty, MSG_SAVE);
    // The tip has a property of its own, so a button can carry two numbers; text and tip use
    // different ones here to show they are not mixed up.
    button->setProperty(kTipMsgProperty, MSG_CANCEL);
    auto* plain = new QLabel("kept", group);  // no number: left as designed
    // A menu is no part of the dialog's layout, and its action is not even a widget, yet both must
    // be found from the dialog down.
    auto* menu = new QMenu(&w);
    menu->setProperty(kMsgProperty, MSG_EXIT);
    auto* action = menu->addAction("designed");
    action->setProperty(kMsgProperty, MSG_STOP);
    ApplyForm(&w);
    QCOMPARE(w.windowTitle(), GetMessage(110015));
    QCOMPARE(tabs->tabText(0), GetMessage(111253));
    QCOMPARE(group->title(), GetMessage(111041));
    QCOMPARE(button->text(), GetMessage(MSG_SAVE));
    QCOMPARE(button->toolTip(), GetMessage(MSG_CANCEL));
    QCOMPARE(plain->text(), QString("kept"));
    QCOMPARE(menu->title(), GetMessage(MSG_EXIT));
    QCOMPARE(action->text(), GetMessage(MSG_STOP));

    // A language change applies the texts again.
    gLang = 1;
    // The numbers stay in the properties, so applying again is enough after a change of language.
    // The expected text is looked up anew as well, and the check that it is not "Save" shows that
    // the language did change.
    ApplyTexts(&w);
    QCOMPARE(button->text(), GetMessage(MSG_SAVE));
    QVERIFY(GetMessage(MSG_SAVE) != QString("Save"));
    // This program's own numbers fall back to English without a row.
    button->setProperty(kMsgProperty, MSG_TRANSFER_BUSY);
    // With its row gone the number has no catalogue text, and the next ApplyTexts must notice. The
    // check on "A transfer" pins the English wording although gLang is 1; comparing with
    // AppMessage alone would accept another language.
    db::Exec("DELETE FROM msglist WHERE msgid = ?", {MSG_TRANSFER_BUSY});
    ApplyTexts(&w);
    QCOMPARE(button->text(), AppMessage(MSG_TRANSFER_BUSY));
    QVERIFY(button->text().startsWith("A transfer"));
}

void TstWidgets::formEnterMovesOn()
{
    TestEnv env;
    QDialog w;
    auto* layout = new QVBoxLayout(&w);
    auto* first = new QLineEdit("one", &w);
    auto* second = new QLineEdit("two", &w);
    layout->addWidget(first);
    layout->addWidget(second);
    ApplyForm(&w);
    w.show();
    // QApplication reports a focus widget only while one of its windows is active, so the focus
    // checks have to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    // Retried, since the focus may move only after the key press has been handled. The new box
    // must also have its whole text selected, so that typing replaces it.
    QTRY_COMPARE(QApplication::focusWidget(), second);
    QCOMPARE(second->selectedText(), QString("two"));
}

void TstWidgets::busyGuardKeepsOnlyStop()
{
    QDialog w;
    auto* layout = new QVBoxLayout(&w);
    auto* send = new QPushButton("send", &w);
    auto* off = new QPushButton("already off", &w);
    off->setEnabled(false);
    // A disabled parent disables its children. With Stop inside this frame, the guard must leave
    // the frame itself enabled and still disable the box next to the button.
    auto* frame = new QWidget(&w);
    auto* frameLayout = new QVBoxLayout(frame);
    auto* box = new QLineEdit(frame);
    auto* stop = new QPushButton("stop", frame);
    // Deleted while the guard is active, so the guard must not touch it when it gives the controls
    // back.
    auto* gone = new QPushButton("gone", &w);
    // The list type is spelled out because the pointers are of different types, from which none
    // could be deduced.
    for (QWidget* c : std::initializer_list<QWidget*>{send, off, frame, gone})
        layout->addWidget(c);
    frameLayout->addWidget(box);
    frameLayout->addWidget(stop);
    QVERIFY(!BusyGuard::IsBusy(&w));
    {
        // The block is the wait: the guard takes the controls here and gives them back at the
        // closing brace, where the checks after the block begin.
        BusyGuard guard(&w, {stop});
        QVERIFY(BusyGuard::IsBusy(&w));
        QVERIFY(!send->isEnabled());
        QVERIFY(!box->isEnabled());
        QVERIFY(stop->isEnabled());
        // overrideCursor returns null when none is set, so this comes before its shape is read.
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        send->click();  // does nothing while disabled
        delete gone;    // a control closed during the wait
    }
    QVERIFY(!BusyGuard::IsBusy(&w));
    QVERIFY(send->isEnabled());
    QVERIFY(box->isEnabled());
    QVERIFY(!off->isEnabled());  // given back as it was found
    QVERIFY(!QApplication::overrideCursor());
}

void TstWidgets::busyGuardsNest()
{
    // The inner guard finds the button already disabled and must leave it so when it ends. The
    // window stays busy until the outer guard has gone too.
    QDialog w;
    auto* send = new QPushButton("send", &w);
    {
        BusyGuard outer(&w);
        {
            BusyGuard inner(&w);
            QVERIFY(!send->isEnabled());
        }
        QVERIFY(BusyGuard::IsBusy(&w));
        QVERIFY(!send->isEnabled());
    }
    QVERIFY(send->isEnabled());
    QVERIFY(!BusyGuard::IsBusy(&w));
}

void TstWidgets::busyGuardGivesFocusBack()
{
    QDialog w;
    auto* layout = new QVBoxLayout(&w);
    auto* box = new QLineEdit(&w);
    auto* stop = new QPushButton("stop", &w);
    layout->addWidget(box);
    layout->addWidget(stop);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    {
        BusyGuard guard(&w, {stop});
        // Qt takes the focus away from a control that is disabled, so it has to be elsewhere
        // during the wait.
        QVERIFY(QApplication::focusWidget() != box);
    }
    // Compared without retrying: the focus must be back as soon as the guard is destroyed, before
    // more events are handled.
    QCOMPARE(QApplication::focusWidget(), box);
}

// In a window scrolled for a small screen, a wait moves the view nowhere:
// the control that had the focus does not pass it along the row of
// controls being disabled, which the view would follow, and gets it back.
void TstWidgets::busyGuardKeepsTheView()
{
    QDialog w;
    auto* layout = new QHBoxLayout(&w);
    QList<QPushButton*> row;
    // Twelve buttons of at least 120 pixels make 1440 before the spacing, well over the 800 pixel
    // room below, so the row has to be scrolled.
    for (int i = 0; i < 12; ++i) {
        row << new QPushButton(QString("button %1").arg(i), &w);
        row.last()->setMinimumWidth(120);
        layout->addWidget(row.last());
    }
    auto* stop = new QPushButton("stop", &w);
    layout->addWidget(stop);
    w.setFixedSize(w.sizeHint());
    QVERIFY(w.width() > 1200);
    // The room is passed in instead of being taken from the screen, so the window scrolls on a
    // large screen too.
    ScrollIfTooBig(&w, QRect(0, 0, 800, 600), QMargins());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QScrollBar* across = child<QScrollArea>(w, kWindowScrollName)->horizontalScrollBar();
    across->setValue(across->maximum() / 2);
    // A control in the middle of the view, clicked.
    QPushButton* send = row[6];
    // It must be wholly visible, or giving it the focus could scroll the view by itself.
    QVERIFY(send->visibleRegion().boundingRect() == send->rect());
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), send);
    // Read after the click, so that a movement caused by the click is not put down to the guard.
    const int seen = across->value();
    {
        BusyGuard guard(&w, {stop});
        // Checked during the wait and again after it, as the view could move when the focus is
        // taken or when it is given back.
        QCOMPARE(across->value(), seen);
    }
    QCOMPARE(QApplication::focusWidget(), send);
    QCOMPARE(across->value(), seen);
}

namespace {

// A listing window with a range and nothing to report.
class RangeWindow : public ListingReportWindow {
public:
    RangeWindow() : ListingReportWindow(nullptr, {"frmRange", "Range", 0, true, {}, {}, KeyFilter::Digits, "range"}) {}

protected:
    // An empty report is enough, since the test reads only the date and time boxes and the range
    // they give.
    ListingReport buildReport() override { return {}; }
};

} // namespace

void TstWidgets::windowsStayOnScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("cashier list") << "frmCashierStruct";
    QTest::newRow("bundle list") << "frmBundle";
    QTest::newRow("print preview") << "frmPrint";
}

// A window placed near the screen's edge, that grows after it opens (a list
// fitting its columns) or is tall (the print preview), stays within the
// screen's available area, Exit included.
void TstWidgets::windowsStayOnScreen()
{
    QFETCH(QString, window);
    TestEnv env;
    gLang = 3;
    // Installed before the window is made, and for the application as a whole: no window is passed
    // to it.
    InstallWindowBehaviour();
    // W is among the widest letters, so sixty of them push the name column far beyond its usual
    // width once the list fits its columns.
    const QString name = QString(60, QChar('W'));
    for (int i = 1; i <= 20; ++i) {
        db::Exec("INSERT INTO cashier (id, name, passwd) VALUES (?, ?, '')", {i, name});
        db::Exec("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid) VALUES (?, ?, 1, 0, ?)",
                 {QString::number(100 + i), name, i});
    }
    std::unique_ptr<QDialog> w;
    if (window == "frmCashierStruct")
        w = std::make_unique<frmCashierStruct>();
    else if (window == "frmBundle")
        w = std::make_unique<frmBundle>();
    else
        w = std::make_unique<frmPrint>(nullptr, ReportDocument::WithTitle("Preview"));
    const QRect room = w->screen()->availableGeometry();
    // The window's left edge is put 260 pixels short of the right edge of the room: in a room 1366
    // wide starting at 0, right() is 1365 and x is 1105. A wider window sticks out until it is
    // moved.
    w->move(room.right() - 260, room.top() + 150);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The lists fit their columns once their rows are in.
    QTest::qWait(50);
    // frameGeometry takes in the title bar and borders, which must be on the screen too. A failure
    // prints position and size.
    QVERIFY2(room.contains(w->frameGeometry()),
             qPrintable(QString("%1,%2 %3x%4").arg(w->frameGeometry().x()).arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width()).arg(w->frameGeometry().height())));
    // A window without such a button skips this. The button's own coordinates start at its parent,
    // so they are mapped to the screen before the comparison.
    if (auto* exit = w->findChild<QPushButton*>("cmdExit")) {
        const QRect shown(exit->mapToGlobal(QPoint(0, 0)), exit->size());
        QVERIFY(room.contains(shown));
    }
    // Grown later (more rows, wider texts), it is moved back in.
    w->resize(room.width() + 300, w->height());
    // Lets the window react to its new size before the check. The width asked for is 300 more than
    // the room, so moving cannot be enough: the window must be made narrower as well.
    QApplication::processEvents();
    QVERIFY(room.contains(w->frameGeometry()));
}

void TstWidgets::placementKeepsTheFrameOnScreen_data()
{
    QTest::addColumn<QRect>("room");
    QTest::addColumn<QMargins>("frame");
    // Client and placed are rectangles without the frame; these margins are added round them.
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("placed");
    // openbox's frame: left, top (the title bar), right, bottom.
    const QMargins ob(1, 22, 1, 5);
    const QRect wide(0, 0, 1366, 768);
    const QRect narrow(0, 0, 1024, 768);
    const QSize small(100, 100);
    QTest::newRow("fits: not moved") << wide << ob << QRect(81, 38, 1182, 691) << small << QRect(81, 38, 1182, 691);
    QTest::newRow("fits at 1024x768: not moved")
        << narrow << ob << QRect(112, 60, 800, 600) << small << QRect(112, 60, 800, 600);
    // Touching the edge counts as inside: 1 + 1022 + 1 is 1024 and 22 + 741 + 5 is 768, exactly
    // the room.
    QTest::newRow("frame touching every edge: not moved")
        << narrow << ob << QRect(1, 22, 1022, 741) << small << QRect(1, 22, 1022, 741);
    QTest::newRow("client at the top: down by the title bar")
        << wide << ob << QRect(81, 0, 1182, 691) << small << QRect(81, 22, 1182, 691);
    QTest::newRow("client at the top at 1024x768: down by the title bar")
        << narrow << ob << QRect(10, 0, 900, 691) << small << QRect(10, 22, 900, 691);
    QTest::newRow("title bar partly above: down to the top")
        << wide << ob << QRect(81, 10, 1182, 691) << small << QRect(81, 22, 1182, 691);
    // The room starts at 30, so the client goes to 30 + 22 = 52, not to 22.
    QTest::newRow("below a top panel")
        << QRect(0, 30, 1366, 738) << ob << QRect(81, 30, 1182, 691) << small << QRect(81, 52, 1182, 691);
    // The frame would end at 100 + 691 + 5 = 796, which is 28 past 768, so the client goes up to
    // 72.
    QTest::newRow("past the bottom: up by the overhang")
        << wide << ob << QRect(81, 100, 1182, 691) << small << QRect(81, 72, 1182, 691);
    // 300 + 1182 + 1 is 1483, which is 117 past 1366, so x becomes 183.
    QTest::newRow("past the right edge: left by the overhang")
        << wide << ob << QRect(300, 100, 1182, 600) << small << QRect(183, 100, 1182, 600);
    QTest::newRow("left border off the screen")
        << narrow << ob << QRect(0, 100, 400, 300) << small << QRect(1, 100, 400, 300);
    // The height left for the client is 768 - 22 - 5 = 741; the width fits and stays.
    QTest::newRow("taller than the screen: shrunk, title bar at the top")
        << narrow << ob << QRect(50, 0, 800, 900) << small << QRect(50, 22, 800, 741);
    // The minimum forbids shrinking, so something has to overhang. The top left corner wins, which
    // keeps the title bar in reach and lets the rest run off to the right and below.
    QTest::newRow("bigger than the screen and its minimum: title bar at the top left")
        << narrow << ob << QRect(-40, -30, 1400, 900) << QSize(1400, 900) << QRect(1, 22, 1400, 900);
    QTest::newRow("no frame drawn") << wide << QMargins() << QRect(81, 0, 1182, 691) << small
                                    << QRect(81, 0, 1182, 691);
}

// Where a window goes, its frame of known extents included.
void TstWidgets::placementKeepsTheFrameOnScreen()
{
    QFETCH(QRect, room);
    QFETCH(QMargins, frame);
    QFETCH(QRect, client);
    QFETCH(QSize, minimum);
    QFETCH(QRect, placed);
    // The size is settled first because the position depends on it: a window still 900 high would
    // be judged too low for a room in which its fitted height of 741 has a place.
    const QSize size = FittedClientSize(room, frame, client.size(), minimum);
    const QPoint at = PlacedClientPos(room, frame, QRect(client.topLeft(), size));
    QCOMPARE(QRect(at, size), placed);
    // A second check that does not rely on the figures in the row: the frame lies inside the room
    // or, where it is too big, starts at its top left corner.
    const QRect outer = placed.marginsAdded(frame);
    if (outer.width() <= room.width() && outer.height() <= room.height())
        QVERIFY(room.contains(outer));
    else
        QCOMPARE(outer.topLeft(), room.topLeft());
}

void TstWidgets::dateBoxesReadLeftToRight_data()
{
    QTest::addColumn<int>("lang");
    QTest::newRow("Simplified Chinese") << 1;
    QTest::newRow("English") << 3;
    QTest::newRow("Farsi") << 5;
    QTest::newRow("Thai") << 7;
}

// Date and time boxes read left to right, also in a right-to-left window,
// in the regional format; the range they give stays in the stored form.
void TstWidgets::dateBoxesReadLeftToRight()
{
    QFETCH(int, lang);
    TestEnv env;
    gLang = lang;
    InstallWindowBehaviour();
    // The direction belongs to the whole application, so it is set before the window is built. The
    // inner block destroys the window before the direction is put back.
    QGuiApplication::setLayoutDirection(lang == LANG_FARSI ? Qt::RightToLeft : Qt::LeftToRight);
    {
        RangeWindow w;
        // Day 17 cannot be taken for a month, so a format that swaps the two would show.
        w.setRange(QDateTime(QDate(2026, 12, 17), QTime(0, 0)), QDateTime(QDate(2026, 12, 17), QTime(23, 59, 59)));
        w.show();
        // In the Farsi row the window itself runs right to left, which shows that the boxes below
        // are left to right by their own setting and not by inheriting it.
        QCOMPARE(w.layoutDirection(), QGuiApplication::layoutDirection());
        const QLocale locale = FormatLocale(gLang);
        const auto dates = w.findChildren<QDateEdit*>();
        const auto times = w.findChildren<QTimeEdit*>();
        QCOMPARE(dates.size(), 2);
        QCOMPARE(times.size(), 2);
        for (QDateEdit* d : dates) {
            QCOMPARE(d->layoutDirection(), Qt::LeftToRight);
            QCOMPARE(d->displayFormat(), DateFormatOf(locale));
            QCOMPARE(d->text(), locale.toString(QDate(2026, 12, 17), DateFormatOf(locale)));
        }
        for (QTimeEdit* t : times) {
            QCOMPARE(t->layoutDirection(), Qt::LeftToRight);
            QCOMPARE(t->displayFormat(), TimeFormatOf(locale));
        }
        QCOMPARE(times.at(1)->text(), locale.toString(QTime(23, 59, 59), TimeFormatOf(locale)));
        // Unlike the boxes, the range keeps the same year-first form in each language.
        QCOMPARE(w.rangeStartText(), QString("2026-12-17 00:00:00"));
        QCOMPARE(w.rangeEndText(), QString("2026-12-17 23:59:59"));
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

void TstWidgets::ctrlTabSkipsUnusablePages_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("back");
    // Three starting controls in two directions give six rows, named like "Ctrl+Tab from cmdExit".
    for (const char* start : {"txtFirst", "cboFirst", "cmdExit"})
        for (bool back : {false, true})
            QTest::addRow("%s from %s", back ? "Ctrl+Shift+Tab" : "Ctrl+Tab", start) << QString(start) << back;
}

// Any tabbed window, not only the parameters: Ctrl+Tab and Ctrl+Shift+Tab
// pass over a disabled and a hidden page, both ways and round the end,
// whether a control on a page or a button under the pages has the focus.
void TstWidgets::ctrlTabSkipsUnusablePages()
{
    QFETCH(QString, start);
    QFETCH(bool, back);
    InstallWindowBehaviour();
    QDialog w;
    auto* layout = new QVBoxLayout(&w);
    auto* tabs = new QTabWidget(&w);
    layout->addWidget(tabs);
    // The indices count all five pages. With 1 disabled and 3 hidden below, the usable ones are 0,
    // 2 and 4.
    const char* const pages[] = {"First", "Off", "Second", "Hidden", "Third"};
    for (const char* name : pages) {
        // Made without a parent, because addTab hands the page to the tab widget.
        auto* page = new QWidget;
        auto* box = new QVBoxLayout(page);
        auto* text = new QLineEdit(page);
        text->setObjectName(QString("txt") + name);
        box->addWidget(text);
        auto* list = new QComboBox(page);
        list->setObjectName(QString("cbo") + name);
        list->addItems({"a", "b"});
        box->addWidget(list);
        tabs->addTab(page, name);
    }
    tabs->setTabEnabled(1, false);
    tabs->setTabVisible(3, false);
    // This button is a child of the dialog and not of the tab widget, so a key it does not use
    // passes to the dialog and never reaches the tab widget's own key handling.
    auto* exit = new QPushButton("Exit", &w);
    exit->setObjectName("cmdExit");
    layout->addWidget(exit);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget* from = child<QWidget>(w, start);
    from->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), from);
    // The first page added is the current one, so the walk starts at 0. Forward it goes to 2 and
    // 4, then round to 0; backward it goes round to 4 at once, then to 2 and 0. The fourth press
    // shows that it goes on after a full round.
    const QList<int> visits = back ? QList<int>{4, 2, 0, 4} : QList<int>{2, 4, 0, 2};
    for (int press = 0; press < visits.size(); ++press) {
        // Asked for again at each press, because changing the page hides the control that had the
        // focus before.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_Tab, back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        QVERIFY2(tabs->currentIndex() == visits[press],
                 qPrintable(QString("press %1: page %2, not %3").arg(press + 1).arg(tabs->currentIndex()).arg(visits[press])));
    }
}

QTEST_MAIN(TstWidgets)
#include "tst_widgets.moc"
