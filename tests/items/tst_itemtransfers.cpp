// Department, cashier and PLU transfers against the simulated register
// through a pseudo-terminal: outcomes, retries, Stop and Continue, and the
// windows refusing to close while the port is open.

#include "app/Startup.h"
#include "core/CodePages.h"
#include "core/Database.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "items/frmCashierStruct.h"
#include "items/frmDepart.h"
#include "items/PluItems.h"
#include "items/frmPLU.h"
#include "core/Globals.h"
#include "link/CodePage.h"
#include "link/BlockStore.h"
#include "support/LinkBench.h"
#include "core/PriceDecimals.h"
#include "link/PageRange.h"
#include "link/PagedTransfer.h"
#include "link/Records.h"
#include "support/MsgRecorder.h"
#include "support/TestRows.h"
#include "support/WindowDriver.h"
#include "widgets/ProgressFrame.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QSerialPort>
#include <QtTest>

using Fault = SimRegister::Fault;

namespace {

// Adds a PLU row in which only code, name and slot vary; the other values are fixed. sid counts
// slots from zero, with a hundred to a page, while the page boxes count from one: sid 200 gives
// 200 / 100 = 2, which the window calls page 3.
void addPlu(const QString& code, const QString& name, int sid)
{
    AddPlu({code, name, 1, 2.5, 0, 0, 1, 3, 0, sid});
}

// The register's PLU pages, built from these items and then taken off the PC.
void registerHolds(SimRegister& sim, const QList<QPair<QString, int>>& items)
{
    // The blocks are built from whatever the plu table holds, so it must start empty or earlier
    // rows would end up in the register as well.
    db::Exec("DELETE FROM plu");
    for (const auto& [code, sid] : items)
        addPlu(code, "Reg " + code, sid);
    // A set, so that a page is built once however many items lie on it: sids 5 and 6 both give
    // page 0, while 6307 gives page 63.
    QSet<int> pages;
    for (const auto& item : items)
        pages << item.second / 100;
    // A page's command is CMD_PLU plus its zero-based number. The rows must still be in the table
    // here, because BuildBlock reads them from it.
    for (int p : pages)
        sim.setBlock(CMD_PLU + p, BuildBlock(CMD_PLU, p));
    // Leaves the PC without PLU rows, so a test that wants some of its own must add them after
    // calling this helper, not before.
    db::Exec("DELETE FROM plu");
}

// What the user can see and press at one moment of a paged transfer. A paused run shows the frame
// with Continue and Close enabled, Stop and the list disabled; a finished one hides the frame and
// enables the list.
struct FrameState {
    bool shown, stop, cont, close, listEnabled;
};
// Takes a snapshot, so it has to be called again after a click. It asks isHidden and not
// isVisible, because most of these tests never show the window, and a child of an unshown window
// is not visible even when its frame is meant to be on view.
FrameState frameState(frmPLU& w)
{
    return {!child<QWidget>(&w, "fraProgress")->isHidden(), child<QPushButton>(&w, "cmdStop")->isEnabled(),
            child<QPushButton>(&w, "cmdContinue")->isEnabled(), child<QPushButton>(&w, "cmdClose")->isEnabled(),
            w.listView()->isEnabled()};
}

} // namespace

// The tests share one pattern: LinkBench brings up the simulated register, MsgRecorder supplies
// the answers and keeps the questions, and then a window is driven by its buttons or by its
// progress frame. A click that starts a transfer returns only when the transfer has ended, so
// whatever has to happen during it is hooked in beforehand with atFrame, atClose or a signal. A
// slot ending in _data supplies the rows for the slot of the same name.
class TstItemTransfers : public QObject {
    Q_OBJECT
private slots:
    void departTransfers_data();
    void departTransfers();
    void cashierReadAndClosing();
    void departBadRecordKeepsTheRest();

    void pluFreshRead();
    void pluRetriedPage();
    void pluPageFails_data();
    void pluPageFails();
    void pluBadRecordsDoNotStopRun();
    void pluBadRecordsOverContinue();
    void pluStopAndContinue();
    void pluStopWithTheReply();
    void pluContinueOverTypedRange();
    void pluClosingDuringRun();
    void pluRefusedRange();
    void pluPortNotOpened();
    void pluRetryCaptionAndBusy();
    void pluPriceShownIsPriceSent();
    void priceDecimalsOutOfRange_data();
    void priceDecimalsOutOfRange();
    void pluPortLostAndContinue();
    void cashierZeroNotKeptIsSaid();
    void namesRoundTrip_data();
    void namesRoundTrip();
    void sendAsksBeforeTextsLoseCharacters_data();
    void sendAsksBeforeTextsLoseCharacters();
};

void TstItemTransfers::departTransfers_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("message");  // 0: the link's error text
    // True just for the read that gets a sound reply. A failed read must leave the PC's table as
    // it was, and a send does not change it.
    QTest::addColumn<bool>("replaced");
    QTest::newRow("read") << true << int(Fault::None) << int(MSG_READ_SUCCEEDED) << true;
    QTest::newRow("read, no reply") << true << int(Fault::Silent) << int(MSG_READ_TIMEOUT) << false;
    QTest::newRow("read, bad checksum") << true << int(Fault::WrongChecksum) << 0 << false;
    QTest::newRow("send") << false << int(Fault::None) << int(MSG_TRANSFER_SUCCEEDED) << false;
    QTest::newRow("send, no reply") << false << int(Fault::Silent) << int(MSG_TRANSFER_TIMEOUT) << false;
    QTest::newRow("send, refused") << false << int(Fault::Refuse) << 0 << false;
}

