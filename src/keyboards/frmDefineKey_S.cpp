/*
 * Edits the definition of one key. The constructor fits the form to the sheet and the key, then
 * LoadKeyDefine() fills it from the stored rows into mLoaded. Saving copies mLoaded, overlays what
 * the controls hold, has the copy checked and only then writes it; restoring deletes the key's
 * rows. Both then bring the caption on the grid up to date, and a failed write leaves the editor
 * open.
 */
#include "keyboards/frmDefineKey_S.h"

#include "core/Messages.h"
#include "keyboards/ucKey.h"
#include "platform/MsgBox.h"
#include "ui_frmDefineKey_S.h"
#include "widgets/FormHelper.h"
#include "widgets/KeyFilters.h"
#include "widgets/WidgetHelpers.h"

#include <QPushButton>

frmDefineKey_S::frmDefineKey_S(const KeySheet& sheet, ucKey* grid, QPushButton* button, QWidget* parent)
    : QDialog(parent), mButton(button), mSheet(sheet), mGrid(grid), mTag(ucKey::TagOf(button)),
      ui(std::make_unique<Ui::frmDefineKey_S>())
{
    ui->setupUi(this);
    setObjectName(sheet.editor);
    // The 93-key sheet has two levels, so the third box is removed. The pointers are cleared
    // because codeBox(2) then returns nullptr, which the loops over the levels test for.
    if (sheet.levels < 3) {
        delete ui->Label6;
        delete ui->txtPluID2;
        ui->Label6 = nullptr;
        ui->txtPluID2 = nullptr;
    }
    ApplyForm(this);
    for (int l = 0; l < 3; ++l)
        if (QLineEdit* box = codeBox(l))
            SetKeyFilter(box, KeyFilter::DigitsSpace);

    // The register code travels as item data, which cmdModify_Click() reads back; the position in
    // the list has no meaning of its own.
    for (const KeyFunction& f : KeyFunctions())
        ui->cboFuncKey->addItem(FunctionText(f), f.code);
    ui->cboFuncKey->setCurrentIndex(0);

    // A fixed key has a single address, so one code box is enough. The others are hidden but still
    // exist, and codeBox() still returns them.
    if (!sheet.isLevelKey(mTag)) {
        for (QWidget* w : {static_cast<QWidget*>(ui->Label5), static_cast<QWidget*>(ui->txtPluID1),
                           static_cast<QWidget*>(ui->Label6), static_cast<QWidget*>(ui->txtPluID2)})
            if (w)
                w->hide();
    }

    // toggled fires when the button is switched on and when it is switched off, so one connection
    // covers both choices.
    connect(ui->optPLU, &QRadioButton::toggled, this, &frmDefineKey_S::showFrames);
    connect(ui->cmdModify, &QPushButton::clicked, this, &frmDefineKey_S::cmdModify_Click);
    connect(ui->cmdRestore, &QPushButton::clicked, this, &frmDefineKey_S::cmdRestore_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    LoadKeyDefine();
    // Needed even after loading: if the selection did not change, no toggled signal has set the
    // frames.
    showFrames();
    ui->txtPluID0->setFocus();
}

// Defined here, where Ui::frmDefineKey_S is a complete type, as the unique_ptr needs to delete it.
frmDefineKey_S::~frmDefineKey_S() = default;

QLineEdit* frmDefineKey_S::codeBox(int level) const
{
    switch (level) {
    case 0: return ui->txtPluID0;
    case 1: return ui->txtPluID1;
    case 2: return ui->txtPluID2;
    default: return nullptr;
    }
}

void frmDefineKey_S::LoadKeyDefine()
{
    ui->lblDefaultKey->setText(mGrid->GetButtonText(mTag));
    if (!Guarded(this, "frmDefineKey_S_LoadKeyDefine", [&] { mLoaded = LoadKeyForm(mSheet, mTag); }))
        return;
    // Without rows there is nothing to restore, and the controls keep their initial state.
    if (!mLoaded.hasRows) {
        ui->cmdRestore->setEnabled(false);
        return;
    }
    for (int l = 0; l < 3; ++l)
        if (QLineEdit* box = codeBox(l))
            box->setText(mLoaded.codes[l]);
    int position = FunctionPosition(mLoaded.functionCode);
    if (position < 0) {
        // A code the list lacks (from the register) stays as it was.
        ui->cboFuncKey->addItem(AppMessage(MSG_FUNCTION_NOT_LISTED).arg(mLoaded.functionCode), mLoaded.functionCode);
        // The entry just added is the last one, at count - 1.
        position = ui->cboFuncKey->count() - 1;
    }
    ui->cboFuncKey->setCurrentIndex(position);
    (mLoaded.function ? ui->optFunction : ui->optPLU)->setChecked(true);
}

void frmDefineKey_S::showFrames()
{
    const bool plu = ui->optPLU->isChecked();
    ui->Frame1->setVisible(plu);
    ui->Frame2->setVisible(!plu);
}

void frmDefineKey_S::showDefault()
{
    mButton->setText(mGrid->GetButtonText(mTag));
    mButton->setToolTip(QString());
}

void frmDefineKey_S::cmdModify_Click()
{
    // Starting from the loaded form carries the stored words along with the new texts, so
    // RowsOfForm can compare the two.
    KeyEditForm form = mLoaded;
    for (int l = 0; l < 3; ++l) {
        QLineEdit* box = codeBox(l);
        form.codes[l] = box ? box->text() : QString();
    }
    form.function = ui->optFunction->isChecked();
    form.functionCode = ui->cboFuncKey->currentData().toLongLong();
    // Any message number other than 0 refuses the form; the editor stays open with the input kept.
    if (const int refusal = CheckKeyForm(mSheet, mTag, form)) {
        MsgBox::Info(this, AppMessage(refusal), GetMessage(MSG_BOX_TITLE));
        return;
    }
    if (!Guarded(this, "frmDefineKey_S_cmdModify_Click", [&] { SaveKeyForm(mSheet, mTag, form); }))
        return;
    // A code form that stands for no rows has removed the key's definition, so its button goes
    // back to the default legend without a tooltip.
    if (!form.function && RowsOfForm(mSheet, mTag, form).isEmpty())
        showDefault();
    // accept() hides the dialog but does not destroy it: it lives in CallEditForm() until exec()
    // returns, so the grid can still be used here.
    accept();
    mGrid->FillButtonText();
}

void frmDefineKey_S::cmdRestore_Click()
{
    if (!MsgBox::Ask(this, GetMessage(111123), GetMessage(MSG_BOX_TITLE), QMessageBox::Information,
                     QMessageBox::Yes))
        return;
    if (!Guarded(this, "frmDefineKey_S_cmdRestore_Click", [&] { RestoreKey(mSheet, mTag); }))
        return;
    // One button changed, and it is set directly without a refill of the whole grid.
    showDefault();
    accept();
}
