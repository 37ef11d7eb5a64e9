#pragma once
// What a rollback journal or a write-ahead log beside a database file holds,
// read from its header and its end as SQLite's pager reads them before it
// plays one into the file.
#include "core/RegularFile.h"

#include <QString>
#include <QtGlobal>

struct LogHeader {
    bool read = false;               // a regular file, read where it mattered
    bool played = false;             // SQLite would play it
    bool namesSuperJournal = false;  // a journal ending in a super-journal's name
    quint32 initialPages = 0;        // journal: the file's size in pages before the change, 0 without a header
    quint32 pageSize = 0;            // journal: the size of the pages its records hold
};

// Reads the log at `path` (`wal`: a write-ahead log, else a rollback journal)
// through a descriptor of its own: a regular file only, never blocking on a
// pipe, never one of `openDatabase`. A journal whose first byte is zero is
// not played, nor a write-ahead log without a valid header. A log that
// cannot be read counts as played.
LogHeader ReadLogHeader(const QString& path, bool wal, const FileIdentities& openDatabase);

// True when playing the journal would make the file bigger than the file and
// the journal's records together can give: each page past the file's end
// must come from a record.
bool ClaimsMorePagesThanItHolds(const LogHeader& journal, qint64 fileSize, qint64 journalSize);
