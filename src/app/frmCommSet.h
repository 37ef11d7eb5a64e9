#pragma once
#include <QDialog>

class QComboBox;

// Serial port and baud rate of every transfer.
class frmCommSet : public QDialog {
    Q_OBJECT
public:
    explicit frmCommSet(QWidget* parent = nullptr);
    void cmdSave_Click();

private:
    QComboBox* mPort;
    QComboBox* mRate;
};
