// The paged transfers of members, promotions and bundles and the cash in/out
// read against the simulated register through a pseudo-terminal: success,
// a failing page, Stop and Continue, page ranges and closing during a run.

#include "core/Database.h"
#include "core/Messages.h"
#include "link/BlockCodes.h"
#include "support/LinkBench.h"
#include "link/Records.h"
#include "offers/frmBundle.h"
#include "offers/frmFlashCash.h"
#include "offers/frmMember.h"
#include "offers/frmPromotion.h"
#include "support/MsgRecorder.h"
#include "support/WindowDriver.h"
#include "widgets/ProgressFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <cstring>

using Fault = SimRegister::Fault;

namespace {

// Score and addr are fixed here. The tests vary the number and the sid, and the sid decides which
// page of the register the member belongs to.
void addMember(const QString& id, int sid)
{
    db::Exec("INSERT INTO member (userid, username, useraddress, tel, score, addr, sid) VALUES (?, ?, '', '', 1, 0, ?)",
             {id, "Name " + id, sid});
}

// The register's member pages, built from these members and then taken off the PC.
void registerHoldsMembers(SimRegister& sim, const QList<QPair<QString, int>>& members)
{
    // BuildBlock is given just the command and the page, so the members come from the table, which
    // must hold nothing else while the pages are built.
    db::Exec("DELETE FROM member");
    // A set, so that two members on the same page give one block.
    QSet<int> pages;
    for (const auto& [id, sid] : members) {
        addMember(id, sid);
        // One page covers a hundred sids: 5 gives page index 0, 131 gives 1 and 3100 gives 31, the
        // last of the 32 pages.
        pages << sid / 100;
    }
    for (int p : pages)
        sim.setBlock(CMD_MEMBER + p, BuildBlock(CMD_MEMBER, p));
    // Whatever the table holds later was put there by the test itself or came from the register,
    // and the checks after a read rely on that.
    db::Exec("DELETE FROM member");
}

// Gives pairs such as 11:5,12:131 in one string, so a single comparison shows which members exist
// and in which slot. The inner SELECT puts the rows in sid order before they are joined.
QString memberIds()
{
    return Sql("SELECT group_concat(userid || ':' || sid) FROM (SELECT * FROM member ORDER BY sid)").toString();
}

// Reads the first column from top to bottom, so the order of the rows is checked along with their
// texts.
QStringList listTexts(QTreeWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

// The progress controls at one moment. A halted run reads as shown, stop off, continue and close
// on, list off; a finished run reads as hidden with the list on again.
struct FrameState {
    bool shown, stop, cont, close, listEnabled;
};
// Asks isHidden and not isVisible, because several tests do not show their window and a child of
// an unshown window counts as not visible. The controls are found by object name, so the same
// function serves the member, promotion and bundle windows.
FrameState frameState(QWidget* w)
{
    return {!child<QWidget>(w, "fraProgress")->isHidden(), child<QPushButton>(w, "cmdStop")->isEnabled(),
            child<QPushButton>(w, "cmdContinue")->isEnabled(), child<QPushButton>(w, "cmdClose")->isEnabled(),
            child<QWidget>(w, "ListView1")->isEnabled()};
}

// The page is compared as text, since the box can also be empty or hold a number outside the
// range.
QString startBox(QWidget* w)
{
    return child<QLineEdit>(w, "txtStartPage")->text();
}

} // namespace

// Each test makes its bench and recorder before its window, so the window is destroyed first and
// the simulated register outlives it. A slot ending in _data supplies the rows for the test it is
// named after.
class TstOfferTransfers : public QObject {
    Q_OBJECT
private slots:
    void memberFreshRead();
    void pageFails_data();
    void pageFails();
    void readStopAndContinue();
    void continuedRanges_data();
    void continuedRanges();
    void sendEmptyPagesAndStopContinue();
    void promotionAndBundlePages();
    void closingDuringRun();
    void flashCashRead_data();
    void flashCashRead();
};

// Follows a whole read from the click to the success message. The three members lie on the first,
// second and last page, so a page count or a sid that is off by one shows up.
void TstOfferTransfers::memberFreshRead()
{
    LinkBench bench(2000);
    MsgRecorder rec;
    registerHoldsMembers(bench.sim, {{"11", 5}, {"12", 131}, {"13", 3100}});
    addMember("99", 5);     // the register's page 1 replaces it
    addMember("98", 40);    // a key on no page: a fresh read empties the table
    frmMember w;
    QCOMPARE(w.listView()->topLevelItemCount(), 2);
    // One queued answer is enough for two boxes: the question takes it, and the closing message
    // needs none.
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_CONFIRM_READ));
    QCOMPARE(rec.asked[0].defaultButton, QMessageBox::No);
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_READ_SUCCEEDED));
    QCOMPARE(rec.asked[1].icon, QMessageBox::Information);
    // All 32 pages are asked for, although the register was given blocks for just three. The
    // fourth byte of the frame counts the pages: 0x30 for page 1 up to 0x30 + 31 = 0x4F for page
    // 32.
    QCOMPARE(bench.sim.frames().size(), 32);
    QCOMPARE(bench.sim.frames().first(), Bytes({0xAA, 0xBB, 0x08, 0x30, 0x10}));
    QCOMPARE(bench.sim.frames().last(), Bytes({0xAA, 0xBB, 0x08, 0x4F, 0x10}));
    // Neither 98 nor 99 is left, and the sids come back as they were when the pages were built.
    QCOMPARE(memberIds(), QString("11:5,12:131,13:3100"));
    QCOMPARE(listTexts(w.listView()), QStringList({"11", "12", "13"}));
    QCOMPARE(child<QLineEdit>(&w, "txtEndPage")->text(), QString("32"));
    // The message text holds (x) where the page number goes, and the label keeps the last page
    // after the run.
    QCOMPARE(child<QLabel>(&w, "lblProgress")->text(), GetMessage(111265).replace("(x)", "32"));
    const FrameState s = frameState(&w);
    QVERIFY(!s.shown && s.listEnabled);
    QVERIFY(!MSComm1().isOpen());
}

