#pragma once
// Another program at a database file (the qev_test_dbpeer process), and what
// a test reads of files without opening them itself: a descriptor of this
// process on the open database, closed again, would drop SQLite's locks.
#include "support/PosixLocks.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifndef QEV_DBPEER
#error "QEV_DBPEER names the peer program"
#endif

namespace {

// Another program's connection: opens the file, runs `sql`, closes it.
[[maybe_unused]] QString peer(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral(QEV_DBPEER), {file, sql});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "failed: " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Another program that writes `sql` into `file` and stops dead without
// closing it, as one that crashed: the log it was writing stays beside it.
[[maybe_unused]] bool peerLeaves(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral(QEV_DBPEER), {file, sql, "--leave"});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A hash of the bytes of each file that exists, by path, read by another
// process: a descriptor of our own on the open database, closed again,
// would drop SQLite's locks on it.
QMap<QString, QString> hashes(const QStringList& files)
{
    QStringList present;
    for (const QString& f : files) {
        if (QFileInfo::exists(f))
            present << f;
    }
    QMap<QString, QString> out;
    if (present.isEmpty())
        return out;
    QProcess p;
    p.start("sha256sum", present);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return {{"sha256sum", "did not finish"}};
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const int space = line.indexOf(' ');
        if (space > 0)
            out[QString::fromLocal8Bit(line.mid(space + 2))] = QString::fromLatin1(line.left(space));
    }
    return out;
}

// Every entry of `folder`, hidden ones too, with a hash of its bytes.
[[maybe_unused]] QMap<QString, QString> folderState(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        files << dir.filePath(name);
    return hashes(files);
}

// Another program that runs `sql` on `file` and keeps the file open (mode
// "--hold": the transaction it left open too) or writes it again and again
// ("--loop"), until the object goes; "--hold" then commits and closes.
class PeerAtWork {
public:
    PeerAtWork(const QString& file, const QString& sql, const char* mode)
        : PeerAtWork(QStringLiteral(QEV_DBPEER), {file, sql, QString::fromLatin1(mode)})
    {
    }
    // Another helper of the tests that says "ready" and works until its
    // input closes.
    PeerAtWork(const QString& program, const QStringList& arguments)
    {
        mProcess.start(program, arguments);
        mReady = mProcess.waitForStarted(30000) && mProcess.waitForReadyRead(30000)
            && mProcess.readLine().trimmed() == "ready";
    }
    ~PeerAtWork() { finish(); }
    PeerAtWork(const PeerAtWork&) = delete;
    PeerAtWork& operator=(const PeerAtWork&) = delete;
    bool ready() const { return mReady; }
    // Closes its input and waits until it ended; true when it ended well.
    bool finish()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return mProcess.exitStatus() == QProcess::NormalExit && mProcess.exitCode() == 0;
        mProcess.closeWriteChannel();
        return mProcess.waitForFinished(30000) && mProcess.exitStatus() == QProcess::NormalExit
            && mProcess.exitCode() == 0;
    }
    // What it printed after "ready", once it finished.
    QString output() { return QString::fromUtf8(mProcess.readAllStandardOutput()).trimmed(); }

private:
    QProcess mProcess;
    bool mReady = false;
};

// Of the database in `folder` and its shared-memory file, how many still
// hold SQLite's locks (2 while the connection is open).
[[maybe_unused]] int dbLocks(const QString& folder)
{
    return FilesLocked({folder + "/qev.db", folder + "/qev.db-shm"});
}

} // namespace
