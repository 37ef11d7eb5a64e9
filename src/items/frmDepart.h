#pragma once
#include "widgets/BlockListWindow.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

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
    void deleteRecord(int id) override;
};

// The department editor; `mEdit` false adds a department, true changes the
// selected row of the list window.
class frmDepart_S : public QDialog {
    Q_OBJECT
public:
    frmDepart_S(QTreeWidget* list, bool edit, QWidget* parent = nullptr);

    bool mEdit;
    QLabel* lblDepartID;
    QLineEdit* txtDepartName;
    QLineEdit* txtPrice;
    QLineEdit* txtTaxRate;
    QComboBox* cboKitchenEn;
    QCheckBox* chkDiscountEn;

    void cmdSave_Click();

private:
    QTreeWidget* mList;
};
