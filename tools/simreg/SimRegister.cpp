/*
 * Plays a serial device on the master end of a pseudo-terminal. Bytes from the program reach
 * serve(), which appends them to mPending; handleInput() cuts frames out of that, reply() applies
 * the chosen fault, and the answer waits in mOut until flushOutput() writes it at its due time.
 * One thread does the serving while callers set up and inspect the register through methods that
 * take mMutex, which guards the image, the queues, the fault settings and the records. start() has
 * to succeed before linkAs() has a device to point to.
 */
#include "SimRegister.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr quint8 kHead0 = 0xAA;
constexpr quint8 kHead1 = 0xBB;
// 3 header bytes, 2 code bytes, 4096 data bytes and 1 checksum byte make 4102, so the checksum
// sits at index 4101.
constexpr int kDataFrame = 4102;

QString codeText(int code)
{
    return QString("%1").arg(code, 4, 16, QChar('0')).toUpper();
}

// The code travels low byte first: 60 10 at indexes 3 and 4 gives 0x1060. The frame must hold at
// least 5 bytes.
int frameCode(const QByteArray& frame)
{
    return quint8(frame[3]) | (quint8(frame[4]) << 8);
}

QByteArray statusReply(int type)
{
    QByteArray r(3, '\0');
    r[0] = char(kHead0);
    r[1] = char(kHead1);
    r[2] = char(type);
    return r;
}

} // namespace

SimRegister::SimRegister() = default;

SimRegister::~SimRegister()
{
    stop();
    // Once the device number is free the next pseudo-terminal anyone opens
    // may get it: a link left pointing there would lead to that one.
    for (const QString& link : std::as_const(mLinks)) {
        // Only a link that still leads to this device is touched; a path that has since been
        // pointed elsewhere or replaced by a plain file is left alone.
        if (QFileInfo(link).isSymLink() && QFileInfo(link).symLinkTarget() == mSlaveName) {
            QFile::remove(link);
            QFile::link(mSlaveName + "-stopped", link);
        }
    }
    // Comes last because the open slave reserves the number while the links are being redirected.
    releaseDevice();
}

void SimRegister::releaseDevice()
{
    if (mSlave >= 0)
        ::close(mSlave);
    mSlave = -1;
}

// The sum wraps modulo 256, so a block of 4096 equal bytes adds nothing to it. An unset block
// under code 0x1060 sums to 0x60 + 0x10 = 112, which gives 255 - 112 = 143.
quint8 SimRegister::checksum(const QByteArray& frame, int from, int to)
{
    unsigned sum = 0;
    for (int i = from; i < to; ++i)
        sum += quint8(frame[i]);
    return quint8(255 - sum % 256);
}

