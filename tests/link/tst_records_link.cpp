// Every data kind sent to the simulated register over a pseudo-terminal and
// read back into emptied tables.
#include "support/LinkBench.h"
#include "link/RecordFixture.h"

#include "core/Errors.h"
#include "core/Globals.h"
#include "link/BlockStore.h"
#include "link/CodePage.h"
#include "link/Codecs.h"
#include "link/JournalRecords.h"
#include "link/PagedTransfer.h"
#include "link/Records.h"

#include <QtTest>

#include <functional>

namespace {

// One kind of data for sendAndReadBack(). A block's code is base plus the page number, and select
// must have a fixed order because its rows are compared as lists.
struct Kind {
    const char* name;
    int base;
    QList<int> pages;
    QString select;   // the rows that must come back
    QString empty;    // empties the tables before the read
    // Runs before the first send. It also has to add rows in other tables that the read looks up,
    // as the sales journal does.
    std::function<void()> fill;
};

// Names the 25 columns: 5 of the bundle itself and a number and quantity for each of 10 items.
// Both %1 in the text are replaced by the one arg() call.
QString bundleColumns()
{
    QString c = "bundlenumber, bundlename, price, address, sid";
    for (int k = 0; k < 10; ++k)
        c += QString(", plu%1number, plu%1quantity").arg(k);
    return c;
}

// Gives a time that is valid for i from 0 up: stamp(9) is 2011-10-10 09:09:00. The day ends at 28
// to suit February, and the seconds are 00 because a journal line cannot carry them.
QString stamp(int i)
{
    return QString("2011-%1-%2 %3:%4:00")
        .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
        .arg(i % 24, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'));
}

// The list is built on the first call and then kept, so the references and row indexes taken by
// the tests stay good.
const QList<Kind>& kinds()
{
    static const QList<Kind> list{
        {"cashiers", CMD_CASHIER, {0}, "SELECT * FROM cashier ORDER BY id", "DELETE FROM cashier",
         [] {
             // Leaves gaps between the ids. The free places must come back as no rows at all, or
             // the comparison with the rows before would fail.
             for (int id = 1; id < 100; id += 4)
                 db::Exec("INSERT INTO cashier (id, name, passwd, a0, a1, a2, a3, a7, a8, a9, a10, a11, a12, a13, "
                          "a14, a15, a16) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          {id, QString("Cashier %1").arg(id), QString::number(1000 + id), id % 2, 1, 0, 1, id % 3 ? 1 : 0,
                           1, 1, 0, 0, 1, 1, 0, 1, id % 2});
         }},
        {"departments", CMD_DEPART, {0}, "SELECT * FROM depart ORDER BY id", "DELETE FROM depart",
         [] {
             // Each fourth id has tax -1, the value for no tax set, which has to survive the trip
             // next to real rates.
             for (int id = 0; id <= 100; id += 3)
                 db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (?,?,?,?,?,?,?)",
                          {id, QString("Dept %1").arg(id), id * 0.75, id % 2, id % 4 ? 8.25 : -1.0, id + 100, id % 4});
         }},
        {"keys", CMD_KEYS, {0}, "SELECT * FROM hotkey ORDER BY keyaddress", "DELETE FROM hotkey",
         [] {
             // Odd addresses get type P with a 16-digit code split into two words; even ones get
             // type F with a plain number from 123 to 166 and 0 in the second word.
             for (int a = 0; a <= 384; a += 7) {
                 qint32 w1 = 0;
                 qint32 w2 = 0;
                 EncodeDigitCode(QString::number(9000000000000000LL + a * 12345LL), w1, w2);
                 if (a % 2)
                     db::Exec("INSERT INTO hotkey VALUES (?, ?, ?, 'P')", {a, w1, w2});
                 else
                     db::Exec("INSERT INTO hotkey VALUES (?, ?, 0, 'F')", {a, 123 + a % 44});
             }
         }},
        {"PLU items", CMD_PLU, {0, 159}, "SELECT * FROM plu ORDER BY sid", "DELETE FROM plu",
         [] {
             for (int page : {0, 159}) {
                 for (int slot = 0; slot < 64; slot += 2) {
                     // A PLU page has 64 slots and its sids start at page * 100, so slot 2 of page
                     // 159 is sid 15902. Every second slot stays free.
                     const int sid = page * 100 + slot;
                     // The stock is negative for slots that do not divide by 3, for instance -0.25
                     // in slot 2, to cover the sign.
                     db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, "
                              "stockvalue, a0, sid) VALUES (?,?,?,?,?,?,?,?,?,?)",
                              {QString::number(2000000 + sid), QString("Item %1").arg(sid), slot % 100, sid * 0.25 + 1,
                               sid * 0.5, 0.5, slot * 0.25, slot % 3 ? -slot * 0.125 : slot * 1.0, slot % 2, sid});
                 }
             }
         }},
        {"members", CMD_MEMBER, {0, 31}, "SELECT * FROM member ORDER BY sid", "DELETE FROM member",
         [] {
             // Member pages hold 32 slots. The values differ by slot and the street by page, so a
             // record read into the wrong place is noticed.
             for (int page : {0, 31})
                 for (int slot = 0; slot < 32; slot += 3)
                     db::Exec("INSERT INTO member VALUES (?, ?, ?, ?, ?, ?, ?)",
                              {QString::number(880000 + page * 100 + slot), QString("Member %1").arg(slot),
                               QString("Street %1").arg(page), "555", slot * 10, slot, page * 100 + slot});
         }},
        {"bundles", CMD_BUNDLE, {0, 15}, QString("SELECT %1 FROM bundle ORDER BY sid").arg(bundleColumns()),
         "DELETE FROM bundle",
         [] {
             for (int page : {0, 15})
                 for (int slot = 0; slot < 16; slot += 5)
                 {
                     // The first five values match the start of bundleColumns(); the loop below
                     // adds the remaining 20.
                     QVariantList row{QString::number(77 + page * 100 + slot), QString("Set %1").arg(slot),
                                      slot * 1.5, 0, page * 100 + slot};
                     // Two items are used, 123 and 456, with quantities slot + 1 and slot + 2. The
                     // other eight pairs are empty codes with 0.
                     for (int k = 0; k < 10; ++k)
                         row << (k < 2 ? QString::number(123 + k * 333) : QString("")) << (k < 2 ? slot + k + 1 : 0);
                     db::Exec(QString("INSERT INTO bundle (%1) VALUES (%2)")
                                  .arg(bundleColumns(), QString("?,").repeated(25).chopped(1)),
                              row);
                 }
         }},
        {"promotions", CMD_PROMOTION, {0, 7}, "SELECT * FROM promotion ORDER BY address", "DELETE FROM promotion",
         [] {
             // The step of 9 reaches slot 63, the last one of a promotion page.
             for (int page : {0, 7})
                 for (int slot = 0; slot < 64; slot += 9)
                     db::Exec("INSERT INTO promotion VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                              {page * 100 + slot, QString("Promo %1").arg(slot), QString::number(300 + slot),
                               stamp(slot), stamp(slot + 7), slot % 4 + 1, slot * 0.5, slot % 2 ? "9" : "", slot % 3});
         }},
        {"sales journal", CMD_JOURNAL, {0, 767},
         "SELECT billnumber, pluid, pluname, unitprice, price, quantity, \"time\", operation, depart, departname, "
         "taxvalue, cashier, opentable, sid FROM plurecord ORDER BY sid",
         "DELETE FROM plurecord",
         [] {
             // A journal line carries codes and no names. The department and the item must exist
             // when the page is read back, and emptying plurecord leaves them in place.
             db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (3, 'Food', 0, 1, 5, 0, 0)");
             db::Exec("INSERT INTO plu (id, name, depart, price, sid) VALUES ('123', 'Tea', 3, 2.5, 0)");
             // Journal sids count 1000 to a page, not 100 as in the kinds above, with 128 slots
             // used.
             for (int page : {0, 767})
                 for (int slot = 0; slot < 128; slot += 6)
                     db::Exec("INSERT INTO plurecord VALUES (?, '123', 'Tea', 2.5, ?, ?, ?, ?, 3, 'Food', 5, ?, 0, ?)",
                              {slot + 1, slot * 2.5, slot % 5 + 1, stamp(slot), slot % 3, slot % 7,
                               page * 1000 + slot});
         }},
    };
    return list;
}

} // namespace

