#include "platform/FileDialog.h"

#include "platform/DocumentOpener.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>

namespace FileDialog {
namespace {

Responder& responder()
{
    static Responder r;
    return r;
}

// Looks only at what the directory entry says (name, kind, link). The
// dialog's model asks from a thread of its own, so the icons are made once,
// up front, on the window thread.
class NameOnlyProvider : public QAbstractFileIconProvider {
public:
    NameOnlyProvider()
    {
        QStyle* style = QApplication::style();
        mFolder = style->standardIcon(QStyle::SP_DirIcon);
        mFolderLink = style->standardIcon(QStyle::SP_DirLinkIcon);
        mFile = style->standardIcon(QStyle::SP_FileIcon);
        mFileLink = style->standardIcon(QStyle::SP_FileLinkIcon);
        mDrive = style->standardIcon(QStyle::SP_DriveHDIcon);
        mComputer = style->standardIcon(QStyle::SP_ComputerIcon);
        mDesktop = style->standardIcon(QStyle::SP_DesktopIcon);
        mTrash = style->standardIcon(QStyle::SP_TrashIcon);
        mNetwork = style->standardIcon(QStyle::SP_DriveNetIcon);
        setOptions(DontUseCustomDirectoryIcons);
    }

    QIcon icon(IconType type) const override
    {
        switch (type) {
        case Computer:
            return mComputer;
        case Desktop:
            return mDesktop;
        case Trashcan:
            return mTrash;
        case Network:
            return mNetwork;
        case Drive:
            return mDrive;
        case Folder:
            return mFolder;
        case File:
            break;
        }
        return mFile;
    }

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return mDrive;
        if (info.isDir())
            return info.isSymLink() ? mFolderLink : mFolder;
        return info.isSymLink() ? mFileLink : mFile;
    }

    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QCoreApplication::translate("QAbstractFileIconProvider", "Drive");
        if (info.isDir())
            return QCoreApplication::translate("QAbstractFileIconProvider", "Folder");
        if (info.suffix().isEmpty())
            return QCoreApplication::translate("QAbstractFileIconProvider", "File");
        return QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(info.suffix());
    }

private:
    QIcon mFolder, mFolderLink, mFile, mFileLink, mDrive, mComputer, mDesktop, mTrash, mNetwork;
};

QString run(QWidget* parent, FileDialogRequest::Kind kind, const QString& title, const QString& filter,
            const QString& folder)
{
    const QString start = folder.isEmpty() ? DocumentsFolder() : folder;
    if (responder())
        return responder()({kind, title, filter, start});
    QFileDialog dialog(parent, title, start, filter);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    // Qt's own dialog: a desktop's native one guesses types from file
    // contents in this process, where no provider can stop it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(NameOnlyIconProvider());
    if (kind == FileDialogRequest::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly);
    } else {
        // Asks before it overwrites an existing file.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter, const QString& folder)
{
    return run(parent, FileDialogRequest::Open, title, filter, folder);
}

QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter, const QString& folder)
{
    return run(parent, FileDialogRequest::Save, title, filter, folder);
}

QString DocumentsFolder()
{
    const QString folder = ExportFolder();
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QAbstractFileIconProvider* NameOnlyIconProvider()
{
    static NameOnlyProvider provider;
    return &provider;
}

void SetResponder(Responder r)
{
    responder() = std::move(r);
}

} // namespace FileDialog
