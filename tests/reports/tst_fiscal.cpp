// The fiscal data window against the simulated register: a fresh read, a
// read paused by a page without reply and continued, the page boxes, the
// date tree and list, and the workbook.

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "link/BlockCodes.h"
#include "link/Codecs.h"
#include "support/LinkBench.h"
#include "link/Records.h"
#include "platform/DocumentOpener.h"
#include "platform/Spreadsheet.h"
#include "reports/Fiscal.h"
#include "reports/ReportCommon.h"
#include "reports/frmFiscal.h"
#include "support/MsgRecorder.h"
#include "support/WindowDriver.h"
#include "widgets/ProgressFrame.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using Fault = SimRegister::Fault;

namespace {

QByteArray dayBytes(double sale, double refund, double tax, int bills, int refunds, int year)
{
    return ValueToBytes(sale, 4, 2, false) + ValueToBytes(refund, 4, 2, false) + ValueToBytes(tax, 4, 2, false)
        + ValueToBytes(bills, 4, 0, false) + ValueToBytes(refunds, 2, 0, false) + ValueToBytes(year, 2, 0, false)
        + QByteArray(12, '\0');
}

// A fiscal page with the given days (slot, sales) of a year, the rest empty.
QByteArray page(const QList<QPair<int, double>>& days, int year = 2009)
{
    QByteArray block(4096, char(0xFF));
    for (const auto& [slot, sale] : days)
        block.replace(slot * 32, 32, dayBytes(sale, -1.5, sale / 11, 3, 1, year));
    return block;
}

// The register's fiscal area: a day on each of pages 1 to 16 (slot 1 of
// page p is day number (p - 1) * 128 + 1), each of its own year, two days
// on page 1.
void registerHolds(SimRegister& sim)
{
    for (int p = 0; p < 16; ++p) {
        QList<QPair<int, double>> days{{1, 100.0 + p}};
        if (p == 0)
            days << qMakePair(59, 12.5);  // 27 February
        sim.setBlock(CMD_FISCAL + p, page(days, 2009 + p));
    }
}

QString fiscalRows()
{
    return Sql("SELECT group_concat(fday || '@' || substr(mdate, 1, 10), ',') FROM (SELECT * FROM fiscal ORDER BY "
               "fday)")
        .toString();
}

QStringList treeTexts(frmFiscal& w)
{
    QStringList t;
    auto* tree = child<QTreeWidget>(&w, "TreeView1");
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        t << tree->topLevelItem(i)->data(0, Qt::UserRole).toDate().toString(Qt::ISODate);
    return t;
}

} // namespace

class TstFiscal : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void freshReadEmptiesTheTable();
    void pausedReadContinuesWithoutLosingDays();
    void pageReadAgainReplacesItsDays();
    void replyFailedWhileStopping_data();
    void replyFailedWhileStopping();
    void pageBoxes_data();
    void pageBoxes();
    void listOfADate();
    void workbook();

private:
    std::unique_ptr<TestEnv> mEnv;
};

void TstFiscal::init()
{
    mEnv = std::make_unique<TestEnv>();
    gLang = LANG_ENGLISH;
}

void TstFiscal::cleanup()
{
    DocumentOpener::SetHandler({});
    mEnv.reset();
}

void TstFiscal::freshReadEmptiesTheTable()
{
    LinkBench bench(2000);
    MsgRecorder rec;
    registerHolds(bench.sim);
    db::Exec("INSERT INTO fiscal (fyear, fday, saleprice, mdate) VALUES (2001, 1, 5, '2001-01-01 00:00:00')");
    frmFiscal w;
    QCOMPARE(treeTexts(w), QStringList({"2001-01-01"}));
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_CONFIRM_READ));
    QCOMPARE(rec.asked[0].defaultButton, QMessageBox::No);
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    QCOMPARE(bench.sim.frames().size(), 16);
    QCOMPARE(bench.sim.frames().first(), QByteArray::fromHex("aabb080010"));
    QCOMPARE(bench.sim.frames().last(), QByteArray::fromHex("aabb080f10"));
    QCOMPARE(Sql("SELECT COUNT(*) FROM fiscal").toInt(), 17);
    QCOMPARE(Sql("SELECT COUNT(*) FROM fiscal WHERE fyear = 2001").toInt(), 0);
    QCOMPARE(treeTexts(w).size(), 17);
    QCOMPARE(treeTexts(w).first(), QString("2009-01-01"));
    QVERIFY(!MSComm1().isOpen());
    QVERIFY(child<ProgressFrame>(&w, "fraProgress")->isHidden());
    QVERIFY(child<QPushButton>(&w, "cmdUpload")->isEnabled());
}

