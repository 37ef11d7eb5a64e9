#include "platform/DocumentOpener.h"

#include "core/Errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace DocumentOpener {
namespace {
Handler& handler()
{
    static Handler h;
    return h;
}
} // namespace

void SetHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace DocumentOpener

bool OpenDocument(const QString& path)
{
    const DocumentOpener::Handler& h = DocumentOpener::handler();
    return h ? h(path) : false;
}

namespace {

QString& exportFolderOverride()
{
    static QString folder;
    return folder;
}

// Only characters that are safe in a file name on every desktop.
QString safeBase(const QString& baseName)
{
    QString base;
    for (const QChar c : baseName) {
        if (c.isLetterOrNumber() || c.isMark() || c == '-' || c == '_')
            base += c;
        else if (!base.endsWith('_'))
            base += '_';
    }
    return base.isEmpty() ? QStringLiteral("export") : base;
}

QString safeSuffix(const QString& suffix)
{
    QString ext;
    for (const QChar c : suffix) {
        if (c.isLetterOrNumber() || c == '.')
            ext += c;
    }
    if (!ext.isEmpty() && !ext.startsWith('.'))
        ext.prepend('.');
    return ext;
}

} // namespace

QString ExportFolder()
{
    QString folder = exportFolderOverride();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

void SetExportFolder(const QString& folder)
{
    exportFolderOverride() = folder;
}

QString NewExportPath(const QString& baseName, const QString& suffix)
{
    const QDir dir(ExportFolder());
    const QString stem = safeBase(baseName) + "_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
    const QString ext = safeSuffix(suffix);
    for (int n = 1; n < 1000; ++n) {
        const QString path = dir.filePath(n == 1 ? stem + ext : stem + "_" + QString::number(n) + ext);
        // Created here, exclusively, so no other file or link is replaced.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return path;
        }
        if (!file.exists())
            throw QevError(75, "Cannot create a file in " + dir.path() + ": " + file.errorString());
    }
    throw QevError(58, "Every name for " + stem + ext + " in " + dir.path() + " is taken.");
}

QString UniqueExportPath(const QString& baseName, const QString& suffix)
{
    // Only characters that are safe in a file name on every desktop.
    QString base;
    for (const QChar c : baseName) {
        if (c.isLetterOrNumber() || c == '-' || c == '_')
            base += c;
        else if (!base.endsWith('_'))
            base += '_';
    }
    if (base.isEmpty())
        base = "export";
    QString ext;
    for (const QChar c : suffix) {
        if (c.isLetterOrNumber() || c == '.')
            ext += c;
    }
    if (!ext.isEmpty() && !ext.startsWith('.'))
        ext.prepend('.');

    // Created here, exclusively, so no other file or link can take the name.
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(base + "_XXXXXX" + ext));
    file.setAutoRemove(false);
    if (!file.open())
        throw QevError(75, "Cannot create a file in " + QDir::tempPath() + ": " + file.errorString());
    const QString path = file.fileName();
    file.close();
    return path;
}
