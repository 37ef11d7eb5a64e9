// The sales-journal window: browsing by month, bill and line, and the journal
// transfers with the page table against the simulated register.

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "link/BlockCodes.h"
#include "link/JournalRecords.h"
#include "support/LinkBench.h"
#include "link/PagedTransfer.h"
#include "link/Records.h"
#include "sales/frmSaleData.h"
#include "support/MsgRecorder.h"
#include "support/WindowDriver.h"
#include "widgets/ProgressFrame.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using Fault = SimRegister::Fault;

namespace {

// Writes one plain sale straight into the journal. The sid is the line's place in the register:
// page * 1000 + slot, so 1004 is slot 4 of page 1. Tests that never talk to the register can leave
// it at 0.
void addLine(qint64 bill, const QString& time, const QString& plu, int sid = 0)
{
    db::Exec("INSERT INTO plurecord (billnumber, pluid, pluname, unitprice, price, quantity, time, operation, "
             "depart, departname, taxvalue, cashier, opentable, sid) "
             "VALUES (?, ?, 'n', 1, 1.25, 1, ?, 0, 4, 'd', 0, 1, 0, ?)",
             {bill, plu, time, sid});
}

// The register's journal page `page` holds one line of bill 100 + page.
void registerPage(SimRegister& sim, int base, int page)
{
    // BuildBlock encodes what the local journal holds for the page, so the line is stored for a
    // moment and then deleted. The deletion empties the whole journal: call registerPage before
    // adding lines that a test wants to keep. The day is page % 9 + 1, which stays one digit, so
    // all the pages fall in March 2026.
    addLine(100 + page, "2026-03-0" + QString::number(page % 9 + 1) + " 10:00:00", "7", page * 1000);
    sim.setBlock(base + page, BuildBlock(base, page));
    db::Exec("DELETE FROM plurecord");
}

// The register's page table: `entries` by page, every other entry empty.
void registerTable(SimRegister& sim, const QMap<int, qint32>& entries)
{
    // Two blocks of 4096 bytes hold 1024 entries of 4 bytes each. Filled with 0xFF, an entry that
    // is not listed reads as -1. Keys must lie between 0 and 2047; entry 1030, for example, is in
    // the second block at byte (1030 - 1024) * 4 = 24.
    QByteArray blocks[2] = {QByteArray(4096, char(0xFF)), QByteArray(4096, char(0xFF))};
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        QByteArray& b = blocks[it.key() / 1024];
        const int at = (it.key() % 1024) * 4;
        // The low byte goes first, so 256 is written as 0, 1, 0, 0. The value is made unsigned
        // before the shift, and -1 gives four bytes of 255.
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((quint32(it.value()) >> (8 * i)) & 0xFF);
    }
    sim.setBlock(CMD_PAGETABLE, blocks[0]);
    sim.setBlock(CMD_PAGETABLE + 1, blocks[1]);
}

// Block codes of the frames the register received, in order, the data
// frames marked with a "+".
QStringList codes(const SimRegister& sim)
{
    QStringList out;
    for (const QByteArray& f : sim.frames()) {
        // The code is in bytes 3 and 4, low byte first. The quint8 casts keep a byte above 127
        // from turning negative. The result is lower-case hex: the page table appears as 1026 and
        // 1027, journal page 0 as 1100.
        const int code = quint8(f[3]) | quint8(f[4]) << 8;
        out << (f[2] == char(0x09) ? "+" : "") + QString::number(code, 16);
    }
    return out;
}

QStringList column(QTreeWidget* list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

// Months are the children of the tree's single root. Returns null when the journal has no such
// month.
QTreeWidgetItem* month(frmSaleData& w, const QString& text)
{
    QTreeWidgetItem* root = w.treeView()->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == text)
            return root->child(i);
    }
    return nullptr;
}

// List 0 is the bills and list 1 the lines. The text is the page shown followed by the number of
// pages, such as 1(2).
QString label(frmSaleData& w, int list)
{
    return child<QLabel>(&w, QString("Label5_%1").arg(list))->text();
}

