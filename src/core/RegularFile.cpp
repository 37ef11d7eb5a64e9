#include "core/RegularFile.h"

#include "core/DbFiles.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularDescriptor(const QString& path, QString* error)
{
    if (IsOpenDatabaseFile(path)) {
        if (error)
            *error = QStringLiteral("it is the program's open database file");
        return -1;
    }
    // Non-blocking, so that opening a pipe with no writer returns at once;
    // the kind is then taken from the open file itself, not from its name.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("not a regular file");
        return -1;
    }
    return fd;
}

bool OpenRegularFile(QFile& file, const QString& path, QString* error)
{
    const int fd = OpenRegularDescriptor(path, error);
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
