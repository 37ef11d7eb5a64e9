// The parameter editor driven through its controls: what it shows by
// version and language, the entry boxes, the double-height exclusion, the
// focus order across pages, saving and closing.

#include "app/Windows.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "link/CodePage.h"
#include "link/Comm.h"
#include "parameters/ParamData.h"
#include "parameters/frmPara.h"
#include "platform/FormFont.h"
#include "platform/WindowRegistry.h"
#include "support/MsgRecorder.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"
#include "widgets/WindowBehaviour.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {

// Builds the parameter window in a test environment made anew for each test, works its controls by
// key, click or setter, and compares controls, table rows, globals and recorded messages with what
// is expected. Versions, language, code page and settings rows are put in place before the window
// is constructed, as the tests check what it shows from the start. The helpers above the class
// work out the expected focus order from ParamTabOrder and judge whether tab bar, page stack and
// focus agree. A message recorder has to exist before the click whose messages it is to catch.
QStringList items(QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Brings the page holding the box to the front before focusing it, since a control on a hidden
// page cannot show the focus. A box outside the pages, such as cmdExit or the tab bar, matches no
// page and leaves page 0 in front.
void focusOn(frmPara& w, QWidget* box)
{
    // Starting from page 0 gives controls outside the pages a known page too:
    // ctrlTabVisitsEveryPage takes the page found after this call as the start of its count.
    w.SSTab1->setCurrentWidget(w.SSTab1->widget(0));
    for (int i = 0; i < w.SSTab1->count(); ++i)
        if (w.SSTab1->widget(i)->isAncestorOf(box))
            w.SSTab1->setCurrentIndex(i);
    w.activateWindow();
    // QApplication::focusWidget() reports a control only while a window of the program is active,
    // so the activation is waited for before the focus is set.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    box->setFocus();
    QApplication::processEvents();
}

// The controls the window's own order reaches on `page`, in that order.
QList<QWidget*> orderedOnPage(frmPara& w, QWidget* page)
{
    // isVisibleTo(page) asks whether the control would show if its page did, so the list is right
    // for a page that is not in front. isVisible() would leave every such page empty.
    QList<QWidget*> found;
    for (const QString& name : ParamTabOrder())
        if (QWidget* c = w.control(name); c && page->isAncestorOf(c) && c->isVisibleTo(page) && c->isEnabled())
            found << c;
    return found;
}

// The control the window's own order reaches from `from` by Tab (+1) or
// Shift+Tab (-1).
QWidget* orderedNext(frmPara& w, QWidget* from, int direction)
{
    // Walks the order from the given control, wrapping at both ends, and takes the first one that
    // can hold the focus. The loop ends at n - 1 steps, so it does not come back to the start;
    // with no other candidate the result is null.
    const QStringList& order = ParamTabOrder();
    const int n = order.size();
    const int at = order.indexOf(from->objectName());
    for (int step = 1; step < n; ++step) {
        // The remainder of a negative number is negative in C++, hence the second addition of n.
        // With n = 10, position 0 and direction -1, the first step gives (-1 + 10) % 10 = 9, the
        // last control.
        QWidget* c = w.control(order[((at + direction * step) % n + n) % n]);
        QWidget* page = nullptr;
        for (int i = 0; i < w.SSTab1->count(); ++i)
            if (w.SSTab1->widget(i)->isAncestorOf(c))
                page = w.SSTab1->widget(i);
        // A control on a page is judged relative to that page, which may be behind another. The
        // buttons and the tab widget itself lie on no page, and for them only an explicit hide
        // counts.
        if (c->isEnabled() && (page ? c->isVisibleTo(page) : !c->isHidden()))
            return c;
    }
    return nullptr;
}

// What is out of step between the tab bar, the page stack and the focus:
// one page shown, marked in the tab bar, and the focus on a control in
// sight. Empty when nothing is.
QString outOfStep(frmPara& w)
{
    // The checks run from the outside in: index against index, then pages really visible, then the
    // focus. The first disagreement is returned as text, which the callers put into their failure
    // message.
    auto* stack = w.SSTab1->findChild<QStackedWidget*>();
    if (stack->currentIndex() != w.SSTab1->tabBar()->currentIndex())
        return QString("tab %1 marked, page %2 shown").arg(w.SSTab1->tabBar()->currentIndex()).arg(stack->currentIndex());
    // isVisible() needs every ancestor to be shown, so this count is meaningful only once the
    // window is on screen.
    int shown = 0;
    for (int i = 0; i < w.SSTab1->count(); ++i)
        shown += w.SSTab1->widget(i)->isVisible() ? 1 : 0;
    // A count of one is not enough, as the single visible page could be other than the stack's
    // current one.
    if (shown != 1 || !stack->currentWidget()->isVisible())
        return QString("%1 pages shown").arg(shown);
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !focus->isVisible())
        return QString("the focus is out of sight, on %1").arg(focus ? focus->objectName() : "nothing");
    return {};
}

} // namespace

