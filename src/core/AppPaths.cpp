/*
 * Keeps one process-wide folder override; while it is empty, paths fall back to the executable's
 * folder.
 */
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& dirSlot()
{
    static QString dir;
    return dir;
}
} // namespace

QString ProgramDir()
{
    if (dirSlot().isEmpty())
        return QCoreApplication::applicationDirPath();
    return dirSlot();
}

void SetProgramDir(const QString& dir)
{
    dirSlot() = dir;
}

QString ProgramFile(const QString& name)
{
    // An absolute name comes back unchanged.
    return QDir(ProgramDir()).filePath(name);
}