// A snapshot of the progress frame's buttons and the tree. During a run the tree is locked, and it
// stays locked after a stop until the frame is closed.
struct Frame {
    bool shown, stop, cont, close, treeEnabled;
};
// The values are in the order of the fields; all are bool, so a swapped pair would still compile.
// isHidden() is asked because most tests do not show the window, and a child of an unshown window
// counts as not visible.
Frame frameState(frmSaleData& w)
{
    return {!w.progressFrame()->isHidden(), child<QPushButton>(&w, "cmdStop")->isEnabled(),
            child<QPushButton>(&w, "cmdContinue")->isEnabled(), child<QPushButton>(&w, "cmdClose")->isEnabled(),
            w.treeView()->isEnabled()};
}

// The box counts pages from 1 while the block codes count from 0, so a 5 here belongs to code
// 1104.
QString startBox(frmSaleData& w)
{
    return child<QLineEdit>(&w, "txtStartPage")->text();
}

} // namespace

// There is no init here. The tests build their own TestEnv or LinkBench, and do so before the
// window, so that the window is destroyed first.
class TstSaleData : public QObject {
    Q_OBJECT
private slots:
    void emptyJournal_data();
    void emptyJournal();
    void billsThirtyAPage();
    void exactlyThirtyBills();
    void linesThirtyAPage();

    void readEndsAtEmptyPage_data();
    void readEndsAtEmptyPage();
    void readAgainRewritesOnlyChangedLines();
    void pageTableSkipsPages();
    void noPageMarked();
    void pageTableFailsThenEveryPage();
    void pageRetried();
    void stopAndContinue();
    void stopDuringPageTable();
    void sendReturnsThePageTable();
    void closingDuringRun();
    void rangeOnContinue();
    void portNotOpenedLeavesWindowUsable_data();
    void portNotOpenedLeavesWindowUsable();
    void pageTableWaitShowsStageAndAttempt();
    void pageTableOpensThePortPerAttempt();
    void clickReadsMonthOnce();
};

void TstSaleData::emptyJournal_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("root");
    QTest::newRow("Simplified Chinese") << 1 << "年月";
    QTest::newRow("Traditional Chinese") << 2 << "Year-Month";
    QTest::newRow("English") << 3 << "Year-Month";
}

// The language is set before the window is built because the headings are checked right after. On
// an empty journal the page buttons must do nothing, and the page label stays blank instead of
// showing a page 1 of 0.
void TstSaleData::emptyJournal()
{
    QFETCH(int, lang);
    QFETCH(QString, root);
    TestEnv env;
    gLang = lang;
    frmSaleData w;
    QCOMPARE(w.windowTitle(), GetMessage(MSG_SALES_DATA));
    QCOMPARE(w.treeView()->topLevelItemCount(), 1);
    QCOMPARE(w.treeView()->topLevelItem(0)->text(0), root);
    QCOMPARE(w.treeView()->topLevelItem(0)->childCount(), 0);
    w.treeView()->setCurrentItem(w.treeView()->topLevelItem(0));
    click(&w, "cmdNext_0");
    click(&w, "cmdLast_1");
    QCOMPARE(w.billList()->topLevelItemCount(), 0);
    QCOMPARE(label(w, 0), QString());
    QCOMPARE(w.billList()->headerItem()->text(2), GetMessage(MSG_CASHIER));
    QCOMPARE(w.lineList()->headerItem()->text(5), GetMessage(111397));
}