// Unlike the block tests, these go through the port: the bench sends and reads while the simulated
// register holds the blocks.
class TestRecordsOverTheLine : public QObject {
    Q_OBJECT

private slots:
    // Set once before the tests, since names are turned into register bytes on sending and back on
    // reading with this code page.
    void initTestCase() { SetRegisterCodePage("windows-1252"); }

    void sendAndReadBack_data();
    void sendAndReadBack();
    void parametersReadModifyWrite();
    void pageTableAndJournal();
    void journalRunEndsAtPageWithoutRecords();
    void fiscalAndCashTotals();
    void failedRecordsReachTheWindow();
    void valueThatDoesNotFitIsNotSent();
};

void TestRecordsOverTheLine::sendAndReadBack_data()
{
    QTest::addColumn<int>("kind");
    for (int i = 0; i < kinds().size(); ++i)
        QTest::newRow(kinds()[i].name) << i;
}

// Fills the table, sends its pages, empties the table, reads the pages back and compares the rows.
void TestRecordsOverTheLine::sendAndReadBack()
{
    QFETCH(int, kind);
    const Kind& k = kinds()[kind];
    LinkBench bench(5000);
    {
        db::Transaction fill;
        k.fill();
        fill.commit();
    }
    // The expected rows are read from the database and not written out, so they have the column
    // types the second read will have.
    const QStringList before = rowTexts(k.select);
    // Guards against a fill that added nothing: two empty lists would be equal and prove nothing.
    QVERIFY(before.size() > 5);

    QVERIFY(InitComm(MSComm1()));
    for (int page : k.pages) {
        // send() and read() return true when no reply came. A reply can still lead to an error,
        // which is left in gErr and so is checked on its own.
        QVERIFY2(!bench.send(k.base, page), "no reply to a send");
        QCOMPARE(gErr, QString());
        // The register holds exactly the block built from the table.
        QVERIFY(bench.sim.block(k.base + page) == BuildBlock(k.base, page));
    }
    // From here on the register's blocks are the only source of the rows.
    db::Exec(k.empty);
    for (int page : k.pages) {
        QVERIFY2(!bench.read(k.base, page), "no reply to a read");
        QCOMPARE(gErr, QString());
    }
    CloseComm(MSComm1());
    QCOMPARE(rowTexts(k.select), before);
    // No step of the trip may have raised a message to the user.
    QVERIFY(bench.notices.isEmpty());
}

