#pragma once
#include <QPair>
#include <QString>
#include <QVector>

class QFile;

// Files known by what they are on disk (device and inode), whatever name
// leads to them.
class FileIdentities {
public:
    void add(quint64 device, quint64 inode) { mIds.append({device, inode}); }
    bool contains(quint64 device, quint64 inode) const { return mIds.contains({device, inode}); }

private:
    QVector<QPair<quint64, quint64>> mIds;
};

// Opens `path` read-only when it is a regular file (after links) and none of
// `openDatabase` (the open database's files), and returns the descriptor,
// never blocking: a named pipe, a device or a folder would block the open or
// read as something else, and closing a descriptor of the open database
// would drop SQLite's locks on it. What the name leads to is looked at
// without opening it for reading and then opened as the very file looked
// at, so a link re-pointed meanwhile reaches nothing else. -1 with the
// reason in `error` otherwise; `withoutProc` tells when the reason is that
// /proc is not there to open the file through, so that no file can be
// opened this way.
int OpenRegularDescriptor(const QString& path, const FileIdentities& openDatabase, QString* error = nullptr,
                          bool* withoutProc = nullptr);

// The same as a QFile, for reading.
bool OpenRegularFile(QFile& file, const QString& path, const FileIdentities& openDatabase, QString* error);
