// How a recovered copy is made: its private folder beside the chosen file
// and the folders killed recoveries left there (and the user's folders that
// only look like them), a file mostly holes, a disk too small or one that
// fills meanwhile, the copy's name and its permission bits, a path as long
// as SQLite takes, another file system, an exFAT memory stick; and a file
// written in short transactions while it is chosen.
#include "app/DbFileWindows.h"
#include "app/Windows.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MsgIds.h"
#include "core/RecoveryCopy.h"
#include "support/DbPeer.h"
#include "support/FolderWatch.h"
#include "support/LongPath.h"
#include "support/Mount.h"
#include "support/MsgRecorder.h"
#include "support/SelectDb.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#ifndef QEV_RECOVERER
#error "QEV_RECOVERER names the recovering peer program"
#endif

namespace {

// The shop's file as its writer left it when killed in the middle of a
// change bigger than its cache: the journal beside it is hot.
bool leaveUnfinishedChange(const QString& file)
{
    return peer(file, kFiveThousandItems).isEmpty() &&
           peerLeaves(file, "PRAGMA cache_size = 10; BEGIN;"
                            "UPDATE plu SET price = 1.1, name = printf('%0200d', rowid) WHERE rowid <= 3000") &&
           QFileInfo(file + "-journal").size() > 0;
}

// The change taken back out: what the open database holds.
bool holdsTheFiveThousandItems()
{
    return Sql("SELECT count(*) FROM plu WHERE price = 1.0 AND name = 'Item ' || CAST(id AS INTEGER)").toInt() == 5000 &&
           Sql("SELECT count(*) FROM plu").toInt() == 5000;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

qint64 freeBytes(const QString& folder)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

// Bytes a file takes on its disk.
qint64 allocated(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

// While it lives, the kernel holds an open of a file on the mount at `disk`
// whose path ends in `name` (the one after `pass` such opens) until `act`
// has run in a thread of its own (root only). `act` opens no file on that
// mount: the kernel would hold that open too, and nothing would answer.
class OpenHold {
public:
    OpenHold(const QString& disk, const QString& name, int pass, std::function<bool()> act)
        : mName(QFile::encodeName(name)), mPass(pass), mAct(std::move(act))
    {
        mFan = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE | O_CLOEXEC);
        if (mFan < 0 ||
            ::fanotify_mark(mFan, FAN_MARK_ADD | FAN_MARK_MOUNT, FAN_OPEN_PERM, AT_FDCWD,
                            QFile::encodeName(disk).constData()) != 0)
            return;
        mActive = true;
        mThread = std::thread([this] {
            alignas(fanotify_event_metadata) char buffer[4096];
            while (!mDone) {
                pollfd p{mFan, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                const ssize_t n = ::read(mFan, buffer, sizeof buffer);
                auto* e = reinterpret_cast<fanotify_event_metadata*>(buffer);
                for (ssize_t left = n; FAN_EVENT_OK(e, left); e = FAN_EVENT_NEXT(e, left)) {
                    char path[4096];
                    const ssize_t length =
                        ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(e->fd)).constData(), path,
                                   sizeof path - 1);
                    if (!mActed && length > 0 && QByteArray(path, int(length)).endsWith(mName) && mSeen++ == mPass)
                        mActed = mAct();
                    fanotify_response answer{e->fd, FAN_ALLOW};
                    if (::write(mFan, &answer, sizeof answer) < 0) {
                    }
                    ::close(e->fd);
                }
            }
        });
    }
    ~OpenHold()
    {
        mDone = true;
        if (mThread.joinable())
            mThread.join();
        if (mFan >= 0)
            ::close(mFan);
    }
    bool active() const { return mActive; }
    bool acted() const { return mActed; }

private:
    QByteArray mName;
    int mPass;
    int mSeen = 0;
    std::function<bool()> mAct;
    int mFan = -1;
    bool mActive = false;
    std::atomic<bool> mActed{false};
    std::atomic<bool> mDone{false};
    std::thread mThread;
};

// While it lives, the open of `trigger` on the memory disk at `disk` (the
// one after `pass` opens of it) finds that disk full but for `room` bytes:
// another file has taken the rest (root only).
class DiskFiller {
public:
    DiskFiller(const QString& disk, const QString& trigger, qint64 room, int pass = 0)
        : mFiller(QFile::encodeName(disk + "/.filler")),
          mFillerFd(::open(mFiller.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600))
    {
        mHold.emplace(disk, trigger, pass, [this, disk = QFile::encodeName(disk), room] {
            struct statvfs free;
            if (mFillerFd < 0 || ::statvfs(disk.constData(), &free) != 0)
                return false;
            const off_t take = off_t(free.f_bavail) * off_t(free.f_frsize) - room;
            return take > 0 && ::fallocate(mFillerFd, 0, 0, take) == 0;
        });
    }
    ~DiskFiller()
    {
        mHold.reset();
        if (mFillerFd >= 0) {
            ::close(mFillerFd);
            ::unlink(mFiller.constData());
        }
    }
    bool active() const { return mFillerFd >= 0 && mHold->active(); }
    bool filled() const { return mHold->acted(); }

private:
    QByteArray mFiller;
    int mFillerFd;
    std::optional<OpenHold> mHold;
};

// Everything below `folder`, hidden files and links included, each with
// what it holds (a file's bytes, a link's target), by its relative path.
QMap<QString, QByteArray> tree(const QString& folder)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray what = "folder";
        if (info.isSymLink()) {
            what = "link to " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isFile()) {
            QFile f(path);
            what = f.open(QIODevice::ReadOnly) ? f.readAll() : "unreadable";
        }
        found[QDir(folder).relativeFilePath(path)] = what;
    }
    return found;
}

