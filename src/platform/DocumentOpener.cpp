#include "platform/DocumentOpener.h"

#include "core/Errors.h"

#include <QDir>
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