// Tests of the window without a register behind it. Each data row gets its own environment, and
// windows are local to the test, so they are destroyed before cleanup releases that environment.
class TstParamWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once, before the first init, so the behaviour is installed ahead of every window
        // these tests build.
        InstallWindowBehaviour();
    }
    void init()
    {
        // Some tests leave gVer, gRegisterVersion or gLang changed when they end, while
        // enterMovesOnOrStays counts on version 320. The environment made here has to put those
        // globals back.
        env = std::make_unique<TestEnv>();
    }
    void cleanup()
    {
        env.reset();
    }

    // Nothing is saved here: with no row in params the values come from the window's defaults, and
    // the language list from the default interface language.
    void opensWithDefaultsOnEmptyTable()
    {
        frmPara w;
        QCOMPARE(w.objectName(), QString("frmPara"));
        QCOMPARE(w.windowTitle(), GetMessage(MSG_SYSTEM_PARAMETERS));
        QCOMPARE(w.SSTab1->count(), 8);
        QCOMPARE(w.SSTab1->currentIndex(), 0);
        QCOMPARE(w.SSTab1->tabText(4), GetMessage(111475));
        QCOMPARE(child<QLineEdit>(w, "txtMachineNumber")->text(), QString("1"));
        QCOMPARE(child<QLineEdit>(w, "txtSaleTotal")->text(), QString("99"));
        QCOMPARE(child<QLineEdit>(w, "txtCashierTotal")->text(), QString("20"));
        QCOMPARE(child<QLineEdit>(w, "txtAdminPwd")->text(), QString("470213"));
        QCOMPARE(child<QLineEdit>(w, "txtAdminPwd")->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QLineEdit>(w, "txtAdminPwd")->maxLength(), 6);
        QCOMPARE(child<QComboBox>(w, "cboPrintDensity")->currentIndex(), 8);
        QVERIFY(child<QCheckBox>(w, "chkModeSelect_0")->isChecked());
        // isHidden() reports an explicit hide, so it can be asked of a window that was not shown,
        // where isVisible() would be false for every control.
        QVERIFY(child<QCheckBox>(w, "chkModeSelect_0")->isHidden());
        QVERIFY(!child<QComboBox>(w, "cboLanguage")->isEnabled());
        QCOMPARE(items(child<QComboBox>(w, "cboLanguage")), (QStringList{"中文", "英文"}));
        QCOMPARE(child<QComboBox>(w, "cboLanguage")->currentIndex(), 0);
        QCOMPARE(gTaxDefault, 0.0);
    }

    void defaultManagerPasswordIsASetting()
    {
        // The setting is changed before the window is built, because the password box is checked
        // straight after construction.
        db::Exec("UPDATE settings SET value = '123456' WHERE name = 'DefaultManagerPwd'");
        frmPara w;
        QCOMPARE(child<QLineEdit>(w, "txtAdminPwd")->text(), QString("123456"));
    }

    // The two versions act separately. Register versions 100320 to 100400, both ends included,
    // give five printers and enabled boxes; 100319 and 100401 give seven and disable them. The
    // other version decides what is shown: the fiscal fields from 321, the discount and service
    // charge names from 322.
    void versionRules_data()
    {
        QTest::addColumn<int>("ver");
        QTest::addColumn<int>("registerVersion");
        QTest::addColumn<int>("printers");
        QTest::addColumn<bool>("boxesEnabled");
        QTest::addColumn<bool>("fiscalShown");
        QTest::addColumn<bool>("namesShown");
        QTest::newRow("320") << 320 << 100320 << 5 << true << false << false;
        QTest::newRow("321") << 321 << 100321 << 5 << true << true << false;
        QTest::newRow("322, upper end") << 322 << 100400 << 5 << true << true << true;
        QTest::newRow("below the range") << 322 << 100319 << 7 << false << true << true;
        QTest::newRow("above the range") << 401 << 100401 << 7 << false << true << true;
    }
    void versionRules()
    {
        QFETCH(int, ver);
        QFETCH(int, registerVersion);
        QFETCH(int, printers);
        QFETCH(bool, boxesEnabled);
        QFETCH(bool, fiscalShown);
        QFETCH(bool, namesShown);
        // Both globals are set before the constructor, and the checks follow with no further step
        // between.
        gVer = ver;
        gRegisterVersion = registerVersion;
        frmPara w;
        QCOMPARE(child<QComboBox>(w, "cboPrinterA")->count(), printers);
        QCOMPARE(child<QComboBox>(w, "cboPrinterB")->count(), printers);
        for (const char* name : {"chkCopyBill", "chkBillPrintDouble", "chkGoodsPrintDouble"})
            QCOMPARE(child<QCheckBox>(w, name)->isEnabled(), boxesEnabled);
        for (const char* name : {"chkLoginPrint", "Label110", "txtLocalCurrencyAbbr", "Label111", "txtFiscalInfo"})
            QCOMPARE(!child<QWidget>(w, name)->isHidden(), fiscalShown);
        for (const char* name : {"Label112", "txtDiscount1Name", "Label115", "txtServiceCharge2Name"})
            QCOMPARE(!child<QWidget>(w, name)->isHidden(), namesShown);
    }

    void languageListFollowsInterface()
    {
        // With language 3 the list is in English and its second entry is selected, against the
        // first entry of a Chinese list in opensWithDefaultsOnEmptyTable.
        gLang = 3;
        frmPara w;
        QCOMPARE(items(child<QComboBox>(w, "cboLanguage")), (QStringList{"Chinese", "English"}));
        QCOMPARE(child<QComboBox>(w, "cboLanguage")->currentIndex(), 1);
    }

    void entryFilters()
    {
        frmPara w;
        w.show();
        auto* decimal = child<QLineEdit>(w, "txtServiceChargeValue");
        // The text is set before the focus arrives, because it is the arrival that selects the
        // whole text.
        decimal->setText("1.5");
        focusOn(w, decimal);
        QCOMPARE(decimal->selectedText(), QString("1.5"));
        // The whole text is selected, so an accepted point would have replaced it. The refusal
        // looks at the text as it stands and leaves the selection alone, which is why the
        // following 7 replaces 1.5 instead of being added to it.
        QTest::keyClicks(decimal, ".");
        QCOMPARE(decimal->text(), QString("1.5"));  // a point is refused while the text holds one
        QTest::keyClicks(decimal, "7");
        QCOMPARE(decimal->text(), QString("7"));

        auto* rate = child<QLineEdit>(w, "txtPayWay3ForeignCurrency");
        rate->clear();
        focusOn(w, rate);
        // Both points and the letter are dropped one key at a time, and the digits around them
        // join up as 123.
        QTest::keyClicks(rate, "1.2.3x");
        QCOMPARE(rate->text(), QString("123"));  // saving takes whole rates only
        auto* native = child<QLineEdit>(w, "txtPayWay5NativeCurrency");
        native->clear();
        focusOn(w, native);
        QTest::keyClicks(native, "2.5");
        QCOMPARE(native->text(), QString("25"));

        auto* digits = child<QLineEdit>(w, "txtAdminPwd");
        digits->clear();
        focusOn(w, digits);
        // The letter is refused without using up a place; 1 to 6 then fill the six places and the
        // 7 no longer fits.
        QTest::keyClicks(digits, "12a34567");
        QCOMPARE(digits->text(), QString("123456"));
    }

    void textLimitsCountRegisterBytes()
    {
        // Code page 936 stores a Chinese character in two bytes, so a limit counted in bytes is
        // reached after half as many characters.
        SetRegisterCodePage("windows-936");
        frmPara w;
        w.show();
        auto* taste = child<QLineEdit>(w, "txtTaste1");
        focusOn(w, taste);
        for (QChar c : QString("甜甜甜甜甜甜")) {
            // keyClicks passes characters on as Latin-1, which has no Chinese, so each key event
            // is built by hand with the character as its text. The sixth one would make twelve
            // bytes and is refused.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(taste, &key);
        }
        QCOMPARE(taste->text(), QString("甜甜甜甜甜"));  // ten bytes
        auto* abbr = child<QLineEdit>(w, "txtLocalCurrencyAbbr");
        abbr->setText("");
        focusOn(w, abbr);
        // Here each letter takes one byte, and the third goes beyond the two bytes this box holds.
        QTest::keyClicks(abbr, "USD");
        QCOMPARE(abbr->text(), QString("US"));
        // The code page is a global setting that outlives the window, so it is reset for the tests
        // that follow.
        SetRegisterCodePage(QString());
    }

    // Return does not move on from every box: it leaves the focus on the machine number, while
    // from the last footer line it goes to the next control in the order and turns the page for
    // it.
    void enterMovesOnOrStays()
    {
        frmPara w;
        w.show();
        auto* machine = child<QLineEdit>(w, "txtMachineNumber");
        focusOn(w, machine);
        QTest::keyClick(machine, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), machine);

        // The next control in the order lies on another page.
        auto* footer = child<QLineEdit>(w, "txtNoteEnd2");
        focusOn(w, footer);
        QTest::keyClick(footer, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(w, "cboTaxType"));
        QCOMPARE(w.SSTab1->currentIndex(), 3);

        // Hidden controls are skipped: with version 320 the names after
        // chkLoginPrint are hidden, so Tab from cboZfSg wraps to the start.
        auto* zf = child<QComboBox>(w, "cboZfSg");
        focusOn(w, zf);
        QTest::keyClick(zf, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(w, "txtMachineNumber"));
    }

    // Qt moves the focus off a control whose page the tab widget hides; the
    // window's own order must not take that for a Tab press.
    void tabsPagesAndFocusStayInStep_data()
    {
        // Five moves from each of eight pages make forty rows, so a failure names both the move
        // and the page it began on.
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("move");
        // The window has eight pages.
        for (const char* move : {"click", "Ctrl+Tab", "Ctrl+Shift+Tab", "Tab", "Shift+Tab"})
            for (int page = 0; page < 8; ++page)
                QTest::addRow("%s from page %d", move, page) << page << QString(move);
    }
    void tabsPagesAndFocusStayInStep()
    {
        QFETCH(int, from);
        QFETCH(QString, move);
        frmPara w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTabBar* bar = w.SSTab1->tabBar();
        QCOMPARE(w.SSTab1->count(), 8);
        // The page stack's own index: the tab widget's is the tab bar's.
        auto* stack = w.SSTab1->findChild<QStackedWidget*>();
        QVERIFY(stack);
        QWidget* page = w.SSTab1->widget(from);
        // The list is taken after the window is shown, and its first entry is the starting point
        // of every move below.
        const QList<QWidget*> boxes = orderedOnPage(w, page);
        QVERIFY(!boxes.isEmpty());
        QWidget* first = boxes.first();
        const QString where = first->objectName();
        // Into the first box of the page, the focus outside the pages while
        // the page changes.
        const auto start = [&] {
            // With the focus on a button, changing the page hides no focused control, so Qt has no
            // reason to move the focus by itself. The move under test then begins from a clean
            // state.
            child<QWidget>(w, "cmdExit")->setFocus();
            w.SSTab1->setCurrentIndex(from);
            first->setFocus();
            QApplication::processEvents();
        };
        const auto inStep = [&](const QString& after) {
            const QString fault = outOfStep(w);
            return fault.isEmpty() ? QString() : QString("%1 from %2: %3").arg(after, where, fault);
        };
        if (move == "click") {
            for (int to = 0; to < w.SSTab1->count(); ++to) {
                if (to == from)
                    continue;
                start();
                // Checked in each round, since a start from elsewhere would make the result of the
                // click meaningless.
                QCOMPARE(QApplication::focusWidget(), first);
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(to).center());
                const QString fault = inStep(QString("click on tab %1").arg(to));
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
                QCOMPARE(stack->currentIndex(), to);
                QVERIFY(stack->currentWidget()->isAncestorOf(QApplication::focusWidget()));
            }
        } else if (move.startsWith("Ctrl+")) {
            const bool back = move == "Ctrl+Shift+Tab";
            start();
            QTest::keyClick(first, Qt::Key_Tab, back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
            const QString fault = inStep(move);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            const int n = w.SSTab1->count();
            // Going back is done by adding n - 1, which keeps the sum positive: from page 0 it
            // gives (0 + 7) % 8 = 7. Forward from page 7 gives (7 + 1) % 8 = 0.
            QCOMPARE(stack->currentIndex(), (from + (back ? n - 1 : 1)) % n);
            QVERIFY(stack->currentWidget()->isAncestorOf(QApplication::focusWidget()));
        } else {
            const bool back = move == "Shift+Tab";
            // The expected control is worked out from the order alone, before the key is pressed.
            // It may lie on another page, so this case checks the page turn as well.
            QWidget* next = orderedNext(w, first, back ? -1 : 1);
            QVERIFY(next);
            start();
            QTest::keyClick(first, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            const QString fault = inStep(move);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            // A QTabWidget hands its focus to its tab bar, so when the tab widget is next in the
            // order the bar is what reports the focus.
            QCOMPARE(QApplication::focusWidget(), next == w.SSTab1 ? bar : next);
        }
    }

    // Eight presses in a row visit every page and come back, whatever has
    // the focus: a list box, an entry box, the tab bar or a button.
    void ctrlTabVisitsEveryPage_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("back");
        for (const char* start : {"cboZfSg", "txtMachineNumber", "tab bar", "cmdExit"})
            for (bool back : {false, true})
                QTest::addRow("%s from %s", back ? "Ctrl+Shift+Tab" : "Ctrl+Tab", start) << QString(start) << back;
    }
    void ctrlTabVisitsEveryPage()
    {
        QFETCH(QString, start);
        QFETCH(bool, back);
        frmPara w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* stack = w.SSTab1->findChild<QStackedWidget*>();
        QWidget* from = start == "tab bar" ? w.SSTab1->tabBar() : child<QWidget>(w, start);
        focusOn(w, from);
        const int first = w.SSTab1->currentIndex();
        // Noted before the first press, as the page in front changes with every press. Starts
        // inside a page expect the focus to move along with the pages; the tab bar and the button
        // expect to keep it.
        const bool onPage = stack->currentWidget()->isAncestorOf(from);
        const int n = w.SSTab1->count();
        QCOMPARE(n, 8);
        QSet<int> seen;
        for (int press = 1; press <= n; ++press) {
            // The key goes to whatever has the focus now, because a start inside a page hands it
            // to a control of the new page at each press.
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClick(focus, Qt::Key_Tab, back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
            const QString fault = outOfStep(w);
            QVERIFY2(fault.isEmpty(), qPrintable(QString("press %1: %2").arg(press).arg(fault)));
            // Going back from page 2, the third press gives (2 + 8 - 3) % 8 = 7. At the eighth
            // press both directions give the first page again.
            const int expected = (first + (back ? n - press : press)) % n;
            QCOMPARE(stack->currentIndex(), expected);
            if (onPage)
                QVERIFY2(stack->currentWidget()->isAncestorOf(QApplication::focusWidget()),
                         qPrintable(QString("press %1: the focus on %2").arg(press).arg(QApplication::focusWidget()->objectName())));
            else
                QCOMPARE(QApplication::focusWidget(), from);
            seen.insert(expected);
        }
        // Eight presses that yield eight different pages mean that none was skipped or shown
        // twice.
        QCOMPARE(seen.size(), n);
        // Back on the first page the focus has to be on the very control it left, not merely on
        // some control of that page.
        if (onPage)
            QCOMPARE(QApplication::focusWidget(), from);
    }

    // At most one of the three is in force, with index 0 of the list meaning off. Turning one on
    // turns the others off; turning one off brings none back, as the last checks show.
    void doubleHeightExclusion()
    {
        frmPara w;
        auto* zf = child<QComboBox>(w, "cboZfSg");
        auto* bill = child<QCheckBox>(w, "chkBillPrintDouble");
        auto* goods = child<QCheckBox>(w, "chkGoodsPrintDouble");
        bill->setChecked(true);
        QCOMPARE(zf->currentIndex(), 0);
        goods->setChecked(true);
        QVERIFY(!bill->isChecked());
        zf->setCurrentIndex(1);
        QVERIFY(!goods->isChecked() && !bill->isChecked());
        bill->setChecked(true);
        QCOMPARE(zf->currentIndex(), 0);
        bill->setChecked(false);
        QCOMPARE(zf->currentIndex(), 0);
        QVERIFY(!goods->isChecked());
    }

    void modifySavesAndReportsOnlyAfterASave()
    {
        MsgRecorder msgs;
        frmPara w;
        // The apostrophe checks that text reaches the table whole. Header lines keep their outer
        // spaces, while the discount name set next is stored trimmed.
        child<QLineEdit>(w, "txtNoteHead1")->setText("  It's open  ");
        child<QLineEdit>(w, "txtDiscount1Name")->setText("  Staff ");
        child<QLineEdit>(w, "txtTaxDefaultValue")->setText("17.5");
        click(&w, "cmdModify");
        QCOMPARE(msgs.lastText(), GetMessage(111163));
        QCOMPARE(Sql("SELECT count(*) FROM params").toInt(), 1);
        QCOMPARE(Sql("SELECT NoteHead1 FROM params").toString(), QString("  It's open  "));
        QCOMPARE(Sql("SELECT Discount1Name FROM params").toString(), QString("Staff"));
        QCOMPARE(gTaxDefault, 17.5);

        msgs.asked.clear();
        // Two boxes are wrong at once, yet a single message is expected: the save stops at the
        // first refusal. Spaces alone count as empty, and the stored row keeps machine number 1.
        child<QLineEdit>(w, "txtMachineNumber")->setText("   ");
        child<QLineEdit>(w, "txtCashierTotal")->clear();
        click(&w, "cmdModify");
        QCOMPARE(msgs.asked.size(), 1);
        QCOMPARE(msgs.lastText(), GetMessage(111161));
        QCOMPARE(Sql("SELECT MachineNumber FROM params").toInt(), 1);

        msgs.asked.clear();
        child<QLineEdit>(w, "txtMachineNumber")->setText("2");
        child<QLineEdit>(w, "txtCashierTotal")->setText("5");
        // A foreign rate of zero is refused even though the two earlier boxes are now valid. The
        // message only starts with the given text, and the window turns to page 3.
        child<QLineEdit>(w, "txtPayWay4ForeignCurrency")->setText("0");
        click(&w, "cmdModify");
        QCOMPARE(msgs.asked.size(), 1);
        QVERIFY(msgs.lastText().startsWith(GetMessage(111421)));
        QCOMPARE(Sql("SELECT MachineNumber FROM params").toInt(), 1);
        QCOMPARE(w.SSTab1->currentIndex(), 3);
    }

    // A Save that lowers the price decimals says how many items it rounds
    // first; No keeps the decimals the prices have now.
    void loweringDecimalsAsksFirst()
    {
        MsgRecorder msgs;
        // With prices 1.99 and 3.5, no decimals would change both items, while one decimal would
        // change only the first. That gives the counts 2 and 1 expected below.
        db::Exec("INSERT INTO plu (id, name, price, memberprice, AveragePrice) VALUES ('1', 'Tea', 1.99, 1.99, 0)");
        db::Exec("INSERT INTO plu (id, name, price, memberprice, AveragePrice) VALUES ('2', 'Jam', 3.5, 3, 0)");
        frmPara w;
        auto* decimals = child<QComboBox>(w, "cboPointEn");
        QCOMPARE(decimals->currentIndex(), 2);
        click(&w, "cmdModify");  // the defaults round nothing
        QCOMPARE(msgs.asked.size(), 1);
        QCOMPARE(msgs.lastText(), GetMessage(111163));

        msgs.asked.clear();
        decimals->setCurrentIndex(0);
        // The answer is queued before the click, since the question is asked while the click is
        // being handled.
        msgs.answers = {QMessageBox::No};
        click(&w, "cmdModify");
        QCOMPARE(msgs.asked.size(), 1);
        QCOMPARE(msgs.asked[0].text, AppMessage(MSG_PRICES_WILL_BE_ROUNDED).arg(0).arg(2));
        QCOMPARE(msgs.asked[0].defaultButton, QMessageBox::No);
        QCOMPARE(Sql("SELECT PointEn FROM params").toInt(), 2);
        // After No the list goes back to 2 as well, so the window agrees with the table, and no
        // success message follows the question.
        QCOMPARE(decimals->currentIndex(), 2);

        msgs.asked.clear();
        decimals->setCurrentIndex(1);
        msgs.answers = {QMessageBox::Yes};
        click(&w, "cmdModify");
        // The question comes first and the success message second, so the save waits for the
        // answer.
        QCOMPARE(msgs.asked.size(), 2);
        QCOMPARE(msgs.asked[0].text, AppMessage(MSG_PRICES_WILL_BE_ROUNDED).arg(1).arg(1));
        QCOMPARE(msgs.lastText(), GetMessage(111163));
        QCOMPARE(Sql("SELECT PointEn FROM params").toInt(), 1);
    }

    void failedSaveKeepsTheRowAndSaysSo()
    {
        MsgRecorder msgs;
        frmPara w;
        // A first save provides the row that the failing save must leave untouched.
        click(&w, "cmdModify");
        // The trigger makes each later insert into params fail inside SQLite, standing in for a
        // real write error. Being temporary, it belongs to this connection and is not stored in
        // the database file.
        db::Exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.params BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        child<QLineEdit>(w, "txtMachineNumber")->setText("8");
        msgs.asked.clear();
        click(&w, "cmdModify");
        QCOMPARE(msgs.asked.size(), 1);
        // An empty argument leaves just the fixed beginning of the message, so the check does not
        // depend on the cause that follows it.
        QVERIFY(msgs.lastText().startsWith(AppMessage(MSG_PARAMS_NOT_SAVED).arg(QString())));
        QCOMPARE(msgs.asked.last().icon, QMessageBox::Critical);
        QCOMPARE(Sql("SELECT MachineNumber FROM params").toInt(), 1);
        QVERIFY(env->log().contains("frmPara_SaveData"));
    }

    void loadsTheStoredRow()
    {
        frmPara first;
        child<QLineEdit>(first, "txtRegNo")->setText("RN-1");
        // The ten in-store boxes are stored as one string of ten digits with box 9 leftmost, so
        // choosing entry 3 there gives 3000000000.
        child<QComboBox>(first, "cboInStoreCode_9")->setCurrentIndex(3);
        child<QCheckBox>(first, "chkHeadEn3_2")->setChecked(false);
        MsgRecorder msgs;
        click(&first, "cmdModify");
        QCOMPARE(Sql("SELECT InStoreCode FROM params").toString(), QString("3000000000"));
        // The second window is built after the save while the first still exists, so what it shows
        // has to come from the stored row.
        frmPara second;
        QCOMPARE(child<QLineEdit>(second, "txtRegNo")->text(), QString("RN-1"));
        QCOMPARE(child<QComboBox>(second, "cboInStoreCode_9")->currentIndex(), 3);
        QVERIFY(!child<QCheckBox>(second, "chkHeadEn3_2")->isChecked());
    }

    void refusesToCloseWhilePortIsOpen()
    {
        MsgRecorder msgs;
        frmPara w;
        w.show();
        // Any open port of the program counts; a pseudo-terminal stands in.
        QSerialPort& port = MSComm1();
        // Opening /dev/ptmx creates a new pseudo-terminal, which lets the port open without any
        // serial hardware.
        port.setPortName("/dev/ptmx");
        QVERIFY(port.open(QIODevice::ReadWrite));
        w.close();
        QVERIFY(w.isVisible());
        QCOMPARE(msgs.lastText(), GetMessage(MSG_PORT_STILL_OPEN));
        QCOMPARE(msgs.asked.last().title, GetMessage(MSG_CANNOT_CLOSE_TITLE));
        // Closing the port lifts the refusal, so the same window can then be left through its
        // button. The port object is shared by the program and must not stay open for later tests.
        port.close();
        click(&w, "cmdExit");
        QVERIFY(!w.isVisible());
    }

    void mainWindowOpensIt()
    {
        RegisterAllWindows();
        const WindowRegistry::Opener open = WindowRegistry::Find("frmPara");
        QVERIFY(bool(open));
        QString shown;
        // The handler is set up before the opener runs, because the dialog appears during that
        // call.
        onNextDialog([&shown](QDialog* d) { shown = d->objectName(); });
        open(nullptr);
        QCOMPARE(shown, QString("frmPara"));
        // The registry is not part of the test environment, so the entries made here are removed
        // by hand.
        WindowRegistry::Clear();
    }

private:
    std::unique_ptr<TestEnv> env;
};

QTEST_MAIN(TstParamWindow)
#include "tst_paramwindow.moc"