// Makes `folder`/`path` with a few bytes in it; a path ending in "/" is a
// folder, one holding " -> " a link to what follows.
bool make(const QString& folder, const QString& path)
{
    const int arrow = path.indexOf(" -> ");
    const QString name = folder + '/' + (arrow < 0 ? path : path.left(arrow));
    if (!QDir().mkpath(QFileInfo(name).absolutePath()))
        return false;
    if (arrow >= 0)
        return QFile::link(path.mid(arrow + 4), name);
    if (path.endsWith('/'))
        return QDir().mkpath(name);
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(QFile::encodeName(path) + " of the user\n") > 0;
}

} // namespace

class TstRecoveryCopy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterAllWindows(); }
    void holesStayHoles();
    void diskTooSmallIsRefusedAtOnce();
    void diskFillingDuringTheCopy_data();
    void diskFillingDuringTheCopy();
    void changedWhileItIsCopied_data();
    void changedWhileItIsCopied();
    void foldersOfKilledRecoveries();
    void foldersNoRecoveryMade_data();
    void foldersNoRecoveryMade();
    void cleanerNeverTakesAFolderBeingMade();
    void logsUnderTheRecoveredName_data();
    void logsUnderTheRecoveredName();
    void folderOnAnotherFileSystem();
    void copyOnAnExfatStick();
    void copyNamedWhereFilesCannotBeLinked_data();
    void copyNamedWhereFilesCannotBeLinked();
    void copyKeepsTheFilesPermissions_data();
    void copyKeepsTheFilesPermissions();
    void chosenPathAsLongAsSQLiteTakes_data();
    void chosenPathAsLongAsSQLiteTakes();
    void chosenPathSQLiteWouldNotOpen_data();
    void chosenPathSQLiteWouldNotOpen();
    void fileWrittenWithPauses_data();
    void fileWrittenWithPauses();
};

// A 4 GiB file of which 0.6 MB is data is copied as that data: on a memory
// disk of 64 MB the copy, and a recovery of a shop file that size, fit.
void TstRecoveryCopy::holesStayHoles()
{
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("disk");
    const auto disk = Mount::memoryDisk(folder, 64 << 20);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    constexpr qint64 kFourGiB = qint64(4) << 30;

    // The copy alone: three runs of data, the rest holes.
    const QString sparse = folder + "/sparse.bin";
    const QByteArray a(600 * 1024, 'a'), b(4096, 'b');
    {
        QFile f(sparse);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(a) == a.size());
        QVERIFY(f.seek(kFourGiB / 2) && f.write(b) == b.size());
        QVERIFY(f.seek(kFourGiB - 1) && f.write("c", 1) == 1);
    }
    const QString copy = folder + "/copy.bin";
    QVERIFY_THROWS_NO_EXCEPTION(CopyKeepingHoles(sparse, copy, OpenDatabaseIdentities()));
    QCOMPARE(QFileInfo(copy).size(), kFourGiB);
    QVERIFY2(allocated(copy) <= allocated(sparse), qPrintable(QString::number(allocated(copy))));
    {
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(a.size()), a);
        QVERIFY(f.seek(kFourGiB / 4));
        QCOMPARE(f.read(4096), QByteArray(4096, '\0'));
        QVERIFY(f.seek(kFourGiB / 2));
        QCOMPARE(f.read(b.size()), b);
        QVERIFY(f.seek(kFourGiB - 1));
        QCOMPARE(f.read(2), QByteArray("c"));
    }
    QVERIFY(QFile::remove(sparse) && QFile::remove(copy));

    // A shop file grown to 4 GiB by a hole, left in the middle of a change.
    const QString chosen = env.copyDatabase("disk/shop.db");
    QVERIFY(leaveUnfinishedChange(chosen));
    QCOMPARE(::truncate(QFile::encodeName(chosen).constData(), kFourGiB), 0);
    const qint64 used = allocated(chosen);
    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    const QString recovered = folder + "/shop (recovered).db";
    QCOMPARE(rec.lastText(), RecoveredNotice(recovered));
    QCOMPARE(gDbPath, recovered);
    QVERIFY(holdsTheFiveThousandItems());
    QCOMPARE(QFileInfo(chosen).size(), kFourGiB);
    QCOMPARE(allocated(chosen), used);
}

