#pragma once
// The private folder a recovered copy is made in, beside the chosen file,
// and the copy of a file into it: holes kept, the free space checked first.
#include "core/Errors.h"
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
// has gone (no lock on them). A folder whose maker still works, a link, and
// anything on another file system are left alone; nothing outside such a
// folder is ever removed.
void RemoveAbandonedRecoveryFolders(const QString& parent);

// Refuses (RecoveryNoSpace) a copy of `file` and its `logs` that the disk of
// `folder` cannot take: their data (holes left out), and room for SQLite
// to play the logs into the copy. None of `openDatabase` is opened.
void CheckRecoverySpace(const QString& file, const QStringList& logs, const QString& folder,
                        const FileIdentities& openDatabase);

// Copies the regular file `from` to the new file `to`, its holes kept as
// holes. Never opens a pipe, a device or one of `openDatabase`. Throws
// QevError with the system's reason ("No space left on device").
void CopyKeepingHoles(const QString& from, const QString& to, const FileIdentities& openDatabase);
