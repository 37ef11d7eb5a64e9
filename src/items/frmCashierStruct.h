#pragma once
#include "widgets/BlockListWindow.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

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
    void deleteRecord(int id) override;
};

// The cashier editor; `mEdit` false adds a cashier, true changes the
// selected row of the list window.
class frmCashier_S : public QDialog {
    Q_OBJECT
public:
    frmCashier_S(QTreeWidget* list, bool edit, QWidget* parent = nullptr);

    bool mEdit;
    QLabel* lblCashierId;
    QLineEdit* txtCashierName;
    QLineEdit* txtPasswd;
    std::array<QCheckBox*, 14> rights;  // chkA0 .. chkA16 in list order

    void cmdSave_Click();

private:
    QTreeWidget* mList;
};