// 31 bills make a page of 30 and a page of 1. Moving past either end stays on that page, which is
// why Next and Prev are clicked once more than there are pages to go.
void TstSaleData::billsThirtyAPage()
{
    TestEnv env;
    for (int i = 0; i < 31; ++i)
        addLine(i + 1, QString("2026-04-02 10:%1:00").arg(i, 2, 10, QChar('0')), "1");
    // The lines are found by bill number alone, so this line also shows up under bill 1 when April
    // is selected.
    addLine(1, "2026-05-01 08:00:00", "2");  // the same bill number in May
    addLine(40, "2026-05-01 08:00:00", "3");
    frmSaleData w;
    QCOMPARE(column(w.treeView(), 0), QStringList{"年月"});
    QCOMPARE(w.treeView()->topLevelItem(0)->childCount(), 2);
    w.treeView()->setCurrentItem(month(w, "202604"));
    QCOMPARE(w.billList()->topLevelItemCount(), 30);
    QCOMPARE(label(w, 0), QString("1(2)"));
    // In the regional format (stored as "2026-04-02").
    QCOMPARE(w.billList()->topLevelItem(0)->text(1), RegionalDate(QDate(2026, 4, 2), FormatLocale(gLang)));
    // The first bill's lines, of both months.
    QCOMPARE(column(w.lineList(), 0), (QStringList{"1", "2"}));
    QCOMPARE(label(w, 1), QString("1(1)"));
    click(&w, "cmdNext_0");
    QCOMPARE(column(w.billList(), 0), QStringList{"31"});
    QCOMPARE(label(w, 0), QString("2(2)"));
    QCOMPARE(column(w.lineList(), 0), QStringList{"1"});
    click(&w, "cmdNext_0");
    QCOMPARE(label(w, 0), QString("2(2)"));
    click(&w, "cmdPrev_0");
    click(&w, "cmdPrev_0");
    QCOMPARE(label(w, 0), QString("1(2)"));
    click(&w, "cmdLast_0");
    QCOMPARE(label(w, 0), QString("2(2)"));
    // Another month starts at its first page.
    w.treeView()->setCurrentItem(month(w, "202605"));
    QCOMPARE(column(w.billList(), 0), (QStringList{"1", "40"}));
    QCOMPARE(label(w, 0), QString("1(1)"));
    // A bill click shows its lines.
    w.billList()->setCurrentItem(w.billList()->topLevelItem(1));
    QCOMPARE(column(w.lineList(), 0), QStringList{"3"});
}

// The number of pages is rounded up, and a full last page must not add an empty one: 30 bills are
// 1 page, 31 are 2.
void TstSaleData::exactlyThirtyBills()
{
    TestEnv env;
    for (int i = 0; i < 30; ++i)
        addLine(i + 1, "2026-04-02 10:00:00", "1");
    frmSaleData w;
    w.treeView()->setCurrentItem(month(w, "202604"));
    QCOMPARE(w.billList()->topLevelItemCount(), 30);
    QCOMPARE(label(w, 0), QString("1(1)"));
}

void TstSaleData::linesThirtyAPage()
{
    TestEnv env;
    // The codes run from 0 to 30. Sorted as text the last one would be 9, so finding 30 alone on
    // the second page shows that the lines are not ordered that way.
    for (int i = 0; i < 31; ++i)
        addLine(9, "2026-04-02 10:00:00", QString::number(i), i);
    frmSaleData w;
    w.treeView()->setCurrentItem(month(w, "202604"));
    QCOMPARE(w.lineList()->topLevelItemCount(), 30);
    QCOMPARE(label(w, 1), QString("1(2)"));
    click(&w, "cmdLast_1");
    QCOMPARE(column(w.lineList(), 0), QStringList{"30"});
    QCOMPARE(label(w, 1), QString("2(2)"));
    click(&w, "cmdFirst_1");
    QCOMPARE(label(w, 1), QString("1(2)"));
    QCOMPARE(w.lineList()->topLevelItem(0)->text(3), QString("1.25"));
    // A click on the bill shown goes back to its first page of lines.
    click(&w, "cmdNext_1");
    QCOMPARE(label(w, 1), QString("2(2)"));
    QTreeWidgetItem* bill = w.billList()->topLevelItem(0);
    // The bill is already the current item, so setting it again would change nothing. Only a real
    // click can ask for its lines afresh.
    QTest::mouseClick(w.billList()->viewport(), Qt::LeftButton, {}, w.billList()->visualItemRect(bill).center());
    QCOMPARE(label(w, 1), QString("1(2)"));
}

// The keyboard kind decides both the first block code of the journal and the highest page number
// offered.
void TstSaleData::readEndsAtEmptyPage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("pages");
    QTest::newRow("39 keys") << 0 << 0x10A0 << "352";
    QTest::newRow("48 keys") << 1 << 0x1100 << "768";
}