void TstItemTransfers::departTransfers()
{
    // The register and the PC are given different departments, so the table shows afterwards which
    // side's data it holds.
    QFETCH(bool, read);
    QFETCH(int, fault);
    QFETCH(int, message);
    QFETCH(bool, replaced);
    // The silent rows have to wait out the whole reply time, so they get a short one; the others
    // get ample room, so that a slow machine does not turn a good reply into a timeout.
    LinkBench bench(fault == int(Fault::Silent) ? 300 : kReplyRoomMs);
    MsgRecorder rec;
    db::Exec("DELETE FROM depart");
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (0, 'Zero', 1.5, 1, 5, 0, 2), "
             "(100, 'Hundred', 2, 0, 7.5, 100, 1)");
    // Built while the table holds the register's two rows. Only then is the table refilled with
    // the PC's single row.
    bench.sim.setBlock(CMD_DEPART, BuildBlock(CMD_DEPART, 0));
    db::Exec("DELETE FROM depart");
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (4, 'PC', 1, 1, 5, 4, 1)");
    bench.sim.setFault(Fault(fault), 0x03);
    frmDepart w;
    click(&w, read ? "cmdUpload" : "cmdDownload");
    // Exactly one message per click, whether the transfer worked or not.
    QCOMPARE(rec.asked.size(), 1);
    // Where the row gives 0 the wording comes from the link, so the test asks only that some text
    // was shown.
    if (message)
        QCOMPARE(rec.lastText(), GetMessage(message));
    else
        QVERIFY(!rec.lastText().isEmpty());
    QCOMPARE(rec.asked[0].icon, fault == int(Fault::None) ? QMessageBox::Information : QMessageBox::Critical);
    QCOMPARE(rec.asked[0].title, GetMessage(MSG_BOX_TITLE));
    // The port must be closed after a failure too, and the exit button usable again.
    QVERIFY(!MSComm1().isOpen());
    QVERIFY(child<QWidget>(&w, "cmdExit")->isEnabled());
    QTreeWidget* list = child<QTreeWidget>(&w, "ListView1");
    // The table and the list are both checked, because the list has to be reloaded after a read
    // for the two to agree.
    if (replaced) {
        QCOMPARE(Sql("SELECT group_concat(id || ':' || name) FROM (SELECT * FROM depart ORDER BY id)").toString(),
                 QString("0:Zero,100:Hundred"));
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(1)->text(1), QString("Hundred"));
    } else {
        QCOMPARE(Sql("SELECT group_concat(name) FROM depart").toString(), QString("PC"));
        QCOMPARE(list->topLevelItem(0)->text(1), QString("PC"));
    }
    // One attempt, one frame.
    QCOMPARE(bench.sim.frames().size(), 1);
    // A frame in the log shows only that something was sent; this shows that the register took one
    // whole department block.
    if (!read && fault == int(Fault::None))
        QCOMPARE(bench.sim.received(CMD_DEPART).size(), 1);
}

void TstItemTransfers::departBadRecordKeepsTheRest()
{
    LinkBench bench(1000);
    MsgRecorder rec;
    db::Exec("DELETE FROM depart");
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (1, 'Good', 1.5, 1, 5, 1, 1), "
             "(2, 'Bad', 2, 0, 7.5, 2, 1)");
    // The block has to be built before the trigger exists, since the trigger would refuse the very
    // row that the register is meant to hold.
    bench.sim.setBlock(CMD_DEPART, BuildBlock(CMD_DEPART, 0));
    db::Exec("DELETE FROM depart");
    // Stands in for a record that the database rejects. ABORT undoes only the failing statement,
    // so the insert of Good is left standing and the test can tell a skipped record from an
    // abandoned block.
    db::Exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON depart WHEN NEW.name = 'Bad' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    frmDepart w;
    click(&w, "cmdUpload");
    // Not a plain success: the block's own text names what failed.
    QCOMPARE(rec.asked.size(), 1);
    QVERIFY(rec.lastText().startsWith(GetMessage(111465)));
    QVERIFY(rec.lastText().contains("refused"));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Critical);
    // The list shows what the table now holds.
    QTreeWidget* list = child<QTreeWidget>(&w, "ListView1");
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(1), QString("Good"));
    // The block itself arrived whole, so a record that could not be stored is no reason to ask the
    // register again.
    QCOMPARE(bench.sim.frames().size(), 1);
}

// Firmware 320 and later keep no cashier 0: the send says so before a read
// drops it.
void TstItemTransfers::cashierZeroNotKeptIsSaid()
{
    LinkBench bench(2000);
    MsgRecorder rec;
    db::Exec("DELETE FROM cashier");
    db::Exec("INSERT INTO cashier (id, name, passwd) VALUES (0, 'Zero', ''), (1, 'One', '')");
    // 320 is the first version on the far side of the limit, 319 further down the last one before
    // it, so the two halves of the test pin the boundary exactly.
    gVer = 320;
    frmCashierStruct w;
    click(&w, "cmdDownload");
    // The warning comes first and the transfer still runs: cashier 0 is announced, not treated as
    // an error.
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[0].text, AppMessage(MSG_NO_CASHIER_ZERO));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Warning);
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_TRANSFER_SUCCEEDED));
    // No block was set up by hand, so this read gets back what the send left in the simulator.
    // Cashier 0 is gone from the table afterwards.
    click(&w, "cmdUpload");
    QCOMPARE(Sql("SELECT group_concat(name) FROM cashier").toString(), QString("One"));

    // Firmware before 320 keeps it, and nothing is said.
    rec.asked.clear();
    gVer = 319;
    // The read above removed cashier 0, so it has to be added again before the older firmware can
    // be tried.
    db::Exec("INSERT INTO cashier (id, name, passwd) VALUES (0, 'Zero', '')");
    click(&w, "cmdDownload");
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_TRANSFER_SUCCEEDED));
    // gVer is a global that the code under test reads, so it is put back for whatever runs next.
    gVer = 320;
}

void TstItemTransfers::cashierReadAndClosing()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    db::Exec("DELETE FROM cashier");
    frmCashierStruct w;
    w.show();
    // Without a reply the wait lasts until StopTransfer ends it, which leaves time to try the
    // close button while the port is open.
    bench.sim.setFault(Fault::Silent);
    // Starts as true so that the check after the click fails if the callback never ran.
    bool enabledDuring = true;
    // Runs inside the click below, when the first frame reaches the register. The order matters:
    // the button and the refused close are checked while the transfer is still waiting, and only
    // then is it stopped.
    atFrame(bench.sim, 1, [&] {
        enabledDuring = child<QWidget>(&w, "cmdAdd")->isEnabled();
        w.close();  // the close button while the wait goes on
        QVERIFY(w.isVisible());
        StopTransfer();
    });
    click(&w, "cmdUpload");
    QVERIFY(!enabledDuring);
    // The refusal is the first message, because the window asks nothing before a cashier read.
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_PORT_STILL_OPEN));
    QCOMPARE(rec.asked[0].title, GetMessage(MSG_CANNOT_CLOSE_TITLE));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Information);
    QVERIFY(!MSComm1().isOpen());
    QVERIFY(child<QWidget>(&w, "cmdAdd")->isEnabled());
    // With the port closed the same call now succeeds, so it was the open port that held the
    // window.
    w.close();
    QVERIFY(!w.isVisible());
}

