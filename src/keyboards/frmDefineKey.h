#pragma once
#include "keyboards/KeySheets.h"
#include "link/PagedTransfer.h"

#include <QDialog>

class ucKey;

// The layout window of one keyboard kind (frmDefineKey39 .. frmDefineKey93):
// the key grid, and reading the layout from the register, sending it,
// restoring every default and closing (refused while the port is open).
class frmDefineKey : public QDialog {
    Q_OBJECT
public:
    explicit frmDefineKey(KeySheetId sheet, QWidget* parent = nullptr);
    ucKey* grid() const { return mGrid; }

    void cmdUpload_Click();
    void cmdDownload_Click();
    void cmdRestore_Click();
    void reject() override;

private:
    // One attempt at the key block; false when the port did not open.
    bool transfer(TransferDirection direction);

    ucKey* mGrid;
};

// Opens the layout window of the stored keyboard kind, modally.
void ShowKeyDefineForm(QWidget* parent);

// The keyboard kind: one list of the four keyboards and Save.
class frmKeyboardType : public QDialog {
    Q_OBJECT
public:
    explicit frmKeyboardType(QWidget* parent = nullptr);
    void cmdModify_Click();
};