// Parameters are not built from the table alone. The register's page is read first, the known
// fields are replaced in it and the result is sent, so bytes without a field keep their values.
void TestRecordsOverTheLine::parametersReadModifyWrite()
{
    LinkBench bench(5000);
    gQevType = "QEV2000";
    gRegisterVersion = 100322;
    // The register's page: bytes the program does not know must survive.
    QByteArray registerPage(4096, '\0');
    // A pattern that varies from byte to byte, for example 49 at byte 7, so a byte that was
    // cleared or moved differs from what is expected.
    for (int k = 0; k < 4096; ++k)
        registerPage[k] = char((k * 7) % 256);
    bench.sim.setBlock(CMD_PARAMS, registerPage);
    QVariantMap m{{"Language", 1}, {"MachineNumber", 2}, {"PassWordEn", 1}, {"CashierTotal", 20}, {"SaleTotal", 0},
                  {"ManagerPwd", "4321"}, {"NoteHeadEn", 1}, {"NoteEndEn", 1}, {"NotePrint", 3}, {"TaxItem", 2},
                  {"PortA", 1}, {"PortB", 0}, {"TaxPrintEn", 1}, {"TaxDefaultValue", 7.5}, {"MemberScoreRule", 1.25},
                  {"ModeSelect0", 1}, {"ModeSelect1", 0}, {"ModeSelect2", 1}, {"PointEn", 2},
                  {"RoundingMethod", 0}, {"RoundPosition", 2}, {"PrintDensity", 8}, {"InStoreCode", "0123301230"},
                  {"ServiceChargeEn", 1}, {"ServiceChargeValue", 0.1}, {"UART_BPS", 19200}, {"OtherSetting", 5},
                  {"RegNo", "REG42"}, {"FiscalInfo", "Fiscal"}, {"LocalCurrencyAbbr", "NT"},
                  {"Discount1Name", "Disc A"}, {"Discount2Name", "Disc B"}, {"ServiceCharge1Name", "Serv A"},
                  {"ServiceCharge2Name", "Serv B"}};
    for (int k = 3; k <= 6; ++k) {
        m[QString("PayWay%1NativeCurrency").arg(k)] = 100 + k;
        m[QString("PayWay%1ForeignCurrency").arg(k)] = 7 * k;
        m[QString("Price%1").arg(k)] = QString("Way %1").arg(k);
    }
    // Each third heading line is empty, to check that an empty text comes back as empty and does
    // not keep the register's old bytes.
    for (int k = 1; k <= 9; ++k) {
        m[QString("NoteHead%1").arg(k)] = k % 3 ? QString("Head %1").arg(k) : QString("");
        m[QString("NoteEnd%1").arg(k)] = QString("End %1").arg(k);
    }
    for (int k = 1; k <= 6; ++k)
        m[QString("UserNameAndAddress%1").arg(k)] = QString("Shop %1").arg(k);
    for (int k = 1; k <= 8; ++k)
        m[QString("Taste%1").arg(k)] = QString("Taste %1").arg(k);
    // The INSERT below has a fixed 78 placeholders. A key given twice would also shrink the map,
    // and this stops the test before the statement fails.
    QCOMPARE(m.size(), 78);
    QStringList columns;
    // The map is sorted by key, and keys() and values() follow the same order, so columns and
    // values match up.
    for (const QString& c : m.keys())
        columns << "\"" + c + "\"";
    db::Exec("DELETE FROM params");
    db::Exec("INSERT INTO params (" + columns.join(',') + ") VALUES (" + QString("?,").repeated(78).chopped(1) + ")",
             m.values());
    const QString select = "SELECT * FROM params";
    const QStringList before = rowTexts(select);

    // The firmware as a run started by the window hands it in.
    LinkContextScope run(ReadLinkContext(322));
    QVERIFY(InitComm(MSComm1()));
    // Tells the read to keep the page for the send that follows without saving it to params;
    // otherwise the register's values would overwrite those about to be sent.
    gSaveParams = false;
    QVERIFY(!bench.read(CMD_PARAMS, 0));
    QCOMPARE(gErr, QString());
    QCOMPARE(rowTexts(select), before);  // the read before a send leaves params alone
    QVERIFY(!bench.send(CMD_PARAMS, 0));
    QCOMPARE(gErr, QString());
    const QByteArray sent = bench.sim.block(CMD_PARAMS);
    // A sample of offsets that belong to no field, the first and last byte of the page included.
    // They must still hold the register's pattern.
    for (int k : {0, 7, 16, 19, 76, 83, 132, 143, 156, 279, 1373, 1403, 1598, 4095})
        QVERIFY2(sent[k] == registerPage[k], qPrintable(QString("byte %1").arg(k)));

    // With the row gone and saving switched on, the read has to bring back all 78 values from the
    // page just sent.
    db::Exec("DELETE FROM params");
    gSaveParams = true;
    QVERIFY(!bench.read(CMD_PARAMS, 0));
    QCOMPARE(gErr, QString());
    CloseComm(MSComm1());
    QCOMPARE(rowTexts(select), before);
}