void TstSaleData::readEndsAtEmptyPage()
{
    QFETCH(int, kind);
    QFETCH(int, base);
    QFETCH(QString, pages);
    LinkBench bench(2000);
    MsgRecorder rec;
    // Version 300 makes the read go without a page table. Pages are then asked for in turn until
    // one comes back empty.
    db::Exec("UPDATE info SET keyboard = ?, ver = 300", {kind});
    registerPage(bench.sim, base, 0);
    registerPage(bench.sim, base, 1);
    registerPage(bench.sim, base, 3);  // after the empty page: never asked for
    // Added after the registerPage calls, since those empty the journal. Its sid puts it on page
    // 5, which this read does not reach, so it has to survive.
    addLine(5, "2025-01-01 10:00:00", "kept", 5000);
    frmSaleData w;
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(codes(bench.sim), (QStringList{QString::number(base, 16), QString::number(base + 1, 16),
                                             QString::number(base + 2, 16)}));
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_CONFIRM_READ));
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    QCOMPARE(child<QLineEdit>(&w, "txtEndPage")->text(), pages);
    // The caption counts the empty page that ended the read: two filled pages and one empty make
    // 3.
    QCOMPARE(child<QLabel>(&w, "lblProgress")->text(),
             GetMessage(kind == 0 ? 111530 : 111238).replace("(x)", "3"));
    QCOMPARE(w.treeView()->topLevelItem(0)->childCount(), 2);  // 2025-01 and 2026-03
    // Two lines read from the register and the one kept from before.
    QCOMPARE(Sql("SELECT count(*) FROM plurecord").toInt(), 3);
    const Frame s = frameState(w);
    QVERIFY(!s.shown && s.treeEnabled);
    QVERIFY(!MSComm1().isOpen());
}

// Reading the same pages twice must leave unchanged lines alone. The row ids show this, since a
// line deleted and inserted again could look the same by content.
void TstSaleData::readAgainRewritesOnlyChangedLines()
{
    LinkBench bench(2000);
    MsgRecorder rec;
    db::Exec("UPDATE info SET keyboard = 1, ver = 300");
    registerPage(bench.sim, CMD_JOURNAL, 0);
    registerPage(bench.sim, CMD_JOURNAL, 1);
    frmSaleData w;
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    // Gives rowid:bill for the lines in sid order, separated by blanks. Section 0 is the line of
    // page 0 and section 1 that of page 1.
    const QString lines = "SELECT group_concat(r, ' ') FROM (SELECT rowid || ':' || billnumber AS r FROM plurecord "
                          "ORDER BY sid)";
    const QString first = Sql(lines).toString();

    // The register's page 1 now holds bill 201 in the slot of bill 101.
    db::Exec("UPDATE plurecord SET billnumber = 201 WHERE sid = 1000");
    bench.sim.setBlock(CMD_JOURNAL + 1, BuildBlock(CMD_JOURNAL, 1));
    db::Exec("UPDATE plurecord SET billnumber = 101 WHERE sid = 1000");
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    // The unchanged line keeps its row; the changed one is replaced.
    const QString again = Sql(lines).toString();
    QCOMPARE(again.section(' ', 0, 0), first.section(' ', 0, 0));
    QVERIFY(again.section(' ', 1, 1).endsWith(":201"));
}

// Of the entries -1, 2, 1, 256 and 0 only those with 2 and 256 lead to a request, so pages 1 and 3
// are read. Unlike an empty page in a read without the table, an unmarked page does not end the
// run: page 2 is passed over and page 3 still follows.
void TstSaleData::pageTableSkipsPages()
{
    LinkBench bench(2000);
    MsgRecorder rec;
    registerTable(bench.sim, {{0, -1}, {1, 2}, {2, 1}, {3, 256}, {4, 0}});
    registerPage(bench.sim, CMD_JOURNAL, 1);
    registerPage(bench.sim, CMD_JOURNAL, 3);
    frmSaleData w;
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(codes(bench.sim), (QStringList{"1026", "1027", "1101", "1103"}));
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    QCOMPARE(Sql("SELECT group_concat(billnumber) FROM (SELECT billnumber FROM plurecord ORDER BY 1)").toString(),
             QString("101,103"));
    // The table is stored as decimal bytes, four to an entry with the low byte first: -1 is
    // 255,255,255,255, then 2, 1 and 256 as 0,1,0,0.
    QVERIFY(Sql("SELECT fat1 FROM plurecordfat").toString().startsWith("255,255,255,255,2,0,0,0,1,0,0,0,0,1,0,0"));
}