void TstOfferTransfers::pageFails_data()
{
    // Window, direction and fault vary by row. The fault travels as an int and is cast back in the
    // test.
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("message");  // 0: the link's error text
    // Silence has a fixed message, and a different one for reading than for sending. The other
    // faults have 0 here because their text comes from the link.
    QTest::newRow("members, read, no reply") << "member" << true << int(Fault::Silent) << int(MSG_READ_TIMEOUT);
    QTest::newRow("members, send, refused") << "member" << false << int(Fault::Refuse) << 0;
    QTest::newRow("promotions, read, bad checksum") << "promotion" << true << int(Fault::WrongChecksum) << 0;
    QTest::newRow("promotions, send, no reply") << "promotion" << false << int(Fault::Silent)
                                                << int(MSG_TRANSFER_TIMEOUT);
    QTest::newRow("bundles, read, wrong block") << "bundle" << true << int(Fault::WrongEcho) << 0;
}

// The three windows share their control names, so one sequence of steps covers them. The failure
// must stop the run, name the page to resume at and leave the window halted until cmdClose is
// clicked.
void TstOfferTransfers::pageFails()
{
    QFETCH(QString, window);
    QFETCH(bool, read);
    QFETCH(int, fault);
    QFETCH(int, message);
    LinkBench bench(kReplyRoomMs);
    MsgRecorder rec;
    registerHoldsMembers(bench.sim, {{"21", 0}, {"22", 100}});
    // Added after the register's pages were built, so 50 exists on the PC alone. It tells a read,
    // which removes it, from a send, which leaves it.
    addMember("50", 7);
    // Pages 1 and 2 answer; page 3 fails, once: one attempt per page.
    bench.sim.setFault(Fault(fault), 0x03, 2);
    // Silence is waited for briefly once page 2 is asked for: page 3's wait
    // (in full, on a machine slow to say so).
    if (fault == int(Fault::Silent))
        atFrame(bench.sim, 2, [] { SetReplyTimeoutMs(300); });
    std::unique_ptr<QDialog> w;
    if (window == "member")
        w = std::make_unique<frmMember>();
    else if (window == "promotion")
        w = std::make_unique<frmPromotion>();
    else
        w = std::make_unique<frmBundle>();
    rec.answers = {QMessageBox::Yes};
    // The names follow the register's side: cmdUpload reads its pages into the PC, cmdDownload
    // sends the PC's pages to it.
    click(w.get(), read ? "cmdUpload" : "cmdDownload");
    // Two good pages and the failed one; a retry would make this 4.
    QCOMPARE(bench.sim.frames().size(), 3);
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[1].icon, QMessageBox::Critical);
    QCOMPARE(rec.asked[1].title, GetMessage(MSG_BOX_TITLE));
    // The link's own wording is not fixed here, so for 0 it is enough that some text was shown.
    if (message)
        QCOMPARE(rec.lastText(), GetMessage(message));
    else
        QVERIFY(!rec.lastText().isEmpty());
    // The start box moves to the page that failed, so Continue would begin with that page and not
    // skip it.
    QCOMPARE(startBox(w.get()), QString("3"));
    const FrameState s = frameState(w.get());
    QVERIFY(s.shown && !s.stop && s.cont && s.close && !s.listEnabled);
    QVERIFY(!MSComm1().isOpen());
    if (window == "member") {
        // The list shows what the table holds after the halt.
        auto* list = child<QTreeWidget>(w.get(), "ListView1");
        // Pages already read are stored before the halt, so 21 and 22 are there while 50 went when
        // the fresh read emptied the table. A send changes nothing on the PC.
        QCOMPARE(listTexts(list), read ? QStringList({"21", "22"}) : QStringList({"50"}));
        QCOMPARE(memberIds(), read ? QString("21:0,22:100") : QString("50:7"));
    }
    // In the halted state cmdClose puts away the progress frame and gives the list back; it does
    // not stand for closing the window.
    click(w.get(), "cmdClose");
    QVERIFY(!frameState(w.get()).shown && frameState(w.get()).listEnabled);
}

