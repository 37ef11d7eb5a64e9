#pragma once
#include <QDialog>

class QLabel;
class PathBox;

// Picks a monochrome bitmap, previews it and sends it to the register as
// the receipt logo.
class frmDownLoad : public QDialog {
    Q_OBJECT
public:
    explicit frmDownLoad(QWidget* parent = nullptr);
    void cmdOpenFile_Click();
    void cmdDownload_Click();

    // Every way of closing ends here; refused while the port is open.
    void done(int result) override;

private:
    void showPreview(const QString& path);

    PathBox* txtFileName;
    QLabel* Image1;
    QString mDialogFile;  // what the file dialog chose last
};
