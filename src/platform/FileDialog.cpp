#include "platform/FileDialog.h"

#include "core/Globals.h"
#include "core/Regional.h"
#include "platform/DocumentOpener.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QStyle>
#include <QTreeView>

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

// The file list's sizes and dates ("1.10 KiB", "18 Dec 2026 02:59:47") as
// one left-to-right run each: a right-to-left dialog would put the unit
// before the number and the year before the day. A text in a right-to-left
// language's own form stays as it is.
class ReadableColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    static constexpr int kNameColumn = 0;
    static constexpr int kSizeColumn = 1;
    static constexpr int kTypeColumn = 2;
    static constexpr int kDateColumn = 3;

    QVariant data(const QModelIndex& index, int role) const override
    {
        QVariant value = QIdentityProxyModel::data(index, role);
        if (role == Qt::DisplayRole && (index.column() == kSizeColumn || index.column() == kDateColumn)) {
            const QString text = value.toString();
            if (!text.isEmpty() && !text.isRightToLeft())
                return LeftToRightRun(text);
        }
        return value;
    }
};

// Fits the file list's columns to each folder's listing: when the dialog
// shows and once each folder it shows is listed. Qt sizes them for short
// English texts, and a size or a date cut short loses its digits or reads
// as another number. The names take the room left, so the dates stay in
// view. A press on the headers (a drag, a click that sorts) ends the
// fitting: from then on the user's widths stand.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QFileDialog* dialog, QTreeView* list) : QObject(dialog), mDialog(dialog), mList(list)
    {
        list->installEventFilter(this);
        list->header()->viewport()->installEventFilter(this);
        if (auto* files = dialog->findChild<QFileSystemModel*>()) {
            // Every way into a folder (a double click, Back, Up, the "Look
            // in" box, a typed path) lists it anew, one listed before too.
            connect(files, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
                if (QDir(folder) == mDialog->directory())
                    fit();
            });
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mList && event->type() == QEvent::Show)
            fit();
        else if (watched != mList && event->type() == QEvent::MouseButtonPress)
            mUserSized = true;
        return false;
    }

private:
    void fit()
    {
        if (mUserSized || !mList->isVisible())
            return;
        QHeaderView* header = mList->header();
        int taken = 0;
        for (int column : {ReadableColumns::kSizeColumn, ReadableColumns::kTypeColumn, ReadableColumns::kDateColumn}) {
            mList->resizeColumnToContents(column);
            if (!header->isSectionHidden(column))
                taken += header->sectionSize(column);
        }
        header->resizeSection(ReadableColumns::kNameColumn,
                              qMax(mList->viewport()->width() - taken,
                                   header->sectionSizeHint(ReadableColumns::kNameColumn)));
    }

    QFileDialog* mDialog;
    QTreeView* mList;
    bool mUserSized = false;
};

// The "Look in" box names each folder by its full path: shown here as the
// program's path boxes show a path, or a right-to-left dialog puts the
// leading "/" at the far end. The dialog goes by each entry's address,
// never its text, so only the text changes; Qt writes a plain path again
// whenever it refills an entry, and it is marked again.
void showFoldersAsPaths(QComboBox* lookIn)
{
    QAbstractItemModel* folders = lookIn->model();
    auto mark = [folders](int first, int last) {
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = folders->index(row, 0);
            const QString text = index.data().toString();
            if (QDir::isAbsolutePath(text) && PathOfShown(text) == text) {
                const QString shown = ShownPath(text, gLang);
                if (shown != text)
                    folders->setData(index, shown);
            }
        }
    };
    QObject::connect(folders, &QAbstractItemModel::rowsInserted, lookIn,
                     [mark](const QModelIndex&, int first, int last) { mark(first, last); });
    QObject::connect(folders, &QAbstractItemModel::dataChanged, lookIn,
                     [mark](const QModelIndex& from, const QModelIndex& to) { mark(from.row(), to.row()); });
    mark(0, folders->rowCount() - 1);
}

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
    dialog.setProxyModel(new ReadableColumns(&dialog));
    new ColumnFitter(&dialog, dialog.findChild<QTreeView*>(QStringLiteral("treeView")));
    if (auto* lookIn = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo")))
        showFoldersAsPaths(lookIn);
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
