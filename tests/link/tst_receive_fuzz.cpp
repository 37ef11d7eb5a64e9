#include "support/LinkBench.h"

#include "core/Messages.h"

#include <QRandomGenerator>
#include <QtTest>

// Random replies fed to the receiver through the pseudo-terminal: whatever
// arrives, the program neither crashes nor reads past what it was given nor
// waits past the request's deadline.
class TstReceiveFuzz : public QObject {
    Q_OBJECT
private slots:
    void randomReplies();
};

namespace {

constexpr int kCodes[] = {CMD_FISCAL, CMD_PARAMS, CMD_CASHIER, CMD_KEYS, CMD_DEPART, CMD_FLASHCASH,
                          CMD_PAGETABLE, CMD_PROMOTION, CMD_MEMBER, CMD_BUNDLE, CMD_PLU, CMD_JOURNAL39,
                          CMD_JOURNAL, 0x2000};

QByteArray randomBytes(QRandomGenerator& rng, int n)
{
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(rng.bounded(256));
    return b;
}

// A reply that looks more or less like one the register could send.
QByteArray randomReply(QRandomGenerator& rng, int lo, int hi)
{
    static const int types[] = {0x01, 0x02, 0x03, 0x08, 0x08, 0x08, 0x09, 0x0A, 0x0B, 0x00, 0xFF};
    const QByteArray head = Bytes({0xAA, 0xBB});
    switch (rng.bounded(6)) {
    case 0:  // noise of any length
        return randomBytes(rng, rng.bounded(6000));
    case 1:  // a header of any type, then noise
        return head + char(types[rng.bounded(int(std::size(types)))]) + randomBytes(rng, rng.bounded(5000));
    case 2: {  // a data reply cut anywhere or running on
        QByteArray r = head + char(0x08) + char(lo) + char(hi);
        return r + randomBytes(rng, 4090 + rng.bounded(12));
    }
    case 3: {  // a data reply for a neighbouring code
        const int code = ((hi << 8) | lo) + int(rng.bounded(5)) - 2;
        return head + char(0x08) + char(code & 0xFF) + char((code >> 8) & 0xFF) + randomBytes(rng, 4097);
    }
    case 4: {  // a well-formed block of random contents
        const QByteArray frame = DataFrame(0x08, (hi << 8) | lo, randomBytes(rng, 4096), char(0xFF));
        return rng.bounded(4) == 0 ? frame + randomBytes(rng, 1 + rng.bounded(8)) : frame;
    }
    default:  // a status reply with trailing bytes
        return head + char(types[rng.bounded(int(std::size(types)))]) + randomBytes(rng, rng.bounded(8));
    }
}

} // namespace

void TstReceiveFuzz::randomReplies()
{
    constexpr int kTimeoutMs = 15;
    constexpr int kRounds = 2000;
    QRandomGenerator rng(20091017);
    LinkBench bench(kTimeoutMs);
    QVERIFY(InitComm(MSComm1()));
    // The register answers only with the random replies below.
    bench.sim.setFault(SimRegister::Fault::Silent);
    const QStringList known = {QString(), GetMessage(111211), GetMessage(111212), GetMessage(111213),
                               GetMessage(111214), GetMessage(111870), "result = &HA"};
    int handled = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int base = kCodes[rng.bounded(int(std::size(kCodes)))];
        const int page = base == CMD_PAGETABLE ? rng.bounded(2) : rng.bounded(4);
        SetTransferState(1, base, page, true);
        SendRequest(MSComm1());
        const QByteArray reply = randomReply(rng, gCmdLo, gCmdHi);
        bench.sim.send(reply);

        // A wait that never ends is what fails, not a slow one: Qt Test's
        // watchdog ends a test that hangs.
        const bool timedOut = WaitReply();
        if (timedOut) {
            QVERIFY(gStop);
            QVERIFY(!gDone);
            // As the transfer windows do before their next attempt.
            CloseComm(MSComm1());
            QVERIFY(InitComm(MSComm1()));
        } else {
            QVERIFY(gDone);
            QVERIFY(!gStop);
            // Storing a random block may fail on records; other texts are
            // only the link's own.
            if (base == 0x2000)
                QVERIFY2(known.contains(gErr), qPrintable(gErr));
            ++handled;
        }
    }
    qInfo("%d of %d replies handled, the rest timed out", handled, kRounds);
    // The rounds must have reached the receiver's every branch, not only
    // its time-out.
    QVERIFY2(handled > kRounds / 4, qPrintable(QString::number(handled)));
}

QTEST_GUILESS_MAIN(TstReceiveFuzz)
#include "tst_receive_fuzz.moc"
