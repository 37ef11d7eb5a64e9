#include "support/LinkBench.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "link/Records.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using Fault = SimRegister::Fault;

class TstTransport : public QObject {
    Q_OBJECT
private slots:
    void frameChecksums_data();
    void frameChecksums();
    void clockFrame_data();
    void clockFrame();
    void requestFrames_data();
    void requestFrames();
    void requestWithoutKind();
    void dataFrames_data();
    void dataFrames();
    void clockOverTheLine();
    void statusReplies_data();
    void statusReplies();
    void dataDuringSendIsNotStored();
    void badBlocks_data();
    void badBlocks();
    void bytesAfterAWholeFrame();
    void droppedReplies_data();
    void droppedReplies();
    void slowAndLateReplies_data();
    void slowAndLateReplies();
    void tricklingReplyEndsAtTheDeadline_data();
    void tricklingReplyEndsAtTheDeadline();
    void stopWhileWaiting();
    void stopWhileReceiving();
    void waitsWithReplyAlreadyHandled();
    void delayEndsOnReply();
    void portDevice();
    void initCommFailures_data();
    void initCommFailures();
    void portEvents();
    void writeWithoutOpenPort_data();
    void writeWithoutOpenPort();
};

void TstTransport::frameChecksums_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("checksum");
    // 0x11 + 0x10 + 4096 * 0xFF = 0xFF021; 255 - 0x21 = 0xDE.
    QTest::newRow("cashiers, all 0xFF") << 0x1011 << QByteArray() << 0xFF << 0xDE;
    // Only the code bytes count when the block is all zero.
    QTest::newRow("logo page 0, all 0x00") << 0x1020 << QByteArray() << 0x00 << 255 - 0x30;
    // A short block is filled up: 0x01 + 0x20 + 1 + 2 + 3 = 0x27.
    QTest::newRow("short block, zero fill") << 0x2001 << Bytes({1, 2, 3}) << 0x00 << 255 - 0x27;
    // 4096 * 0x80 = 0x80000, so only the code counts again.
    QTest::newRow("PLU page 5, all 0x80") << 0x1065 << QByteArray(4096, char(0x80)) << 0xFF << 255 - 0x75;
}

void TstTransport::frameChecksums()
{
    QFETCH(int, code);
    QFETCH(QByteArray, block);
    QFETCH(int, fill);
    QFETCH(int, checksum);
    const QByteArray frame = DataFrame(0x09, code, block, char(fill));
    QCOMPARE(frame.size(), 4102);
    QCOMPARE(frame.left(5), Bytes({0xAA, 0xBB, 0x09, code & 0xFF, code >> 8}));
    QCOMPARE(frame.mid(5, block.size()), block);
    QCOMPARE(frame.mid(5 + block.size(), 4096 - block.size()), QByteArray(4096 - block.size(), char(fill)));
    QCOMPARE(int(quint8(frame[4101])), checksum);
}

void TstTransport::clockFrame_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("2009-10-17 12:05, seconds dropped")
        << QDateTime(QDate(2009, 10, 17), QTime(12, 5, 59))
        << Bytes({0xAA, 0xBB, 0x0B, 0xD9, 0x07, 0x0A, 0x11, 0x0C, 0x05, 0xF3});
    // 0xE8 + 0x07 + 1 + 1 + 0 + 0 = 0xF1 -> 0x0E.
    QTest::newRow("new year's midnight") << QDateTime(QDate(2024, 1, 1), QTime(0, 0))
                                          << Bytes({0xAA, 0xBB, 0x0B, 0xE8, 0x07, 1, 1, 0, 0, 0x0E});
    // 0xE7 + 0x07 + 12 + 31 + 23 + 59 = 0x16B -> 255 - 0x6B = 0x94.
    QTest::newRow("last minute of a year") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 30))
                                            << Bytes({0xAA, 0xBB, 0x0B, 0xE7, 0x07, 12, 31, 23, 59, 0x94});
}

