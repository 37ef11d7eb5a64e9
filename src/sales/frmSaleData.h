#pragma once
#include "link/PagedTransfer.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class ProgressFrame;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The sales journal: months, their bills and a bill's lines, 30 rows a page,
// and the journal's transfers with the register's page table.
class frmSaleData : public QDialog {
    Q_OBJECT
public:
    explicit frmSaleData(QWidget* parent = nullptr);

    QTreeWidget* treeView() const { return mTree; }
    QTreeWidget* billList() const { return mBills; }
    QTreeWidget* lineList() const { return mLines; }
    ProgressFrame* progressFrame() const { return mFrame; }

    void FillTree();
    void ShowBillPage(const QString& direction);
    void ShowBillLinePage(const QString& direction);
    void EnableButtons(bool enabled);
    void cmdUpload_Click();
    void cmdDownload_Click();

    void reject() override;

private:
    void monthClick(QTreeWidgetItem* node);
    void paging(int list, const QString& direction);
    bool monthSelected() const;
    // The page table's part of a run: read it, and for a send return it.
    TransferResult readPageTable();
    TransferResult pageTablePrelude(TransferDirection direction);
    void afterRun(TransferDirection direction, const TransferResult& result);

    QTreeWidget* mTree = nullptr;
    QTreeWidget* mBills = nullptr;
    QTreeWidget* mLines = nullptr;
    QLabel* mPageLabel[2] = {};
    QVector<QPushButton*> mPaging;
    QVector<QWidget*> mButtons;  // upload, download, exit
    ProgressFrame* mFrame = nullptr;
    QTreeWidgetItem* mShownMonth = nullptr;
    QVector<QStringList> mMonthBills;
    int mBillPage = 0;
    int mLinePage = 0;
    bool mFilling = false;
    bool mUsePageTable = false;
};
