#pragma once
#include "items/PluItems.h"
#include "widgets/PagedListWindow.h"
#include "widgets/RecordEditor.h"

#include "ui_frmPLU.h"
#include "ui_frmPLUSearch.h"
#include "ui_frmPLU_S.h"

class ProgressFrame;
class QTreeWidgetItem;

// The PLU items: department tree, list in pages of 30, editor, search,
// delete, spreadsheet export and the page transfers with the register.
class frmPLU : public PagedListWindow, public Ui::frmPLU {
    Q_OBJECT
public:
    explicit frmPLU(QWidget* parent = nullptr);

    QString mPluId;    // code searched for (exact), empty when none
    QString mPluName;  // text searched for in names, empty when none

    void FillData(const QString& nPage);
    void FillList() override { FillData("first"); }
    void FillTree();
    // Selects the top node without the node-click handling (the search).
    void SelectRootNode();

    QTreeWidget* treeView() const { return TreeView1; }
    int curPage() const { return CurPage; }

    void cmdDelAll_Click();
    void cmdSearch_Click();
    void cmdExcel_Click();

protected:
    QVector<ListRow> listRows() override;
    QVector<ListRow> recordRows(const QString& key) override;
    void deleteRecord(const QString& key) override;
    std::unique_ptr<RecordEditor> makeEditor(bool edit) override;

private:
    void nodeClick(QTreeWidgetItem* node);
    void afterRun(int direction, int outcome);

    int CurPage = 0;
    PluPageKeys mPageKeys;  // of the page shown: the next one is read from there
    QTreeWidget* mList;
    ProgressFrame* mFrame;
    bool mSilent = false;                       // selecting a node from code
    QTreeWidgetItem* mChangedByPress = nullptr;  // handled before its click
};

// The PLU editor; `mEdit` false adds items (starting in the department
// `depart`), true changes the item opened. It hands back the code of every
// item it saved.
class frmPLU_S : public RecordEditor, public Ui::frmPLU_S {
    Q_OBJECT
public:
    frmPLU_S(QWidget* parent, bool edit, const QString& depart = {});

protected:
    bool loadRecord(const QString& key) override;
    Refusal checkForm() override;
    Refusal writeRecord(int* changed) override;
    bool nextRecord() override;

private:
    bool mLoaded = false;  // mStored holds the row being changed
    PluRecord mStored;
    PluRecord mRecord;
};

// The search by code or by name; shows its result under the top node.
class frmPLUSearch : public QDialog, public Ui::frmPLUSearch {
    Q_OBJECT
public:
    explicit frmPLUSearch(frmPLU* owner);
    void cmdSearch_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    frmPLU* mOwner;
};