void TstFiscal::pausedReadContinuesWithoutLosingDays()
{
    LinkBench bench(kReplyRoomMs);
    MsgRecorder rec;
    registerHolds(bench.sim);
    // Pages 1 to 4 answer, page 5 does not; its silence is waited for
    // briefly (or fully on a machine slow to say so).
    bench.sim.setFault(Fault::Silent, 0, 4);
    atFrame(bench.sim, 4, [] { SetReplyTimeoutMs(300); });
    frmFiscal w;
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_TIMEOUT));
    QCOMPARE(bench.sim.frames().size(), 5);  // no second attempt
    QCOMPARE(child<QLineEdit>(&w, "txtStartPage")->text(), QString("5"));
    QCOMPARE(Sql("SELECT COUNT(*) FROM fiscal").toInt(), 5);
    // The tree shows what was read, also after a pause.
    QCOMPARE(treeTexts(w).size(), 5);
    QVERIFY(!child<QPushButton>(&w, "cmdUpload")->isEnabled());
    QVERIFY(child<QPushButton>(&w, "cmdContinue")->isEnabled());

    bench.sim.setLogger({});
    bench.sim.setFault(Fault::None);
    SetReplyTimeoutMs(kReplyRoomMs);
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdContinue");
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
    QCOMPARE(bench.sim.frames().size(), 5 + 12);
    // Nothing lost, nothing twice, each day at its own page's position.
    QCOMPARE(Sql("SELECT COUNT(*) FROM fiscal").toInt(), 17);
    QCOMPARE(Sql("SELECT COUNT(DISTINCT fday) FROM fiscal").toInt(), 17);
    QCOMPARE(Sql("SELECT substr(mdate, 1, 10) FROM fiscal WHERE fday = 513").toString(), QString("2013-05-01"));
    QCOMPARE(treeTexts(w).size(), 17);
}

void TstFiscal::replyFailedWhileStopping_data()
{
    QTest::addColumn<int>("type");      // status reply of the register to page 3
    QTest::addColumn<int>("message");   // what the read tells: 0 nothing
    // Stop pressed while the reply is handled: a failed reply is still told.
    QTest::newRow("error reply 0x03") << 0x03 << 111213;
    QTest::newRow("error reply 0x01") << 0x01 << 111214;
}

// After the wait the read checks, in this order, the time-out, the error
// text and Stop.
void TstFiscal::replyFailedWhileStopping()
{
    QFETCH(int, type);
    QFETCH(int, message);
    LinkBench bench(2000);
    MsgRecorder rec;
    registerHolds(bench.sim);
    bench.sim.setFault(Fault::Refuse, type, 2);
    frmFiscal w;
    // Stop comes in the same round of events as the third reply.
    int replies = 0;
    QObject scope;
    connect(CommEvents::instance(), &CommEvents::commEvent, &scope, [&] {
        if (++replies == 3)
            click(&w, "cmdStop");
    });
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdUpload");
    QCOMPARE(bench.sim.frames().size(), 3);
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.lastText(), GetMessage(message));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(child<QLineEdit>(&w, "txtStartPage")->text(), QString("3"));
    QVERIFY(child<QPushButton>(&w, "cmdContinue")->isEnabled());
    QVERIFY(child<QPushButton>(&w, "cmdClose")->isEnabled());
    QVERIFY(!MSComm1().isOpen());
}

void TstFiscal::pageReadAgainReplacesItsDays()
{
    // A stop while the page's reply was being stored leaves it stored; the
    // page read again on Continue replaces its days instead of adding them.
    const QByteArray block = page({{1, 7}, {59, 8}});
    QByteArray received = block;
    received.append(char(0));
    QCOMPARE(StoreBlock(CMD_FISCAL, 0, received), QString());
    QCOMPARE(StoreBlock(CMD_FISCAL, 0, received), QString());
    QCOMPARE(fiscalRows(), QString("1@2009-01-01,59@2009-02-27"));
    StoreBlock(CMD_FISCAL, 1, page({{1, 9}}) + char(0));
    QCOMPARE(Sql("SELECT COUNT(*) FROM fiscal").toInt(), 3);
}

void TstFiscal::pageBoxes_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("shownStart");
    QTest::addColumn<QString>("shownEnd");
    QTest::newRow("beyond both ends") << "0" << "20" << 16 << "16" << "16";
    QTest::newRow("one page") << "7" << "7" << 1 << "7" << "7";
    QTest::newRow("end before start") << "5" << "3" << 0 << "5" << "3";
    QTest::newRow("empty box") << "" << "16" << 0 << "" << "16";
    QTest::newRow("too large a number is the last page") << "16" << "99999999999999999999999" << 1 << "16"
                                                         << "16";
}

