#pragma once
#include "items/PluItems.h"

#include <QDialog>

class ProgressFrame;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The PLU items: department tree, list in pages of 30, editor, search,
// delete, spreadsheet export and the page transfers with the register.
class frmPLU : public QDialog {
    Q_OBJECT
public:
    explicit frmPLU(QWidget* parent = nullptr);

    QString mPluId;    // code searched for (exact), empty when none
    QString mPluName;  // text searched for in names, empty when none

    void FillData(const QString& nPage);
    void FillTree();
    void EnableControls(bool enabled);
    // Selects the top node without the node-click handling (the search).
    void SelectRootNode();
    // Refills the row of an item from the table with the texts FillData
    // shows: adds it when new, drops it when gone, selects it.
    void RefillRow(const QString& code);

    QTreeWidget* treeView() const { return mTree; }
    QTreeWidget* listView() const { return mList; }
    ProgressFrame* progressFrame() const { return mFrame; }
    int curPage() const { return CurPage; }

    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdDelAll_Click();
    void cmdSearch_Click();
    void cmdExcel_Click();
    void cmdUpload_Click();
    void cmdDownload_Click();

    void reject() override;

private:
    void nodeClick(QTreeWidgetItem* node);
    void afterRun(int direction, int outcome);

    int CurPage = 0;
    PluPageKeys mPageKeys;  // of the page shown: the next one is read from there
    QTreeWidget* mTree;
    QTreeWidget* mList;
    QLabel* mPageLabel;
    ProgressFrame* mFrame;
    QList<QWidget*> mControls;
    bool mSilent = false;                       // selecting a node from code
    QTreeWidgetItem* mChangedByPress = nullptr;  // handled before its click
};

// The PLU editor; `mEdit` false adds an item, true changes the item
// selected in the PLU window's list. It hands back the code of every item
// it saved.
class frmPLU_S : public QDialog {
    Q_OBJECT
public:
    frmPLU_S(frmPLU* owner, bool edit);
    // The code saved last, empty before a save.
    QString savedKey() const { return mSavedKey; }

    bool mEdit;
    QLineEdit* txtId;
    QLineEdit* txtName;
    QLineEdit* txtDepart;
    QLineEdit* txtPrice;
    QLineEdit* txtMemberPrice;
    QLineEdit* txtAveragePrice;
    QLineEdit* txtSafeStock;
    QLineEdit* txtStockValue;
    QComboBox* cboA0;

    void cmdSave_Click();

signals:
    void saved(const QString& code);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refuse(const QString& message, const QString& box);

    frmPLU* mOwner;
    QString mSavedKey;
    bool mLoaded = false;  // mStored holds the row being changed
    PluRecord mStored;
};

// The search by code or by name; shows its result under the top node.
class frmPLUSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmPLUSearch(frmPLU* owner);
    void cmdSearch_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    frmPLU* mOwner;
};
