#pragma once
// The private folder a recovered copy is made in, beside the chosen file,
// and the copy of a file into it: holes kept, the free space checked first;
// the name put on the copy beside the chosen file.
#include "core/Errors.h"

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

// A folder ".qev-recover-XXXXXX" in `parent`, locked (flock) by this
// process for as long as the object lives and removed with all it holds
// when it goes. A maker that was killed leaves it unlocked, and
// RemoveAbandonedRecoveryFolders then takes it away. Throws QevError with
// the system's reason when it cannot be made.
class RecoveryFolder {
public:
    explicit RecoveryFolder(const QString& parent);
    ~RecoveryFolder();
    RecoveryFolder(const RecoveryFolder&) = delete;
    RecoveryFolder& operator=(const RecoveryFolder&) = delete;
    QString path() const { return mPath; }
    QString filePath(const QString& name) const { return mPath + '/' + name; }

private:
    QString mPath;
    int mFd = -1;
};

// Removes, with what they hold, the private folders in `parent` whose maker
// has gone (no lock on them): named as a recovery names them and holding
// nothing but the files a recovery makes there.
// A folder whose maker still works, a link, a folder holding anything else,
// and anything on another file system are left alone; nothing outside such
// a folder is ever removed.
void RemoveAbandonedRecoveryFolders(const QString& parent);

// Refuses (RecoveryNoSpace) a copy of `file` and its `logs` that the disk of
// `folder` cannot take: their data (holes left out), and room for SQLite
// to play the logs into the copy.
void CheckRecoverySpace(const QString& file, const QStringList& logs, const QString& folder);

// Copies the regular file `from` to the new file `to`, its holes kept as
// holes and its permission bits as they are, but that the owner may read
// and write it. Never opens a pipe, a device or the open database. Throws
// QevError with the system's reason ("No space left on device").
void CopyKeepingHoles(const QString& from, const QString& to);

// Puts the finished copy `copy` under the new name `name`, never replacing
// a file there: false, and nothing changed, when `name` is taken. Where the
// file system cannot rename without replacing (exFAT and FAT through their
// FUSE drivers, network shares) a new file is made under the name and the
// copy written into it. Throws QevError with the system's reason.
bool PlaceUnderNewName(const QString& copy, const QString& name);
