#pragma once
#include "link/TransferState.h"

#include <QByteArray>
#include <QObject>

class QDateTime;
class QSerialPort;

constexpr int BLOCK_SIZE = 4096;       // data bytes of one block
constexpr int FRAME_DATA_SIZE = 4102;  // AA BB type, code lo hi, block, checksum

// 255 - (sum of frame bytes [from, to)) % 256.
quint8 FrameChecksum(const QByteArray& frame, int from, int to);
// A whole data frame of `type` for block `code`: `block` (at most 4096
// bytes) with the rest of the data part set to `fill`.
QByteArray DataFrame(int type, int code, const QByteArray& block, char fill);
// The clock frame for a date and time (seconds are not sent).
QByteArray ClockFrame(const QDateTime& when);

// The serial transport. The port is open only for one transfer run; every
// request is answered by at most one reply, taken by ReceiveData once it is
// whole, from bytes that arrive while the wait processes events.

// The one port of the program (the main window's serial control).
QSerialPort& MSComm1();
// Device of port n (1..8): the target of the link `comN` in the program's
// folder when there is one, else /dev/ttyS<n-1>.
QString PortDevice(int port);

// What the user is told when port n (1..8) does not open: the port as
// chosen (COM2), its device, what to check, then the system's own text.
QString PortErrorText(int port, const QString& systemText);

// Opens gPort at gBaud, 8N1. False after a failure, already logged
// ("Comm_InitComm") and shown to the user.
bool InitComm(QSerialPort& port);
void CloseComm(QSerialPort& port);
// Writes a whole frame with one write. When the port takes it not whole,
// the failure is logged under `location` and becomes the reply at once
// (gErr = the port's error text, gDone up).
void WriteFrame(QSerialPort& port, const QByteArray& frame, const QString& location);
// Writes the read request of the current block code.
void SendRequest(QSerialPort& port);
// Builds the data frame of the current block code from the database and
// writes it. Throws QevError when the block cannot be built.
void SendData(QSerialPort& port);
// Writes the data frame of the current block code with these data bytes,
// the rest of the block filled with `fill` (the logo's pages).
void SendDataFrame(QSerialPort& port, const QByteArray& block, char fill);
// Writes the clock frame with the PC's current date and time.
void SetRegisterTime(QSerialPort& port);
// Handles bytes that arrived (connected to the port's readyRead): takes the
// reply once its frame is whole, else leaves the bytes for the next call.
// It never waits; the request's one wait is the only event loop.
void ReceiveData(QSerialPort& port);
// Ends the handling of one reply: gDone up, gErr = text.
void EndReceive(QSerialPort& port, const QString& text);

// Waits for the reply to the request just written, against one deadline
// however the reply trickles in: true means time-out, false that the reply
// was handled or Stop was asked.
bool WaitReply();
// Processes events for at most `seconds`; returns early once gDone is set.
void Delay(int seconds);
// The reply deadline, 5000 ms; tests shorten it.
void SetReplyTimeoutMs(int ms);
int ReplyTimeoutMs();

// Events of the port for the main window's status bar (codes as the
// serial control numbered them: 2 data received, 1001.. errors).
class CommEvents : public QObject {
    Q_OBJECT
public:
    static CommEvents* instance();
signals:
    void commEvent(int code);
};
