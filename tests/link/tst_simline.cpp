// The simulated register's line: paced at the chosen rate, and waiting for
// slow or late bytes without spinning.
#include "support/LinkBench.h"
#include "link/BlockCodes.h"
#include "link/TransferState.h"

#include <QElapsedTimer>
#include <QtTest>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

using Fault = SimRegister::Fault;

namespace {
double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

bool opens(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
} // namespace

class TstSimLine : public QObject {
    Q_OBJECT
private slots:
    void pacedReplyTakesItsLineTime_data();
    void pacedReplyTakesItsLineTime();
    void waitsWithoutSpinning_data();
    void waitsWithoutSpinning();
    void stoppedRegisterLeavesNoWayIn();
};

void TstSimLine::pacedReplyTakesItsLineTime_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("115200") << 115200;
    QTest::newRow("57600") << 57600;
}

void TstSimLine::pacedReplyTakesItsLineTime()
{
    QFETCH(int, baud);
    LinkBench bench(5000);
    QVERIFY(InitComm(MSComm1()));
    bench.sim.setPace(baud);
    QElapsedTimer t;
    t.start();
    QCOMPARE(bench.read(CMD_BUNDLE, 1), false);
    const double ms = t.nsecsElapsed() / 1e6;
    QVERIFY(gDone);
    // A 5-byte request and a 4102-byte reply, 10 bits a byte.
    const double line = (5 + 4102) * 10 * 1000.0 / baud;
    QVERIFY2(ms >= line - 1, qPrintable(QString("%1 ms, line %2 ms").arg(ms).arg(line)));
    QVERIFY2(ms < line + 250, qPrintable(QString("%1 ms, line %2 ms").arg(ms).arg(line)));
}

void TstSimLine::waitsWithoutSpinning_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("arg");
    QTest::newRow("slow, chunks of 64 bytes 2 ms apart") << int(Fault::Slow) << 64;
    QTest::newRow("late by 300 ms") << int(Fault::Late) << 300;
}

void TstSimLine::waitsWithoutSpinning()
{
    QFETCH(int, fault);
    QFETCH(int, arg);
    LinkBench bench(5000);
    QVERIFY(InitComm(MSComm1()));
    bench.sim.setFault(Fault(fault), arg);
    QElapsedTimer t;
    t.start();
    const double cpu = cpuMs();
    QCOMPARE(bench.read(CMD_BUNDLE, 1), false);
    const double used = cpuMs() - cpu;
    const double elapsed = t.nsecsElapsed() / 1e6;
    QVERIFY(gDone);
    QVERIFY(elapsed >= 100);
    // Both ends together: a busy poll would take about half the wait.
    QVERIFY2(used < elapsed * 0.25, qPrintable(QString("%1 ms of processor in %2 ms").arg(used).arg(elapsed)));
}

// Linux gives a freed pseudo-terminal number to the next program that asks:
// a port left pointing at a stopped register must not lead to another
// test's register.
void TstSimLine::stoppedRegisterLeavesNoWayIn()
{
    LinkBench bench(500);
    const QString device = bench.sim.slaveName();
    bench.sim.stop();
    SimRegister next;
    QVERIFY(next.start());
    QVERIFY(next.slaveName() != device);
    QVERIFY(!opens(ProgramFile("com1")));
    QVERIFY(!InitComm(MSComm1()));
    QCOMPARE(next.input(), QByteArray());

    // Destroyed, it leaves its link pointing nowhere.
    {
        SimRegister sim;
        QVERIFY(sim.start());
        QVERIFY(sim.linkAs(ProgramFile("com2")));
        QVERIFY(opens(ProgramFile("com2")));
    }
    SimRegister after;
    QVERIFY(after.start());
    QVERIFY(!opens(ProgramFile("com2")));
    QVERIFY(QFileInfo(ProgramFile("com2")).isSymLink());
}

QTEST_GUILESS_MAIN(TstSimLine)
#include "tst_simline.moc"