// A copy the disk cannot take is refused before anything is written,
// naming what it needs and what is free.
void TstRecoveryCopy::diskTooSmallIsRefusedAtOnce()
{
    TestEnv env;
    MsgRecorder rec;
    QVERIFY(QDir().mkpath(env.file("staging")));
    const QString staged = env.copyDatabase("staging/shop.db");
    QVERIFY(leaveUnfinishedChange(staged));
    const auto page = [](qint64 bytes) { return (bytes + 4095) / 4096 * 4096; };
    const qint64 file = page(QFileInfo(staged).size());
    const qint64 log = page(QFileInfo(staged + "-journal").size());
    // The file and its log fit, and half again what their copy needs: the
    // log copied, then played into the copy.
    const qint64 needed = file + 2 * log;
    const QString folder = env.file("disk");
    const auto disk = Mount::memoryDisk(folder, file + log + needed / 2 / 4096 * 4096);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    const QString chosen = folder + "/shop.db";
    QVERIFY(QFile::copy(staged, chosen));
    QVERIFY(QFile::copy(staged + "-journal", chosen + "-journal"));
    const qint64 available = freeBytes(folder);
    QVERIFY(available < needed);
    const auto before = folderState(folder);

    // Whatever is made, written or removed there, if only for a moment.
    const FolderWatch watch(folder, IN_CREATE | IN_MODIFY | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    QVERIFY(watch.watching());
    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QVERIFY(!watch.seen());
    QCOMPARE(rec.lastText(),
             GetMessage(MSG_DB_RECOVERY_NO_SPACE).arg(chosen, SizeText(needed), SizeText(available)));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(gDbPath, env.file("qev.db"));
    QCOMPARE(freeBytes(folder), available);
    QCOMPARE(folderState(folder), before);
}

void TstRecoveryCopy::diskFillingDuringTheCopy_data()
{
    QTest::addColumn<QString>("log");      // what the writer left: -journal or -wal
    QTest::addColumn<QString>("trigger");  // the file whose opening fills the disk
    QTest::addColumn<int>("pass");         // opens of it before that one
    QTest::addColumn<qint64>("room");      // left on the disk; below 0: all of the log but that
    QTest::addColumn<QString>("reason");   // the failure said
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("as the file is copied") << "-journal" << "/c" << 0 << qint64(64 * 1024) << noSpace;
    // Its one write falls short near its end: the rest of it, left out,
    // would be a hole in the log.
    QTest::newRow("as the log is copied, its last write short")
        << "-journal" << "/c-journal" << 0 << qint64(-8192) << noSpace;
    // The copy step makes the copy; SQLite's open of it is the next. The
    // write-ahead log's pages make the file bigger.
    QTest::newRow("as SQLite opens the copy, before it makes its shared memory")
        << "-wal" << "/c" << 1 << qint64(0) << noSpace;
    QTest::newRow("as SQLite writes the log's pages into the copy")
        << "-wal" << "/c" << 1 << qint64(256 * 1024) << QString::fromUtf8(sqlite3_errstr(SQLITE_FULL));
}

// Another program takes the last of the disk after the free-space check,
// as the copy is made or its log played into it: the failure is said as the
// system or SQLite gave it, never as a log of another file, nothing is left
// behind, and a second try with room recovers.
void TstRecoveryCopy::diskFillingDuringTheCopy()
{
    QFETCH(QString, log);
    QFETCH(QString, trigger);
    QFETCH(int, pass);
    QFETCH(qint64, room);
    QFETCH(QString, reason);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("disk");
    const auto disk = Mount::memoryDisk(folder, 32 << 20);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    const QString chosen = env.copyDatabase("disk/shop.db");
    if (log == "-wal") {
        QCOMPARE(peer(chosen, "PRAGMA journal_mode = WAL"), QString("wal"));
        QVERIFY(peerLeaves(chosen, QString("PRAGMA wal_autocheckpoint = 0;") + kFiveThousandItems +
                                       "; UPDATE plu SET price = 1.1, name = printf('%0200d', rowid)"
                                       " WHERE rowid <= 3000"));
        QVERIFY(QFileInfo(chosen + log).size() > QFileInfo(chosen).size());
    } else {
        QVERIFY(leaveUnfinishedChange(chosen));
    }
    const qint64 logSize = QFileInfo(chosen + log).size();
    QVERIFY(logSize > -2 * room);
    const auto before = folderState(folder);
    {
        DiskFiller filler(folder, trigger, room < 0 ? logSize + room : room, pass);
        if (!filler.active())
            QSKIP("The kernel offers no permission events here.");
        rec.answers << QMessageBox::Yes;
        choose(rec, chosen);
        QVERIFY(filler.filled());
    }
    QCOMPARE(rec.lastText(), GetMessage(MSG_DB_RECOVERY_FAILED).arg(chosen, reason));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(gDbPath, env.file("qev.db"));
    QCOMPARE(folderState(folder), before);

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QCOMPARE(rec.lastText(), RecoveredNotice(folder + "/shop (recovered).db"));
    // The writer's change undone, or taken in whole where it committed.
    QCOMPARE(Sql("SELECT count(*) FROM plu WHERE price = 1.0").toInt(), log == "-wal" ? 2000 : 5000);
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 5000);
}

void TstRecoveryCopy::changedWhileItIsCopied_data()
{
    QTest::addColumn<QString>("trigger");  // the part of the copy being made when the change comes
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("said");         // the refusal's message
    QTest::newRow("the log written as it is copied") << "/c-journal" << "log written" << int(MSG_DB_LOG_CHANGED);
    QTest::newRow("another log moved over it as the file is copied")
        << "/c" << "log moved" << int(MSG_DB_LOG_CHANGED);
    QTest::newRow("the file written as it is copied") << "/c" << "file written" << int(MSG_DB_FILE_CHANGED);
}

