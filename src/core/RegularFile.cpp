#include "core/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularDescriptor(const QString& path, const FileIdentities& openDatabase, QString* error, bool* withoutProc)
{
    if (withoutProc)
        *withoutProc = false;
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    // A look that opens nothing for reading: such a descriptor takes no part
    // in locks, and closing it drops none, whatever file it turns out to be.
    const int look = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (look < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat seen;
    if (::fstat(look, &seen) != 0 || !S_ISREG(seen.st_mode)) {
        ::close(look);
        return refuse(QStringLiteral("not a regular file"));
    }
    if (openDatabase.contains(seen.st_dev, seen.st_ino)) {
        ::close(look);
        return refuse(QStringLiteral("it is the program's open database file"));
    }
    // Opened through the look itself, it is the file looked at, wherever
    // the name leads by now. Without /proc there is no such way: nothing
    // is opened.
    char proc[48];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", look);
    const int fd = ::open(proc, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const int openError = errno;
    ::close(look);
    if (fd < 0 && openError == ENOENT) {
        if (withoutProc)
            *withoutProc = true;
        return refuse(QStringLiteral("/proc/self/fd is not there to open the file safely"));
    }
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(openError)));
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        ::close(fd);
        return refuse(QStringLiteral("the file changed while it was opened"));
    }
    return fd;
}

bool OpenRegularFile(QFile& file, const QString& path, const FileIdentities& openDatabase, QString* error)
{
    const int fd = OpenRegularDescriptor(path, openDatabase, error);
    if (fd < 0)
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
