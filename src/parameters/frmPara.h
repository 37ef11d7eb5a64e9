#pragma once
#include "parameters/ParamForm.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

class ParaPage;
class QLabel;
class QPushButton;
struct PagedTransferSpec;
struct TransferResult;
class QTabWidget;

// The system parameter editor: the one row of table params on eight
// pages, saved, sent to the register (read-modify-write), read back, and
// the register's clock set.
class frmPara : public QDialog {
    Q_OBJECT
public:
    explicit frmPara(QWidget* parent = nullptr);

    QTabWidget* SSTab1;
    QPushButton* cmdUpload;
    QPushButton* cmdDownload;
    QPushButton* cmdUpdateTime;
    QPushButton* cmdModify;
    QPushButton* cmdExit;
    QLabel* lblProgress;  // the stage and attempt of a transfer under way
    QPushButton* cmdStop;  // shown while a read or send runs

    // The controls as a plain row, and the row shown in them.
    ParamForm row() const;
    void showRow(const ParamForm& row);
    QWidget* control(const QString& name) const;

    void cmdModify_Click();
    void cmdDownload_Click();
    void cmdUpload_Click();
    void cmdUpdateTime_Click();
    void cmdStop_Click();

    // The pause between the read and the send of a parameter send (tests
    // shorten it).
    static void SetStagePauseMs(int ms);

    void reject() override;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void FillData();
    bool SaveData();
    // Runs a parameter transfer with the window locked and the stage shown.
    TransferResult runTransfer(PagedTransferSpec spec);
    void showStage(int msg, int attempt, int attempts);
    // The tab control and the five buttons, in the order a run locks them.
    QList<QWidget*> lockedControls() const;
    void EnableControls(bool on);
    // Recomputes the register version number and the boxes it enables;
    // false (reported) when the settings cannot be read.
    bool refreshVersion(const char* location);
    void renewVersionBoxes();
    void doubleHeightChanged(const QString& name);
    void setupEntryBoxes();
    ParaPage* pageOf(QWidget* w) const;
    bool focusable(QWidget* w) const;

    QList<ParaPage*> mPages;
    QHash<QString, QWidget*> mControls;
    QPointer<QWidget> mFocusBefore;  // while a run has the controls locked
};
