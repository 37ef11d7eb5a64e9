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
    // `folder` exists; its path and its real path (links resolved) count.
    explicit ConfinedVfs(const QString& folder);
    ~ConfinedVfs();
    ConfinedVfs(const ConfinedVfs&) = delete;
    ConfinedVfs& operator=(const ConfinedVfs&) = delete;
    QString name() const;

private:
    std::unique_ptr<ConfinedVfsState> d;
};
