#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The department list: add, change, delete, read from and send to the
// register (block 0x1014, one attempt).
class frmDepart : public QDialog {
    Q_OBJECT
public:
    explicit frmDepart(QWidget* parent = nullptr);

    void FillList();
    void EnableControls(bool enabled);
    QTreeWidget* list() const { return mList; }

    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdUpload_Click();
    void cmdDownload_Click();

    void reject() override;

private:
    QTreeWidget* mList;
    QList<QWidget*> mControls;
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