// All entries are -1, so page 0 is not asked for although the register holds it. Both directions
// still succeed: the read stops after the table, and the send returns the table without a page.
void TstSaleData::noPageMarked()
{
    LinkBench bench(2000);
    MsgRecorder rec;
    registerTable(bench.sim, {});
    registerPage(bench.sim, CMD_JOURNAL, 0);
    frmSaleData w;
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(codes(bench.sim), (QStringList{"1026", "1027"}));
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    bench.sim.clearLog();
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDownload");
    QCOMPARE(codes(bench.sim), (QStringList{"1026", "1027", "+1026", "+1027"}));
    QCOMPARE(rec.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
}

void TstSaleData::pageTableFailsThenEveryPage()
{
    // Silence is waited for briefly; the answers that follow get time.
    LinkBench bench(40);
    MsgRecorder rec;
    registerPage(bench.sim, CMD_JOURNAL, 0);
    bench.sim.setFault(Fault::Silent);
    QObject scope;
    // The port is closed after each attempt, so the 31st closing marks the end of the last table
    // attempt. From then on the register answers.
    atClose(&scope, 31, [&] {
        bench.sim.setFault(Fault::None);
        SetReplyTimeoutMs(kReplyRoomMs);
    });
    frmSaleData w;
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    const QStringList sent = codes(bench.sim);
    // 31 attempts at the first table block, then page 0 with its line and page 1, which is empty
    // and ends the read. The second table block is not tried once the first has failed.
    QCOMPARE(sent.size(), 31 + 2);
    QCOMPARE(sent.count("1026"), 31);  // the first block only
    QCOMPARE(sent.mid(31), (QStringList{"1100", "1101"}));
    // The confirmation, the timeout of the table and the final success. The failed table does not
    // end the run; it goes on without one.
    QCOMPARE(rec.asked.size(), 3);
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_READ_TIMEOUT));
    QCOMPARE(rec.asked[1].icon, QMessageBox::Critical);
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
}

void TstSaleData::pageRetried()
{
    LinkBench bench(40);
    MsgRecorder rec;
    db::Exec("UPDATE info SET ver = 300");
    registerPage(bench.sim, CMD_JOURNAL, 0);
    bench.sim.setFault(Fault::Silent);
    QObject scope;
    // One closing fewer than the limit: 30 attempts stay silent and the 31st, the last allowed, is
    // answered.
    atClose(&scope, 30, [&] {
        bench.sim.setFault(Fault::None);
        SetReplyTimeoutMs(kReplyRoomMs);
    });
    frmSaleData w;
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    const QStringList sent = codes(bench.sim);
    // 31 frames for page 0 and one for page 1, which is empty and ends the read.
    QCOMPARE(sent.size(), 31 + 1);
    QCOMPARE(sent.count("1100"), 31);
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    QCOMPARE(Sql("SELECT count(*) FROM plurecord").toInt(), 1);

    // 31 silent attempts halt the send with its own message.
    bench.sim.setLogger({});
    bench.sim.clearLog();
    bench.sim.setFault(Fault::Silent);
    SetReplyTimeoutMs(40);
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDownload");
    QCOMPARE(codes(bench.sim).size(), 31);
    QCOMPARE(rec.lastText(), GetMessage(MSG_TRANSFER_TIMEOUT));
    const Frame s = frameState(w);
    // A halted run keeps the frame open with Continue and Close enabled, and the tree stays
    // locked. Close, below, releases it.
    QVERIFY(s.shown && !s.stop && s.cont && s.close && !s.treeEnabled);
    QCOMPARE(startBox(w), QString("1"));
    click(&w, "cmdClose");
    QVERIFY(!frameState(w).shown && frameState(w).treeEnabled);
}

