#pragma once
// A VFS over SQLite's default one that reaches no path outside one folder:
// it opens, creates, deletes and finds only files inside it. Registered
// while the object lives, never as the default, and named for one
// connection by a `file:` URI's `vfs=`.
#include <QString>

#include <memory>

struct ConfinedVfsState;

// SQLite's temporary files in the folder: this and a number.
constexpr char kConfinedTempPrefix[] = ".temp-";

class ConfinedVfs {
public:
    // Resolved: `folder` exists; its path and its real path (links
    // resolved) count. AsGiven: paths below `folder` go to SQLite as they
    // are, never resolved through its links: a folder reached by its
    // descriptor ("/proc/self/fd/N") is not reached again by its name,
    // which another account may have given to a folder of its own.
    enum Paths { Resolved, AsGiven };
    explicit ConfinedVfs(const QString& folder, Paths paths = Resolved);
    ~ConfinedVfs();
    ConfinedVfs(const ConfinedVfs&) = delete;
    ConfinedVfs& operator=(const ConfinedVfs&) = delete;
    QString name() const;

private:
    std::unique_ptr<ConfinedVfsState> d;
};
