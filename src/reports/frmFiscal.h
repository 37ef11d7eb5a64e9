#pragma once
#include <QDialog>

#include <memory>

class ProgressFrame;
namespace Ui {
class frmFiscal;
}

// The fiscal day totals: read page by page from the register, browsed by
// date, copied into a workbook.
class frmFiscal : public QDialog {
    Q_OBJECT
public:
    explicit frmFiscal(QWidget* parent = nullptr);
    ~frmFiscal() override;

    void cmdUpload_Click();
    void cmdExcel_Click();
    void FillTree();
    void FillList();
    void EnableButtons(bool enabled);
    ProgressFrame* progressFrame() const { return mFrame; }

    void reject() override;

private:
    std::unique_ptr<Ui::frmFiscal> ui;
    ProgressFrame* mFrame;
};