void TstTransport::clockFrame()
{
    QFETCH(QDateTime, when);
    QFETCH(QByteArray, frame);
    QCOMPARE(ClockFrame(when), frame);
}

void TstTransport::requestFrames_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("PLU page 5 (shown as 6)") << CMD_PLU << 5 << Bytes({0xAA, 0xBB, 0x08, 0x65, 0x10});
    QTest::newRow("fiscal page 0") << CMD_FISCAL << 0 << Bytes({0xAA, 0xBB, 0x08, 0x00, 0x10});
    QTest::newRow("page table, second half") << CMD_PAGETABLE << 1 << Bytes({0xAA, 0xBB, 0x08, 0x27, 0x10});
    QTest::newRow("journal, last page") << CMD_JOURNAL << 767 << Bytes({0xAA, 0xBB, 0x08, 0xFF, 0x13});
    QTest::newRow("cash in/out") << CMD_FLASHCASH << 0 << Bytes({0xAA, 0xBB, 0x08, 0x15, 0x10});
}

void TstTransport::requestFrames()
{
    QFETCH(int, base);
    QFETCH(int, page);
    QFETCH(QByteArray, request);
    LinkBench bench(3000);
    QVERIFY(InitComm(MSComm1()));
    QCOMPARE(bench.read(base, page), false);
    QVERIFY(gDone);
    QVERIFY(!gStop);
    QCOMPARE(gErr, QString());
    // Exactly the five bytes, nothing before or after them.
    QCOMPARE(bench.sim.input(), request);
    // The link is armed again: the same port serves the next request.
    QCOMPARE(bench.read(base, page), false);
    QCOMPARE(bench.sim.input(), request + request);
    QVERIFY(bench.notices.isEmpty());
}

void TstTransport::requestWithoutKind()
{
    LinkBench bench(3000);
    QVERIFY(InitComm(MSComm1()));
    bool eventRan = false;
    QObject scope;  // the pending event must not outlive this test
    QTimer::singleShot(0, &scope, [&] { eventRan = true; });
    gCmd = gCmdHi = gCmdLo = 0;
    gErr = "stale";
    gDone = false;
    SendRequest(MSComm1());
    QVERIFY(gDone);
    QCOMPARE(gErr, GetMessage(111210));
    QCOMPARE(WaitReply(), false);
    QVERIFY(!eventRan);  // returned before processing any event
    QCOMPARE(gErr, GetMessage(111210));
    // Nothing was written: the next request is the first thing on the line.
    QCOMPARE(bench.read(CMD_CASHIER, 0), false);
    QCOMPARE(bench.sim.input(), Bytes({0xAA, 0xBB, 0x08, 0x11, 0x10}));
}

void TstTransport::dataFrames_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("page");
    QTest::newRow("cashiers") << CMD_CASHIER << 0;
    QTest::newRow("departments") << CMD_DEPART << 0;
    QTest::newRow("cash in/out: nothing to write") << CMD_FLASHCASH << 0;
    QTest::newRow("page table, second half") << CMD_PAGETABLE << 1;
    QTest::newRow("PLU page 3") << CMD_PLU << 3;
    QTest::newRow("unknown kind") << 0x2000 << 0;
}

void TstTransport::dataFrames()
{
    QFETCH(int, base);
    QFETCH(int, page);
    LinkBench bench(3000);
    QVERIFY(InitComm(MSComm1()));
    const QByteArray block = BuildBlock(base, page);
    QCOMPARE(block.size(), 4096);
    QCOMPARE(bench.send(base, page), false);
    QCOMPARE(gErr, QString());

    const int code = base + page;
    unsigned sum = (code & 0xFF) + (code >> 8);
    for (char c : block)
        sum += quint8(c);
    const QByteArray frame = Bytes({0xAA, 0xBB, 0x09, code & 0xFF, code >> 8}) + block + char(255 - sum % 256);
    QCOMPARE(bench.sim.input(), frame);
    QCOMPARE(bench.sim.received(code), QList<QByteArray>{block});
}

