#pragma once
#include "items/Departments.h"
#include "widgets/BlockListWindow.h"
#include "widgets/RecordEditor.h"

#include "ui_frmDepart_S.h"

// The department list: add, change, delete, read from and send to the
// register (block 0x1014, one attempt).
class frmDepart : public BlockListWindow {
    Q_OBJECT
public:
    explicit frmDepart(QWidget* parent = nullptr);

    void cmdAdd_Click() override;
    void cmdModify_Click() override;

protected:
    QVector<QStringList> listRows() override;
    QStringList listRow(const QString& key) override;
    void deleteRecord(int id) override;
};

// The department editor; `mEdit` false adds a department under the next
// free number, true changes the one opened. It hands back the number of
// every department it saved.
class frmDepart_S : public RecordEditor, public Ui::frmDepart_S {
    Q_OBJECT
public:
    frmDepart_S(QWidget* parent, bool edit);
    // Add mode: shows the next free number; false, after saying so, when
    // none is left.
    bool startNumber();

protected:
    bool loadRecord(const QString& key) override;
    Refusal checkForm() override;
    Refusal writeRecord(int* changed) override;
    bool nextRecord() override;

private:
    DepartForm mLoaded;
    DepartInput mRecord;
};
