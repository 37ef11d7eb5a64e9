#include "core/SqlitePath.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <deque>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As SQLite 3.40 builds it (unixFullPathname): the links it follows before it
// gives up, and the longest link target it reads.
constexpr int kMostLinks = 200;
constexpr int kLinkTarget = 4096;

// The elements of `path` still to go, before those in `pending`.
void prepend(std::deque<QByteArray>& pending, const QByteArray& path)
{
    const QList<QByteArray> elements = path.split('/');
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->isEmpty() && *it != ".")
            pending.push_front(*it);
    }
}

} // namespace

SqlitePathLength SqlitePathOf(const QString& path)
{
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // The VFS's buffer: one byte more than its longest path, for the zero.
    const int buffer = (vfs ? vfs->mxPathname : 512) + 1;
    const int onTheWay = buffer - 2;
    const int whole = buffer - 1 - int(std::strlen("-journal"));
    QByteArray given = QFile::encodeName(path);
    if (!given.startsWith('/'))
        given = QFile::encodeName(QDir::currentPath()) + '/' + given;
    std::deque<QByteArray> pending;
    prepend(pending, given);
    QByteArray built;
    int links = 0;
    SqlitePathLength out;
    const auto stop = [&](const QByteArray& at, int limit) {
        out.path = QFile::decodeName(at);
        out.length = at.size();
        out.limit = limit;
        return out;
    };
    while (!pending.empty()) {
        const QByteArray element = pending.front();
        pending.pop_front();
        if (element == "..") {
            // Above the root SQLite gives up, where the kernel stays there.
            if (built.size() <= 1)
                return stop(built, onTheWay);
            built.truncate(built.lastIndexOf('/'));
            continue;
        }
        // The path with this element must fit the buffer. Past it with the
        // file's own name, it is the file's whole path that is too long, and
        // said so.
        if (built.size() + 1 + element.size() > onTheWay) {
            const QByteArray at = built + '/' + element;
            struct stat st;
            const bool last = pending.empty() && !(::lstat(at.constData(), &st) == 0 && S_ISLNK(st.st_mode));
            return stop(at, last ? whole : onTheWay);
        }
        built += '/' + element;
        struct stat st;
        if (::lstat(built.constData(), &st) != 0) {
            // A name not there yet is taken as it is.
            if (errno != ENOENT)
                return stop(built, onTheWay);
            continue;
        }
        if (!S_ISLNK(st.st_mode))
            continue;
        char target[kLinkTarget];
        const ssize_t got = ::readlink(built.constData(), target, sizeof target);
        if (links++ > kMostLinks || got <= 0 || got >= ssize_t(sizeof target))
            return stop(built, onTheWay);
        const QByteArray to(target, int(got));
        if (to.startsWith('/'))
            built.clear();
        else
            built.chop(element.size() + 1);
        prepend(pending, to);
    }
    // The file's journal is named after its whole path.
    return stop(built, whole);
}