// The file and its log are looked at again once they are copied: another
// program that changed either meanwhile (after the look at Yes) leaves a
// copy of no one moment, refused as changed, and nothing is left.
void TstRecoveryCopy::changedWhileItIsCopied()
{
    QFETCH(QString, trigger);
    QFETCH(QString, change);
    QFETCH(int, said);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("disk");
    const auto disk = Mount::memoryDisk(folder, 32 << 20);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    const QString chosen = env.copyDatabase("disk/shop.db");
    const QString journal = chosen + "-journal";
    QVERIFY(leaveUnfinishedChange(chosen));
    // Another journal of the same size, to take the log's place.
    const QString other = folder + "/other.db-journal";
    if (change == "log moved") {
        QVERIFY(QFile::copy(journal, other));
        QFile f(other);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(f.size() / 2) && f.write(QByteArray(4096, 'x')) == 4096);
    }
    // Opened now: the hold answers no open of its own.
    const QString written = change == "file written" ? chosen : journal;
    const int fd = ::open(QFile::encodeName(written).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const off_t at = off_t(QFileInfo(written).size() / 2 / 4096 * 4096);
    {
        OpenHold hold(folder, trigger, 0, [&] {
            if (change == "log moved")
                return ::rename(QFile::encodeName(other).constData(), QFile::encodeName(journal).constData()) == 0;
            const QByteArray bytes(4096, change == "file written" ? '\0' : 'x');
            return ::pwrite(fd, bytes.constData(), size_t(bytes.size()), at) == bytes.size();
        });
        if (!hold.active())
            QSKIP("The kernel offers no permission events here.");
        rec.answers << QMessageBox::Yes;
        choose(rec, chosen);
        QVERIFY(hold.acted());
    }
    ::close(fd);
    const QString reason =
        said == MSG_DB_FILE_CHANGED ? GetMessage(said).arg(chosen) : GetMessage(said).arg(chosen, journal);
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + reason);
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(gDbPath, env.file("qev.db"));
    QCOMPARE(entries(folder), QStringList({"shop.db", "shop.db-journal"}));
}

// A recovery removes the private folders beside the file whose maker was
// killed, never one whose maker still works there, and nothing a link
// under such a name leads to.
void TstRecoveryCopy::foldersOfKilledRecoveries()
{
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = env.copyDatabase("shop/shop.db");
    QVERIFY(leaveUnfinishedChange(chosen));
    QProcess killed, working;
    for (QProcess* p : {&killed, &working}) {
        p->start(QStringLiteral(QEV_RECOVERER), {folder, chosen});
        QVERIFY(p->waitForReadyRead(30000));
    }
    const QString killedFolder = QString::fromLocal8Bit(killed.readLine().trimmed());
    const QString workingFolder = QString::fromLocal8Bit(working.readLine().trimmed());
    killed.kill();
    QVERIFY(killed.waitForFinished(30000));
    QVERIFY(QFileInfo(killedFolder + "/c").size() > 0);
    const QString outside = env.file("outside");
    QVERIFY(QDir().mkpath(outside));
    {
        QFile keep(outside + "/keep.db");
        QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write("kept") == 4);
    }
    QVERIFY(QFile::link(outside, folder + "/.qev-recover-link"));

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QCOMPARE(gDbPath, folder + "/shop (recovered).db");
    QVERIFY(holdsTheFiveThousandItems());
    QVERIFY(!QFileInfo::exists(killedFolder));
    QVERIFY(QFileInfo(workingFolder + "/c").size() > 0);
    QVERIFY(QFileInfo(folder + "/.qev-recover-link").isSymLink());
    QCOMPARE(entries(outside), QStringList({"keep.db"}));

    // Its maker done, that folder goes too.
    working.closeWriteChannel();
    QVERIFY(working.waitForFinished(30000));
    QCOMPARE(working.exitCode(), 0);
    QCOMPARE(entries(folder), QStringList({".qev-recover-link", "shop (recovered).db", "shop.db", "shop.db-journal"}));
}

// Another program makes private folders one after another while this one
// removes abandoned ones the whole time: no folder is taken from its maker
// between its making and its lock.
void TstRecoveryCopy::cleanerNeverTakesAFolderBeingMade()
{
    TestEnv env;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/shop.db";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(4096, 'x')) == 4096);
    }
    QProcess maker;
    maker.start(QStringLiteral(QEV_RECOVERER), {folder, file, "5000"});
    QVERIFY(maker.waitForStarted(30000));
    while (!maker.waitForFinished(0))
        RemoveAbandonedRecoveryFolders(folder);
    QCOMPARE(QString::fromLocal8Bit(maker.readAllStandardError()), QString());
    QCOMPARE(maker.exitCode(), 0);
    QCOMPARE(entries(folder), QStringList({"shop.db"}));
}

