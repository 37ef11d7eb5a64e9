#pragma once
// A folder of the program's own inside a folder that other accounts may
// write (a backup's target folder, the documents folder, beside a chosen
// file): what the program makes there is made in it, out of their reach.
#include "core/Errors.h"

#include <QString>

#include <string>
#include <vector>

// A private folder's name: this and six letters or digits.
constexpr char kPrivateFolderPrefix[] = ".qev-";

// A private folder that cannot be reached through its descriptor: without
// /proc, a library that takes only names would reach it by its name, which
// another account may have given to a folder of its own.
class NoDescriptorPath : public QevError {
public:
    explicit NoDescriptorPath(const QString& folder);
    QString folder;
};

// ".qev-XXXXXX" in `parent`, made owner-only, held open and locked (flock)
// for as long as the object lives, then removed with all it holds, also
// when another account renamed it meanwhile (a folder without the sticky
// bit lets it). A maker that was killed leaves it unlocked, for
// RemoveAbandonedRecoveryFolders. Throws QevError with the system's reason
// when it cannot be made.
class PrivateFolder {
public:
    explicit PrivateFolder(const QString& parent);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    // Its path as it was made. Another account may rename the folder and
    // put one of its own under this path: only what reaches the folder by
    // its descriptor is sure to reach it.
    QString path() const;
    // The folder itself and the folder it was made in.
    int fd() const { return mFd; }
    int parentFd() const { return mParentFd; }
    // A path that reaches the folder through its descriptor ("/proc/self/fd/N"),
    // for what takes only names; never resolve it back to the folder's name.
    // Throws NoDescriptorPath when /proc does not lead to the folder.
    QString descriptorPath() const;

private:
    QString mParent;
    std::string mName;
    int mParentFd = -1;
    int mFd = -1;
};

// The names in the folder open as `dir` that begin with `prefix`, "." and
// ".." left out; none when it cannot be listed.
std::vector<std::string> NamesInFolder(int dir, const char* prefix = "");
