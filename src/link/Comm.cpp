#include "link/Comm.h"

#include "core/AppPaths.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Notify.h"
#include "core/Regional.h"
#include "link/Records.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

constexpr int kInBufferSize = FRAME_DATA_SIZE;  // exactly one data frame
constexpr int kCommEventReceive = 2;
constexpr int kCommEventOtherError = 1000;  // no serial-control code matches

// Handling of one reply: armed waits for its first byte; receiving keeps
// the bytes in the port's buffer (one frame long) until the frame is whole;
// deaf ignores the line until the port is opened again.
enum class RxState { Closed, Armed, Receiving, Deaf };

RxState sState = RxState::Closed;
// What the reply under way must answer, taken when its first byte came.
struct ReplyFor {
    int cmd = 0;
    int lo = 0;
    int hi = 0;
    bool data = false;
} sReplyFor;
int sTimeoutMs = 5000;
// What the frame last written asks for: a data block (a read request) or an
// acknowledgement (a data block or the clock sent).
bool sExpectData = false;

// Processes events, one round at a time, against a deadline; a timer wakes
// the round at the deadline, so nothing spins while the line is quiet.
class EventRounds {
public:
    explicit EventRounds(const QDeadlineTimer& deadline)
        : mDeadline(deadline)
    {
        mWake.setSingleShot(true);
        mWake.setTimerType(Qt::PreciseTimer);
    }
    bool expired() const { return mDeadline.hasExpired(); }
    void run()
    {
        mWake.start(int(std::clamp<qint64>(mDeadline.remainingTime(), 1, 3600 * 1000)));
        mLoop.processEvents(QEventLoop::WaitForMoreEvents);
    }

private:
    QDeadlineTimer mDeadline;
    QEventLoop mLoop;
    QTimer mWake;
};

void onReadyRead()
{
    // One receive event a reply, raised when its first bytes arrive.
    const bool starts = sState == RxState::Armed;
    ReceiveData(MSComm1());
    if (starts)
        emit CommEvents::instance()->commEvent(kCommEventReceive);
}

// A frame written while a reply was half received: that reply can no
// longer be told from the next one, so the line is ignored until reopened.
void beginRequest()
{
    if (sState == RxState::Receiving)
        sState = RxState::Deaf;
}

void onError(QSerialPort::SerialPortError error)
{
    // Only a line in use raises port events; a port that will not open is
    // InitComm's failure and reported there.
    if (error != QSerialPort::NoError && MSComm1().isOpen())
        emit CommEvents::instance()->commEvent(kCommEventOtherError);
}

} // namespace

void WriteFrame(QSerialPort& port, const QByteArray& frame, const QString& location)
{
    if (port.isOpen() && port.write(frame) == frame.size())
        return;
    const QString text = port.isOpen() ? port.errorString() : QStringLiteral("Port not open");
    LogError(location, QevError(int(port.error()), text));
    gErr = text;
    gDone = true;
}

CommEvents* CommEvents::instance()
{
    static CommEvents* events = new CommEvents;
    return events;
}

QSerialPort& MSComm1()
{
    static QSerialPort* port = [] {
        auto* p = new QSerialPort;
        QObject::connect(p, &QSerialPort::readyRead, p, onReadyRead);
        QObject::connect(p, &QSerialPort::errorOccurred, p, onError);
        return p;
    }();
    return *port;
}

QString PortDevice(int port)
{
    const QFileInfo link(ProgramFile(QString("com%1").arg(port)));
    if (link.isSymLink())
        return link.symLinkTarget();
    return QString("/dev/ttyS%1").arg(port - 1);
}

QString PortErrorText(int port, const QString& systemText)
{
    const QString name = QString("COM%1").arg(port);
    const QString device = PortDevice(port);
    const QString message = AppMessage(MSG_PORT_CANNOT_OPEN);
    // Names and paths keep their order inside right-to-left text.
    const bool rtl = message.isRightToLeft();
    auto run = [rtl](const QString& text) { return rtl ? LeftToRightRun(text) : text; };
    // Qt leaves the system's own texts ("No such file or directory")
    // English; the loaded translations carry them.
    QString system = systemText;
    const QString suffix = " (" + device + ")";
    const bool named = system.endsWith(suffix);
    if (named)
        system.chop(suffix.size());
    system = QCoreApplication::translate("QIODevice", system.toUtf8().constData());
    if (named)
        system += " (" + run(device) + ")";
    return message.arg(run(name), run(device), run(name.toLower())) + "\n\n" + system;
}

