// The simulated register's line: paced at the chosen rate, and waiting for
// slow or late bytes without spinning.
#include "support/LinkBench.h"
#include "link/BlockCodes.h"
#include "link/TransferState.h"

#include <QElapsedTimer>
#include <QSerialPort>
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

// The reply reaches the program no sooner than the line can carry it: at
// every moment the program has no more of it than the request and the
// reply's bytes so far take on the line at that rate. A busy machine only
// brings bytes later; a line paced too fast, or not at all, brings them
// sooner.
void TstSimLine::pacedReplyTakesItsLineTime()
{
    QFETCH(int, baud);
    LinkBench bench(60000);
    QVERIFY(InitComm(MSComm1()));
    bench.sim.setPace(baud);
    struct Arrival {
        double ms;
        qint64 bytes;
    };
    QList<Arrival> arrivals;
    QElapsedTimer t;
    QObject scope;
    // After the link's own handler, which leaves a reply in the port's
    // buffer until it is whole, then takes it.
    connect(&MSComm1(), &QSerialPort::readyRead, &scope, [&] {
        arrivals.append({t.nsecsElapsed() / 1e6, gDone ? qint64(FRAME_DATA_SIZE) : MSComm1().bytesAvailable()});
    });
    t.start();
    QCOMPARE(bench.read(CMD_BUNDLE, 1), false);
    QVERIFY(gDone);
    QCOMPARE(gErr, QString());
    QVERIFY(!arrivals.isEmpty());
    QCOMPARE(arrivals.last().bytes, qint64(FRAME_DATA_SIZE));
    for (const Arrival& a : std::as_const(arrivals)) {
        // A 5-byte request, then the reply, 10 bits a byte.
        const double line = (5 + a.bytes) * 10 * 1000.0 / baud;
        QVERIFY2(a.ms >= line - 0.1,
                 qPrintable(QString("%1 bytes at %2 ms, the line takes %3 ms").arg(a.bytes).arg(a.ms).arg(line)));
    }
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
