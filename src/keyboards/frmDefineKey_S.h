#pragma once
#include "keyboards/KeyDefinitions.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmDefineKey_S;
}
class QLineEdit;
class QPushButton;
class ucKey;

// The key editor of one sheet (frmDefineKey39_S .. frmDefineKey93_S): the
// key's default legend, a PLU code on each of its levels or one register
// function, Save, Default and Exit. It writes hotkey and redraws the grid.
class frmDefineKey_S : public QDialog {
    Q_OBJECT
public:
    frmDefineKey_S(const KeySheet& sheet, ucKey* grid, QPushButton* button, QWidget* parent = nullptr);
    ~frmDefineKey_S() override;

    // The key being edited; the dialog reads its Tag and writes its caption
    // and tooltip.
    QPushButton* mButton;

    void cmdModify_Click();
    void cmdRestore_Click();
    // The code box of a level, nullptr where the sheet has none.
    QLineEdit* codeBox(int level) const;

private:
    void LoadKeyDefine();
    void showFrames();
    void showDefault();

    const KeySheet& mSheet;
    ucKey* mGrid;
    int mTag;
    KeyEditForm mLoaded;
    std::unique_ptr<Ui::frmDefineKey_S> ui;
};
