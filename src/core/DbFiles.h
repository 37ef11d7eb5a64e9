#pragma once
#include <QString>

// Work on whole database files: open the program's own, switch to another,
// back up the open one, empty the data tables. Failures throw QevError.

// Opens `fileName` in the program's folder as the shared connection.
void OpenProgramDatabase(const QString& fileName = "qev.db");

// True when the file is a readable database holding every required table
// (names compared without letter case). Throws when it cannot be read.
bool HasRequiredTables(const QString& path);

// Switches the shared connection to `path`. Refuses (throws) a file that is
// not a database, is damaged or lacks a required table; the open database
// then stays open.
void SwitchDatabase(const QString& path);

// True when `target` names the open database file (same file on disk).
bool IsOpenDatabase(const QString& target);
// Copies the open database to `target` through a temporary file in the
// target's folder, so a failed copy damages neither file. The shared
// connection is reopened in every case.
void BackupDatabase(const QString& target);

// Empties the ten data tables in one transaction.
void InitData();