void TstTransport::clockOverTheLine()
{
    LinkBench bench(3000);
    QVERIFY(InitComm(MSComm1()));
    SetTransferState(2, 0, 0, false);
    const QDateTime before = QDateTime::currentDateTime();
    SetRegisterTime(MSComm1());
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(WaitReply(), false);
    QCOMPARE(gErr, QString());
    const QByteArray sent = bench.sim.input();
    QVERIFY2(sent == ClockFrame(before) || sent == ClockFrame(after), sent.toHex(' ').constData());
    QCOMPARE(bench.sim.clockFrames().size(), 1);
}

void TstTransport::statusReplies_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("message");  // 0: no error text
    QTest::addColumn<QString>("literal");
    for (bool read : {true, false}) {
        const char* dir = read ? "read" : "send";
        // An acknowledgement ends a send well, a read badly: nothing came.
        QTest::addRow("%s: acknowledged 0x02", dir) << read << 0x02 << (read ? 111870 : 0) << QString();
        QTest::addRow("%s: acknowledged 0x0B", dir) << read << 0x0B << (read ? 111870 : 0) << QString();
        QTest::addRow("%s: refused 0x0A", dir) << read << 0x0A << 0 << QString("result = &HA");
        QTest::addRow("%s: refused 0x03", dir) << read << 0x03 << 111213 << QString();
        QTest::addRow("%s: refused 0x01", dir) << read << 0x01 << 111214 << QString();
    }
}

void TstTransport::statusReplies()
{
    QFETCH(bool, read);
    QFETCH(int, type);
    QFETCH(int, message);
    QFETCH(QString, literal);
    LinkBench bench(3000);
    const QString error = message ? GetMessage(message) : literal;
    QVERIFY(!message || !error.isEmpty());
    QVERIFY(InitComm(MSComm1()));
    bench.sim.setFault(Fault::Refuse, type);
    QCOMPARE(read ? bench.read(CMD_DEPART, 0) : bench.send(CMD_DEPART, 0), false);
    QVERIFY(gDone);
    QVERIFY(!gStop);
    QCOMPARE(gErr, error);
    // One reply, one answer: the link listens again on the same port.
    bench.sim.setFault(Fault::None);
    QCOMPARE(bench.read(CMD_DEPART, 0), false);
    QCOMPARE(gErr, QString());
}

void TstTransport::dataDuringSendIsNotStored()
{
    LinkBench bench(3000);
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (3, 'Bakery', 2, 0, 0, 3, 0)");
    QVERIFY(InitComm(MSComm1()));
    bench.sim.setFault(Fault::Crossed);
    QCOMPARE(bench.send(CMD_DEPART, 0), false);
    QCOMPARE(gErr, GetMessage(111871));
    QCOMPARE(Sql("SELECT group_concat(id || name, ',') FROM depart").toString(), QString("3Bakery"));
    // The whole frame was taken off the line: the next exchange is clean.
    bench.sim.setFault(Fault::None);
    QCOMPARE(bench.send(CMD_DEPART, 0), false);
    QCOMPARE(gErr, QString());
}

void TstTransport::badBlocks_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("message");
    QTest::newRow("PLU: echo of another block") << CMD_PLU << int(Fault::WrongEcho) << 111211;
    // 0x1160 for 0x1060: the low byte alone does not make the echo right.
    QTest::newRow("PLU: echo with another high byte") << CMD_PLU << int(Fault::WrongEchoHigh) << 111211;
    QTest::newRow("PLU: checksum off by one") << CMD_PLU << int(Fault::WrongChecksum) << 111212;
    // Cashiers are deleted before their block is decoded.
    QTest::newRow("cashiers: echo of another block") << CMD_CASHIER << int(Fault::WrongEcho) << 111211;
    QTest::newRow("cashiers: checksum off by one") << CMD_CASHIER << int(Fault::WrongChecksum) << 111212;
}

