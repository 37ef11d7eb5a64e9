#pragma once
// The private folder a recovered copy is made in, beside the chosen file,
// and the copy of a file into it: holes kept, the free space checked first;
// the copy's name beside the chosen file, and the naming that replaces
// nothing, which exports take their names by too.
#include "core/Errors.h"
#include "core/PrivateFolder.h"
#include "core/RegularFile.h"

#include <QString>
#include <QStringList>

// A recovered copy that cannot fit on the disk of `folder`: refused before
// anything is written.
class RecoveryNoSpace : public NoSpaceError {
public:
    RecoveryNoSpace(qint64 needed, qint64 available, const QString& folder)
        : NoSpaceError("The recovered copy", needed, available, folder)
    {
    }
};

// A recovered copy SQLite would not open: on its way it comes to `path`
// (links resolved), longer than `limit` bytes.
class RecoveryPathTooLong : public QevError {
public:
    RecoveryPathTooLong(const QString& path, qint64 length, int limit)
        : QevError(75, QString("The recovered copy's path %1 has %2 bytes; SQLite takes at most %3.")
                           .arg(path)
                           .arg(length)
                           .arg(limit)),
          path(path),
          length(length),
          limit(limit)
    {
    }
    QString path;
    qint64 length;
    int limit;
};

// The private folder of a recovered copy (see PrivateFolder), beside the
// chosen file.
class RecoveryFolder : public PrivateFolder {
public:
    using PrivateFolder::PrivateFolder;
    // Where the copy is made, reached through the folder's descriptor: a
    // folder another account put under the folder's name is never reached,
    // and the path is short enough for SQLite wherever the folder lies.
    // Throws NoDescriptorPath without /proc.
    QString copyPath() const;
    // The copy's name in the folder.
    static const char* copyName();
};

// Removes, with what they hold, the private folders in `parent` whose maker
// has gone (no lock on them): named as a recovery names them (or as earlier
// versions did) and holding nothing but the files a recovery makes there.
// A folder whose maker still works, a link, a folder holding anything else,
// and anything on another file system are left alone; nothing outside such
// a folder is ever removed.
void RemoveAbandonedRecoveryFolders(const QString& parent);

// Refuses (RecoveryNoSpace) a copy of `file` and its `logs` that the disk of
// `folder` cannot take: their data (holes left out), and room for SQLite
// to play the logs into the copy. None of `openDatabase` is opened.
void CheckRecoverySpace(const QString& file, const QStringList& logs, const QString& folder,
                        const FileIdentities& openDatabase);

// Copies the regular file `from` to the new file `to`, its holes kept as
// holes and its permission bits as they are, but that the owner may read
// and write it. Never opens a pipe, a device or one of `openDatabase`.
// Throws QevError with the system's reason ("No space left on device").
void CopyKeepingHoles(const QString& from, const QString& to, const FileIdentities& openDatabase);

// The n-th name for a recovered copy of `chosen`, beside it: "shop
// (recovered).db", then "shop (recovered 2).db" ...
QString RecoveredName(const QString& chosen, int n);

// Refuses (RecoveryPathTooLong) a recovered copy at `name` that SQLite
// would not open: a path it builds on its way there (SqlitePathOf) longer
// than it takes.
void CheckRecoveredNameLength(const QString& name);

// Puts the finished copy `from`, in the folder open as `fromDir`, under the
// new name `to` in the folder open as `toDir`, never replacing a file there:
// false, and nothing changed, when `to` is taken. The folders are reached by
// their descriptors, whatever their names by now. Where the file system
// cannot rename without replacing (exFAT and FAT through their FUSE
// drivers, network shares) a new file is made under the name and the copy
// written into it. Throws QevError with the system's reason.
bool PlaceUnderNewName(int fromDir, const char* from, int toDir, const char* to);
