#pragma once
#include <QDialog>

class QTreeWidget;

// The register's cash in/out totals: read from the register, listed by
// type name, deleted.
class frmFlashCash : public QDialog {
    Q_OBJECT
public:
    explicit frmFlashCash(QWidget* parent = nullptr);

    void FillList();
    QTreeWidget* listView() const { return mList; }

    void cmdUpload_Click();
    void cmdDelAll_Click();

    void reject() override;

private:
    QTreeWidget* mList;
    QList<QWidget*> mControls;
};