void TestRecordsOverTheLine::pageTableAndJournal()
{
    LinkBench bench(5000);
    // The register's page table: pages 3 and 1500 hold records.
    QByteArray half0(4096, '\0');
    QByteArray half1(4096, '\0');
    // Entries take four bytes, so byte 12 is page 3. The second half starts at page 1024, which
    // puts page 1500 at byte 476 * 4 = 1904.
    put(half0, 12, hex("02 00 00 00"));
    put(half1, (1500 - 1024) * 4, hex("05 00 00 00"));
    bench.sim.setBlock(CMD_PAGETABLE, half0);
    bench.sim.setBlock(CMD_PAGETABLE + 1, half1);
    QVERIFY(InitComm(MSComm1()));
    for (int half : {0, 1}) {
        QVERIFY(!bench.read(CMD_PAGETABLE, half));
        QCOMPARE(gErr, QString());
    }
    // Pages are counted across both halves in one table: 1500 comes from the second block.
    QCOMPARE(gPageTable[3], 2);
    QCOMPARE(gPageTable[4], 0);
    QCOMPARE(gPageTable[1500], 5);
    // Sent back, the halves are what was read.
    bench.sim.setBlock(CMD_PAGETABLE, QByteArray(4096, '\x11'));
    // The register's halves are overwritten with a filler first, so the comparison passes only if
    // the send really replaced them.
    bench.sim.setBlock(CMD_PAGETABLE + 1, QByteArray(4096, '\x11'));
    for (int half : {0, 1})
        QVERIFY(!bench.send(CMD_PAGETABLE, half));
    QVERIFY(bench.sim.block(CMD_PAGETABLE) == half0);
    QVERIFY(bench.sim.block(CMD_PAGETABLE + 1) == half1);

    // An empty journal page raises the end mark; a 39-key register's page 3 is 0x10A3.
    QVERIFY(!bench.read(CMD_JOURNAL, 4));
    QVERIFY(gEndOfRecords);
    // Sid 3001 is slot 1 of page 3, the page sent next with the code base of the 39-key register.
    db::Exec("INSERT INTO plurecord (billnumber, pluid, price, quantity, \"time\", operation, depart, cashier, "
             "opentable, sid) VALUES (9, '1', 1, 1, '2012-01-02 03:04:00', 0, 1, 1, 0, 3001)");
    QVERIFY(!bench.send(CMD_JOURNAL39, 3));
    QCOMPARE(bench.sim.received(CMD_JOURNAL39 + 3).size(), 1);
    db::Exec("DELETE FROM plurecord");
    // The read of page 4 left the mark set. Clearing it makes the check below speak for page 3
    // alone.
    gEndOfRecords = false;
    QVERIFY(!bench.read(CMD_JOURNAL39, 3));
    QVERIFY(!gEndOfRecords);
    CloseComm(MSComm1());
    QCOMPARE(rowTexts("SELECT billnumber, \"time\", sid FROM plurecord"), QStringList{"9|2012-01-02 03:04:00|3001"});
}