void TstItemTransfers::pluFreshRead()
{
    LinkBench bench(2000);
    MsgRecorder rec;
    // The keyboard setting decides how many pages a fresh run covers; this value gives the 64
    // expected below.
    db::Exec("UPDATE info SET keyboard = 0");
    // Items on the first and the last page: 5 / 100 = 0 is page 1, and 6307 / 100 = 63 is page 64.
    // A run that ended a page early would lose item 13.
    registerHolds(bench.sim, {{"11", 5}, {"12", 6}, {"13", 6307}});
    addPlu("99", "PC only", 5);     // its slot now belongs to the register's 11
    // Known to both sides but in different slots, so it must move from 40 to the register's slot
    // 6. Item 99, pushed out of slot 5, goes behind the highest slot in use: 6307 + 1 = 6308.
    addPlu("12", "Old twelve", 40);
    db::Exec("INSERT INTO depart (id, name) VALUES (8, 'Eight')");
    frmPLU w;
    // A typed range of one page, which the upload button must ignore: it starts a fresh run over
    // the full range. Tests that want the typed range call run on the progress frame instead.
    child<QLineEdit>(&w, "txtStartPage")->setText("9");
    child<QLineEdit>(&w, "txtEndPage")->setText("9");
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_CONFIRM_READ));
    // No is the default, so pressing Enter by mistake does not start a read over the PC's items.
    QCOMPARE(rec.asked[0].defaultButton, QMessageBox::No);
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_READ_SUCCEEDED));
    // A fresh run covers every page of a 39-key register, page 1 first.
    QCOMPARE(bench.sim.frames().size(), 64);
    // The fourth byte carries the page: it goes from 0x60 for page 1 to 0x60 + 63 = 0x9F for page
    // 64.
    QCOMPARE(bench.sim.frames().first(), Bytes({0xAA, 0xBB, 0x08, 0x60, 0x10}));
    QCOMPARE(bench.sim.frames().last(), Bytes({0xAA, 0xBB, 0x08, 0x9F, 0x10}));
    // The run has written its real end over the typed 9.
    QCOMPARE(child<QLineEdit>(&w, "txtEndPage")->text(), QString("64"));
    QCOMPARE(child<QLabel>(&w, "lblProgress")->text(), GetMessage(111528).replace("(x)", "64"));
    const FrameState s = frameState(w);
    QVERIFY(!s.shown && s.listEnabled);
    QVERIFY(!MSComm1().isOpen());
    // Nothing was emptied; the register's items took their slots.
    QCOMPARE(Sql("SELECT group_concat(id || ':' || sid) FROM (SELECT * FROM plu ORDER BY id)").toString(),
             QString("11:5,12:6,13:6307,99:6308"));
    // The tree is rebuilt after the read: one entry of its own plus one for each department,
    // including the one added above.
    QCOMPARE(w.treeView()->topLevelItem(0)->childCount(), 1 + Sql("SELECT count(*) FROM depart").toInt());
    QVERIFY(!w.treeView()->currentItem());
}

void TstItemTransfers::pluRetriedPage()
{
    LinkBench bench(1000);
    MsgRecorder rec;
    registerHolds(bench.sim, {{"21", 0}});
    // The first attempt gets no answer and runs into the bench's one-second limit.
    bench.sim.setFault(Fault::Silent);
    QObject scope;
    // The port is closed after the failed attempt, and that first close is the gap between the two
    // attempts. The fault is lifted there, and the reply time raised so that the second attempt is
    // not lost on a slow machine. scope holds the hook and drops it when the test ends.
    atClose(&scope, 1, [&] {
        bench.sim.setFault(Fault::None);
        SetReplyTimeoutMs(kReplyRoomMs);
    });
    frmPLU w;
    rec.answers = {QMessageBox::Yes};
    child<ProgressFrame>(&w, "fraProgress")->startPageBox()->setText("1");
    child<ProgressFrame>(&w, "fraProgress")->endPageBox()->setText("2");
    child<ProgressFrame>(&w, "fraProgress")->run(TransferDirection::Read);
    // The question and the final success: a retry that works out is not reported to the user.
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    QCOMPARE(bench.sim.frames().size(), 3);  // page 1 twice, page 2 once
    QCOMPARE(bench.sim.frames()[0], bench.sim.frames()[1]);
    QCOMPARE(Sql("SELECT sid FROM plu WHERE id = '21'").toInt(), 0);
}

void TstItemTransfers::pluPageFails_data()
{
    // The rows differ in direction and in the way page 4 fails; the pause that follows must look
    // the same for them all.
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("message");  // 0: the register's refusal text
    QTest::newRow("read, no reply") << true << int(Fault::Silent) << int(MSG_READ_TIMEOUT);
    QTest::newRow("send, no reply") << false << int(Fault::Silent) << int(MSG_TRANSFER_TIMEOUT);
    QTest::newRow("send, refused") << false << int(Fault::Refuse) << 0;
    QTest::newRow("read, wrong block echoed") << true << int(Fault::WrongEcho) << 0;
}

void TstItemTransfers::pluPageFails()
{
    QFETCH(bool, read);
    QFETCH(int, fault);
    QFETCH(int, message);
    LinkBench bench(kReplyRoomMs);
    MsgRecorder rec;
    // Sid 200 lies on page 3, the last page that still gets through, so a send has a real record
    // to deliver before the failure.
    addPlu("5", "Five", 200);
    bench.sim.setFault(Fault::None, 0, 0);
    // Pages 2 and 3 answer; page 4 never does.
    bench.sim.setFault(Fault(fault), 0x03, 2);
    // Silence is waited for briefly once page 3 is asked for: from page 4's
    // first attempt on (its second, on a machine slow to say so).
    if (fault == int(Fault::Silent))
        atFrame(bench.sim, 2, [] { SetReplyTimeoutMs(250); });
    frmPLU w;
    child<QLineEdit>(&w, "txtStartPage")->setText("2");
    child<QLineEdit>(&w, "txtEndPage")->setText("6");
    rec.answers = {QMessageBox::Yes};
    w.progressFrame()->run(read ? TransferDirection::Read : TransferDirection::Send);
    // Two pages that went through at once, then 31 attempts at page 4. Pages 5 and 6 are never
    // asked for.
    QCOMPARE(bench.sim.frames().size(), 2 + 31);
    // The question and one error, however many attempts were made.
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[1].icon, QMessageBox::Critical);
    if (message)
        QCOMPARE(rec.lastText(), GetMessage(message));
    else
        QVERIFY(!rec.lastText().isEmpty());
    // Paused at the failed page, the port closed.
    QCOMPARE(child<QLineEdit>(&w, "txtStartPage")->text(), QString("4"));
    const FrameState s = frameState(w);
    QVERIFY(s.shown && !s.stop && s.cont && s.close && !s.listEnabled);
    QVERIFY(!MSComm1().isOpen());
    // CMD_PLU + 2 is page 3. It was received once, so the failure behind it did not cause it to be
    // sent again.
    if (!read)
        QCOMPARE(bench.sim.received(CMD_PLU + 2).size(), 1);
    // Close leaves the paused run.
    click(&w, "cmdClose");
    QVERIFY(!frameState(w).shown && frameState(w).listEnabled);
}

