/*
 * Lets the user pick a database file, then either switches the program to it or writes a backup to
 * it. A shared base builds the form and wires its buttons to two virtual handlers: browse puts a
 * path into a read-only box, and save reads it back and acts on it. Both save handlers stop when
 * the box is empty, close the dialog on success, and on failure log the error, tell the user and
 * leave the dialog open for another try. Selecting has one extra route: a file refused as a
 * leftover can be opened through a recovered copy.
 */
#include "app/DbFileWindows.h"

#include "core/DbFiles.h"
#include "core/DbUpgrade.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MsgIds.h"
#include "core/PrivateFolder.h"
#include "platform/FileDialog.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "platform/PathBox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
const char* const kDbFilter = "Database (*.db)";

// Database files are looked for beside the open one.
QString databaseFolder()
{
    // absolutePath leaves out the file name: with gDbPath "/shop/qev.db" the dialogs start in
    // "/shop".
    return QFileInfo(gDbPath).absolutePath();
}
} // namespace

DbFileWindow::DbFileWindow(const char* name, int captionMsg, int labelMsg, int saveMsg, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(GetMessage(captionMsg));
    auto* label = new QLabel(GetMessage(labelMsg), this);
    label->setObjectName("Label1");
    txtFileName = new PathBox(this);
    txtFileName->setObjectName("txtFileName");
    txtFileName->setReadOnly(true);
    txtFileName->setMinimumWidth(320);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("Command1");
    auto* save = new QPushButton(GetMessage(saveMsg), this);
    save->setObjectName("cmdSave");
    save->setDefault(true);
    auto* cancel = new QPushButton(GetMessage(MSG_CANCEL), this);
    cancel->setObjectName("cmdCancel");
    // The handlers are pure virtual here, so they are reached through lambdas that run on a click,
    // when the derived object is complete. Calling them from this constructor would not reach the
    // derived versions.
    connect(browse, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(save, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0, 1, 3);
    grid->addWidget(txtFileName, 1, 0, 1, 2);
    grid->addWidget(browse, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    SetFormFont(this);
}

bool DbFileWindow::haveFileName()
{
    if (!txtFileName->path().isEmpty())
        return true;
    MsgBox::Info(this, GetMessage(111267), GetMessage(MSG_BOX_TITLE));
    return false;
}

frmSelectDb::frmSelectDb(QWidget* parent)
    : DbFileWindow("frmSelectDb", 111303, 111305, 111304, parent)
{
}

void frmSelectDb::Command1_Click()
{
    const QString path = FileDialog::GetOpenFileName(this, GetMessage(111303), kDbFilter, databaseFolder());
    // Empty means the user cancelled; the box keeps the path chosen before.
    if (path.isEmpty())
        return;
    txtFileName->setPath(path);
    if (!QFileInfo(path).isFile())
        MsgBox::Critical(this, GetMessage(MSG_FILE_NOT_FOUND), GetMessage(MSG_BOX_TITLE));
}

void frmSelectDb::cmdSave_Click()
{
    if (!haveFileName())
        return;
    const QString path = txtFileName->path();
    // DatabaseRefused is itself a QevError, so its handler has to stand first; the other way
    // round, the recovery offer would never be reached.
    try {
        SwitchDatabase(path);
    } catch (const DatabaseRefused& e) {
        if (e.why != DatabaseRefused::Leftover) {
            refused(path, e);
            return;
        }
        // A file left in the middle of a change: its log may hold the rest,
        // which a copy can take in without touching either.
        LogError("frmSelectDb_cmdSave_Click", e);
        // The || runs left to right, so recover starts only after a yes, and No is the default
        // button. A no or a failed recovery keeps the dialog open; a recovered copy leaves the
        // handler and goes on to accept() below.
        if (!MsgBox::Ask(this, AppMessage(111464) + "\n" + RefusalReason(path, e) + "\n\n" + RecoveryOffer(path),
                         AppMessage(MSG_ERROR_TITLE), QMessageBox::Warning, QMessageBox::No) ||
            !recover(path, e))
            return;
    } catch (const QevError& e) {
        refused(path, e);
        return;
    }
    accept();
}

void frmSelectDb::refused(const QString& path, const QevError& e)
{
    // Callers leave the logging to this method, so one refusal gives one log entry.
    LogError("frmSelectDb_cmdSave_Click", e);
    // What happened, then why, naming the file.
    int what = 111464;
    // The error comes by reference and keeps its real type, which the casts test. A kind that
    // matches neither keeps the general message 111464.
    if (dynamic_cast<const db::NewerFileError*>(&e))
        what = MSG_DATABASE_NEWER;
    else if (dynamic_cast<const db::UpgradeError*>(&e))
        what = MSG_DATABASE_UPGRADE_FAILED;
    MsgBox::Critical(this, AppMessage(what) + "\n" + RefusalReason(path, e), AppMessage(MSG_ERROR_TITLE));
}

bool frmSelectDb::recover(const QString& path, const DatabaseRefused& offer)
{
    QString copy;
    try {
        copy = SwitchToRecoveredCopy(path, offer.stamp, offer.companions);
    } catch (const db::DbError& e) {
        // Database errors are worded like a refusal of the file itself. Other errors get the
        // recovery's own text below, so this handler must stay ahead of the QevError one.
        refused(path, e);
        return false;
    } catch (const QevError& e) {
        LogError("frmSelectDb_recover", e);
        MsgBox::Critical(this, RecoveryFailedReason(path, e), AppMessage(MSG_ERROR_TITLE));
        return false;
    }
    MsgBox::Info(this, RecoveredNotice(copy), GetMessage(MSG_BOX_TITLE));
    return true;
}

frmBackupDb::frmBackupDb(QWidget* parent)
    : DbFileWindow("frmBackupDb", 110052, 111269, MSG_SAVE, parent)
{
}

void frmBackupDb::Command1_Click()
{
    const QString path = FileDialog::GetSaveFileName(this, GetMessage(110052), kDbFilter, databaseFolder());
    if (path.isEmpty())
        return;
    // SQLite deletes or rewrites the open file's journal, -wal and -shm.
    if (IsOpenDatabaseFile(path)) {
        // Returning before setPath leaves the earlier choice in the box, so the open database's
        // own files never get into it from here.
        if (gLang == LANG_SIMPLIFIED)
            MsgBox::Warning(this, QStringLiteral("数据库备份失败 ! 文件正在使用中! 请选择其他文件名!"), QStringLiteral("错误"));
        else
            MsgBox::Warning(this, "Database File Backup Failed ! File Are Use! Please Try Again!", "Error");
        return;
    }
    txtFileName->setPath(path);
}

void frmBackupDb::cmdSave_Click()
{
    if (!haveFileName())
        return;
    try {
        BackupDatabase(txtFileName->path());
    } catch (const QevError& e) {
        LogError("frmBackupDb_cmdSave_Click", e);
        // Lack of space and a missing descriptor path add their reason under the general message;
        // for other errors the detail goes to the log alone.
        QString text = GetMessage(111463);
        if (const auto* space = dynamic_cast<const BackupNoSpace*>(&e))
            text += "\n" + NoSpaceReason(*space);
        else if (dynamic_cast<const NoDescriptorPath*>(&e))
            text += "\n" + e.description();
        MsgBox::Critical(this, text, AppMessage(MSG_ERROR_TITLE));
        return;
    }
    MsgBox::Info(this, GetMessage(111268), GetMessage(MSG_BOX_TITLE));
    accept();
}
