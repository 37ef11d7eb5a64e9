#pragma once
// The path SQLite's unix VFS makes of one it is handed, made as it makes it:
// whether SQLite will open a database file there, told before anything is
// offered or made.
#include <QString>

// A path SQLite builds on its way to a database file, and the most bytes it
// takes there.
struct SqlitePathLength {
    QString path;  // as SQLite has it at that point, links resolved so far
    qint64 length = 0;
    int limit = 0;
    bool tooLong() const { return length > limit; }
};

// What SQLite makes of `path` (a relative one after the working folder) as
// it opens a database file there. It goes element by element: "." is left
// out, ".." takes the last element off, and each link met is replaced by
// its target at once. Each path it builds on the way must fit its buffer
// (at most 511 bytes), and the file's whole path must leave room for
// "-journal" in it (at most 504). Returns the first path past its limit, else
// the whole path; where SQLite gives up for another reason (".." above the
// root, a link it cannot read) what it built so far, within its limit.
// Opens nothing.
SqlitePathLength SqlitePathOf(const QString& path);
