#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A cash register at the far end of a pseudo-terminal. It answers read
// requests from an image of 4096-byte blocks (0xFF where nothing was put),
// acknowledges data and clock frames, keeps every frame it received and,
// when told to, misbehaves the way a bad cable or a confused register does.
// It serves on a thread of its own, so a program waiting for its reply on
// the other end keeps running its event loop.
class SimRegister {
public:
    enum class Fault {
        None,           // answers as the register does
        Silent,         // no answer at all
        Late,           // answers after `arg` milliseconds
        WrongChecksum,  // a data reply whose checksum is off by one
        WrongEcho,      // a data reply carrying the next block code
        WrongEchoHigh,  // a data reply whose echoed code has another high byte (0x1160 for 0x1060)
        Refuse,         // the status reply of type `arg` (0x01, 0x03, 0x0A)
        UnknownType,    // AA BB and type `arg`, nothing else
        BadHeader,      // the reply with its first byte 0xAB
        BadSecondHeader,// the reply with its second byte `arg` (0xBC when 0) instead of 0xBB
        Truncated,      // only the first `arg` bytes of the reply
        Slow,           // the reply in chunks of `arg` bytes, 2 ms apart
        Crossed,        // a read answered with an acknowledgement, a send
                        // or the clock with a data block of the same code
    };

    static constexpr int BlockSize = 4096;

    SimRegister();
    ~SimRegister();
    SimRegister(const SimRegister&) = delete;
    SimRegister& operator=(const SimRegister&) = delete;

    // Opens the pseudo-terminal and starts serving; false (see error())
    // when the system gives none.
    bool start();
    // Stops serving and closes the line. The device's path is then gone
    // and its number stays taken until the register starts again or is
    // destroyed, so no other program's new pseudo-terminal answers there.
    void stop();
    QString error() const { return mError; }
    // The device the program opens, e.g. /dev/pts/5.
    QString slaveName() const { return mSlaveName; }
    // Makes `linkPath` (a program's comN) a symbolic link to the device.
    // When the register is destroyed the link points at a path that cannot
    // be opened.
    bool linkAs(const QString& linkPath);

    // The block image that read requests are answered from.
    void setBlock(int code, const QByteArray& data);
    QByteArray block(int code) const;
    QMap<int, QByteArray> image() const;
    // Blocks kept as <code in 4 hex digits>.bin, 4096 bytes each.
    bool loadImage(const QString& folder, QString* error = nullptr);
    bool saveImage(const QString& folder, QString* error = nullptr) const;

    // Misbehaves on every reply after the next `goodReplies` good ones,
    // until told otherwise.
    void setFault(Fault fault, int arg = 0, int goodReplies = 0);
    // Paced mode: the line carries `baud` bits a second, 10 bits a byte, in
    // both directions (a reply starts once the request has come over the
    // line and leaves in chunks of about a millisecond). 0: no pacing.
    void setPace(int baud);
    int pace() const;

    // Status types of the acknowledgements (the register sends 0x02 for a
    // data block and 0x0B for the clock).
    void setAcks(int dataAck, int clockAck);

    // Every byte received from the program, in order.
    QByteArray input() const;
    // Every complete frame received, in order.
    QList<QByteArray> frames() const;
    // The data blocks received with a block code, in order.
    QList<QByteArray> received(int code) const;
    // The clock frames received, in order.
    QList<QByteArray> clockFrames() const;
    int repliesSent() const;
    void clearLog();

    // Writes bytes to the program at once, outside the request/reply
    // rhythm (what a line with noise on it delivers).
    void send(const QByteArray& bytes);

    // Told about each frame handled (called on the serving thread).
    void setLogger(std::function<void(const QString&)> logger);

    // The checksum of frame bytes [from, to): 255 - sum % 256.
    static quint8 checksum(const QByteArray& frame, int from, int to);

private:
    using Clock = std::chrono::steady_clock;
    struct Out {
        Clock::time_point due;
        QByteArray bytes;
    };

    void serve();
    void handleInput();  // with mMutex held
    void reply(QByteArray bytes, bool isData);  // with mMutex held
    void queue(Clock::time_point due, const QByteArray& bytes);  // with mMutex held
    void queueOnLine(Clock::time_point start, const QByteArray& bytes);  // with mMutex held
    Clock::duration lineTime(qint64 bytes) const;  // with mMutex held
    bool flushOutput();  // with mMutex held; false while the pty is full
    void wake();
    void log(const QString& text);

    void releaseDevice();

    int mMaster = -1;
    int mSlave = -1;  // held after stop(): it keeps the device number taken
    QStringList mLinks;
    int mWakePipe[2] = {-1, -1};
    QString mSlaveName;
    QString mError;
    std::thread mThread;
    bool mRunning = false;

    mutable std::mutex mMutex;
    QMap<int, QByteArray> mImage;
    QByteArray mPending;  // received, not yet a whole frame
    QByteArray mInput;
    QList<QByteArray> mFrames;
    QMap<int, QList<QByteArray>> mReceived;
    QList<QByteArray> mClock;
    std::deque<Out> mOut;  // in order; the head may be partly written
    Fault mFault = Fault::None;
    int mLastCode = 0;
    int mFaultArg = 0;
    int mGoodReplies = 0;
    int mReplies = 0;
    int mDataAck = 0x02;
    int mClockAck = 0x0B;
    int mPace = 0;
    Clock::time_point mReplyAfter{};
    std::function<void(const QString&)> mLogger;
};