void TstTransport::badBlocks()
{
    QFETCH(int, base);
    QFETCH(int, fault);
    QFETCH(int, message);
    LinkBench bench(3000);
    const bool plu = base == CMD_PLU;
    const QString table = plu ? "plu" : "cashier";
    // The register holds one record; the PC has that one renamed and another.
    if (plu) {
        db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, "
                 "sid) VALUES ('123', 'Tea', 1, 2.5, 2, 0, 0, 10, 0, 5)");
    } else {
        db::Exec("INSERT INTO cashier (id, name, passwd, a0, a1, a2, a3, a7, a8, a9, a10, a11, a12, a13, a14, a15, "
                 "a16) VALUES (7, 'Ann', '1234', 1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 0)");
    }
    bench.sim.setBlock(base, BuildBlock(base, 0));
    db::Exec(QString("UPDATE %1 SET name = 'Changed'").arg(table));
    if (plu)
        db::Exec("INSERT INTO plu (id, name, depart, price, sid) VALUES ('456', 'Cake', 1, 3, 6)");
    else
        db::Exec("INSERT INTO cashier (id, name, passwd) VALUES (9, 'Bob', '99')");
    const QString rows = QString("SELECT group_concat(name, ',') FROM (SELECT name FROM %1 ORDER BY name)").arg(table);

    QVERIFY(InitComm(MSComm1()));
    bench.sim.setFault(Fault(fault));
    QCOMPARE(bench.read(base, 0), false);
    QVERIFY(gDone);
    QCOMPARE(gErr, GetMessage(message));
    QCOMPARE(bench.sim.frames(), QList<QByteArray>{Bytes({0xAA, 0xBB, 0x08, base & 0xFF, base >> 8})});
    // Nothing decoded, nothing deleted.
    QCOMPARE(Sql(rows).toString(), plu ? QString("Cake,Changed") : QString("Bob,Changed"));

    // The rest of the bad frame was dropped; the next reply is read whole.
    bench.sim.setFault(Fault::None);
    QCOMPARE(bench.read(base, 0), false);
    QCOMPARE(gErr, QString());
    // PLU records replace their own code only; cashiers are replaced whole.
    QCOMPARE(Sql(rows).toString(), plu ? QString("Cake,Tea") : QString("Ann"));
}

// A good frame followed in the same write by a refusal: the frame is taken
// and stored, the rest dropped, so it is not the next request's reply.
void TstTransport::bytesAfterAWholeFrame()
{
    LinkBench bench(3000);
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (3, 'Bakery', 2, 0, 0, 3, 0)");
    const QByteArray reply = DataFrame(0x08, CMD_DEPART, BuildBlock(CMD_DEPART, 0), char(0xFF));
    db::Exec("UPDATE depart SET name = 'Changed'");
    QVERIFY(InitComm(MSComm1()));
    // Room for more than the frame, so all of it arrives in one read.
    MSComm1().setReadBufferSize(2 * FRAME_DATA_SIZE);
    bench.sim.setFault(Fault::Silent);
    atFrame(bench.sim, 1, [&] { bench.sim.send(reply + Bytes({0xAA, 0xBB, 0x0A})); });
    QCOMPARE(bench.read(CMD_DEPART, 0), false);
    QCOMPARE(gErr, QString());
    QCOMPARE(Sql("SELECT group_concat(id || name, ',') FROM depart").toString(), QString("3Bakery"));

    bench.sim.setFault(Fault::None);
    QCOMPARE(bench.read(CMD_DEPART, 0), false);
    QCOMPARE(gErr, QString());
    QCOMPARE(bench.sim.repliesSent(), 2);
}