void TstRecoveryCopy::foldersNoRecoveryMade_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("holds");
    QTest::addColumn<bool>("removed");
    const QStringList recovery = {"c", "c-journal"};
    QTest::newRow("the user's folder of the recoveries' prefix")
        << ".qev-recover-notes" << QStringList{"notes.txt", "old/plan.txt", "c"} << false;
    QTest::newRow("the user's folder of the prefix holding only names a recovery gives")
        << ".qev-recover-notes" << QStringList{"c", "copy.db"} << false;
    QTest::newRow("the user's folder under a recovery's name")
        << ".qev-recover-todo01" << QStringList{"notes.txt"} << false;
    QTest::newRow("a recovery's name holding a file of the user's")
        << ".qev-Ab12Cd" << recovery + QStringList{"letter.txt"} << false;
    QTest::newRow("a recovery's name holding a folder") << ".qev-Ab12Cd" << recovery + QStringList{"c-wal/"} << false;
    QTest::newRow("a recovery's name holding its copy's name as a link")
        << ".qev-Ab12Cd" << QStringList{"c -> ../keep.db"} << false;
    // A recovery's name is the prefix and mkdtemp's six letters or digits,
    // no more.
    QTest::newRow("the user's folder of the earlier prefix and seven letters, holding only a recovery's names")
        << ".qev-recover-archive" << QStringList{"copy.db", "copy.db-journal"} << false;
    QTest::newRow("the user's folder of the prefix and seven letters, holding only a recovery's names")
        << ".qev-archive" << recovery << false;
    QTest::newRow("an earlier version's recovery holding a file of the user's")
        << ".qev-recover-Ab12Cd" << QStringList{"copy.db", "copy.db-journal", "letter.txt"} << false;
    // What killed recoveries leave: the copy, its logs, SQLite's shared
    // memory and a temporary file of SQLite's, or nothing yet.
    QTest::newRow("a killed recovery") << ".qev-Ab12Cd"
                                       << QStringList{"c", "c-journal", "c-wal", "c-shm", ".temp-0", ".temp-12"}
                                       << true;
    QTest::newRow("a recovery killed as it began") << ".qev-Ab12Cd" << QStringList{} << true;
    QTest::newRow("an earlier version's killed recovery")
        << ".qev-recover-Ab12Cd" << QStringList{"copy.db", "copy.db-journal", "copy.db-wal", "copy.db-shm"} << true;
}

// A recovery removes only the folders a recovery made: of its name, holding
// nothing but what a recovery puts there. Any other folder, and all it
// holds, stays as it is.
void TstRecoveryCopy::foldersNoRecoveryMade()
{
    QFETCH(QString, name);
    QFETCH(QStringList, holds);
    QFETCH(bool, removed);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder + '/' + name));
    for (const QString& path : holds)
        QVERIFY2(make(folder + '/' + name, path), qPrintable(path));
    {
        QFile keep(folder + "/keep.db");
        QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write("kept") == 4);
    }
    const QString chosen = env.copyDatabase("shop/shop.db");
    QVERIFY(leaveUnfinishedChange(chosen));
    const auto before = tree(folder + '/' + name);

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QCOMPARE(gDbPath, folder + "/shop (recovered).db");
    QVERIFY(holdsTheFiveThousandItems());
    if (removed) {
        QVERIFY(!QFileInfo::exists(folder + '/' + name));
    } else {
        QVERIFY(QFileInfo(folder + '/' + name).isDir());
        QCOMPARE(tree(folder + '/' + name), before);
    }
    QCOMPARE(tree(folder).value("keep.db"), QByteArray("kept"));
}

void TstRecoveryCopy::logsUnderTheRecoveredName_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("-journal") << "-journal";
    QTest::newRow("-wal") << "-wal";
    QTest::newRow("-shm") << "-shm";
}

// A name whose logs lie there without it is taken: the copy gets the next
// name, and those files stay as they are.
void TstRecoveryCopy::logsUnderTheRecoveredName()
{
    QFETCH(QString, suffix);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = env.copyDatabase("shop/shop.db");
    QVERIFY(leaveUnfinishedChange(chosen));
    const QString stray = folder + "/shop (recovered).db" + suffix;
    {
        QFile f(stray);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(QByteArray(4096, 'x')) == 4096);
    }
    const auto before = hashes({chosen, chosen + "-journal", stray});
    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QCOMPARE(gDbPath, folder + "/shop (recovered 2).db");
    QVERIFY(holdsTheFiveThousandItems());
    QCOMPARE(hashes({chosen, chosen + "-journal", stray}), before);
    QVERIFY(!QFileInfo::exists(folder + "/shop (recovered).db"));
}

// The chosen file on another file system than the system's temporary
// folder: the copy is made beside it and linked there.
void TstRecoveryCopy::folderOnAnotherFileSystem()
{
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("disk");
    const auto disk = Mount::memoryDisk(folder, 16 << 20);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    struct stat here, temporary;
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &here), 0);
    QCOMPARE(::stat(QFile::encodeName(QDir::tempPath()).constData(), &temporary), 0);
    QVERIFY(here.st_dev != temporary.st_dev);
    const QString chosen = env.copyDatabase("disk/shop.db");
    QVERIFY(leaveUnfinishedChange(chosen));
    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    const QString recovered = folder + "/shop (recovered).db";
    QCOMPARE(rec.lastText(), RecoveredNotice(recovered));
    QCOMPARE(gDbPath, recovered);
    QVERIFY(holdsTheFiveThousandItems());
    QCOMPARE(entries(folder), QStringList({"shop (recovered).db", "shop.db", "shop.db-journal"}));
}

