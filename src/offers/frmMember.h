#pragma once
#include <QDialog>

class ProgressFrame;
class QLineEdit;
class QTreeWidget;

// The members: list, editor, delete and the page transfers with the register.
class frmMember : public QDialog {
    Q_OBJECT
public:
    explicit frmMember(QWidget* parent = nullptr);

    void FillList();
    void EnableButtons(bool enabled);
    QTreeWidget* listView() const { return mList; }
    ProgressFrame* progressFrame() const { return mFrame; }

    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdUpload_Click();
    void cmdDownload_Click();

    void reject() override;

private:
    QTreeWidget* mList;
    ProgressFrame* mFrame;
    QList<QWidget*> mControls;
};

// The member editor; `mEdit` false adds members, true changes the member
// selected in the members window's list.
class frmMember_S : public QDialog {
    Q_OBJECT
public:
    frmMember_S(frmMember* owner, bool edit);

    bool mEdit;
    QLineEdit* txtId;
    QLineEdit* txtName;
    QLineEdit* txtAddress;
    QLineEdit* txtTel;
    QLineEdit* txtScore;

    void cmdSave_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refuse(const QString& message, const QString& box);
    frmMember* mOwner;
};