// Halts a read at page 4, continues it to the end, then halts a second read at its first page and
// continues it over a range chosen by hand.
void TstOfferTransfers::readStopAndContinue()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    // The sids put the members on pages 1, 2, 3, 5 and 32, so three of them arrive before the stop
    // and two after it.
    registerHoldsMembers(bench.sim, {{"31", 0}, {"32", 101}, {"33", 231}, {"34", 400}, {"35", 3105}});
    // The last argument is the number of frames answered before the fault sets in: three replies,
    // then silence on page 4.
    bench.sim.setFault(Fault::Silent, 0, 3);
    frmMember w;
    // Has to be set up before the upload click, which does not return until the run has ended.
    // Stop is therefore clicked from inside that click, while page 4 is being waited for.
    atFrame(bench.sim, 4, [&] { click(&w, "cmdStop"); });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(rec.asked.size(), 1);  // the question only: a stop shows nothing
    // Page 4 was asked for but not received, so it is the page to resume at.
    QCOMPARE(startBox(&w), QString("4"));
    FrameState s = frameState(&w);
    QVERIFY(s.shown && !s.stop && s.cont && s.close && !s.listEnabled);
    QVERIFY(!MSComm1().isOpen());
    QCOMPARE(memberIds(), QString("31:0,32:101,33:231"));
    QCOMPARE(listTexts(w.listView()), QStringList({"31", "32", "33"}));
    // The close box while halted: allowed (tested below); here Continue.
    bench.sim.setLogger({});
    bench.sim.setFault(Fault::None);
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    // The list of boxes was not cleared, so index 1 is the question that Continue asks; index 0
    // belongs to the first click.
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_CONFIRM_READ));
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    QCOMPARE(bench.sim.frames().size(), 4 + 29);  // page 4 again, then 5 to 32
    // What the halted run read stays: a continued read does not empty the table.
    QCOMPARE(memberIds(), QString("31:0,32:101,33:231,34:400,35:3105"));
    QCOMPARE(listTexts(w.listView()), QStringList({"31", "32", "33", "34", "35"}));
    s = frameState(&w);
    QVERIFY(!s.shown && s.listEnabled);

    // A continued read over pages read before replaces them: nothing twice.
    bench.sim.setFault(Fault::Silent, 0, 0);
    // Stopped at its first page, this read has emptied the table and stored nothing yet, which the
    // count of 0 below confirms.
    atFrame(bench.sim, 1, [&] { click(&w, "cmdStop"); });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(Sql("SELECT count(*) FROM member").toInt(), 0);  // the fresh read emptied it
    bench.sim.setLogger({});
    bench.sim.setFault(Fault::None);
    // Gives the register new contents for pages 1 and 2 and leaves the table empty for the rows
    // that follow.
    registerHoldsMembers(bench.sim, {{"41", 0}, {"42", 101}});
    addMember("31", 0);
    addMember("32", 101);
    // Sid 210 lies on page 3, outside the range 1 to 2 set below, so this member has to survive
    // the continued read.
    addMember("39", 210);
    child<QLineEdit>(&w, "txtStartPage")->setText("1");
    child<QLineEdit>(&w, "txtEndPage")->setText("2");
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    // 31 and 32 shared their pages with 41 and 42 and were replaced; 39 stayed.
    QCOMPARE(memberIds(), QString("41:0,42:101,39:210"));
}

