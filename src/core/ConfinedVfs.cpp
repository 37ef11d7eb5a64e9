/*
 * Builds a SQLite file system that checks file names against a list of folder prefixes and hands
 * what passes to the default one. The constructor fills a sqlite3_vfs with the functions here and
 * points pAppData at the shared state, which the callbacks get back through stateOf. The inner
 * system fills in the file object at open, so later reads, writes and locks go to it directly, and
 * names are checked only at open, delete, access and path resolution. Connections using it must be
 * closed before the object is destroyed.
 */
#include "core/ConfinedVfs.h"

#include "core/Errors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <deque>
#include <sqlite3.h>

// SQLite holds raw pointers to vfs, name and the temporary names, so the struct must stay at one
// address while registered. The inner system is borrowed, not owned.
struct ConfinedVfsState {
    sqlite3_vfs vfs{};
    sqlite3_vfs* inner = nullptr;
    QByteArray name;
    QList<QByteArray> folders;  // each ends in '/'
    bool asGiven = false;
    // Names given to SQLite's temporary files, which it keeps while they are open.
    std::deque<QByteArray> tempNames;
};

namespace {

ConfinedVfsState& stateOf(sqlite3_vfs* vfs)
{
    return *static_cast<ConfinedVfsState*>(vfs->pAppData);
}

// An absolute path below the folder, with no way up and out again. A super-
// journal's name comes from the log as written, relative ones included.
bool inside(const ConfinedVfsState& s, const char* path)
{
    if (!path)
        return false;
    const QByteArray p(path);
    if (!p.startsWith('/'))
        return false;
    for (const QByteArray& part : p.split('/')) {
        if (part == "..")
            return false;
    }
    for (const QByteArray& folder : s.folders) {
        // The folder's ending '/' keeps /data2/x from passing as a file of /data, and the size
        // test leaves out the folder itself.
        if (p.size() > folder.size() && p.startsWith(folder))
            return true;
    }
    return false;
}

int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    ConfinedVfsState& s = stateOf(vfs);
    // SQLite closes a file only if its pMethods is set, so null tells it that a refused open left
    // nothing to close.
    file->pMethods = nullptr;
    // A deque does not move its elements when one is added at the end, so names handed out earlier
    // stay valid. In /data/ the first is /data/.temp-0.
    if (!name) {
        // A temporary file too lives in the folder, gone once closed.
        s.tempNames.push_back(s.folders.first() + kConfinedTempPrefix +
                              QByteArray::number(qulonglong(s.tempNames.size())));
        s.tempNames.back().append('\0');  // the double zero SQLite ends a file name with
        name = s.tempNames.back().constData();
        flags |= SQLITE_OPEN_DELETEONCLOSE;
    } else if (!inside(s, name)) {
        return SQLITE_CANTOPEN;
    }
    return s.inner->xOpen(s.inner, name, file, flags, outFlags);
}

int xDelete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    ConfinedVfsState& s = stateOf(vfs);
    if (!inside(s, name))
        return SQLITE_IOERR_DELETE;
    return s.inner->xDelete(s.inner, name, syncDir);
}

int xAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    ConfinedVfsState& s = stateOf(vfs);
    // Reported as absent and not as an error, so SQLite goes on as if there were no such file.
    if (!inside(s, name)) {
        *result = 0;
        return SQLITE_OK;
    }
    return s.inner->xAccess(s.inner, name, flags, result);
}

int xFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    ConfinedVfsState& s = stateOf(vfs);
    if (s.asGiven) {
        // The size counts the ending zero, so a name of exactly that many bytes does not fit.
        if (!inside(s, name) || qstrlen(name) >= uint(size))
            return SQLITE_CANTOPEN;
        qstrcpy(out, name);
        return SQLITE_OK;
    }
    const int rc = s.inner->xFullPathname(s.inner, name, size, out);
    // Checked after resolving, because a link inside the folder can lead out of it.
    // SQLITE_OK_SYMLINK is a success too and needs the same check.
    if ((rc == SQLITE_OK || rc == SQLITE_OK_SYMLINK) && !inside(s, out))
        return SQLITE_CANTOPEN;
    return rc;
}