void TstTransport::droppedReplies_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("arg");
    QTest::addColumn<bool>("deaf");
    QTest::newRow("unknown type 0x05") << int(Fault::UnknownType) << 0x05 << true;
    QTest::newRow("type 0x09 of the PC's data frame") << int(Fault::UnknownType) << 0x09 << true;
    QTest::newRow("header AB BB") << int(Fault::BadHeader) << 0 << true;
    QTest::newRow("header AA BC") << int(Fault::BadSecondHeader) << 0xBC << true;
    QTest::newRow("header AA AA") << int(Fault::BadSecondHeader) << 0xAA << true;
    QTest::newRow("only AA BB") << int(Fault::Truncated) << 2 << true;
    QTest::newRow("header and part of the block") << int(Fault::Truncated) << 1000 << true;
    QTest::newRow("everything but the checksum") << int(Fault::Truncated) << 4101 << true;
    QTest::newRow("no answer") << int(Fault::Silent) << 0 << false;
}

void TstTransport::droppedReplies()
{
    QFETCH(int, fault);
    QFETCH(int, arg);
    QFETCH(bool, deaf);
    LinkBench bench(1000);
    QVERIFY(InitComm(MSComm1()));
    bench.sim.setFault(Fault(fault), arg);
    QCOMPARE(bench.read(CMD_MEMBER, 2), true);
    QVERIFY(gStop);
    QVERIFY(!gDone);
    QCOMPARE(gErr, QString());

    // A good reply on the same port: heard only if the link is not deaf;
    // a deaf link raises no receive event either.
    bench.sim.setFault(Fault::None);
    QSignalSpy events(CommEvents::instance(), &CommEvents::commEvent);
    QCOMPARE(bench.read(CMD_MEMBER, 2), deaf);
    QCOMPARE(events.size(), deaf ? 0 : 1);
    QCOMPARE(bench.sim.frames().size(), 2);
    QCOMPARE(bench.sim.repliesSent(), 2);

    // Opening the port again always brings it back.
    CloseComm(MSComm1());
    QVERIFY(InitComm(MSComm1()));
    QCOMPARE(bench.read(CMD_MEMBER, 2), false);
    QVERIFY(gDone);
    QCOMPARE(gErr, QString());
}

void TstTransport::slowAndLateReplies_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("arg");
    QTest::newRow("data block in chunks of 256") << true << int(Fault::Slow) << 256;
    QTest::newRow("data block in chunks of 1000") << true << int(Fault::Slow) << 1000;
    QTest::newRow("status reply byte by byte") << false << int(Fault::Slow) << 1;
    QTest::newRow("data block late") << true << int(Fault::Late) << 100;
    QTest::newRow("acknowledgement late") << false << int(Fault::Late) << 100;
}

void TstTransport::slowAndLateReplies()
{
    QFETCH(bool, read);
    QFETCH(int, fault);
    QFETCH(int, arg);
    LinkBench bench(5000);
    QVERIFY(InitComm(MSComm1()));
    bench.sim.setFault(Fault(fault), arg);
    QCOMPARE(read ? bench.read(CMD_BUNDLE, 1) : bench.send(CMD_BUNDLE, 1), false);
    QVERIFY(gDone);
    QCOMPARE(gErr, QString());
    bench.sim.setFault(Fault::None);
    QCOMPARE(bench.read(CMD_BUNDLE, 1), false);
}

void TstTransport::tricklingReplyEndsAtTheDeadline_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("timedOut");
    // A 1500 ms wait. At 38400 baud a data frame takes about 1070 ms on
    // the line: started at 800 ms it is whole at about 1870 ms, after the
    // request's deadline but well before 800 + 1500 ms.
    QTest::newRow("starts before the deadline, ends after it") << 800 << 38400 << true;
    // The same line, the reply early enough to end inside the wait.
    QTest::newRow("starts early, ends before the deadline") << 50 << 38400 << false;
}