void TstItemTransfers::pluBadRecordsDoNotStopRun()
{
    LinkBench bench(1000);
    MsgRecorder rec;
    // The two items to be refused sit at sid 1 and sid 200, on pages 1 and 3. Good items share
    // page 1 and follow on pages 2 and 4, so a run that stopped at a bad record would miss some of
    // them.
    registerHolds(bench.sim, {{"31", 0}, {"66", 1}, {"32", 100}, {"67", 200}, {"33", 300}});
    // Created after registerHolds, which inserts these same items in order to build the register's
    // pages.
    db::Exec("CREATE TRIGGER refuse_6x BEFORE INSERT ON plu WHEN NEW.id IN ('66', '67') "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    frmPLU w;
    rec.answers = {QMessageBox::Yes};
    child<QLineEdit>(&w, "txtStartPage")->setText("1");
    child<QLineEdit>(&w, "txtEndPage")->setText("4");
    w.progressFrame()->run(TransferDirection::Read);
    // Every page asked once: a page that arrived whole is not asked again,
    // and its bad record does not stop the pages after it.
    QCOMPARE(bench.sim.frames().size(), 4);
    QCOMPARE(Sql("SELECT group_concat(id) FROM (SELECT id FROM plu ORDER BY id)").toString(), QString("31,32,33"));
    // One message at the end, not a plain success.
    QCOMPARE(rec.asked.size(), 2);
    // Two records, then the pages they came from, counted from one as in the page boxes.
    QCOMPARE(rec.lastText(), AppMessage(MSG_RECORDS_NOT_STORED).arg(2).arg("1, 3"));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Warning);
    // The log has an entry for either failure, although the user sees a single message.
    QCOMPARE(bench.env.log().count("GetData_GetPluStruct"), 2);
    const FrameState s = frameState(w);
    // The run counts as finished and not as paused, so there is nothing to continue.
    QVERIFY(!s.shown && s.listEnabled);
}

void TstItemTransfers::pluBadRecordsOverContinue()
{
    LinkBench bench(3000);
    MsgRecorder rec;
    // The item to be refused is on page 1, which is read before the stop, so its failure has to be
    // remembered across the pause.
    registerHolds(bench.sim, {{"66", 0}, {"32", 100}, {"33", 200}});
    db::Exec("CREATE TRIGGER refuse_66 BEFORE INSERT ON plu WHEN NEW.id = '66' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    frmPLU w;
    // The second frame is the request for page 2, so page 1 has been stored, and its bad record
    // noted, when Stop is pressed.
    atFrame(bench.sim, 2, [&] { click(&w, "cmdStop"); });
    rec.answers = {QMessageBox::Yes};
    child<QLineEdit>(&w, "txtStartPage")->setText("1");
    child<QLineEdit>(&w, "txtEndPage")->setText("3");
    w.progressFrame()->run(TransferDirection::Read);
    // Only the question so far. The pause does not mention the refused record yet.
    QCOMPARE(rec.asked.size(), 1);
    // Clears the simulator's logger between the two parts, so that no hook from the first acts on
    // the second.
    bench.sim.setLogger({});
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    // The failure of the first part is told at the end of the whole run.
    QCOMPARE(rec.lastText(), AppMessage(MSG_RECORDS_NOT_STORED).arg(1).arg("1"));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Warning);
}

void TstItemTransfers::pluStopAndContinue()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    // Pages 2, 4 and 5 hold an item each and page 3 holds none: 100 / 100 = 1 is page 2, 400 / 100
    // = 4 is page 5.
    registerHolds(bench.sim, {{"31", 100}, {"32", 300}, {"33", 400}});
    // Two frames are answered, the third is not. With the range starting at 2, the silent one is
    // page 4.
    bench.sim.setFault(Fault::Silent, 0, 2);
    frmPLU w;
    child<QLineEdit>(&w, "txtStartPage")->setText("2");
    child<QLineEdit>(&w, "txtEndPage")->setText("5");
    // Pressed while the reply to page 4 is still awaited, so that page is unfinished and has to be
    // asked for again.
    atFrame(bench.sim, 3, [&] { click(&w, "cmdStop"); });
    rec.answers = {QMessageBox::Yes};
    w.progressFrame()->run(TransferDirection::Read);
    QCOMPARE(rec.asked.size(), 1);  // the question only: a stop shows nothing
    QCOMPARE(child<QLineEdit>(&w, "txtStartPage")->text(), QString("4"));
    QCOMPARE(child<QLabel>(&w, "lblProgress")->text(), AppMessage(MSG_TRANSFER_PAUSED).arg(4));
    FrameState s = frameState(w);
    QVERIFY(s.shown && !s.stop && s.cont && s.close && !s.listEnabled);
    QVERIFY(!MSComm1().isOpen());
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 1);  // page 2 (sid 100) stays read

    bench.sim.setLogger({});
    // Page 4 must answer this time, or the continued run would pause at it once more.
    bench.sim.setFault(Fault::None);
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    // Continue asks for confirmation just as a new run does, which is why another Yes was queued.
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_CONFIRM_READ));
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    const QList<QByteArray> frames = bench.sim.frames();
    QCOMPARE(frames.size(), 3 + 2);  // page 4 again, then 5
    // The last frame before the stop and the first one after it are the same request.
    QCOMPARE(frames[2], frames[3]);
    QCOMPARE(Sql("SELECT group_concat(id) FROM (SELECT id FROM plu ORDER BY id)").toString(), QString("31,32,33"));
    s = frameState(w);
    QVERIFY(!s.shown && s.listEnabled);
}

// Stop pressed as a page's reply is handled: that page is done, and the
// run pauses before the next, which Continue starts from.
void TstItemTransfers::pluStopWithTheReply()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    registerHolds(bench.sim, {{"31", 0}, {"32", 100}, {"33", 200}});
    frmPLU w;
    child<QLineEdit>(&w, "txtStartPage")->setText("1");
    child<QLineEdit>(&w, "txtEndPage")->setText("3");
    bool stopped = false;
    // After the link's own handler: the reply is handled in this round.
    connect(&MSComm1(), &QSerialPort::readyRead, &w, [&] {
        // readyRead can fire several times for one reply. gDone with an empty gErr marks the
        // moment when the reply is complete and without error, and stopped keeps the click to that
        // one time.
        if (gDone && gErr.isEmpty() && !stopped) {
            stopped = true;
            click(&w, "cmdStop");
        }
    });
    rec.answers = {QMessageBox::Yes};
    w.progressFrame()->run(TransferDirection::Read);
    QVERIFY(stopped);
    QCOMPARE(rec.asked.size(), 1);
    // Page 2 was not requested: the stop takes effect between the pages, with no frame wasted.
    QCOMPARE(bench.sim.frames().size(), 1);
    QCOMPARE(Sql("SELECT group_concat(id) FROM plu").toString(), QString("31"));
    // Page 1 counts as done, so the start box has moved on to 2. A stop during the wait would have
    // left it on the page being waited for.
    QCOMPARE(child<QLineEdit>(&w, "txtStartPage")->text(), QString("2"));
    QCOMPARE(child<QLabel>(&w, "lblProgress")->text(), AppMessage(MSG_TRANSFER_PAUSED).arg(2));
    QVERIFY(!MSComm1().isOpen());

    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    // Three frames over both parts: no page was asked for twice.
    QCOMPARE(bench.sim.frames().size(), 3);
    QCOMPARE(Sql("SELECT group_concat(id) FROM (SELECT id FROM plu ORDER BY id)").toString(), QString("31,32,33"));
}

