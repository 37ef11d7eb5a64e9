#pragma once
// The POSIX record locks this process holds, read from /proc/locks: all of
// them, or only those on the given files (the database and its -shm), so a
// lock another part of the process takes meanwhile (a font cache, a
// settings file) does not count.
// SQLite in WAL mode holds a lock on the database and one on its -shm for as
// long as the connection is open, and more while a read is under way; what
// closing a stray descriptor does is drop every lock on that file, so tests
// ask how many of the files still hold any (FilesLocked).
#include <QFile>
#include <QList>
#include <QSet>
#include <QStringList>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

inline int PosixLocksHeld(const QStringList& files = {})
{
    // /proc/locks names a file as "MAJ:MIN:INODE", the device numbers in hex.
    QSet<QByteArray> wanted;
    for (const QString& path : files) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            wanted.insert(QByteArray::number(qulonglong(major(st.st_dev)), 16).rightJustified(2, '0') + ':'
                          + QByteArray::number(qulonglong(minor(st.st_dev)), 16).rightJustified(2, '0') + ':'
                          + QByteArray::number(qulonglong(st.st_ino)));
    }
    QFile f("/proc/locks");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int n = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  READ 1234 fd:01:5678 128 128"; a waiter reads "1: -> POSIX ...".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] == "POSIX" && fields[4].toLongLong() == ::getpid()
            && (files.isEmpty() || wanted.contains(fields[5])))
            ++n;
    }
    return n;
}

// How many of the given files this process holds at least one lock on.
inline int FilesLocked(const QStringList& files)
{
    int n = 0;
    for (const QString& path : files)
        n += PosixLocksHeld({path}) > 0 ? 1 : 0;
    return n;
}
