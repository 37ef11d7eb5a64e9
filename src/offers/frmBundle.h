#pragma once
#include <QDialog>

#include <memory>

class ProgressFrame;
class QTreeWidget;
namespace Ui {
class frmBundle_S;
}

// The bundles (set menus): list, editor, delete, the spreadsheet export and
// the page transfers with the register.
class frmBundle : public QDialog {
    Q_OBJECT
public:
    explicit frmBundle(QWidget* parent = nullptr);

    void FillList();
    void EnableButtons(bool enabled);
    QTreeWidget* listView() const { return mList; }
    ProgressFrame* progressFrame() const { return mFrame; }

    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdExcel_Click();
    void cmdUpload_Click();
    void cmdDownload_Click();

    void reject() override;

private:
    void openEditor(bool edit);

    QTreeWidget* mList;
    ProgressFrame* mFrame;
    QList<QWidget*> mControls;
};

// The bundle editor; `mEdit` false adds a bundle, true changes the bundle
// selected in the bundles window's list.
class frmBundle_S : public QDialog {
    Q_OBJECT
public:
    frmBundle_S(frmBundle* owner, bool edit);
    ~frmBundle_S() override;

    bool mEdit;
    Ui::frmBundle_S* ui() const { return mUi.get(); }
    // Opened to change a bundle that is no longer stored: the editor was
    // told so and is not to be shown.
    bool notFound() const { return mNotFound; }

    void cmdSave_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refuse(const QString& message, const QString& box);
    std::unique_ptr<Ui::frmBundle_S> mUi;
    frmBundle* mOwner;
    bool mNotFound = false;
};