// The column startShown matters just for ranges that are refused. After a run the start box is
// compared with endShown instead, because it ends on the last page sent.
void TstOfferTransfers::continuedRanges_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("startShown");
    QTest::addColumn<QString>("endShown");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("refusal");  // the message of a range that does not run
    const int before = MSG_END_PAGE_BEFORE_START;
    // A start below 1 is raised to 1, so pages 1 and 2 go out.
    QTest::newRow("start 0") << "0" << "2" << true << "2" << "2" << 2 << 0;
    // An end above 32 is lowered to 32, which leaves pages 31 and 32.
    QTest::newRow("end 40") << "31" << "40" << true << "32" << "32" << 2 << 0;
    QTest::newRow("one page") << "32" << "32" << true << "32" << "32" << 1 << 0;
    // The start is not lowered to 32: 33 stays in the box and the range is refused.
    QTest::newRow("start after end") << "33" << "32" << false << "33" << "32" << 0 << before;
    // An end of 0 is not raised to 1 either, so it counts as lying before the start.
    QTest::newRow("end 0") << "1" << "0" << false << "1" << "0" << 0 << before;
    QTest::newRow("empty start") << "" << "5" << false << "" << "5" << 0 << MSG_PAGE_NUMBERS_MISSING;
    // Twenty digits do not fit even a 64-bit integer; the value must still end up as 32 and not as
    // 0 or a negative number.
    QTest::newRow("huge end") << "1" << "99999999999999999999" << true << "1" << "32" << 32 << 0;
}

// Continue needs a halted run, so a send is first stopped at its first page. The range under test
// is then typed into the boxes.
void TstOfferTransfers::continuedRanges()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, runs);
    QFETCH(QString, startShown);
    QFETCH(QString, endShown);
    QFETCH(int, frames);
    LinkBench bench(3000);
    MsgRecorder rec;
    bench.sim.setFault(Fault::Silent);
    frmMember w;
    atFrame(bench.sim, 1, [&] { click(&w, "cmdStop"); });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDownload");
    bench.sim.setLogger({});
    bench.sim.setFault(Fault::None);
    // Drops the frame of the halted run, so the count below covers Continue alone.
    bench.sim.clearLog();
    child<QLineEdit>(&w, "txtStartPage")->setText(start);
    child<QLineEdit>(&w, "txtEndPage")->setText(end);
    rec.asked.clear();
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    QCOMPARE(startBox(&w), runs ? endShown : startShown);
    QCOMPARE(child<QLineEdit>(&w, "txtEndPage")->text(), endShown);
    QCOMPARE(bench.sim.frames().size(), frames);
    if (runs) {
        QCOMPARE(rec.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
        QVERIFY(!frameState(&w).shown);
    } else {
        // The refusal is the single box: the range is checked before the question is asked, and
        // the queued Yes is not used.
        QCOMPARE(rec.asked.size(), 1);
        QFETCH(int, refusal);
        QCOMPARE(rec.lastText(), GetMessage(refusal));
        const FrameState s = frameState(&w);
        QVERIFY(s.shown && s.cont && s.close);  // still halted
    }
}