bool SimRegister::start()
{
    if (mRunning)
        return true;
    // Gives up the slave kept from an earlier run, so its number is free again before a new
    // terminal is requested.
    releaseDevice();
    mMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (mMaster < 0 || ::grantpt(mMaster) != 0 || ::unlockpt(mMaster) != 0) {
        // The message is built before stop(), whose close calls could overwrite errno. With no
        // thread running yet, stop() here just closes the descriptors opened so far.
        mError = QString("No pseudo-terminal: %1").arg(std::strerror(errno));
        stop();
        return false;
    }
    const char* name = ::ptsname(mMaster);
    mSlaveName = QString::fromLocal8Bit(name ? name : "");
    // Holding the slave open keeps the line up while the program closes and
    // reopens its port; raw mode keeps the line discipline from echoing.
    mSlave = ::open(name, O_RDWR | O_NOCTTY);
    termios tio{};
    if (mSlave < 0 || ::tcgetattr(mSlave, &tio) != 0) {
        mError = QString("Cannot open %1: %2").arg(mSlaveName, std::strerror(errno));
        stop();
        return false;
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(mSlave, TCSANOW, &tio);
    ::fcntl(mMaster, F_SETFL, ::fcntl(mMaster, F_GETFL) | O_NONBLOCK);
    if (::pipe(mWakePipe) != 0) {
        mError = QString("No pipe: %1").arg(std::strerror(errno));
        stop();
        return false;
    }
    ::fcntl(mWakePipe[0], F_SETFL, ::fcntl(mWakePipe[0], F_GETFL) | O_NONBLOCK);
    // Must be set before the thread exists, as serve() returns as soon as it finds it false.
    mRunning = true;
    mThread = std::thread([this] { serve(); });
    return true;
}

// Can be called repeatedly: the thread is joined only if there is one, and closed descriptors
// become -1. It must not run on the serving thread, for instance from the logger, because a thread
// cannot join itself.
void SimRegister::stop()
{
    if (mThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mRunning = false;
        }
        // serve() may be sleeping without a time-out and would not see mRunning change. The lock
        // is already released here, since serve() needs it to read the flag and join() would
        // otherwise wait forever.
        wake();
        mThread.join();
    }
    mRunning = false;
    // Closing the master end removes the device's path; the slave end held
    // open keeps its number from being handed out again (Linux gives the
    // lowest free number to the next program that asks).
    for (int* fd : {&mMaster, &mWakePipe[0], &mWakePipe[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool SimRegister::linkAs(const QString& linkPath)
{
    // QFile::link() does not replace an existing entry, so the old one goes first. It is gone even
    // when the call then returns false.
    QFile::remove(linkPath);
    if (mSlaveName.isEmpty() || !QFile::link(mSlaveName, linkPath))
        return false;
    if (!mLinks.contains(linkPath))
        mLinks << linkPath;
    return true;
}

// The byte stays in the pipe until serve() reads it, so a wake-up sent just before ppoll() starts
// waiting is not lost.
void SimRegister::wake()
{
    if (mWakePipe[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(mWakePipe[1], &c, 1);
    }
}

void SimRegister::serve()
{
    char buf[8192];
    bool blocked = false;
    for (;;) {
        // No time-out while nothing is queued; else exactly until the next
        // chunk is due (to the nanosecond: whole milliseconds would round a
        // wait of 0.7 ms down to a busy poll).
        timespec wait{};
        bool indefinite = true;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (!mRunning)
                return;
            // While the terminal is full the head of the queue is already due, and its zero wait
            // would make the loop spin. Waiting for POLLOUT replaces the timer in that case.
            if (!mOut.empty() && !blocked) {
                const auto ns = std::max<std::chrono::nanoseconds::rep>(
                    0, std::chrono::duration_cast<std::chrono::nanoseconds>(mOut.front().due - Clock::now()).count());
                // tv_nsec has to stay below one second, so 1,500,000,000 ns is split into 1 s and
                // 500,000,000 ns.
                wait.tv_sec = time_t(ns / 1000000000);
                wait.tv_nsec = long(ns % 1000000000);
                indefinite = false;
            }
        }
        pollfd fds[2] = {{mMaster, short(POLLIN | (blocked ? POLLOUT : 0)), 0}, {mWakePipe[0], POLLIN, 0}};
        if (::ppoll(fds, 2, indefinite ? nullptr : &wait, nullptr) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN) {
            // Empties the pipe so that several wake-ups cost one pass; the read end is
            // non-blocking, which ends the loop once nothing is left.
            while (::read(mWakePipe[0], buf, sizeof buf) > 0) {
            }
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(mMaster, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(mMutex);
                mInput.append(buf, int(n));
                mPending.append(buf, int(n));
                handleInput();
            }
        }
        std::lock_guard<std::mutex> lock(mMutex);
        // Runs on each pass, whatever ended the wait, so replies just queued by handleInput() and
        // chunks that have come due go out here.
        blocked = !flushOutput();
    }
}

bool SimRegister::flushOutput()
{
    const auto now = Clock::now();
    while (!mOut.empty() && mOut.front().due <= now) {
        QByteArray& bytes = mOut.front().bytes;
        const ssize_t n = ::write(mMaster, bytes.constData(), size_t(bytes.size()));
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return false;
            if (errno == EINTR)
                continue;
            mOut.pop_front();  // a line that fails loses what was on it
            continue;
        }
        // A write may take only part of the chunk. If 4000 of 4102 bytes go out, the other 102
        // stay at the head and are tried again before anything behind them.
        bytes.remove(0, int(n));
        if (bytes.isEmpty())
            mOut.pop_front();
    }
    return true;
}

// flushOutput() stops at the first entry that is not due, so due times must not decrease along the
// queue. Bytes due in 10 ms behind a tail due in 50 ms are moved to 50 ms.
void SimRegister::queue(Clock::time_point due, const QByteArray& bytes)
{
    // Bytes leave in the order they were queued, whatever their times.
    if (!mOut.empty())
        due = std::max(due, mOut.back().due);
    mOut.push_back({due, bytes});
}

SimRegister::Clock::duration SimRegister::lineTime(qint64 bytes) const
{
    if (mPace <= 0)
        return Clock::duration::zero();
    // 8 data bits, a start and a stop bit.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(bytes * 10 * 1000000000LL / mPace));
}

void SimRegister::queueOnLine(Clock::time_point start, const QByteArray& bytes)
{
    if (mPace <= 0) {
        queue(start, bytes);
        return;
    }
    // The line is busy until the last queued byte is out.
    if (!mOut.empty())
        start = std::max(start, mOut.back().due);
    // Chunks of about a millisecond, each due when its last byte has left.
    const int chunk = std::max(1, mPace / 10 / 1000);
    for (int i = 0; i < bytes.size(); i += chunk) {
        const int n = std::min(chunk, int(bytes.size()) - i);
        // Each time is computed from the start rather than from the previous chunk, so rounding
        // does not add up over a long frame.
        queue(start + lineTime(i + n), bytes.mid(i, n));
    }
}

void SimRegister::setPace(int baud)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Applies to what is queued from now on; chunks already in mOut keep their due times.
    mPace = std::max(0, baud);
}

int SimRegister::pace() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPace;
}

void SimRegister::send(const QByteArray& bytes)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        queue(Clock::now(), bytes);
        flushOutput();
    }
    // Whatever the flush could not write is left to the serving thread, which has to work out its
    // wait again for the changed queue.
    wake();
}