void TstItemTransfers::pluContinueOverTypedRange()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    // One item on each of the pages 1 to 12, so the typed range 5 to 9 has filled pages on both
    // sides that must not be sent.
    for (int page = 0; page < 12; ++page)
        addPlu(QString::number(page), "Item", page * 100);
    // Page 1 is accepted and page 2 gets no answer, so the stop below falls on page 2.
    bench.sim.setFault(Fault::Silent, 0, 1);
    frmPLU w;
    atFrame(bench.sim, 2, [&] { click(&w, "cmdStop"); });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDownload");
    QCOMPARE(child<QLineEdit>(&w, "txtStartPage")->text(), QString("2"));
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_CONFIRM_SEND));

    bench.sim.setLogger({});
    bench.sim.setFault(Fault::None);
    // The count further down should cover the continued run alone.
    bench.sim.clearLog();
    // Typed over the page where the run was paused. Continue takes what the boxes say, not the
    // place it remembers.
    child<QLineEdit>(&w, "txtStartPage")->setText("5");
    child<QLineEdit>(&w, "txtEndPage")->setText("9");
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    QCOMPARE(rec.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
    QCOMPARE(bench.sim.frames().size(), 5);
    // Pages 5 to 9 travel as CMD_PLU + 4 to CMD_PLU + 8, since the command counts from zero.
    for (int page = 4; page <= 8; ++page)
        QCOMPARE(bench.sim.received(CMD_PLU + page).size(), 1);
    // This is page 10, the first one past the typed end.
    QVERIFY(bench.sim.received(CMD_PLU + 9).isEmpty());
    QVERIFY(!frameState(w).shown);
}

void TstItemTransfers::pluClosingDuringRun()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    bench.sim.setFault(Fault::Silent);
    frmPLU w;
    w.show();
    // Starts as false, so the test fails if the callback never ran.
    bool refusedWhileOpen = false;
    // Leaving is tried twice while the port is open, by the button and by closing the window. Stop
    // comes last, because it ends the wait that the other two need.
    atFrame(bench.sim, 1, [&] {
        click(&w, "cmdExit");  // disabled during the run: nothing happens
        w.close();
        refusedWhileOpen = w.isVisible() && MSComm1().isOpen();
        click(&w, "cmdStop");
    });
    child<QLineEdit>(&w, "txtEndPage")->setText("1");
    rec.answers = {QMessageBox::Yes};
    w.progressFrame()->run(TransferDirection::Read);
    QVERIFY(refusedWhileOpen);
    // Entry 0 is the question about the read. The refusal follows it directly, so the click on the
    // disabled button added no message.
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_PORT_STILL_OPEN));
    QCOMPARE(rec.asked[1].title, GetMessage(MSG_CANNOT_CLOSE_TITLE));
    // Paused, the port is closed: the window may close now.
    w.close();
    QVERIFY(!w.isVisible());
    // Still two, so the second close went through without a word.
    QCOMPARE(rec.asked.size(), 2);
}

void TstItemTransfers::pluRefusedRange()
{
    LinkBench bench(300);
    MsgRecorder rec;
    frmPLU w;
    // A box without a page number has its own message.
    const struct {
        const char* start;
        const char* end;
        int message;
    } ranges[] = {{"170", "200", MSG_END_PAGE_BEFORE_START},
                  {"", "5", MSG_PAGE_NUMBERS_MISSING},
                  {"x", "5", MSG_PAGE_NUMBERS_MISSING}};
    // As typed, 200 is not before 170. The first message fits only once the end has been brought
    // down to the highest page allowed, which lies below 170.
    for (const auto& r : ranges) {
        child<QLineEdit>(&w, "txtStartPage")->setText(r.start);
        child<QLineEdit>(&w, "txtEndPage")->setText(r.end);
        w.progressFrame()->run(TransferDirection::Send);
        QCOMPARE(rec.lastText(), GetMessage(r.message));
    }
    // The refusals leave the typed text in the box for the user to correct.
    QCOMPARE(child<QLineEdit>(&w, "txtEndPage")->text(), QString("5"));
    // One message per range and no question: the range is checked before the user is asked to
    // confirm.
    QCOMPARE(rec.asked.size(), 3);
    QVERIFY(bench.sim.frames().isEmpty());
    QVERIFY(!frameState(w).shown);
}

void TstItemTransfers::pluPortNotOpened()
{
    LinkBench bench(300);
    MsgRecorder rec;
    // Puts a link in place whose target does not exist, so the port has a name but opening it must
    // fail.
    QVERIFY(QFile::link("/nonexistent/ttyQEV", ProgramFile("com2")));
    // Points the program at com2, the broken link, and away from the simulator.
    gPort = 2;
    frmPLU w;
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(rec.asked.size(), 1);  // the question; the link reported the port
    QCOMPARE(bench.notices.size(), 1);
    // The run is dropped, not paused: no page was done, so there is nothing to continue. A port
    // lost in mid-run is treated differently, as pluPortLostAndContinue shows.
    QVERIFY(!frameState(w).shown && frameState(w).listEnabled);
}