// An empty table must still send its pages, so that old entries in the register are overwritten.
// The stop falls on page 3 of 16.
void TstOfferTransfers::sendEmptyPagesAndStopContinue()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    db::Exec("DELETE FROM bundle");
    bench.sim.setFault(Fault::Silent, 0, 2);
    frmBundle w;
    atFrame(bench.sim, 3, [&] { click(&w, "cmdStop"); });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDownload");
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_CONFIRM_SEND));
    QCOMPARE(startBox(&w), QString("3"));
    bench.sim.setLogger({});
    bench.sim.setFault(Fault::None);
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    QCOMPARE(rec.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
    // Pages 3 to 16, page 3 a second time; every page goes out, empty ones all 0xFF.
    QCOMPARE(bench.sim.frames().size(), 3 + 14);
    // Page 3 went out once without a reply and once more on Continue, while page 16 went out once.
    QCOMPARE(bench.sim.received(CMD_BUNDLE + 2).size(), 2);
    QCOMPARE(bench.sim.received(CMD_BUNDLE + 15).size(), 1);
    QCOMPARE(bench.sim.received(CMD_BUNDLE + 15).first(), QByteArray(4096, char(0xFF)));
    QCOMPARE(child<QLabel>(&w, "lblProgress")->text(), GetMessage(111353).replace("(x)", "16"));
}

// Sends two promotions, hands the register the very blocks it received and reads them back, so
// both directions have to agree on the layout.
void TstOfferTransfers::promotionAndBundlePages()
{
    LinkBench bench(2000);
    MsgRecorder rec;
    db::Exec("DELETE FROM promotion");
    // An address is page index times 100 plus slot: 263 is slot 63 of page 3, the last slot there,
    // and 700 is slot 0 of page 8.
    db::Exec("INSERT INTO promotion (address, promotionname, pluid, sdate, edate, quantity, discountprice, PresentPluId, "
             "PresentQuantity) VALUES (263, 'Last slot', '55', '2009-10-17 00:00:00', '2009-10-18 00:00:00', 2, 1.5, "
             "'', 0), (700, 'Page 8', '56', '2009-10-17 00:00:00', '2009-10-18 00:00:00', 1, 0, '7', 1)");
    frmPromotion w;
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDownload");
    QCOMPARE(rec.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
    QCOMPARE(bench.sim.frames().size(), 8);
    const QByteArray page3 = bench.sim.received(CMD_PROMOTION + 2).first();
    // A record takes 64 bytes, so slot 63 starts at 63 * 64 = 4032 and the 63 empty slots before
    // it are filled with 0xFF.
    QCOMPARE(page3.left(4032), QByteArray(4032, char(0xFF)));
    QCOMPARE(int(page3[4032 + 36]), 63);
    // The register's pages, read back: up to 64 promotions a page.
    for (int p = 0; p < 8; ++p)
        bench.sim.setBlock(CMD_PROMOTION + p, bench.sim.received(CMD_PROMOTION + p).first());
    // Without this the rows found after the read could be the ones inserted above.
    db::Exec("DELETE FROM promotion");
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    // The addresses are rebuilt from page and slot: 2 * 100 + 63 and 7 * 100 + 0.
    QCOMPARE(Sql("SELECT group_concat(address) FROM (SELECT address FROM promotion ORDER BY address)").toString(),
             QString("263,700"));
    QCOMPARE(w.listView()->topLevelItemCount(), 2);
    QCOMPARE(w.listView()->topLevelItem(0)->text(0), QString("Last slot"));
}

void TstOfferTransfers::closingDuringRun()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    bench.sim.setFault(Fault::Silent);
    frmPromotion w;
    // Shown here because the test asks isVisible, which would be false in a window not yet shown.
    w.show();
    bool refusedWhileOpen = false;
    atFrame(bench.sim, 1, [&] {
        // The attempt is made from inside the run, with the port open. The result is noted before
        // Stop is clicked, since the stop ends the run and closes the port.
        w.close();
        refusedWhileOpen = w.isVisible() && MSComm1().isOpen();
        click(&w, "cmdStop");
    });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QVERIFY(refusedWhileOpen);
    // Index 0 is the question before the read, so the refusal to close comes second.
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_PORT_STILL_OPEN));
    QCOMPARE(rec.asked[1].title, GetMessage(MSG_CANNOT_CLOSE_TITLE));
    QCOMPARE(rec.asked[1].icon, QMessageBox::Information);
    // Halted, the port closed: the window closes now.
    w.close();
    QVERIFY(!w.isVisible());
    // Still two boxes: the second attempt to close shows no message.
    QCOMPARE(rec.asked.size(), 2);
}