// Stops a read on its fifth page and goes on from there. The lines already read stay in the
// journal, and Continue asks for confirmation again.
void TstSaleData::stopAndContinue()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    QMap<int, qint32> table;
    for (int p = 0; p < 6; ++p) {
        table[p] = 2;
        registerPage(bench.sim, CMD_JOURNAL, p);
    }
    registerTable(bench.sim, table);
    bench.sim.setFault(Fault::Silent, 0, 6);  // the table and pages 1 to 4 answer
    frmSaleData w;
    // Frames 1 and 2 are the table and 3 to 6 the first four pages, so frame 7 is the request for
    // the fifth page, which stays unanswered.
    atFrame(bench.sim, 7, [&] { click(&w, "cmdStop"); });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(rec.asked.size(), 1);  // a stop shows nothing
    // The box names the page that was not finished, so Continue starts with it instead of skipping
    // it.
    QCOMPARE(startBox(w), QString("5"));
    Frame s = frameState(w);
    QVERIFY(s.shown && !s.stop && s.cont && s.close && !s.treeEnabled);
    QVERIFY(!MSComm1().isOpen());
    QCOMPARE(Sql("SELECT count(*) FROM plurecord").toInt(), 4);

    bench.sim.setLogger({});
    bench.sim.setFault(Fault::None);
    bench.sim.clearLog();
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_CONFIRM_READ));
    // The table is read again before the remaining pages. It marks six pages, so the run ends
    // after 1105 without looking for an empty one.
    QCOMPARE(codes(bench.sim), (QStringList{"1026", "1027", "1104", "1105"}));
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    QCOMPARE(Sql("SELECT count(*) FROM plurecord").toInt(), 6);
    s = frameState(w);
    QVERIFY(!s.shown && s.treeEnabled);
}

// A send reads the table first, so a stop at the first frame leaves the register unwritten.
// Continue must remember that the run was a send, which the confirmation text and the data frames
// show.
void TstSaleData::stopDuringPageTable()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    registerTable(bench.sim, {{0, 2}});
    registerPage(bench.sim, CMD_JOURNAL, 0);
    bench.sim.setFault(Fault::Silent);
    frmSaleData w;
    atFrame(bench.sim, 1, [&] { click(&w, "cmdStop"); });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDownload");
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(codes(bench.sim), QStringList{"1026"});
    QCOMPARE(startBox(w), QString("1"));
    QVERIFY(frameState(w).cont);
    // Continue repeats the send, table read first.
    bench.sim.setLogger({});
    bench.sim.setFault(Fault::None);
    bench.sim.clearLog();
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_CONFIRM_SEND));
    // Page 0 is sent because the table marks it, although the local journal has no line for it.
    QCOMPARE(codes(bench.sim), (QStringList{"1026", "1027", "+1026", "+1027", "+1100"}));
    QCOMPARE(rec.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
}

void TstSaleData::sendReturnsThePageTable()
{
    LinkBench bench(2000);
    MsgRecorder rec;
    // Entry 1030 lies beyond the 768 pages, so it leads to no page frame. It must still return
    // unchanged in the second table block.
    registerTable(bench.sim, {{1, 3}, {1030, 2}});
    addLine(77, "2026-03-01 10:00:00", "5", 1000 + 4);
    frmSaleData w;
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDownload");
    QCOMPARE(codes(bench.sim), (QStringList{"1026", "1027", "+1026", "+1027", "+1101"}));
    QCOMPARE(rec.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
    // The table goes back as the register gave it; page 1 carries its line.
    QCOMPARE(bench.sim.received(CMD_PAGETABLE).first(), bench.sim.block(CMD_PAGETABLE));
    QCOMPARE(bench.sim.received(CMD_PAGETABLE + 1).first(), bench.sim.block(CMD_PAGETABLE + 1));
    const QByteArray page1 = bench.sim.received(CMD_JOURNAL + 1).first();
    // A line takes 32 bytes, so slot 4 starts at byte 128, and its first byte is the low byte of
    // the bill number.
    QCOMPARE(quint8(page1[4 * 32]), quint8(77));
    QCOMPARE(gPageTable[1], 3);
    QCOMPARE(gPageTable[1030], 2);
}

// While the port is open the window refuses to close and says so. The close is tried from inside
// the run, at the first frame, because the click on cmdUpload does not return before the run has
// ended.
void TstSaleData::closingDuringRun()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    db::Exec("UPDATE info SET ver = 300");
    bench.sim.setFault(Fault::Silent);
    frmSaleData w;
    w.show();
    atFrame(bench.sim, 1, [&] {
        w.close();
        QVERIFY(w.isVisible());
        // Ends the run, since the register stays silent and the attempts would otherwise go on.
        click(&w, "cmdStop");
    });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_PORT_STILL_OPEN));
    QCOMPARE(rec.asked[1].title, GetMessage(MSG_CANNOT_CLOSE_TITLE));
    w.close();
    QVERIFY(!w.isVisible());
}