// On an exFAT memory stick, which has no hard links and no renaming that
// refuses to replace, the copy is made all the same, and SQLite's locks
// hold there.
void TstRecoveryCopy::copyOnAnExfatStick()
{
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("stick");
    ExfatStick stick(env.file("stick.img"), folder, 64 << 20);
    if (!stick.mounted())
        QSKIP(qPrintable(stick.why()));
    // The program leaves the stick before the stick goes.
    auto back = qScopeGuard([&] {
        try {
            SwitchDatabase(env.file("qev.db"));
        } catch (const QevError&) {
        }
    });
    const QString chosen = env.copyDatabase("stick/shop.db");
    QVERIFY(leaveUnfinishedChange(chosen));
    const auto before = hashes({chosen, chosen + "-journal"});

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    const QString recovered = folder + "/shop (recovered).db";
    QCOMPARE(rec.lastText(), RecoveredNotice(recovered));
    QCOMPARE(gDbPath, recovered);
    QVERIFY(holdsTheFiveThousandItems());
    QCOMPARE(hashes({chosen, chosen + "-journal"}), before);
    QCOMPARE(entries(folder), QStringList({"shop (recovered).db", "shop.db", "shop.db-journal"}));

    // Another program cannot write it while the program's change is open,
    // and writes it once that is committed.
    {
        db::Transaction change;
        db::Exec("UPDATE plu SET price = 2.0 WHERE id = '000001'");
        QVERIFY(peer(recovered, "PRAGMA busy_timeout = 0; UPDATE plu SET price = 3.0 WHERE id = '000002'")
                    .contains("locked"));
        change.commit();
    }
    QCOMPARE(peer(recovered, "UPDATE plu SET price = 3.0 WHERE id = '000002'"), QString());
    QCOMPARE(Sql("SELECT group_concat(price, ' ') FROM (SELECT price FROM plu WHERE id <= '000003' ORDER BY id)")
                 .toString(),
             QString("2.0 3.0 1.0"));
}

void TstRecoveryCopy::copyNamedWhereFilesCannotBeLinked_data()
{
    QTest::addColumn<bool>("appear");  // a file lands under the copy's name once the first way is refused
    QTest::addColumn<int>("length");   // of the chosen file's path; 0: a short one
    QTest::addColumn<QString>("name");  // the copy's; empty: refused
    QTest::addColumn<int>("bits");      // the copy's permission bits; 0: none can be set
    QTest::newRow("named another way") << false << 0 << "shop (recovered).db" << 0;
    QTest::newRow("a file lands under that name meanwhile") << true << 0 << "shop (recovered 2).db" << 0;
    QTest::newRow("a file lands under that name meanwhile, the next past the limit") << true << 491 << "" << 0;
    QTest::newRow("named another way where bits can be set (a network share)") << false << 0 << "shop (recovered).db"
                                                                               << 0640;
}

// The program as it runs where files have no hard links, no renaming that
// refuses to replace and no permission bits (as on exFAT and FAT): the
// copy is made all the same, and a file that lands under its name
// meanwhile is never replaced; the copy takes the next name, if SQLite
// takes that one.
void TstRecoveryCopy::copyNamedWhereFilesCannotBeLinked()
{
    QFETCH(bool, appear);
    QFETCH(int, length);
    QFETCH(QString, name);
    QFETCH(int, bits);
    TestEnv env;
    const QString folder = length ? folderFor(env.dir(), "shop.db", length) : env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(env.file("program")));
    env.copyDatabase("program/qev.db");
    const QString chosen = env.copyDatabase(QDir(env.dir()).relativeFilePath(folder + "/shop.db"));
    QVERIFY(leaveUnfinishedChange(chosen));
    const auto before = hashes({chosen, chosen + "-journal"});

    QProcess program;
    QStringList arguments = {"--on-a-stick", env.file("program"), chosen};
    if (appear)
        arguments << "--appear";
    if (bits) {
        arguments << "--with-bits";
        QCOMPARE(::chmod(QFile::encodeName(chosen).constData(), mode_t(bits)), 0);
    }
    const mode_t umask = ::umask(022);
    program.start(QStringLiteral(QEV_RECOVERER), arguments);
    ::umask(umask);
    QVERIFY(program.waitForFinished(60000));
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    if (program.exitCode() == 3)
        QSKIP("System calls cannot be filtered on this machine.");
    QStringList expected = {"shop.db", "shop.db-journal"};
    if (appear) {
        QCOMPARE(tree(folder).value("shop (recovered).db"), QByteArray("another program's file\n"));
        expected << "shop (recovered).db";
    }
    if (name.isEmpty()) {
        const QString next = folder + "/shop (recovered 2).db";
        QCOMPARE(error, QString("The recovered copy's path %1 has %2 bytes; SQLite takes at most 504.\n")
                            .arg(next)
                            .arg(QFile::encodeName(next).size()));
        QCOMPARE(program.exitCode(), 1);
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput().trimmed()), folder + '/' + name);
        expected << name;
    }
    QStringList found = entries(folder);
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
    QCOMPARE(hashes({chosen, chosen + "-journal"}), before);
    if (!name.isEmpty()) {
        // The file's own bits where they can be set, else the owner's alone.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(folder + '/' + name).constData(), &st), 0);
        QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(bits ? bits : 0600, 8));
        SwitchDatabase(folder + '/' + name);
        QVERIFY(holdsTheFiveThousandItems());
    }
}

void TstRecoveryCopy::copyKeepsTheFilesPermissions_data()
{
    QTest::addColumn<int>("mode");      // the chosen file's
    QTest::addColumn<int>("expected");  // the copy's
    QTest::newRow("owner only") << 0600 << 0600;
    QTest::newRow("the owner's group reads") << 0640 << 0640;
    QTest::newRow("everyone reads") << 0644 << 0644;
    QTest::newRow("the group writes") << 0660 << 0660;
    // The copy is the program's to write, as the file it switches to.
    QTest::newRow("read-only for its owner") << 0400 << 0600;
}

