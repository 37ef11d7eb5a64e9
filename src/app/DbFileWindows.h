#pragma once
#include "core/DbFiles.h"
#include "platform/PathBox.h"

#include <QDialog>

class QevError;

// The layout both database-file windows share: a label, a read-only file
// box filled by a browse button, and Save/Cancel.
class DbFileWindow : public QDialog {
    Q_OBJECT
public:
    PathBox* txtFileName;

    virtual void Command1_Click() = 0;
    virtual void cmdSave_Click() = 0;

protected:
    DbFileWindow(const char* name, int captionMsg, int labelMsg, int saveMsg, QWidget* parent);
    // Shows message 111267 when no file is chosen; true when one is.
    bool haveFileName();
};

// Switches the program to another database file.
class frmSelectDb : public DbFileWindow {
    Q_OBJECT
public:
    explicit frmSelectDb(QWidget* parent = nullptr);
    void Command1_Click() override;
    void cmdSave_Click() override;

private:
    void refused(const QString& path, const QevError& e);
    // Switches to a recovered copy of `path`, the file and its logs as the
    // refusal that made the offer judged them; true when it did.
    bool recover(const QString& path, const DatabaseRefused& offer);
};

// Copies the open database file.
class frmBackupDb : public DbFileWindow {
    Q_OBJECT
public:
    explicit frmBackupDb(QWidget* parent = nullptr);
    void Command1_Click() override;
    void cmdSave_Click() override;
};
