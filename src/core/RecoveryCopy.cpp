// The private folder of a recovered copy, its maker's lock and the removal
// of abandoned ones; the copy that keeps holes and the free-space check;
// the copy's name and the naming that replaces nothing.
#include "core/RecoveryCopy.h"

#include "core/ConfinedVfs.h"
#include "core/RegularFile.h"
#include "core/SqlitePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// A private folder: the prefix and six letters or digits. Earlier
// versions named theirs with the longer prefix and their copy "copy.db".
constexpr auto& kPrefix = kPrivateFolderPrefix;
const char kEarlierPrefix[] = ".qev-recover-";
const char kCopyName[] = "c";
const char kEarlierCopyName[] = "copy.db";
const char kRecovered[] = " (recovered)";

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(int error)
{
    throw QevError(75, reason(error));
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int fd) : fd(fd) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A private folder's name, of this version or an earlier one.
bool recoveryFolderName(const std::string& name)
{
    for (const char* prefix : {kPrefix, kEarlierPrefix}) {
        const size_t length = std::strlen(prefix);
        if (name.size() == length + 6 && name.compare(0, length, prefix) == 0 &&
            std::all_of(name.begin() + length, name.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            }))
            return true;
    }
    return false;
}

// What a recovery makes in its folder: the copy, the logs SQLite keeps
// beside it, and SQLite's temporary files as the confining VFS names them.
bool recoveryFileName(const std::string& name)
{
    for (const char* copy : {kCopyName, kEarlierCopyName}) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            if (name == std::string(copy) + suffix)
                return true;
        }
    }
    const size_t length = std::strlen(kConfinedTempPrefix);
    return name.size() > length && name.compare(0, length, kConfinedTempPrefix) == 0 &&
           std::all_of(name.begin() + length, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Calls `run(from, to)` for each run of data in the first `size` bytes of
// the file open as `fd`, its holes left out; `run` returns false to stop.
// A file system that cannot tell holes gives all of it as data.
template <typename Run>
void forEachDataRun(int fd, off_t size, Run run)
{
    off_t at = 0;
    while (at < size) {
        off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break;
        if (data < 0)
            data = at;
        if (data >= size)
            break;
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole <= data || hole > size)
            hole = size;
        if (!run(data, hole))
            break;
        at = hole;
    }
}

// The file's data, each run rounded up to whole blocks of `block` bytes.
qint64 dataBytes(int fd, off_t size, qint64 block)
{
    qint64 bytes = 0;
    forEachDataRun(fd, size, [&](off_t from, off_t to) {
        bytes += (qint64(to - from) + block - 1) / block * block;
        return true;
    });
    return bytes;
}

// Writes all of `length` bytes at `offset`; a short write is followed by
// the next, which says why the disk took no more.
void writeAll(int fd, const char* bytes, size_t length, off_t offset)
{
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, bytes, length, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        if (n == 0)
            fail(ENOSPC);
        bytes += n;
        length -= size_t(n);
        offset += n;
    }
}

// Writes the file open as `in`, of the stat `st`, into the new file open as
// `out`, holes left as holes, and gives the copy the file's permission bits:
// none may read it who may not read the file. Its owner, the program, may
// read and write it, as the file it switches to.
void copyData(int in, const struct stat& st, int out)
{
    std::vector<char> buffer(1 << 20);
    const off_t size = st.st_size;
    forEachDataRun(in, size, [&](off_t data, off_t hole) {
        while (data < hole) {
            const size_t length = size_t(std::min<off_t>(hole - data, off_t(buffer.size())));
            const ssize_t n = ::pread(in, buffer.data(), length, data);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                fail(errno);
            // The file ended early: what is left stays a hole.
            if (n == 0)
                return false;
            writeAll(out, buffer.data(), size_t(n), data);
            data += n;
        }
        return true;
    });
    // The length, a hole at the end included.
    if (::ftruncate(out, size) != 0)
        fail(errno);
    // exFAT and FAT have no permission bits: there the mount's stand.
    if (::fchmod(out, (st.st_mode & 0777) | S_IRUSR | S_IWUSR) != 0) {
    }
}

} // namespace

QString RecoveryFolder::copyPath() const
{
    return descriptorPath() + '/' + kCopyName;
}

const char* RecoveryFolder::copyName()
{
    return kCopyName;
}