quint8 FrameChecksum(const QByteArray& frame, int from, int to)
{
    unsigned sum = 0;
    for (int i = std::max(0, from); i < std::min(to, int(frame.size())); ++i)
        sum += quint8(frame[i]);
    return quint8(255 - sum % 256);
}

QByteArray DataFrame(int type, int code, const QByteArray& block, char fill)
{
    QByteArray frame(FRAME_DATA_SIZE, fill);
    frame[0] = char(0xAA);
    frame[1] = char(0xBB);
    frame[2] = char(type);
    frame[3] = char(code & 0xFF);
    frame[4] = char((code >> 8) & 0xFF);
    std::copy_n(block.constData(), std::min<int>(block.size(), BLOCK_SIZE), frame.begin() + 5);
    frame[FRAME_DATA_SIZE - 1] = char(FrameChecksum(frame, 3, FRAME_DATA_SIZE - 1));
    return frame;
}

QByteArray ClockFrame(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    QByteArray frame(10, '\0');
    frame[0] = char(0xAA);
    frame[1] = char(0xBB);
    frame[2] = char(0x0B);
    frame[3] = char(d.year() & 0xFF);
    frame[4] = char((d.year() >> 8) & 0xFF);
    frame[5] = char(d.month());
    frame[6] = char(d.day());
    frame[7] = char(t.hour());
    frame[8] = char(t.minute());
    frame[9] = char(FrameChecksum(frame, 3, 9));
    return frame;
}

bool InitComm(QSerialPort& port)
{
    try {
        // Settings of an open port apply at once: a second run must not
        // change the line under the first.
        if (port.isOpen())
            throw QevError(int(QSerialPort::OpenError), "Port already open (" + PortDevice(gPort) + ")");
        port.setPortName(PortDevice(gPort));
        port.setBaudRate(gBaud);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        port.setReadBufferSize(kInBufferSize);
        if (!port.open(QIODevice::ReadWrite))
            throw QevError(int(port.error()), port.errorString() + " (" + PortDevice(gPort) + ")");
        port.clear(QSerialPort::AllDirections);
    } catch (const QevError& e) {
        LogError("Comm_InitComm", e);
        Notify::Show(Notify::Icon::Critical, PortErrorText(gPort, e.description()), AppMessage(MSG_ERROR_TITLE));
        return false;
    }
    sState = RxState::Armed;
    return true;
}

void CloseComm(QSerialPort& port)
{
    if (port.isOpen())
        port.close();
    sState = RxState::Closed;
}

void SendRequest(QSerialPort& port)
{
    if (gCmd == 0) {
        gErr = GetMessage(111210);
        gDone = true;
        return;
    }
    const char frame[5] = {char(0xAA), char(0xBB), char(0x08), char(gCmdLo), char(gCmdHi)};
    beginRequest();
    gDone = false;
    sExpectData = true;
    WriteFrame(port, QByteArray(frame, 5), "Comm_SendRequest");
}

void SendData(QSerialPort& port)
{
    const int code = gCmdHi * 256 + gCmdLo;
    SendDataFrame(port, BuildBlock(gCmd, code - gCmd), char(0xFF));
}

void SendDataFrame(QSerialPort& port, const QByteArray& block, char fill)
{
    const int code = gCmdHi * 256 + gCmdLo;
    beginRequest();
    sExpectData = false;
    WriteFrame(port, DataFrame(0x09, code, block, fill), "Comm_SendData");
}

void SetRegisterTime(QSerialPort& port)
{
    // One reading of the clock, so a minute turning over cannot mix fields.
    beginRequest();
    sExpectData = false;
    WriteFrame(port, ClockFrame(QDateTime::currentDateTime()), "Comm_SetRegisterTime");
}