void TstItemTransfers::pluRetryCaptionAndBusy()
{
    LinkBench bench(300);
    MsgRecorder rec;
    bench.sim.setFault(Fault::Silent);
    // The second attempt waits until it is looked at.
    QObject scope;
    // The first attempt times out after 300 ms. The limit is raised at its close, so the second
    // one is still waiting while the callback looks at the window.
    atClose(&scope, 1, [] { SetReplyTimeoutMs(kReplyRoomMs); });
    // To look at the captions: QEV_GRAB_DIR=/tmp/x QEV_GRAB_LANG=7 tst_itemtransfers pluRetryCaptionAndBusy
    const QString grabDir = qEnvironmentVariable("QEV_GRAB_DIR");
    // Set before the window is built and the caption template is read, so that both are in the
    // same language.
    if (!grabDir.isEmpty())
        gLang = qEnvironmentVariableIntValue("QEV_GRAB_LANG");
    frmPLU w;
    w.show();
    const QString templ = GetMessage(111240);
    QString caption;
    bool onlyStop = false;
    TransferResult second;
    // The second frame is page 1 again, not page 2, since the first attempt got no reply.
    atFrame(bench.sim, 2, [&] {
        caption = child<QLabel>(&w, "lblProgress")->text();
        if (!grabDir.isEmpty())
            w.grab().save(grabDir + QString("/retry_%1.png").arg(gLang));
        // Everything but Stop waits with the register.
        onlyStop = child<QPushButton>(&w, "cmdStop")->isEnabled() && !child<QWidget>(&w, "cmdUpload")->isEnabled()
            && !child<QWidget>(&w, "cmdContinue")->isEnabled() && !child<QWidget>(&w, "txtStartPage")->isEnabled()
            && !child<QWidget>(&w, "cmdExit")->isEnabled();
        // A run asked for meanwhile gets its own answer; the first goes on.
        PagedTransferSpec spec;
        spec.baseCmd = CMD_DEPART;
        // Called from inside the running transfer. It must come back at once as Busy and leave the
        // state of the first run alone.
        second = RunPagedTransfer(spec);
        click(&w, "cmdStop");
    });
    rec.answers = {QMessageBox::Yes};
    child<QLineEdit>(&w, "txtEndPage")->setText("2");
    w.progressFrame()->run(TransferDirection::Read);
    // The page's usual caption with the attempt added to it: the second of 31.
    QCOMPARE(caption, PageCaption(templ, 1) + "  (" + AppMessage(MSG_TRANSFER_ATTEMPT).arg(2).arg(31) + ")");
    QVERIFY(onlyStop);
    QCOMPARE(second.outcome, TransferResult::Busy);
    QCOMPARE(second.error, AppMessage(MSG_TRANSFER_BUSY));
    QCOMPARE(bench.sim.frames().size(), 2);  // nothing of the second run
    // Stopped during a retry, the run still pauses at page 1, the page it was working on.
    QCOMPARE(child<QLabel>(&w, "lblProgress")->text(), AppMessage(MSG_TRANSFER_PAUSED).arg(1));
    QVERIFY(child<QPushButton>(&w, "cmdContinue")->isEnabled());
    if (!grabDir.isEmpty())
        w.grab().save(grabDir + QString("/paused_%1.png").arg(gLang));
    QCOMPARE(rec.asked.size(), 1);
}

// The list and the record sent must round a price in the same way, or the register would charge a
// different amount from the one on the screen.
void TstItemTransfers::pluPriceShownIsPriceSent()
{
    LinkBench bench(2000);
    MsgRecorder rec;
    db::Exec("DELETE FROM plu");
    db::Exec("DELETE FROM params");
    // Two decimals, so a price travels as a whole number of hundredths.
    db::Exec("INSERT INTO params (PointEn) VALUES (2)");
    db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
             "VALUES ('1', 'A', 1, 1.005, 2.675, 0, 0, 0, 0, 0)");
    frmPLU w;
    child<QLineEdit>(&w, "txtEndPage")->setText("1");
    rec.answers = {QMessageBox::Yes};
    w.progressFrame()->run(TransferDirection::Send);
    QCOMPARE(rec.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
    const QList<QByteArray> got = bench.sim.received(CMD_PLU);
    QCOMPARE(got.size(), 1);
    // The item has sid 0, so its record is the first 64 bytes of the page.
    const QByteArray record = got[0].left(64);  // slot 0
    // Price and member price are four bytes each, lowest byte first: 0x65 is 101 and 0x010C is
    // 268. As doubles, 1.005 and 2.675 both lie slightly under the half, so rounding their stored
    // values directly would give 1.00 and 2.67.
    QCOMPARE(record.mid(8, 4), QByteArray::fromHex("65000000"));   // 101: 1.01
    QCOMPARE(record.mid(12, 4), QByteArray::fromHex("0c010000"));  // 268: 2.68
    const QStringList shown = PluListRow("1");
    // Columns 3 and 4 of the list row are the same two prices as text.
    QCOMPARE(shown.mid(3, 2), (QStringList{"1.01", "2.68"}));
}

void TstItemTransfers::priceDecimalsOutOfRange_data()
{
    // A QVariant and not an int, so that one of the rows can hold an empty value.
    QTest::addColumn<QVariant>("pointEn");
    QTest::addColumn<bool>("read");
    QTest::newRow("2147483647, send") << QVariant(2147483647) << false;
    QTest::newRow("-2147483648, send") << QVariant(qint64(-2147483648LL)) << false;
    QTest::newRow("2147480000, send") << QVariant(2147480000) << false;
    // A value that looks harmless but is still beyond what is accepted; the others are extremes,
    // negative or missing.
    QTest::newRow("10, send") << QVariant(10) << false;
    // A QVariant with a type but no value is bound as NULL, which stands for a setting that was
    // never filled in.
    QTest::newRow("empty, send") << QVariant(QMetaType::fromType<int>()) << false;
    QTest::newRow("2147483647, read") << QVariant(2147483647) << true;
    QTest::newRow("-1, read") << QVariant(-1) << true;
}

void TstItemTransfers::priceDecimalsOutOfRange()
{
    QFETCH(QVariant, pointEn);
    QFETCH(bool, read);
    LinkBench bench(1000);
    MsgRecorder rec;
    // Must come before the bad setting is stored: it builds PLU blocks, and BuildBlock refuses to
    // do that without a valid number of decimals.
    registerHolds(bench.sim, {{"31", 0}});
    // The same code and slot as the register's item under another name, so a stored page would
    // show up as a changed name.
    addPlu("31", "PC", 0);
    db::Exec("DELETE FROM params");
    db::Exec("INSERT INTO params (PointEn) VALUES (?)", {pointEn});
    frmPLU w;
    rec.answers = {QMessageBox::Yes};
    child<QLineEdit>(&w, "txtEndPage")->setText("3");
    w.progressFrame()->run(read ? TransferDirection::Read : TransferDirection::Send);
    // Refused once, before the port opens: nothing goes out, nothing changes.
    QVERIFY(bench.sim.frames().isEmpty());
    QVERIFY(bench.notices.isEmpty());
    // The question about the pages and then the error. The setting is found to be bad after the
    // user has agreed, but before anything is opened.
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.lastText(), PriceDecimalsError(ReadPriceDecimals()));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    // Logged once: a bad setting is not retried as a lost reply would be.
    QCOMPARE(bench.env.log().count("PagedTransfer_PointEn"), 1);
    QVERIFY(!MSComm1().isOpen());
    // Nothing is left paused, since continuing could not help until the setting is changed.
    QVERIFY(!frameState(w).shown && frameState(w).listEnabled);
    QCOMPARE(Sql("SELECT name FROM plu").toString(), QString("PC"));
    // Kinds without prices still travel.
    bench.sim.setBlock(CMD_DEPART, QByteArray(4096, char(0xFF)));
    PagedTransferSpec spec;
    spec.baseCmd = CMD_DEPART;
    // One attempt is enough here, and a failure shows up without a long series of retries.
    spec.attempts = 1;
    QCOMPARE(RunPagedTransfer(spec).outcome, TransferResult::Completed);
    // The builder refuses too, whoever calls it.
    LinkContext context = ReadLinkContext(gVer);
    QVERIFY(!context.pointEnValid);
    QVERIFY_THROWS_EXCEPTION(QevError, BuildBlock(CMD_PLU, 0, context));
    // And a received page is not scaled by it: the block fails whole.
    LinkContext good = context;
    // A copy with valid decimals, needed to build a proper page; the bad context is then used to
    // store it.
    good.pointEnValid = true;
    good.pointEn = 2;
    // Sent goes into the block and PC is put back once it is built. If StoreBlock wrote even this
    // one record, the name at the end would be Sent.
    db::Exec("UPDATE plu SET name = 'Sent'");
    QByteArray data = BuildBlock(CMD_PLU, 0, good);
    data.append('\0');
    db::Exec("UPDATE plu SET name = 'PC'");
    QVERIFY(linkrec::IsStoreErrorText(StoreBlock(CMD_PLU, 0, data, context)));
    QCOMPARE(Sql("SELECT name FROM plu").toString(), QString("PC"));
}