void RemoveAbandonedRecoveryFolders(const QString& parent)
{
    const Fd dir(::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat parentStat;
    if (dir.fd < 0 || ::fstat(dir.fd, &parentStat) != 0)
        return;
    for (const std::string& name : NamesInFolder(dir.fd, kPrefix)) {
        if (!recoveryFolderName(name))
            continue;
        // A link is no folder of ours, and neither is another file system.
        const Fd folder(::openat(dir.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened, there;
        if (folder.fd < 0 || ::fstat(folder.fd, &opened) != 0 || opened.st_dev != parentStat.st_dev)
            continue;
        // Its maker holds the lock for as long as it works there.
        if (::flock(folder.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::fstatat(dir.fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(opened, there))
            continue;
        // Anything but the files a recovery makes, each a file and not a
        // link, is someone else's: the folder stays as it is. Only what was
        // looked at goes; a folder that holds more by then stays.
        const std::vector<std::string> names = NamesInFolder(folder.fd);
        const bool onlyRecoveryFiles = std::all_of(names.begin(), names.end(), [&folder](const std::string& file) {
            struct stat st;
            return recoveryFileName(file) && ::fstatat(folder.fd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISREG(st.st_mode);
        });
        if (!onlyRecoveryFiles)
            continue;
        for (const std::string& file : names)
            ::unlinkat(folder.fd, file.c_str(), 0);
        ::unlinkat(dir.fd, name.c_str(), AT_REMOVEDIR);
    }
}

void CheckRecoverySpace(const QString& file, const QStringList& logs, const QString& folder,
                        const FileIdentities& openDatabase)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return;
    const qint64 block = std::max<qint64>(disk.f_frsize, 512);
    auto dataOf = [block, &openDatabase](const QString& path) -> qint64 {
        const Fd fd(OpenRegularDescriptor(path, openDatabase));
        struct stat st;
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0)
            return 0;
        return dataBytes(fd.fd, st.st_size, block);
    };
    // The logs twice: copied, then played into the copy's pages, holes
    // perhaps among them; a write-ahead log needs its shared memory too.
    qint64 needed = dataOf(file);
    for (const QString& log : logs) {
        const qint64 data = dataOf(log);
        needed += 2 * data;
        if (log.endsWith("-wal"))
            needed += (data / (4096 * 536) + 1) * 32768;
    }
    const quint64 available = quint64(disk.f_bavail) * quint64(disk.f_frsize);
    if (quint64(needed) > available)
        throw RecoveryNoSpace(needed, qint64(available), folder);
}

void CopyKeepingHoles(const QString& from, const QString& to, const FileIdentities& openDatabase)
{
    QString error;
    const Fd in(OpenRegularDescriptor(from, openDatabase, &error));
    if (in.fd < 0)
        throw QevError(75, error);
    struct stat st;
    if (::fstat(in.fd, &st) != 0)
        fail(errno);
    const Fd out(::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0)
        fail(errno);
    copyData(in.fd, st, out.fd);
}

QString RecoveredName(const QString& chosen, int n)
{
    const QFileInfo given(chosen);
    const QString dotSuffix = given.suffix().isEmpty() ? QString() : "." + given.suffix();
    const QString recovered = n == 1 ? QString(kRecovered) : QString(" (recovered %1)").arg(n);
    return QDir(given.absolutePath()).filePath(given.completeBaseName() + recovered + dotSuffix);
}

void CheckRecoveredNameLength(const QString& name)
{
    const SqlitePathLength path = SqlitePathOf(name);
    if (path.tooLong())
        throw RecoveryPathTooLong(path.path, path.length, path.limit);
}

bool PlaceUnderNewName(int fromDir, const char* from, int toDir, const char* to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        fail(errno);
    // A file system without it (exFAT and FAT have no hard links either):
    // the name is taken by a file made where no file is, and the copy
    // written into it.
    const Fd in(::openat(fromDir, from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0)
        fail(errno);
    const Fd out(::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0 && errno == EEXIST)
        return false;
    if (out.fd < 0)
        fail(errno);
    try {
        copyData(in.fd, st, out.fd);
        if (::fsync(out.fd) != 0)
            fail(errno);
    } catch (...) {
        // Half a copy goes, as long as the name still leads to it.
        struct stat made, there;
        if (::fstat(out.fd, &made) == 0 && ::fstatat(toDir, to, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(made, there))
            ::unlinkat(toDir, to, 0);
        throw;
    }
    return true;
}
