#pragma once
#include <QString>

class QFile;

// Opens `path` for reading only when it is a regular file (after links):
// a named pipe, a device or a folder would block the open or read as
// something else. The open database and its companions are refused too:
// only SQLite may open them. False with the reason in `error` otherwise.
bool OpenRegularFile(QFile& file, const QString& path, QString* error);