// Continue is offered only after a run was stopped, so the test first stops one at its first
// frame. The page boxes can then be edited and are checked before anything is sent.
void TstSaleData::rangeOnContinue()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    db::Exec("UPDATE info SET ver = 300");
    bench.sim.setFault(Fault::Silent);
    frmSaleData w;
    atFrame(bench.sim, 1, [&] { click(&w, "cmdStop"); });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    bench.sim.setLogger({});
    bench.sim.clearLog();
    child<QLineEdit>(&w, "txtStartPage")->setText("20");
    child<QLineEdit>(&w, "txtEndPage")->setText("10");
    click(&w, "cmdContinue");
    QCOMPARE(rec.lastText(), GetMessage(MSG_END_PAGE_BEFORE_START));
    QVERIFY(bench.sim.frames().isEmpty());
    QVERIFY(frameState(w).cont);
    child<QLineEdit>(&w, "txtStartPage")->setText("0");
    child<QLineEdit>(&w, "txtEndPage")->setText("999");
    // The range 0 to 999 is brought into 1 to 768 before the question is asked. With No as the
    // answer the corrected numbers stay in the boxes and no frame goes out.
    rec.answers = {QMessageBox::No};
    click(&w, "cmdContinue");
    QCOMPARE(startBox(w), QString("1"));
    QCOMPARE(child<QLineEdit>(&w, "txtEndPage")->text(), QString("768"));
    QVERIFY(bench.sim.frames().isEmpty());
    // Letters are not taken by the page boxes.
    QLineEdit* start = child<QLineEdit>(&w, "txtStartPage");
    start->clear();
    QTest::keyClicks(start, "a5\r");
    QCOMPARE(start->text(), QString("5"));
}

void TstSaleData::portNotOpenedLeavesWindowUsable_data()
{
    QTest::addColumn<int>("ver");
    QTest::addColumn<bool>("send");
    // With the page table the run has a first step that opens the port.
    QTest::newRow("read, page table") << 320 << false;
    QTest::newRow("send, page table") << 320 << true;
    QTest::newRow("read, no page table") << 300 << false;
}

// A port that does not open leaves the window closable, and the run can be
// tried again once the port is there.
void TstSaleData::portNotOpenedLeavesWindowUsable()
{
    QFETCH(int, ver);
    QFETCH(bool, send);
    LinkBench bench(2000);
    MsgRecorder rec;
    db::Exec("UPDATE info SET ver = ?", {ver});
    registerTable(bench.sim, {{0, 2}});
    registerPage(bench.sim, CMD_JOURNAL, 0);
    // Creates com2 as a link to a device that does not exist, so opening port 2 fails.
    QVERIFY(QFile::link("/nonexistent/ttyQEV", ProgramFile("com2")));
    gPort = 2;
    frmSaleData w;
    w.show();
    const char* button = send ? "cmdDownload" : "cmdUpload";
    rec.answers = {QMessageBox::Yes};
    click(&w, button);
    // Told once, by the link.
    QCOMPARE(bench.notices.size(), 1);
    // Only the confirmation. The link has already reported the port, and the window must not add a
    // second message.
    QCOMPARE(rec.asked.size(), 1);
    QVERIFY(!MSComm1().isOpen());
    const Frame s = frameState(w);
    // Unlike a stop or a timeout, a port that did not open does not leave a halted run behind: the
    // frame is hidden and the tree free.
    QVERIFY(!s.shown && s.treeEnabled);
    QVERIFY(child<QPushButton>(&w, button)->isEnabled());
    QVERIFY(child<QPushButton>(&w, "cmdExit")->isEnabled());
    QCOMPARE(w.progressFrame()->state(), ProgressFrame::State::Idle);

    // Tried again on the register's port.
    gPort = 1;
    rec.answers = {QMessageBox::Yes};
    click(&w, button);
    QCOMPARE(rec.lastText(), GetMessage(send ? MSG_TRANSFER_SUCCEEDED : MSG_READ_SUCCEEDED));
    QVERIFY(!frameState(w).shown && frameState(w).treeEnabled);
    w.close();
    QVERIFY(!w.isVisible());
}