// The register pulled mid-read: the port cannot be opened again, the message
// says which port and device and what to check, and Continue carries on once
// the register is back.
void TstItemTransfers::pluPortLostAndContinue()
{
    // Long enough that a busy machine answers page 1 at its first attempt.
    LinkBench bench(1500);
    MsgRecorder rec;
    registerHolds(bench.sim, {{"41", 0}, {"42", 100}, {"43", 200}});
    // Read while the simulator is running: the message must name the device that was lost, and the
    // restart below brings a new one.
    const QString device = bench.sim.slaveName();
    frmPLU w;
    child<QLineEdit>(&w, "txtStartPage")->setText("1");
    child<QLineEdit>(&w, "txtEndPage")->setText("3");
    // Takes the register away when page 2 is requested, after page 1 has been read and stored.
    atFrame(bench.sim, 2, [&] { bench.sim.stop(); });
    rec.answers = {QMessageBox::Yes};
    w.progressFrame()->run(TransferDirection::Read);
    QCOMPARE(rec.asked.size(), 1);  // the question; the link reports the port
    // One notice from the link for the lost port, and no message box of the window on top of it.
    QCOMPARE(bench.notices.size(), 1);
    QCOMPARE(bench.notices[0].icon, Notify::Icon::Critical);
    QCOMPARE(bench.notices[0].title, AppMessage(MSG_ERROR_TITLE));
    QVERIFY2(bench.notices[0].text.startsWith(AppMessage(MSG_PORT_CANNOT_OPEN).arg("COM1", device, "com1") + "\n\n"),
             qPrintable(bench.notices[0].text));
    // Page 1 counts as done, so the continued run begins at the page that was cut off.
    QCOMPARE(child<QLineEdit>(&w, "txtStartPage")->text(), QString("2"));
    QVERIFY(child<QPushButton>(&w, "cmdContinue")->isEnabled());
    QVERIFY(!MSComm1().isOpen());

    // The register is back (on a new device behind the same link).
    bench.sim.setLogger({});
    QVERIFY(bench.sim.start());
    // The link has to be set again after the restart, because com1 still led to the old device.
    QVERIFY(bench.sim.linkAs(ProgramFile("com1")));
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    QCOMPARE(Sql("SELECT group_concat(id) FROM (SELECT id FROM plu ORDER BY id)").toString(), QString("41,42,43"));
}

void TstItemTransfers::namesRoundTrip_data()
{
    // Each language comes with a name that its code page can hold and one from outside it, so
    // every row covers both the exact round trip and the question about lost characters.
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("kept");  // a name of the language
    QTest::addColumn<QString>("lost");  // one its code page lacks characters of
    QTest::newRow("Simplified Chinese") << 1 << QString::fromUtf8("面包 Bread") << QString::fromUtf8("ขนมปัง");
    QTest::newRow("Traditional Chinese") << 2 << QString::fromUtf8("麵包 Bread") << QString::fromUtf8("ขนมปัง");
    QTest::newRow("English") << 3 << QString::fromUtf8("Crème Brûlée") << QString::fromUtf8("面包 Bread");
    QTest::newRow("Vietnamese") << 4 << QString::fromUtf8("Phở bò tái") << QString::fromUtf8("面包");
    QTest::newRow("Farsi") << 5 << QString::fromUtf8("نان کباب") << QString::fromUtf8("面包");
    QTest::newRow("French") << 6 << QString::fromUtf8("Crème Brûlée") << QString::fromUtf8("Phở");
    QTest::newRow("Thai") << 7 << QString::fromUtf8("ขนมปัง") << QString::fromUtf8("面包");
}

// Names go to the register in the shop's code page and come back equal
// whatever interface language the read runs under, and a second send
// writes the same bytes; a name that code page lacks characters of is asked
// about before it goes.
void TstItemTransfers::namesRoundTrip()
{
    QFETCH(int, lang);
    QFETCH(QString, kept);
    QFETCH(QString, lost);
    LinkBench bench(2000);
    MsgRecorder rec;
    // The first start of a new file under a locale without a code page of
    // its own, in this language.
    gLang = lang;
    ApplyRegisterCodePage(QLocale::c(), lang);
    // With no code page to be had from the C locale, the language decides, and the choice is
    // stored. The rest of the test relies on its staying fixed.
    QCOMPARE(StoredRegisterCodePage(), LanguageCodePage(lang));
    // Slots 0, 1 and 2, so that the three names travel in a single page and one block can be
    // compared byte by byte.
    addPlu("1", kept, 0);
    addPlu("2", lost, 1);
    addPlu("3", "Plain", 2);
    frmPLU w;
    child<QLineEdit>(&w, "txtStartPage")->setText("1");
    child<QLineEdit>(&w, "txtEndPage")->setText("1");
    // One Yes for the question about the pages and one for the warning about the name that does
    // not fit.
    rec.answers = {QMessageBox::Yes, QMessageBox::Yes};
    w.progressFrame()->run(TransferDirection::Send);
    QCOMPARE(rec.asked.size(), 3);
    QCOMPARE(rec.asked[1].text, AppMessage(MSG_TEXT_WOULD_BE_LOST).arg(1).arg(RegisterCodePage()) + "\n\nPLU 2 "
                                    + lost + "\n\n" + AppMessage(MSG_SEND_ANYWAY));
    // Asked before, not listed again after.
    QCOMPARE(rec.asked[2].text, GetMessage(MSG_TRANSFER_SUCCEEDED));
    // The affected record is also written to the log, so it can be found after the message is
    // gone.
    QVERIFY(bench.env.log().contains("PLU 2 " + lost));
    const QByteArray sent = bench.sim.received(CMD_PLU).value(0);
    QCOMPARE(sent.size(), BLOCK_SIZE);

    // Another interface language between the send and the read, one whose
    // own code page would garble these names.
    const int other = lang == LANG_SIMPLIFIED || lang == LANG_TRADITIONAL ? LANG_THAILAND : LANG_SIMPLIFIED;
    // The language is changed both in the stored settings and in the running program, but the
    // register's code page must not follow it.
    SaveLanguage(other);
    ApplyLanguage(other);
    // Emptied, so the names compared below can only have come from the register.
    db::Exec("DELETE FROM plu");
    rec.asked.clear();
    rec.answers = {QMessageBox::Yes};
    w.progressFrame()->run(TransferDirection::Read);
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    QCOMPARE(Sql("SELECT name FROM plu WHERE id = '1'").toString(), kept);
    QCOMPARE(Sql("SELECT name FROM plu WHERE id = '3'").toString(), QString("Plain"));
    // The characters that the code page lacks were sent as question marks, and that is what the PC
    // has now.
    QVERIFY(Sql("SELECT name FROM plu WHERE id = '2'").toString().contains('?'));

    // What came back goes out as it went, and asks nothing.
    rec.asked.clear();
    rec.answers = {QMessageBox::Yes};
    w.progressFrame()->run(TransferDirection::Send);
    // The question and the success, with no warning between them: a question mark exists in the
    // code page, so nothing more can be lost.
    QCOMPARE(rec.asked.size(), 2);
    // Compared as hex so that a failure prints readable bytes. Equal blocks mean that repeated
    // reads and sends do not wear the names down.
    QCOMPARE(bench.sim.received(CMD_PLU).value(1).toHex(' '), sent.toHex(' '));
    QCOMPARE(StoredRegisterCodePage(), LanguageCodePage(lang));
    // Language and code page are global to the program, so both are put back for the tests that
    // follow.
    ApplyLanguage(LANG_ENGLISH);
    SetRegisterCodePage("windows-1252");
}