void ReceiveData(QSerialPort& port)
{
    if (sState == RxState::Armed) {
        if (port.bytesAvailable() <= 0)
            return;
        // The reply must echo the code asked for when it started to arrive.
        sReplyFor = {gCmd, gCmdLo, gCmdHi, sExpectData};
        sState = RxState::Receiving;
    }
    if (sState != RxState::Receiving)
        return;
    // Nothing waits here: a frame not yet whole stays in the port's buffer
    // until a later readyRead completes it or the request's wait ends.
    if (port.bytesAvailable() < 3)
        return;
    const QByteArray head = port.peek(3);
    if (head.size() != 3 || quint8(head[0]) != 0xAA || quint8(head[1]) != 0xBB) {
        sState = RxState::Deaf;
        return;
    }
    switch (quint8(head[2])) {
    case 0x02:
    case 0x0B:
        // An acknowledgement is no answer to a read: nothing was read.
        EndReceive(port, sReplyFor.data ? AppMessage(MSG_READ_ANSWERED_WITHOUT_DATA) : QString());
        return;
    case 0x0A:
        EndReceive(port, QStringLiteral("result = &HA"));
        return;
    case 0x03:
        EndReceive(port, GetMessage(111213));
        return;
    case 0x01:
        EndReceive(port, GetMessage(111214));
        return;
    case 0x08:
        break;
    default:
        sState = RxState::Deaf;
        return;
    }

    if (port.bytesAvailable() < FRAME_DATA_SIZE)
        return;
    if (!sReplyFor.data) {
        // Data that crosses a send is not what the window asked for: it is
        // never stored.
        EndReceive(port, AppMessage(MSG_DATA_ANSWERED_TO_SEND));
        return;
    }
    const int cmd = sReplyFor.cmd;
    const int lo = sReplyFor.lo;
    const int hi = sReplyFor.hi;
    const QByteArray frame = port.read(FRAME_DATA_SIZE);
    if (frame.size() != FRAME_DATA_SIZE || quint8(frame[3]) != lo || quint8(frame[4]) != hi) {
        EndReceive(port, GetMessage(111211));
        return;
    }
    // Anything after the frame is no part of it.
    port.clear(QSerialPort::Input);
    const QByteArray rest = frame.mid(5);
    if (FrameChecksum(frame, 3, FRAME_DATA_SIZE - 1) != quint8(frame[FRAME_DATA_SIZE - 1])) {
        EndReceive(port, GetMessage(111212));
        return;
    }

    // The decoders get the 4096 data bytes and the checksum, never more.
    QByteArray received = rest.left(BLOCK_SIZE);
    received.append(rest.back());
    QString text;
    try {
        text = StoreBlock(cmd, (hi * 256 + lo) - cmd, received);
    } catch (const QevError& e) {
        LogError("Comm_ReceiveData", e);
        text = e.description();
    } catch (const std::exception& e) {
        const QevError err(0, QString::fromLocal8Bit(e.what()));
        LogError("Comm_ReceiveData", err);
        text = err.description();
    }
    EndReceive(port, text);
}

void EndReceive(QSerialPort& port, const QString& text)
{
    if (port.isOpen()) {
        port.clear(QSerialPort::Input);
        sState = RxState::Armed;
    }
    gDone = true;
    gErr = text;
}

bool WaitReply()
{
    gStop = false;
    if (gDone)
        return false;
    // The request's one deadline: a reply that trickles in gets no more.
    bool timedOut = false;
    EventRounds rounds(QDeadlineTimer(sTimeoutMs, Qt::PreciseTimer));
    for (;;) {
        rounds.run();
        if (gStop)
            break;
        // A reply handled at the last moment is a reply, not a time-out.
        if (gDone)
            break;
        if (rounds.expired()) {
            gStop = true;
            timedOut = true;
            break;
        }
    }
    // The rest of a frame cut short by Stop or the deadline must not be
    // taken for the next reply.
    if (!gDone && sState == RxState::Receiving)
        sState = RxState::Deaf;
    return timedOut;
}

void Delay(int seconds)
{
    EventRounds rounds(QDeadlineTimer(qint64(std::max(0, seconds)) * 1000, Qt::PreciseTimer));
    while (!gDone && !rounds.expired())
        rounds.run();
}

void SetReplyTimeoutMs(int ms)
{
    sTimeoutMs = std::max(1, ms);
}

int ReplyTimeoutMs()
{
    return sTimeoutMs;
}