void TstTransport::tricklingReplyEndsAtTheDeadline()
{
    QFETCH(int, lateMs);
    QFETCH(int, baud);
    QFETCH(bool, timedOut);
    constexpr int kTimeoutMs = 1500;
    LinkBench bench(kTimeoutMs);
    QVERIFY(InitComm(MSComm1()));
    bench.sim.setPace(baud);
    bench.sim.setFault(Fault::Late, lateMs);
    QSignalSpy events(CommEvents::instance(), &CommEvents::commEvent);
    QElapsedTimer t;
    t.start();
    QCOMPARE(bench.read(CMD_BUNDLE, 1), timedOut);
    const qint64 elapsed = t.elapsed();
    // The reply began inside the wait either way.
    QCOMPARE(events.size(), 1);
    QCOMPARE(gDone, !timedOut);
    if (timedOut) {
        // Ended by the request's own deadline, not by the frame's end.
        QVERIFY2(elapsed >= kTimeoutMs - 50, qPrintable(QString::number(elapsed)));
        QCOMPARE(gErr, QString());
        // What is left of the frame is not taken for the next reply.
        CloseComm(MSComm1());
        bench.sim.setPace(0);
        bench.sim.setFault(Fault::None);
        QTest::qWait(1500);
        QVERIFY(InitComm(MSComm1()));
    } else {
        QCOMPARE(gErr, QString());
    }
    QCOMPARE(bench.read(CMD_BUNDLE, 1), false);
    QCOMPARE(gErr, QString());
}

void TstTransport::stopWhileWaiting()
{
    LinkBench bench(60000);
    QVERIFY(InitComm(MSComm1()));
    bench.sim.setFault(Fault::Silent);
    QObject scope;
    QTimer::singleShot(20, &scope, [] { gStop = true; });
    QCOMPARE(bench.read(CMD_PROMOTION, 0), false);
    QVERIFY(gStop);
    QVERIFY(!gDone);
    QCOMPARE(gErr, QString());
}

void TstTransport::stopWhileReceiving()
{
    LinkBench bench(60000);
    QVERIFY(InitComm(MSComm1()));
    bench.sim.setFault(Fault::Truncated, 1000);
    // Bytes in the port's buffer mean the receive routine is reading them.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (MSComm1().bytesAvailable() > 0)
            gStop = true;
    });
    poll.start(1);
    QCOMPARE(bench.read(CMD_PROMOTION, 0), false);
    poll.stop();
    QVERIFY(gStop);
    QVERIFY(!gDone);

    // The rest of the frame now arrives to a deaf link.
    SetReplyTimeoutMs(300);
    bench.sim.setFault(Fault::None);
    QCOMPARE(bench.read(CMD_PROMOTION, 0), true);
    CloseComm(MSComm1());
    QVERIFY(InitComm(MSComm1()));
    SetReplyTimeoutMs(kReplyRoomMs);
    QCOMPARE(bench.read(CMD_PROMOTION, 0), false);
}

void TstTransport::waitsWithReplyAlreadyHandled()
{
    LinkBench bench(60000);
    bool eventRan = false;
    QObject scope;  // the pending event must not outlive this test
    QTimer::singleShot(0, &scope, [&] { eventRan = true; });
    gDone = true;
    gStop = true;
    QCOMPARE(WaitReply(), false);
    QVERIFY(!gStop);
    Delay(60);
    QVERIFY(!eventRan);
}

void TstTransport::delayEndsOnReply()
{
    LinkBench bench(60000);
    gDone = false;
    QObject scope;
    QTimer::singleShot(10, &scope, [] { gDone = true; });
    // A day long: only the reply ends it (a pause that ran its length would
    // hang the test until Qt Test's watchdog fails it).
    Delay(24 * 3600);
    QVERIFY(gDone);
}

void TstTransport::portDevice()
{
    LinkBench bench(1000);
    QCOMPARE(PortDevice(1), bench.sim.slaveName());
    QCOMPARE(PortDevice(2), QString("/dev/ttyS1"));
    QVERIFY(QFile::link("/dev/ttyUSB3", ProgramFile("com8")));
    QCOMPARE(PortDevice(8), QString("/dev/ttyUSB3"));
}

