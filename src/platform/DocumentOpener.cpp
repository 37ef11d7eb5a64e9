#include "platform/DocumentOpener.h"

#include "core/Errors.h"
#include "core/Messages.h"
#include "core/MsgIds.h"
#include "core/PrivateFolder.h"
#include "core/RecoveryCopy.h"
#include "core/Regional.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {
// The file `write` makes in the private folder.
const char kMadeName[] = "c";
} // namespace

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

QString ExportFileName(const QString& baseName, const QString& suffix, const QDateTime& at, int n)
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
    return base + "_" + at.toString("yyyyMMdd_HHmmss") + (n > 1 ? "_" + QString::number(n) : QString()) + ext;
}

QString WriteExportFile(const QString& baseName, const QString& suffix,
                        const std::function<void(const QString& path)>& write)
{
    const QString folder = ExportFolder();
    if (folder.isEmpty())
        throw QevError(76, AppMessage(MSG_NO_DOCUMENTS_FOLDER));
    if (!QDir().mkpath(folder))
        throw QevError(76, "Cannot create the folder " + ShownPath(folder, CatalogueLanguage()));
    const QDateTime at = QDateTime::currentDateTime();
    std::unique_ptr<PrivateFolder> work;
    try {
        work = std::make_unique<PrivateFolder>(folder);
    } catch (const QevError& e) {
        throw QevError(75,
                       "Cannot create a file in " + ShownPath(folder, CatalogueLanguage()) + ": " + e.description());
    }
    // Written where no one else reaches, whatever the folder's name by then;
    // what fails goes with the folder.
    const QString made = work->descriptorPath() + '/' + kMadeName;
    try {
        write(made);
    } catch (const QevError& e) {
        // The private path means nothing to the user: the file is named as
        // it would have been.
        QString text = e.description();
        const QString named = QDir(folder).absoluteFilePath(ExportFileName(baseName, suffix, at, 1));
        throw QevError(e.number(), text.replace(made, named));
    }
    constexpr int kNames = 1000;
    for (int n = 1; n <= kNames; ++n) {
        const QString name = ExportFileName(baseName, suffix, at, n);
        if (PlaceUnderNewName(work->fd(), kMadeName, work->parentFd(), QFile::encodeName(name).constData()))
            return QDir(folder).absoluteFilePath(name);
    }
    // The names read left to right, as the folder does.
    throw QevError(75, GetMessage(MSG_EXPORT_NAMES_TAKEN)
                           .arg(ShownPath(folder, CatalogueLanguage()),
                                LeftToRightRun(ExportFileName(baseName, suffix, at, 1)),
                                LeftToRightRun(ExportFileName(baseName, suffix, at, kNames))));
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