void TstOfferTransfers::flashCashRead_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("message");  // 0: the link's error text
    QTest::newRow("read") << int(Fault::None) << int(MSG_READ_SUCCEEDED);
    QTest::newRow("no reply") << int(Fault::Silent) << int(MSG_READ_TIMEOUT);
    QTest::newRow("bad checksum") << int(Fault::WrongChecksum) << 0;
}

// This window has no question and no paging: one block is read, and closing is refused while it is
// awaited.
void TstOfferTransfers::flashCashRead()
{
    QFETCH(int, fault);
    QFETCH(int, message);
    // Room also for the silent register: the close is tried within its wait.
    LinkBench bench(kReplyRoomMs);
    MsgRecorder rec;
    db::Exec("DELETE FROM params");
    // The name of type 3, with spaces around it to show that the list trims it.
    db::Exec("INSERT INTO params (price3) VALUES (' Card ')");
    db::Exec("DELETE FROM flashcash");
    // An old row that a good read replaces and a failed read must leave alone.
    db::Exec("INSERT INTO flashcash (type, total) VALUES (9, 99)");
    QByteArray block(4096, char(0xFF));
    // Type 3: two entries, the last one's amount counts (12.50).
    for (int j = 0; j < 2; ++j) {
        // Each type has 300 bytes and each entry 8, so the two entries of type 3 start at 900 and
        // 908.
        const int at = 3 * 300 + 8 * j;
        std::memset(block.data() + at, 0, 4);
        // Amounts are whole hundredths: 1250 is shown as 12.5.
        const qint32 amount = j == 0 ? 700 : 1250;
        std::memcpy(block.data() + at + 4, &amount, 4);
    }
    bench.sim.setBlock(CMD_FLASHCASH, block);
    bench.sim.setFault(Fault(fault));
    frmFlashCash w;
    w.show();
    QTreeWidget* list = w.listView();
    QCOMPARE(list->headerItem()->text(0), QString("类型"));
    QCOMPARE(list->topLevelItemCount(), 1);
    bool refused = false;
    atFrame(bench.sim, 1, [&] {
        w.close();
        refused = w.isVisible();
    });
    click(&w, "cmdUpload");
    QVERIFY(refused);
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_PORT_STILL_OPEN));
    QCOMPARE(rec.asked.size(), 2);  // no question before the read
    if (message)
        QCOMPARE(rec.lastText(), GetMessage(message));
    // A message of 0 stands for the link's text, which is an error, so that row expects the
    // critical icon too.
    QCOMPARE(rec.asked[1].icon, message == MSG_READ_SUCCEEDED ? QMessageBox::Information : QMessageBox::Critical);
    QCOMPARE(bench.sim.frames().size(), 1);
    QVERIFY(!MSComm1().isOpen());
    if (fault == int(Fault::None)) {
        // One row per type, 0 to 11, including types without an entry, which show a total of 0.
        QCOMPARE(list->topLevelItemCount(), 12);
        QCOMPARE(list->topLevelItem(3)->text(0), QString("Card"));
        QCOMPARE(list->topLevelItem(3)->text(1), QString("12.5"));
        QCOMPARE(list->topLevelItem(0)->text(1), QString("0"));
    } else {
        // The table was not emptied before the reply was checked, so type 9 keeps its 99.
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(1), QString("99"));
    }
    QVERIFY(child<QWidget>(&w, "cmdUpload")->isEnabled());
    click(&w, "cmdDelAll");
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(rec.asked.size(), 2);  // asks nothing
}

// The macro supplies main with a QApplication, which the widgets need. The moc file is included
// below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TstOfferTransfers)
#include "tst_offertransfers.moc"
