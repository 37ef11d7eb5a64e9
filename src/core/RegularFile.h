#pragma once
#include <QString>

class QFile;

// Opens `path` read-only when it is a regular file (after links) and returns
// the descriptor, never blocking: a named pipe, a device or a folder would
// block the open or read as something else. The open database and its
// companions are refused too: only SQLite may open them, as closing any
// other descriptor of them drops SQLite's locks. -1 with the reason in
// `error` otherwise.
int OpenRegularDescriptor(const QString& path, QString* error = nullptr);

// The same as a QFile, for reading.
bool OpenRegularFile(QFile& file, const QString& path, QString* error);
