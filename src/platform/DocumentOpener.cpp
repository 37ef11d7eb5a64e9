#include "platform/DocumentOpener.h"

#include "core/Errors.h"
#include "core/Messages.h"
#include "core/Regional.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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

QString UniqueExportPath(const QString& baseName, const QString& suffix)
{
    // Only characters that are safe in a file name on every desktop; marks
    // stay with their letters (Thai vowels and tones).
    QString base;
    for (const QChar c : baseName) {
        if (c.isLetterOrNumber() || c.isMark() || c == '-' || c == '_')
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

    const QString folder = ExportFolder();
    if (folder.isEmpty())
        throw QevError(76, AppMessage(MSG_NO_DOCUMENTS_FOLDER));
    if (!QDir().mkpath(folder))
        throw QevError(76, "Cannot create the folder " + ShownPath(folder, CatalogueLanguage()));
    const QDir dir(folder);
    const QString stem = base + "_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss");
    // Created here, exclusively, so no existing file or link is ever taken.
    QString error;
    for (int n = 1; n < 1000; ++n) {
        const QString path = dir.absoluteFilePath(stem + (n > 1 ? "_" + QString::number(n) : QString()) + ext);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            error = file.errorString();
            break;
        }
    }
    throw QevError(75, "Cannot create a file in " + ShownPath(folder, CatalogueLanguage())
                           + (error.isEmpty() ? QString() : ": " + error));
}

namespace {
QString& exportFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString ExportFolder()
{
    if (!exportFolder().isEmpty())
        return exportFolder();
    // Without HOME Qt takes the root as home, and a relative HOME lies in
    // whatever folder the program runs in: neither is the user's.
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return {};
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir::isAbsolutePath(folder) ? folder : QString();
}

void SetExportFolder(const QString& folder)
{
    exportFolder() = folder;
}