void TstFiscal::pageBoxes()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, frames);
    QFETCH(QString, shownStart);
    QFETCH(QString, shownEnd);
    LinkBench bench(1000);
    MsgRecorder rec;
    registerHolds(bench.sim);
    db::Exec("INSERT INTO fiscal (fyear, fday, saleprice, mdate) VALUES (2001, 1, 5, '2001-01-01 00:00:00')");
    frmFiscal w;
    // A run over the boxes as typed.
    child<QLineEdit>(&w, "txtStartPage")->setText(start);
    child<QLineEdit>(&w, "txtEndPage")->setText(end);
    rec.answers = {QMessageBox::Yes};
    w.progressFrame()->run(TransferDirection::Read);
    QCOMPARE(bench.sim.frames().size(), frames);
    if (frames) {
        QCOMPARE(rec.lastText(), GetMessage(MSG_READ_SUCCEEDED));
        QCOMPARE(child<QLineEdit>(&w, "txtStartPage")->text(), shownStart);
        // A read from the window's boxes starts from an empty table.
        QCOMPARE(Sql("SELECT COUNT(*) FROM fiscal WHERE fyear = 2001").toInt(), 0);
    } else {
        QCOMPARE(Sql("SELECT COUNT(*) FROM fiscal").toInt(), 1);
        QVERIFY(!rec.asked.isEmpty());
    }
    QCOMPARE(child<QLineEdit>(&w, "txtEndPage")->text(), shownEnd);
}

void TstFiscal::listOfADate()
{
    db::Exec("INSERT INTO fiscal (fyear, fday, saleprice, refundprice, taxprice, bill, refundnum, mdate) VALUES "
             "(2009, 60, 12.5, -1, NULL, 3, 1, '2009-02-28 00:00:00'), "
             "(2009, 59, 7, 0, 0.64, 2, 0, '2009-02-27 00:00:00'), "
             "(2009, 444, 3, 0, 0.27, 1, 0, '2009-02-28 00:00:00')");
    frmFiscal w;
    auto* tree = child<QTreeWidget>(&w, "TreeView1");
    auto* list = child<QTreeWidget>(&w, "ListView1");
    QCOMPARE(treeTexts(w), QStringList({"2009-02-27", "2009-02-28"}));
    QCOMPARE(list->topLevelItemCount(), 0);
    tree->setCurrentItem(tree->topLevelItem(1));
    QCOMPARE(list->topLevelItemCount(), 2);
    QStringList first, second;
    for (int c = 0; c < 6; ++c) {
        first << list->topLevelItem(0)->text(c);
        second << list->topLevelItem(1)->text(c);
    }
    QCOMPARE(first, QStringList({"1", "12.5", "-1", "0", "3", "1"}));
    QCOMPARE(second, QStringList({"2", "3", "0", "0.27", "1", "0"}));
    QCOMPARE(list->headerItem()->text(3), GetMessage(111382));
}

void TstFiscal::workbook()
{
    MsgRecorder rec;
    QString opened;
    DocumentOpener::SetHandler([&opened](const QString& path) {
        opened = path;
        return true;
    });
    frmFiscal w;
    click(&w, "cmdExcel");
    // The finished message names the file's full path, opened or not.
    QCOMPARE(rec.lastText(), GetMessage(MSG_EXCEL_EXPORT_DONE) + "\n\n"
                                 + AppMessage(MSG_FILE_SAVED_AS).arg(QDir::toNativeSeparators(opened)));
    SheetData sheet = ReadFirstSheet(opened);
    QCOMPARE(sheet.rowCount(), 1);
    QCOMPARE(sheet.text(0, 0), GetMessage(111362));
    QCOMPARE(sheet.text(0, 6), GetMessage(111367));
    QFile::remove(opened);

    db::Exec("INSERT INTO fiscal (fyear, fday, saleprice, refundprice, taxprice, bill, refundnum, mdate) VALUES "
             "(2009, 60, 12.5, -1, 1.14, 3, 1, '2009-02-28 00:00:00'), "
             "(2009, 59, 7, 0, 0.64, 2, 0, '2009-02-27 00:00:00')");
    click(&w, "cmdExcel");
    sheet = ReadFirstSheet(opened);
    QCOMPARE(sheet.rowCount(), 3);
    QCOMPARE(sheet.cell(1, 0).kind, SheetCell::Text);
    QCOMPARE(sheet.text(1, 0), ShortDateText("2009-02-27 00:00:00"));
    QCOMPARE(sheet.cell(1, 1).number, 59.0);
    QCOMPARE(sheet.cell(2, 2).number, 12.5);
    QCOMPARE(sheet.cell(2, 3).number, -1.0);
    QCOMPARE(sheet.cell(2, 6).number, 1.0);
    QFile::remove(opened);
    QVERIFY(w.isEnabled());
}

QTEST_MAIN(TstFiscal)
#include "tst_fiscal.moc"
