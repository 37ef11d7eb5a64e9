// The private folder: made where others may write, checked to be its
// maker's, locked, reached by its descriptor, and removed wherever it went.
#include "core/PrivateFolder.h"

#include "core/Messages.h"
#include "core/MsgIds.h"
#include "core/Regional.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(int error)
{
    throw QevError(75, QString::fromLocal8Bit(std::strerror(error)));
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes what the folder open as `dir` holds, never following a link and
// never entering another file system.
void removeContents(int dir, dev_t dev, int depth = 0)
{
    for (const std::string& name : NamesInFolder(dir)) {
        struct stat st;
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            ::unlinkat(dir, name.c_str(), 0);
            continue;
        }
        if (st.st_dev != dev || depth > 16)
            continue;
        const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened;
        if (sub >= 0 && ::fstat(sub, &opened) == 0 && sameFile(st, opened)) {
            removeContents(sub, dev, depth + 1);
            ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
        }
        if (sub >= 0)
            ::close(sub);
    }
}

// A file system that shows every file with the owner and bits of its
// mount, whatever was asked (FAT, exFAT and NTFS, through the kernel or
// FUSE; network shares): a folder made there cannot be told from another
// account's by them, and no one can keep others out of it by them.
bool ownersOfTheMount(int fd)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4d44UL:      // FAT
    case 0x2011BAB0UL:  // exFAT
    case 0x5346544eUL:  // NTFS
    case 0x7366746eUL:  // NTFS (ntfs3)
    case 0x65735546UL:  // FUSE
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x517BUL:      // SMB
        return true;
    default:
        return false;
    }
}

std::string randomName()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = kPrivateFolderPrefix;
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))];
    return name;
}

} // namespace

NoDescriptorPath::NoDescriptorPath(const QString& folder)
    : QevError(75, GetMessage(MSG_NO_PROC_FOR_PRIVATE_FOLDER).arg(ShownPath(folder, CatalogueLanguage()))),
      folder(folder)
{
}

PrivateFolder::PrivateFolder(const QString& parent)
    : mParent(parent)
{
    mParentFd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mParentFd < 0)
        fail(errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = randomName();
        if (::mkdirat(mParentFd, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            ::close(mParentFd);
            fail(error);
        }
        // Another account may have put a folder of its own under the name
        // since, and a cleaner may be removing this one: the folder counts
        // as made once it is locked, alive and is its maker's, whatever its
        // name by then.
        const int fd = ::openat(mParentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR || errno == EACCES)
                continue;
            const int error = errno;
            ::unlinkat(mParentFd, name.c_str(), AT_REMOVEDIR);
            ::close(mParentFd);
            fail(error);
        }
        // A file system without these locks gets the folder unlocked: no
        // cleaner there can tell an abandoned folder, so none is removed.
        struct stat st;
        if ((::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) || ::fstat(fd, &st) != 0 ||
            st.st_nlink == 0 ||
            ((st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) && !ownersOfTheMount(fd))) {
            ::close(fd);
            continue;
        }
        mName = name;
        mFd = fd;
        return;
    }
    ::close(mParentFd);
    fail(EAGAIN);
}

PrivateFolder::~PrivateFolder()
{
    struct stat st, there;
    if (::fstat(mFd, &st) == 0) {
        removeContents(mFd, st.st_dev);
        // A folder can only be renamed within its folder by another account,
        // which may not write it: it is there under one name or another.
        if (::fstatat(mParentFd, mName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, there)) {
            ::unlinkat(mParentFd, mName.c_str(), AT_REMOVEDIR);
        } else {
            for (const std::string& name : NamesInFolder(mParentFd)) {
                if (::fstatat(mParentFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, there)) {
                    ::unlinkat(mParentFd, name.c_str(), AT_REMOVEDIR);
                    break;
                }
            }
        }
    }
    ::close(mFd);
    ::close(mParentFd);
}

QString PrivateFolder::path() const
{
    return mParent + '/' + QFile::decodeName(QByteArray::fromStdString(mName));
}

QString PrivateFolder::descriptorPath() const
{
    const QString path = QString("/proc/self/fd/%1").arg(mFd);
    struct stat st, there;
    if (::fstat(mFd, &st) != 0 || ::stat(QFile::encodeName(path).constData(), &there) != 0 || !sameFile(st, there))
        throw NoDescriptorPath(mParent);
    return path;
}

std::vector<std::string> NamesInFolder(int dir, const char* prefix)
{
    std::vector<std::string> names;
    const int listFd = ::dup(dir);
    DIR* list = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!list) {
        if (listFd >= 0)
            ::close(listFd);
        return names;
    }
    // A descriptor duplicated shares its position: listed from the start.
    ::rewinddir(list);
    const size_t length = std::strlen(prefix);
    while (const dirent* e = ::readdir(list)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
            std::strncmp(e->d_name, prefix, length) == 0)
            names.emplace_back(e->d_name);
    }
    ::closedir(list);
    return names;
}