// The copy is no more readable than the chosen file, whatever the umask of
// the program, in a folder everyone may enter.
void TstRecoveryCopy::copyKeepsTheFilesPermissions()
{
    QFETCH(int, mode);
    QFETCH(int, expected);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("shared");
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QString chosen = env.copyDatabase("shared/shop.db");
    QVERIFY(leaveUnfinishedChange(chosen));
    QCOMPARE(::chmod(QFile::encodeName(chosen).constData(), mode_t(mode)), 0);
    const mode_t umask = ::umask(022);
    auto restore = qScopeGuard([umask] { ::umask(umask); });

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    const QString recovered = folder + "/shop (recovered).db";
    QCOMPARE(gDbPath, recovered);
    QVERIFY(holdsTheFiveThousandItems());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(recovered).constData(), &st), 0);
    QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(expected, 8));
}

void TstRecoveryCopy::chosenPathAsLongAsSQLiteTakes_data()
{
    // SQLite opens a database whose path, links resolved, has at most 504
    // bytes (room for "-journal" in its 512).
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");   // of the chosen file's real path
    QTest::addColumn<bool>("taken");   // "name (recovered)" is there already
    QTest::addColumn<bool>("linked");  // chosen through a short link to its folder
    QTest::addColumn<QString>("copy");  // its name, empty when refused
    QTest::newRow("490 bytes") << "shop.db" << 490 << false << false << "shop (recovered).db";
    QTest::newRow("492 bytes: the copy's name at the limit") << "shop.db" << 492 << false << false
                                                             << "shop (recovered).db";
    QTest::newRow("a name of one letter, the copy's at the limit") << "q" << 492 << false << false << "q (recovered)";
    QTest::newRow("493 bytes: the copy's name past the limit") << "shop.db" << 493 << false << false << "";
    QTest::newRow("504 bytes, the longest SQLite takes") << "shop.db" << 504 << false << false << "";
    QTest::newRow("the first free name past the limit") << "shop.db" << 491 << true << false << "";
    // SQLite resolves the link: the copy's real path counts.
    QTest::newRow("through a short link, 490 bytes really") << "shop.db" << 490 << false << true
                                                            << "shop (recovered).db";
    QTest::newRow("through a short link, 493 bytes really: the copy's name past the limit")
        << "shop.db" << 493 << false << true << "";
}

// A file whose path SQLite takes gets its copy, wherever the copy's
// private folder puts it on the way; a copy whose own name SQLite would
// not take is refused before anything is made, saying so.
void TstRecoveryCopy::chosenPathAsLongAsSQLiteTakes()
{
    QFETCH(QString, name);
    QFETCH(int, length);
    QFETCH(bool, taken);
    QFETCH(bool, linked);
    QFETCH(QString, copy);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = folderFor(env.dir(), name, length);
    QVERIFY(!folder.isEmpty());
    QCOMPARE(QFileInfo(folder).canonicalFilePath(), folder);
    const QString real = folder + '/' + name;
    QCOMPARE(QFile::encodeName(real).size(), length);
    QCOMPARE(env.copyDatabase(QDir(env.dir()).relativeFilePath(real)), real);
    QVERIFY(leaveUnfinishedChange(real));
    const QString seenFolder = linked ? env.file("l") : folder;
    if (linked)
        QVERIFY(QFile::link(folder, seenFolder));
    const QString chosen = seenFolder + '/' + name;
    const QString first = folder + '/' + (name == "q" ? "q (recovered)" : "shop (recovered).db");
    if (taken)
        QVERIFY(make(folder, QFileInfo(first).fileName()));
    const auto before = folderState(folder);

    // Whatever is made beside the file, if only for a moment.
    const FolderWatch watch(folder);
    QVERIFY(watch.watching());
    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    const bool made = watch.seen();
    if (copy.isEmpty()) {
        // Named by its real path, as SQLite would have it.
        const QString refused = taken ? folder + "/shop (recovered 2).db" : first;
        QCOMPARE(rec.lastText(), GetMessage(MSG_DB_RECOVERY_PATH_TOO_LONG)
                                     .arg(chosen, refused)
                                     .arg(QFile::encodeName(refused).size())
                                     .arg(504));
        QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
        QCOMPARE(gDbPath, env.file("qev.db"));
        QVERIFY(!made);
        QCOMPARE(folderState(folder), before);
        return;
    }
    QCOMPARE(rec.lastText(), RecoveredNotice(seenFolder + '/' + copy));
    QCOMPARE(gDbPath, seenFolder + '/' + copy);
    QVERIFY(holdsTheFiveThousandItems());
    QStringList expected = {copy, name, name + "-journal"}, found = entries(folder);
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
}

void TstRecoveryCopy::chosenPathSQLiteWouldNotOpen_data()
{
    QTest::addColumn<QString>("route");  // see routeTo
    QTest::addColumn<bool>("left");      // left in the middle of a change, else clean
    for (const char* route : {"long then link", "link, long, link back", "link to long", "dots"}) {
        QTest::newRow(qPrintable(QString("%1, clean").arg(route))) << route << false;
        QTest::newRow(qPrintable(QString("%1, left in the middle of a change").arg(route))) << route << true;
    }
    QTest::newRow("up through a link, clean") << "up through a link" << false;
}

