#pragma once
// The POSIX record locks this process holds, read from /proc/locks. In a
// test only SQLite takes them, so the count tells whether its locks on the
// open database survived.
#include <QFile>
#include <QList>
#include <unistd.h>

inline int PosixLocksHeld()
{
    QFile f("/proc/locks");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int n = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  READ 1234 fd:01:5678 128 128"; a waiter reads "1: -> POSIX ...".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] == "POSIX" && fields[4].toLongLong() == ::getpid())
            ++n;
    }
    return n;
}