// No extension is loaded through it.
void* xDlOpen(sqlite3_vfs*, const char*)
{
    return nullptr;
}

void xDlError(sqlite3_vfs*, int size, char* out)
{
    if (size > 0)
        sqlite3_snprintf(size, out, "no extensions");
}

void (*xDlSym(sqlite3_vfs*, void*, const char*))(void)
{
    return nullptr;
}

void xDlClose(sqlite3_vfs*, void*) {}

int xRandomness(sqlite3_vfs* vfs, int size, char* out)
{
    sqlite3_vfs* inner = stateOf(vfs).inner;
    return inner->xRandomness(inner, size, out);
}

int xSleep(sqlite3_vfs* vfs, int micro)
{
    sqlite3_vfs* inner = stateOf(vfs).inner;
    return inner->xSleep(inner, micro);
}

int xCurrentTime(sqlite3_vfs* vfs, double* now)
{
    sqlite3_vfs* inner = stateOf(vfs).inner;
    return inner->xCurrentTime(inner, now);
}

int xGetLastError(sqlite3_vfs* vfs, int size, char* out)
{
    sqlite3_vfs* inner = stateOf(vfs).inner;
    return inner->xGetLastError ? inner->xGetLastError(inner, size, out) : 0;
}

int xCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    sqlite3_vfs* inner = stateOf(vfs).inner;
    // The member exists only from version 2 of the structure on; before that the time comes as
    // days in a double.
    if (inner->iVersion >= 2 && inner->xCurrentTimeInt64)
        return inner->xCurrentTimeInt64(inner, now);
    // Days become milliseconds: 2440587.5 days give 210866760000000.
    double days = 0;
    const int rc = inner->xCurrentTime(inner, &days);
    *now = sqlite3_int64(days * 86400000.0);
    return rc;
}

} // namespace

ConfinedVfs::ConfinedVfs(const QString& folder, Paths paths)
    : d(new ConfinedVfsState)
{
    d->inner = sqlite3_vfs_find(nullptr);
    if (!d->inner)
        throw QevError(-1, "SQLite has no file system to build on.");
    // A fresh name for each object lets several be registered at once without one hiding another.
    d->name = "qev-confined-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const QString given = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    d->folders << QFile::encodeName(given) + '/';
    d->asGiven = paths == AsGiven;
    // The inner system may return a path with its links resolved, so a folder reached through a
    // link needs its real path in the list as well.
    const QString real = d->asGiven ? QString() : QFileInfo(folder).canonicalFilePath();
    if (!real.isEmpty() && real != given)
        d->folders << QFile::encodeName(real) + '/';
    sqlite3_vfs& v = d->vfs;
    v.iVersion = 2;
    // The inner xOpen builds its own file object in the memory SQLite provides, so the size must
    // be the inner one's.
    v.szOsFile = d->inner->szOsFile;
    v.mxPathname = d->inner->mxPathname;
    v.zName = d->name.constData();
    v.pAppData = d.get();
    v.xOpen = xOpen;
    v.xDelete = xDelete;
    v.xAccess = xAccess;
    v.xFullPathname = xFullPathname;
    v.xDlOpen = xDlOpen;
    v.xDlError = xDlError;
    v.xDlSym = xDlSym;
    v.xDlClose = xDlClose;
    v.xRandomness = xRandomness;
    v.xSleep = xSleep;
    v.xCurrentTime = xCurrentTime;
    v.xGetLastError = xGetLastError;
    v.xCurrentTimeInt64 = xCurrentTimeInt64;
    const int rc = sqlite3_vfs_register(&v, 0);
    if (rc != SQLITE_OK)
        throw QevError(-1, QString::fromUtf8(sqlite3_errstr(rc)));
}

ConfinedVfs::~ConfinedVfs()
{
    sqlite3_vfs_unregister(&d->vfs);
}

QString ConfinedVfs::name() const
{
    return QString::fromLatin1(d->name);
}