// A run over many pages stops at the first page without records when asked to, and otherwise goes
// on to the last page.
void TestRecordsOverTheLine::journalRunEndsAtPageWithoutRecords()
{
    LinkBench bench(2000);
    for (int page : {0, 1}) {
        db::Exec("INSERT INTO plurecord (billnumber, pluid, price, quantity, \"time\", operation, depart, cashier, "
                 "opentable, sid) VALUES (9, '1', 1, 1, '2012-01-02 03:04:00', 0, 1, 1, 0, ?)",
                 {page * 1000 + 5});
        // The register gets blocks made from real rows, one record each in slot 5 of pages 0 and
        // 1. Page 2 and those after it stay empty.
        bench.sim.setBlock(CMD_JOURNAL + page, BuildBlock(CMD_JOURNAL, page));
    }
    db::Exec("DELETE FROM plurecord");
    PagedTransferSpec spec;
    spec.baseCmd = CMD_JOURNAL;
    spec.firstPage = 0;
    // Well past the data: without the early stop this run would ask for 10 pages.
    spec.lastPage = 9;
    spec.endAtEndOfRecords = true;
    const TransferResult r = RunPagedTransfer(spec);
    QCOMPARE(r.outcome, TransferResult::Completed);
    QVERIFY(r.endOfRecords);
    // The page reported is the empty one that ended the run, not the last one with records.
    QCOMPARE(r.page, 2);
    QCOMPARE(bench.sim.frames().size(), 3);  // pages 0, 1 and the empty 2
    QCOMPARE(Sql("SELECT count(*) FROM plurecord").toInt(), 2);
    // Without the option the run reads every page asked for.
    spec.endAtEndOfRecords = false;
    spec.lastPage = 4;
    // Frames of the first run would otherwise be counted with those of the second.
    bench.sim.clearLog();
    // Pages 0 to 4 give 5 frames although 2 to 4 are empty, and the result does not report an end
    // of records.
    QCOMPARE(RunPagedTransfer(spec).endOfRecords, false);
    QCOMPARE(bench.sim.frames().size(), 5);
}