// Consumes mPending frame by frame until too little is left to decide on. Each rejected start
// costs one byte only, because a real header may begin at the very next one: in AA AA BB 08 the
// first AA is dropped and the rest matches.
void SimRegister::handleInput()
{
    for (;;) {
        // Look for AA BB; anything else on the line is noise.
        if (mPending.size() >= 1 && quint8(mPending[0]) != kHead0) {
            mPending.remove(0, 1);
            continue;
        }
        if (mPending.size() >= 2 && quint8(mPending[1]) != kHead1) {
            mPending.remove(0, 1);
            continue;
        }
        if (mPending.size() < 3)
            return;
        const int type = quint8(mPending[2]);
        // The type alone fixes the length: 5 bytes for a read request, 4102 for data, 10 for the
        // clock. Zero marks an unknown type, and the search for a header resumes one byte on.
        const int need = type == 0x08 ? 5 : type == 0x09 ? kDataFrame : type == 0x0B ? 10 : 0;
        if (need == 0) {
            mPending.remove(0, 1);
            continue;
        }
        // An unfinished frame waits here for the next read. There is no time-out, so bytes that
        // follow a frame cut short count towards its length.
        if (mPending.size() < need)
            return;
        const QByteArray frame = mPending.left(need);
        mPending.remove(0, need);
        mFrames.append(frame);
        // Bytes 3 and 4 of a clock frame hold the year, not a block code, so Crossed answers a
        // clock frame with code 0.
        mLastCode = type == 0x0B ? 0 : frameCode(frame);
        // On a paced line the register answers once the whole request has
        // come over it.
        mReplyAfter = Clock::now() + lineTime(need);

        if (type == 0x08) {
            const int code = frameCode(frame);
            // The reply starts with the request's own 5 bytes, thereby echoing type and code; the
            // checksum then covers code and data but not the 3 header bytes.
            QByteArray r = frame.left(5);
            r.append(mImage.value(code, QByteArray(BlockSize, char(0xFF))));
            r.append(char(checksum(r, 3, kDataFrame - 1)));
            log(QString("read %1").arg(codeText(code)));
            reply(r, true);
        } else if (type == 0x09) {
            const int code = frameCode(frame);
            // Checked before anything is stored, so a damaged block never reaches mImage or
            // mReceived, though mFrames already lists it.
            if (checksum(frame, 3, kDataFrame - 1) != quint8(frame[kDataFrame - 1])) {
                log(QString("data %1 with a bad checksum, refused").arg(codeText(code)));
                reply(statusReply(0x01), false);
                continue;
            }
            const QByteArray data = frame.mid(5, BlockSize);
            mImage[code] = data;
            // mImage keeps just the latest data for a code, while mReceived keeps each block that
            // arrived for it.
            mReceived[code].append(data);
            log(QString("data %1 stored").arg(codeText(code)));
            reply(statusReply(mDataAck), false);
        } else {
            if (checksum(frame, 3, 9) != quint8(frame[9])) {
                log("clock with a bad checksum, refused");
                reply(statusReply(0x01), false);
                continue;
            }
            mClock.append(frame);
            // Low byte first, as with block codes: E8 07 is 232 + 7 * 256 = 2024.
            const int year = quint8(frame[3]) | (quint8(frame[4]) << 8);
            log(QString("clock %1-%2-%3 %4:%5")
                    .arg(year, 4, 10, QChar('0'))
                    .arg(quint8(frame[5]), 2, 10, QChar('0'))
                    .arg(quint8(frame[6]), 2, 10, QChar('0'))
                    .arg(quint8(frame[7]), 2, 10, QChar('0'))
                    .arg(quint8(frame[8]), 2, 10, QChar('0')));
            reply(statusReply(mClockAck), false);
        }
    }
}

