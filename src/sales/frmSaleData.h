#pragma once
#include "link/PagedTransfer.h"

#include <QDialog>
#include <QStringList>
#include <QVector>
#include <memory>

namespace Ui {
class frmSaleData;
}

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
    ~frmSaleData() override;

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
    // A read or a send over the pages the boxes show (what Continue runs).
    void UploadRecords();
    void DownloadRecords();
    // Reads the register's page table: Completed when both blocks arrived
    // (gPageTable then holds them), Stopped, or another outcome: not read.
    TransferResult ReadPageTable();

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void monthClick(QTreeWidgetItem* node);
    void paging(int list, const QString& direction);
    bool monthSelected() const;
    PagedTransferSpec pageTableSpec(TransferDirection direction);
    // The page table's part of a run: read it, and for a send return it.
    TransferResult pageTablePrelude(TransferDirection direction);
    void afterRun(TransferDirection direction, const TransferResult& result);

    std::unique_ptr<Ui::frmSaleData> ui;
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
    bool mPressing = false;  // a mouse button is down on the month tree
};
