#pragma once
#include <QDialog>

#include <memory>

class ProgressFrame;
class QTreeWidget;
class QTreeWidgetItem;
namespace Ui {
class frmPromotion_S;
}

// The promotions: list, editor, delete, delete all and the page transfers
// with the register.
class frmPromotion : public QDialog {
    Q_OBJECT
public:
    explicit frmPromotion(QWidget* parent = nullptr);

    void FillList();
    void EnableButtons(bool enabled);
    QTreeWidget* listView() const { return mList; }
    ProgressFrame* progressFrame() const { return mFrame; }
    // The list row of a promotion, its key (the address) kept with it.
    static QTreeWidgetItem* AddRow(QTreeWidget* list, int address, const QStringList& cells);
    static int AddressOf(const QTreeWidgetItem* row);

    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdDelAll_Click();
    void cmdUpload_Click();
    void cmdDownload_Click();

    void reject() override;

private:
    QTreeWidget* mList;
    ProgressFrame* mFrame;
    QList<QWidget*> mControls;
};

// The promotion editor; `mEdit` false adds promotions, true changes the one
// at `mAddress` (the row selected in the promotions window's list).
class frmPromotion_S : public QDialog {
    Q_OBJECT
public:
    frmPromotion_S(frmPromotion* owner, bool edit, int address = 0);
    ~frmPromotion_S() override;

    bool mEdit;
    int mAddress;
    Ui::frmPromotion_S* ui() const { return mUi.get(); }

    void cmdSave_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refuse(const QString& message, const QString& box);
    std::unique_ptr<Ui::frmPromotion_S> mUi;
    frmPromotion* mOwner;
};