// Sends one answer, good or spoilt. With goodReplies set to 2, the first two calls count it down
// to 0 and the third gets the fault. Silent replies count in mReplies too.
void SimRegister::reply(QByteArray bytes, bool isData)
{
    const auto now = std::max(Clock::now(), mReplyAfter);
    ++mReplies;
    if (mGoodReplies > 0 || mFault == Fault::None) {
        if (mGoodReplies > 0)
            --mGoodReplies;
        queueOnLine(now, bytes);
        return;
    }
    switch (mFault) {
    case Fault::None:
        break;
    case Fault::Silent:
        return;
    case Fault::Late:
        queueOnLine(now + std::chrono::milliseconds(mFaultArg), bytes);
        return;
    case Fault::WrongChecksum:
        // Changes the checksum without touching the data, and 0xFF wraps to 0x00. Status replies
        // carry no checksum and pass unchanged.
        if (isData)
            bytes[bytes.size() - 1] = char(quint8(bytes[bytes.size() - 1]) + 1);
        break;
    case Fault::WrongEcho:
        if (isData) {
            const int code = (frameCode(bytes) + 1) & 0xFFFF;
            bytes[3] = char(code & 0xFF);
            bytes[4] = char(code >> 8);
            // Recomputed so that the code is the only thing wrong with the reply; otherwise the
            // program could reject it for its checksum instead.
            bytes[bytes.size() - 1] = char(checksum(bytes, 3, bytes.size() - 1));
        }
        break;
    case Fault::WrongEchoHigh:
        if (isData) {
            const int code = frameCode(bytes) ^ 0x0100;
            bytes[4] = char(code >> 8);
            bytes[bytes.size() - 1] = char(checksum(bytes, 3, bytes.size() - 1));
        }
        break;
    case Fault::Refuse:
    case Fault::UnknownType:
        bytes = statusReply(mFaultArg);
        break;
    case Fault::BadHeader:
        bytes[0] = char(0xAB);
        break;
    case Fault::BadSecondHeader:
        if (bytes.size() > 1)
            bytes[1] = char(mFaultArg ? mFaultArg : 0xBC);
        break;
    case Fault::Truncated:
        bytes.truncate(std::max(0, mFaultArg));
        break;
    case Fault::Crossed:
        if (isData) {
            bytes = statusReply(0x02);
        } else {
            bytes = QByteArray("\xAA\xBB\x08", 3);
            bytes.append(char(mLastCode & 0xFF));
            bytes.append(char(mLastCode >> 8));
            bytes.append(QByteArray(BlockSize, char(0x11)));
            // At this point the frame has 3 + 2 + 4096 = 4101 bytes, exactly the range summed, so
            // the misplaced block is valid in itself.
            bytes.append(char(checksum(bytes, 3, kDataFrame - 1)));
        }
        break;
    case Fault::Slow: {
        // With an argument of 100, a 4102-byte reply becomes 42 chunks, the last due 82 ms after
        // the first. Zero or less is raised to 1, or the loop would never end.
        const int chunk = std::max(1, mFaultArg);
        auto due = now;
        for (int i = 0; i < bytes.size(); i += chunk) {
            queue(due, bytes.mid(i, chunk));
            due += std::chrono::milliseconds(2);
        }
        return;
    }
    }
    // Altered replies leave in one piece even on a paced line, though still not before
    // mReplyAfter.
    queue(now, bytes);
}

