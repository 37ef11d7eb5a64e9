#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class frmCommSet;
}

// Serial port and baud rate of every transfer (laid out in frmCommSet.ui).
class frmCommSet : public QDialog {
    Q_OBJECT
public:
    explicit frmCommSet(QWidget* parent = nullptr);
    ~frmCommSet() override;
    void cmdSave_Click();

private:
    std::unique_ptr<Ui::frmCommSet> ui;
};
