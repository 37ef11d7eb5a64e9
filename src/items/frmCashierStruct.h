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
    QStringList listRow(const QString& key) override;
    void deleteRecord(int id) override;
    void beforeSend() override;
};

// The cashier editor; `mEdit` false adds a cashier, true changes the one
// shown. It hands back the number of every cashier it saved.
class frmCashier_S : public QDialog {
    Q_OBJECT
public:
    frmCashier_S(QTreeWidget* list, bool edit, QWidget* parent = nullptr);
    // The number saved last, empty before a save.
    QString savedKey() const { return mSavedKey; }

    bool mEdit;
    QLabel* lblCashierId;
    QLineEdit* txtCashierName;
    QLineEdit* txtPasswd;
    std::array<QCheckBox*, 14> rights;  // chkA0 .. chkA16 in list order

    void cmdSave_Click();

signals:
    void saved(const QString& key);

private:
    void hasSaved(int id);
    QTreeWidget* mList;
    QString mSavedKey;
};