void SimRegister::log(const QString& text)
{
    if (mLogger)
        mLogger(text);
}

// Cuts or pads to exactly 4096 bytes, since the read reply relies on that length for its checksum
// position. 10 bytes of data are followed by 4086 of 0xFF.
void SimRegister::setBlock(int code, const QByteArray& data)
{
    QByteArray b = data.left(BlockSize);
    if (b.size() < BlockSize)
        b.append(QByteArray(BlockSize - b.size(), char(0xFF)));
    std::lock_guard<std::mutex> lock(mMutex);
    mImage[code] = b;
}

QByteArray SimRegister::block(int code) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mImage.value(code, QByteArray(BlockSize, char(0xFF)));
}

QMap<int, QByteArray> SimRegister::image() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mImage;
}

// Adds to the present image instead of replacing it. Files with other names are skipped, but a
// matching one of the wrong size ends the load, and blocks read before it stay in place.
bool SimRegister::loadImage(const QString& folder, QString* error)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        if (error)
            *error = QString("No folder %1").arg(folder);
        return false;
    }
    static const QRegularExpression name("^([0-9A-Fa-f]{4})\\.bin$");
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        const auto m = name.match(file);
        if (!m.hasMatch())
            continue;
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly) || f.size() != BlockSize) {
            if (error)
                *error = QString("%1 is not a block of %2 bytes").arg(f.fileName()).arg(BlockSize);
            return false;
        }
        setBlock(m.captured(1).toInt(nullptr, 16), f.readAll());
    }
    return true;
}

bool SimRegister::saveImage(const QString& folder, QString* error) const
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    // Works on a copy, so the lock is not held during disk writes and the register keeps
    // answering. Files in the folder for codes outside the image are left as they are.
    const auto blocks = image();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        QFile f(dir.filePath(codeText(it.key()) + ".bin"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(it.value()) != it.value().size()) {
            if (error)
                *error = QString("Cannot write %1: %2").arg(f.fileName(), f.errorString());
            return false;
        }
    }
    return true;
}

// All three values change under one lock, so a reply never sees a new fault with an old argument
// or count.
void SimRegister::setFault(Fault fault, int arg, int goodReplies)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFault = fault;
    mFaultArg = arg;
    mGoodReplies = goodReplies;
}

void SimRegister::setAcks(int dataAck, int clockAck)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDataAck = dataAck;
    mClockAck = clockAck;
}

QByteArray SimRegister::input() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mInput;
}

QList<QByteArray> SimRegister::frames() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mFrames;
}

QList<QByteArray> SimRegister::received(int code) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mReceived.value(code);
}

QList<QByteArray> SimRegister::clockFrames() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mClock;
}

int SimRegister::repliesSent() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mReplies;
}

// Clears the records only. The image, the fault, queued output and a half-received frame in
// mPending remain, so a frame under way still completes.
void SimRegister::clearLog()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mInput.clear();
    mFrames.clear();
    mReceived.clear();
    mClock.clear();
    mReplies = 0;
}

// The logger runs while mMutex is held, and that mutex is not recursive: calling a method that
// locks it, such as block() or send(), from the logger would deadlock. An empty function turns
// logging off.
void SimRegister::setLogger(std::function<void(const QString&)> logger)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLogger = std::move(logger);
}