void TestRecordsOverTheLine::fiscalAndCashTotals()
{
    LinkBench bench(5000);
    QByteArray page(4096, char(0xFF));
    // Fills 20 bytes of slot 5 in a page of 32-byte records. The amounts are written with 2
    // decimals, so the sale of 100 is stored as 10000; the year comes last.
    put(page, 5 * 32, ValueToBytes(100, 4, 2, false) + ValueToBytes(1, 4, 2, false) + ValueToBytes(2, 4, 2, false)
                          + ValueToBytes(9, 4, 0, false) + ValueToBytes(1, 2, 0, false) + ValueToBytes(2010, 2, 0, false));
    bench.sim.setBlock(CMD_FISCAL + 6, page);
    QByteArray cash(4096, char(0xFF));
    // The second word is 0x2710 = 10000, which is 100.00 with 2 decimals and is found below as the
    // total of type 2.
    put(cash, 600, hex("01 00 00 00 10 27 00 00"));
    bench.sim.setBlock(CMD_FLASHCASH, cash);
    QVERIFY(InitComm(MSComm1()));
    QVERIFY(!bench.read(CMD_FISCAL, 6));
    QCOMPARE(gErr, QString());
    QVERIFY(!bench.read(CMD_FLASHCASH, 0));
    QCOMPARE(gErr, QString());
    CloseComm(MSComm1());
    // Day 6 * 128 + 5 = 773: 773 % 384 = 5, so 5 January.
    QCOMPARE(rowTexts("SELECT fyear, fday, saleprice, bill, mdate FROM fiscal"),
             QStringList{"2010|773|100|9|2010-01-05 00:00:00"});
    // All 12 rows are written even though the rest of the page is FF.
    QCOMPARE(Sql("SELECT count(*) FROM flashcash").toInt(), 12);
    QCOMPARE(Sql("SELECT total FROM flashcash WHERE type = 2").toDouble(), 100.0);
}

// Reads a page with two bad members and a good one. The good one is kept, and the failures are
// gathered into a single text in gErr.
void TestRecordsOverTheLine::failedRecordsReachTheWindow()
{
    LinkBench bench(5000);
    QByteArray page(4096, char(0xFF));
    // Two members whose codes hold a digit the register never writes.
    put(page, 0, hex("00 00 00 00 3B 00 00 00"));
    // The good record sits between the bad ones, in slot 1, as member records take 128 bytes. Its
    // code 0x2345 is 1234, and page 2 makes the sid 201.
    put(page, 128, hex("00 00 00 00 45 23 00 00 01 00 00 00 01 00 41 20"));
    put(page, 256, hex("00 00 00 00 C0 00 00 00"));
    bench.sim.setBlock(CMD_MEMBER + 2, page);
    QVERIFY(InitComm(MSComm1()));
    QVERIFY(!bench.read(CMD_MEMBER, 2));
    CloseComm(MSComm1());
    QVERIFY2(gErr.startsWith(GetMessage(111465)), qPrintable(gErr));
    // Two failures out of the 32 slots of a member page; the free slots do not count as failed.
    QVERIFY2(gErr.endsWith("(2/32)"), qPrintable(gErr));
    QCOMPARE(rowTexts("SELECT userid, sid FROM member"), QStringList{"1234|201"});
    QVERIFY(bench.notices.isEmpty());  // one text for the block, no box per record
}

// The value is found too large while the page is being built, so the error must come before
// anything goes to the register.
void TestRecordsOverTheLine::valueThatDoesNotFitIsNotSent()
{
    LinkBench bench(5000);
    db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
             "VALUES ('123', 'Tea', 1, 99999999, 0, 0, 0, 0, 0, 0)");
    QVERIFY(InitComm(MSComm1()));
    // Sets up the transfer by hand and calls SendData() directly, so that the exception reaches
    // this test.
    SetTransferState(2, CMD_PLU, 0, true);
    try {
        SendData(MSComm1());
        QFAIL("the page was sent");
    } catch (const QevError& e) {
        // The message names the item by its id and shows the value, so the row to correct can be
        // found.
        QCOMPARE(e.description(), QString("PLU 123: price 99999999 does not fit"));
    }
    CloseComm(MSComm1());
    // Nothing at all was sent, not even the start of a page.
    QVERIFY(bench.sim.frames().isEmpty());
}

QTEST_GUILESS_MAIN(TestRecordsOverTheLine)
#include "tst_records_link.moc"
