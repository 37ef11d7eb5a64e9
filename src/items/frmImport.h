#pragma once
#include <QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class PathBox;

// Loads PLU items from a spreadsheet file into table plu.
class frmImport : public QDialog {
    Q_OBJECT
public:
    explicit frmImport(QWidget* parent = nullptr);

    void cmdOpenFile_Click();
    void cmdImport_Click();
    // Refused while an import runs; closing the window comes here too.
    void reject() override;

private:
    void endImport();

    PathBox* txtFileName;
    QFrame* fraProgress;
    QLabel* lblProgress;
    QProgressBar* ProgressBar1;
    QSize mSizeBeforeImport;
    bool mImporting = false;
};