void TstTransport::initCommFailures_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("alreadyOpen");
    QTest::newRow("no such device") << "/nonexistent/ttyQEV" << false;
    QTest::newRow("not a serial line") << "/dev/null" << false;
    QTest::newRow("port already open") << QString() << true;
}

void TstTransport::initCommFailures()
{
    QFETCH(QString, device);
    QFETCH(bool, alreadyOpen);
    LinkBench bench(3000);
    if (alreadyOpen) {
        QVERIFY(InitComm(MSComm1()));
    } else {
        QVERIFY(QFile::link(device, ProgramFile("com2")));
        gPort = 2;
    }
    QSignalSpy events(CommEvents::instance(), &CommEvents::commEvent);
    QCOMPARE(InitComm(MSComm1()), false);
    // A port that does not open raises no port event for the status bar.
    QCOMPARE(events.size(), 0);
    QCOMPARE(bench.notices.size(), 1);
    QCOMPARE(int(bench.notices[0].icon), int(Notify::Icon::Critical));
    // In the interface language: the port as chosen, its device, what to
    // check, then the system's own text (which the log keeps).
    QCOMPARE(bench.notices[0].title, AppMessage(MSG_ERROR_TITLE));
    const QString text = bench.notices[0].text;
    const QString shownDevice = alreadyOpen ? bench.sim.slaveName() : device;
    const QString port = alreadyOpen ? "COM1" : "COM2";
    QVERIFY2(text.startsWith(AppMessage(MSG_PORT_CANNOT_OPEN).arg(port, shownDevice, port.toLower())),
             qPrintable(text));
    const QString systemText = text.section("\n\n", 1);
    QVERIFY2(!systemText.isEmpty(), qPrintable(text));
    const QString log = bench.env.log();
    QVERIFY(log.contains("Comm_InitComm"));
    QVERIFY2(log.contains(systemText), qPrintable(log));
    QVERIFY(log.contains(shownDevice));
    QCOMPARE(MSComm1().isOpen(), alreadyOpen);
    if (alreadyOpen) {
        // The run that holds the port goes on undisturbed.
        QCOMPARE(bench.read(CMD_KEYS, 0), false);
        QCOMPARE(gErr, QString());
    }
}

void TstTransport::portEvents()
{
    LinkBench bench(3000);
    QSignalSpy spy(CommEvents::instance(), &CommEvents::commEvent);
    QVERIFY(InitComm(MSComm1()));
    QCOMPARE(bench.read(CMD_KEYS, 0), false);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toInt(), 2);
}

void TstTransport::writeWithoutOpenPort_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("location");
    QTest::newRow("read request") << 0 << "Comm_SendRequest";
    QTest::newRow("data frame") << 1 << "Comm_SendData";
    QTest::newRow("clock frame") << 2 << "Comm_SetRegisterTime";
}

void TstTransport::writeWithoutOpenPort()
{
    QFETCH(int, frame);
    QFETCH(QString, location);
    LinkBench bench(60000);
    QVERIFY(!MSComm1().isOpen());
    SetTransferState(2, frame == 2 ? 0 : CMD_CASHIER, 0, false);
    if (frame == 0)
        SendRequest(MSComm1());
    else if (frame == 1)
        SendData(MSComm1());
    else
        SetRegisterTime(MSComm1());
    // The frame never left: that is the reply, not a time-out to wait for.
    QVERIFY(gDone);
    QVERIFY(!gErr.isEmpty());
    QCOMPARE(WaitReply(), false);
    QVERIFY(!gStop);
    QVERIFY(bench.env.log().contains(location));
    QVERIFY(bench.sim.input().isEmpty());
}

QTEST_GUILESS_MAIN(TstTransport)
#include "tst_transport.moc"