void TstItemTransfers::sendAsksBeforeTextsLoseCharacters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("records");  // with Thai names
    QTest::addColumn<bool>("yes");
    // 25 is above the limit of 20 listed records, so these rows also cover the line that says how
    // many more there are: 25 - 20 = 5. The other kinds stay below it.
    QTest::newRow("PLU items, No") << CMD_PLU << 25 << false;
    QTest::newRow("PLU items, Yes") << CMD_PLU << 25 << true;
    QTest::newRow("departments, No") << CMD_DEPART << 3 << false;
    QTest::newRow("departments, Yes") << CMD_DEPART << 3 << true;
    QTest::newRow("cashiers, No") << CMD_CASHIER << 2 << false;
}

// Thai names with the register at 1258: asked before anything goes out,
// the records listed (20, then how many more); No sends no frame at all and
// leaves the window ready, Yes sends and lists nothing again.
void TstItemTransfers::sendAsksBeforeTextsLoseCharacters()
{
    QFETCH(int, kind);
    QFETCH(int, records);
    QFETCH(bool, yes);
    LinkBench bench(2000);
    MsgRecorder rec;
    // Stored before ApplyRegisterCodePage runs, so the stored choice has to win over the Thai
    // language passed to it. Otherwise the Thai names would fit and there would be nothing to ask.
    SaveRegisterCodePage(1258);
    ApplyRegisterCodePage(QLocale::c(), LANG_THAILAND);
    QCOMPARE(RegisterCodePage(), QString("windows-1258"));
    const QString thai = QString::fromUtf8("ขนมปัง");
    QStringList listed;
    // Any other department or cashier with lost characters would add to the list and to the count.
    db::Exec("DELETE FROM depart");
    db::Exec("DELETE FROM cashier");
    for (int i = 1; i <= records; ++i) {
        const QString name = thai + " " + QString::number(i);
        if (kind == CMD_PLU) {
            // Slots 0 to 24, all on page 1, the only page that is sent.
            addPlu(QString::number(i), name, i - 1);
            listed << "PLU " + QString::number(i) + " " + name;
        } else if (kind == CMD_DEPART) {
            db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (?, ?, 1, 1, 5, ?, 1)",
                     {i, name, i});
            listed << "Department " + QString::number(i) + " " + name;
        } else {
            db::Exec("INSERT INTO cashier (id, name, passwd) VALUES (?, ?, '')", {i, name});
            listed << "Cashier " + QString::number(i) + " " + name;
        }
    }
    std::unique_ptr<QWidget> w;
    rec.answers = {yes ? QMessageBox::Yes : QMessageBox::No};
    if (kind == CMD_PLU) {
        auto* plu = new frmPLU;
        w.reset(plu);
        plu->progressFrame()->startPageBox()->setText("1");
        plu->progressFrame()->endPageBox()->setText("1");
        // The PLU window first asks about the pages, so this Yes must come before the answer under
        // test.
        rec.answers.prepend(QMessageBox::Yes);  // send these pages?
        plu->progressFrame()->run(TransferDirection::Send);
    } else {
        w.reset(kind == CMD_DEPART ? static_cast<QWidget*>(new frmDepart) : new frmCashierStruct);
        click(w.get(), "cmdDownload");
    }
    // The position of the warning: second for PLU items, first for the windows that send without
    // asking.
    const int question = kind == CMD_PLU ? 1 : 0;
    // With Yes a success message follows the warning. For PLU items that makes 1 + 2 = 3 messages,
    // and 1 + 1 = 2 with No.
    QCOMPARE(rec.asked.size(), question + (yes ? 2 : 1));
    const MsgBoxRequest& asked = rec.asked[question];
    QCOMPARE(asked.icon, QMessageBox::Warning);
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default, so a careless Enter does not send damaged names.
    QCOMPARE(asked.defaultButton, QMessageBox::No);
    QString text = AppMessage(MSG_TEXT_WOULD_BE_LOST).arg(records).arg(RegisterCodePage()) + "\n\n"
        + listed.mid(0, 20).join("\n");
    if (records > 20)
        text += "\n" + AppMessage(MSG_AND_MORE).arg(records - 20);
    QCOMPARE(asked.text, text + "\n\n" + AppMessage(MSG_SEND_ANYWAY));
    // Every record is in the log, also those past the twentieth.
    QVERIFY(bench.env.log().contains(listed.last()));
    if (yes) {
        QCOMPARE(bench.sim.received(kind).size(), 1);
        QCOMPARE(rec.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
    } else {
        QVERIFY(bench.sim.frames().isEmpty());
        QVERIFY(!MSComm1().isOpen());
    }
    // Ready for the next step, whatever the answer.
    QVERIFY(child<QWidget>(w.get(), "cmdDownload")->isEnabled());
    QVERIFY(child<QWidget>(w.get(), "cmdExit")->isEnabled());
    // A No ends the run altogether. If it were treated as a stop, the frame would still be there
    // offering Continue.
    if (kind == CMD_PLU)
        QVERIFY(child<QWidget>(w.get(), "fraProgress")->isHidden());
    SetRegisterCodePage("windows-1252");
}

// Creates the application object that the windows need and runs the slots. The moc output is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstItemTransfers)
#include "tst_itemtransfers.moc"
