#pragma once
#include "items/Cashiers.h"
#include "widgets/BlockListWindow.h"
#include "widgets/RecordEditor.h"

#include "ui_frmCashier_S.h"

#include <array>

// The cashier list with their rights: add, change, delete, read from and
// send to the register (block 0x1011, one attempt).
class frmCashierStruct : public BlockListWindow {
    Q_OBJECT
public:
    explicit frmCashierStruct(QWidget* parent = nullptr);

    void cmdAdd_Click() override;
    void cmdModify_Click() override;

protected:
    QVector<QStringList> listRows() override;
    QStringList listRow(const QString& key) override;
    void deleteRecord(int id) override;
    void beforeSend() override;
};

// The cashier editor; `mEdit` false adds a cashier under the next free
// number, true changes the one opened. It hands back the number of every
// cashier it saved.
class frmCashier_S : public RecordEditor, public Ui::frmCashier_S {
    Q_OBJECT
public:
    frmCashier_S(QWidget* parent, bool edit);
    // Add mode: shows the next free number; false, after saying so, when
    // none is left.
    bool startNumber();

    std::array<QCheckBox*, 14> rights;  // chkA0 .. chkA16 in list order

protected:
    bool loadRecord(const QString& key) override;
    Refusal checkForm() override;
    Refusal writeRecord(int* changed) override;
    bool nextRecord() override;

private:
    CashierInput mRecord;
};