// A file reached by a path SQLite would not open it by, though the kernel
// takes it: refused before anything is offered or made, saying where SQLite
// gives up, its length and the limit there, for the path as the program
// hands it to each of its connections. A path made long by "/./", which
// SQLite leaves out, is taken, and its copy made.
void TstRecoveryCopy::chosenPathSQLiteWouldNotOpen()
{
    QFETCH(QString, route);
    QFETCH(bool, left);
    TestEnv env;
    MsgRecorder rec;
    const RouteToFile way = routeTo(env.dir(), route, "shop.db");
    QVERIFY(!way.chosen.isEmpty());
    // Made where SQLite opens it, as another copy of the shop's file could be.
    QVERIFY(QDir().mkpath(env.file("staging")));
    const QString staged = env.copyDatabase("staging/shop.db");
    if (left) {
        QVERIFY(leaveUnfinishedChange(staged));
        QVERIFY(QFile::copy(staged + "-journal", way.real + "-journal"));
    }
    QVERIFY(QFile::copy(staged, way.real));
    QCOMPARE(QFileInfo(way.chosen).canonicalFilePath(), way.real);
    const QString folder = QFileInfo(way.real).path();
    const auto before = folderState(folder);
    const FolderWatch watch(folder);
    QVERIFY(watch.watching());

    rec.answers << QMessageBox::Yes;
    choose(rec, way.chosen);
    const bool made = watch.seen();
    if (way.comesTo.isEmpty()) {
        const QString copy = QFileInfo(way.chosen).absolutePath() + "/shop (recovered).db";
        QCOMPARE(rec.lastText(), left ? RecoveredNotice(copy) : QString());
        QCOMPARE(QFileInfo(gDbPath).canonicalFilePath(), left ? QFileInfo(copy).canonicalFilePath() : way.real);
        if (left)
            QVERIFY(holdsTheFiveThousandItems());
        return;
    }
    QCOMPARE(rec.asked.size(), 1);
    // Messages show a path made absolute and cleaned.
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" +
                                 GetMessage(MSG_DB_PATH_TOO_LONG)
                                     .arg(QFileInfo(way.chosen).absoluteFilePath(), way.comesTo)
                                     .arg(way.length)
                                     .arg(way.limit));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(gDbPath, env.file("qev.db"));
    QVERIFY(!made);
    QCOMPARE(folderState(folder), before);
}

void TstRecoveryCopy::fileWrittenWithPauses_data()
{
    QTest::addColumn<QString>("work");  // one of the other program's transactions
    QTest::newRow("prices raised") << "PRAGMA synchronous = OFF; UPDATE plu SET price = price + 1 WHERE rowid % 500 = 0";
    // A few rows deleted and added again, each under its own row number but
    // with a name of another length: pages split and merge while the file
    // mostly keeps its size, so its size alone does not show the change.
    QTest::newRow("rows deleted and added")
        << "PRAGMA synchronous = OFF; BEGIN;"
           "CREATE TEMP TABLE moved AS SELECT rowid AS r, id, CASE WHEN length(name) > 50"
           " THEN 'Item ' || CAST(id AS INTEGER) ELSE printf('%0100d', id) END AS name, price FROM plu"
           " WHERE rowid IN (WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 20)"
           " SELECT abs(random()) % 50000 + 1 FROM k);"
           "DELETE FROM plu WHERE rowid IN (SELECT r FROM moved);"
           "INSERT INTO plu (rowid, id, name, price) SELECT * FROM moved; DROP TABLE moved; COMMIT";
}

// Another program writes the file in short transactions, holding no lock in
// the pauses between them: whenever the look came upon a change, the file
// is refused as in use, never called damaged.
void TstRecoveryCopy::fileWrittenWithPauses()
{
    QFETCH(QString, work);
    TestEnv env;
    MsgRecorder rec;
    QVERIFY(QDir().mkpath(env.file("busy")));
    const QString chosen = env.copyDatabase("busy/shop.db");
    // Big enough that a look takes longer than a pause.
    QCOMPARE(peer(chosen, "DELETE FROM plu;"
                          "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 50000)"
                          "INSERT INTO plu (id, name, price) SELECT printf('%06d', x), printf('Item %d', x), 1.0 FROM n"),
             QString());
    PeerAtWork writer(chosen, work, "--pause");
    QVERIFY(writer.ready());
    const QString own = env.file("qev.db");
    const QString inUse = GetMessage(111464) + "\n" + GetMessage(MSG_DB_IN_USE).arg(chosen);
    int refused = 0;
    for (int i = 0; i < 100; ++i) {
        // Each try at another moment of the other program's round.
        QTest::qSleep(i % 7);
        const int boxes = rec.asked.size();
        choose(rec, chosen);
        if (rec.asked.size() == boxes) {
            // Taken in a pause.
            QCOMPARE(gDbPath, chosen);
            SwitchDatabase(own);
            continue;
        }
        QCOMPARE(rec.lastText(), inUse);
        ++refused;
    }
    QVERIFY(refused > 0);
    QVERIFY(writer.finish());
}

QTEST_MAIN(TstRecoveryCopy)
#include "tst_recoverycopy.moc"
