#pragma once
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class frmCommSet;
}

// Serial port, baud rate and the register's code page (laid out in
// frmCommSet.ui).
class frmCommSet : public QDialog {
    Q_OBJECT
public:
    explicit frmCommSet(QWidget* parent = nullptr);
    ~frmCommSet() override;
    void cmdSave_Click();

private:
    std::unique_ptr<Ui::frmCommSet> ui;
};

// The records whose texts code page `codePage` cannot write, as the next
// send of every kind of record would find them.
QStringList RecordsLosingText(int codePage);