void TstSaleData::pageTableWaitShowsStageAndAttempt()
{
    LinkBench bench(40);
    MsgRecorder rec;
    registerTable(bench.sim, {{0, 2}});
    registerPage(bench.sim, CMD_JOURNAL, 0);
    bench.sim.setFault(Fault::Silent);
    frmSaleData w;
    QLabel* caption = child<QLabel>(&w, "lblProgress");
    QString atThird;
    bool readable = false;
    // The third attempt waits until it is looked at.
    QObject scope;
    // Two attempts run into the short timeout. After the second closing the timeout is raised, so
    // the third is still waiting when the caption is read.
    atClose(&scope, 2, [] { SetReplyTimeoutMs(kReplyRoomMs); });
    atFrame(bench.sim, 3, [&] {
        atThird = caption->text();
        readable = caption->isEnabled();
        bench.sim.setFault(Fault::None);
    });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    // The caption joins the stage with the attempt, here 3 of 31, so that a long wait does not
    // look like a standstill.
    QCOMPARE(atThird, GetMessage(MSG_STAGE_READ_PAGE_TABLE).arg(1) + "  ("
                          + AppMessage(MSG_TRANSFER_ATTEMPT).arg(3).arg(31) + ")");
    QVERIFY(readable);
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
}

void TstSaleData::pageTableOpensThePortPerAttempt()
{
    LinkBench bench(2000);
    registerTable(bench.sim, {{0, 2}});
    frmSaleData w;
    // QIODevice emits aboutToClose once for each closing, so the spy counts how often the port was
    // opened and closed again. It must be in place before the call.
    QSignalSpy closes(&MSComm1(), &QIODevice::aboutToClose);
    QCOMPARE(w.ReadPageTable().outcome, TransferResult::Completed);
    // One opening and closing for each of the two blocks.
    QCOMPARE(codes(bench.sim), (QStringList{"1026", "1027"}));
    QCOMPARE(closes.size(), 2);
    QVERIFY(!MSComm1().isOpen());
}

// A click on a new month both changes the current item and counts as a click. If each of the two
// led to a read, the bills would be filled twice, which the final list would not show; the
// insertions do.
void TstSaleData::clickReadsMonthOnce()
{
    TestEnv env;
    for (int b = 1; b <= 3; ++b)
        addLine(b, "2026-03-0" + QString::number(b) + " 10:00:00", "7");
    addLine(9, "2026-04-01 10:00:00", "7");
    frmSaleData w;
    w.show();
    // The clicks go to positions in the viewport, which are right only once the window is on
    // screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy filled(w.billList()->model(), &QAbstractItemModel::rowsInserted);
    QTreeWidget* tree = w.treeView();
    const auto clickOn = [tree](QTreeWidgetItem* item) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        // Gives work that was put off to the event loop time to run, so that a late second read
        // would be counted too.
        QTest::qWait(20);
    };
    clickOn(month(w, "202603"));
    QCOMPARE(column(w.billList(), 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(filled.size(), 3);  // three bills, added once
    // The month shown, clicked again: read afresh, once.
    clickOn(month(w, "202603"));
    // The total since the start: three bills from the first click and three from the second.
    QCOMPARE(filled.size(), 6);
    // The keys move to another month: read once too.
    filled.clear();
    // The tree needs the focus to receive the key. Down moves from 202603 to 202604 without a
    // click, so this covers the other way to change the month.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(column(w.billList(), 0), QStringList{"9"});
    QCOMPARE(filled.size(), 1);
}

QTEST_MAIN(TstSaleData)
#include "tst_saledata.moc"
