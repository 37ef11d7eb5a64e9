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
    QStringList listRow(const QString& key) override;
    void deleteRecord(int id) override;
};

// The department editor; `mEdit` false adds a department, true changes the
// one shown. It hands back the number of every department it saved.
class frmDepart_S : public QDialog {
    Q_OBJECT
public:
    frmDepart_S(QTreeWidget* list, bool edit, QWidget* parent = nullptr);
    // The number saved last, empty before a save.
    QString savedKey() const { return mSavedKey; }

    bool mEdit;
    QLabel* lblDepartID;
    QLineEdit* txtDepartName;
    QLineEdit* txtPrice;
    QLineEdit* txtTaxRate;
    QComboBox* cboKitchenEn;
    QCheckBox* chkDiscountEn;

    void cmdSave_Click();

signals:
    void saved(const QString& key);

private:
    void hasSaved(int id);
    QTreeWidget* mList;
    QString mSavedKey;
};
