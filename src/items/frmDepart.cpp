/*
 * Shows the departments as a list and edits one of them in a dialog, for adding or changing. The
 * editor keeps two copies: mLoaded holds the record as read, and mRecord receives the values that
 * CheckDepartForm derives from the form. writeRecord stores mRecord alone, so checkForm has to
 * come before it.
 */
#include "items/frmDepart.h"

#include "core/Messages.h"
#include "link/BlockCodes.h"
#include "widgets/KeyFilters.h"
#include "widgets/WidgetHelpers.h"

#include <QTreeWidget>

frmDepart::frmDepart(QWidget* parent)
    : BlockListWindow({"frmDepart", 111030, 111031, 111124, 111125, CMD_DEPART,
                       {GetMessage(111033), GetMessage(111034), GetMessage(111035), GetMessage(111037),
                        GetMessage(111386), GetMessage(111385)},
                       640},
                      parent)
{
    finishSetup();
}

QVector<QStringList> frmDepart::listRows()
{
    return DepartListRows();
}

QStringList frmDepart::listRow(const QString& key)
{
    return DepartListRow(key.toInt());
}

void frmDepart::deleteRecord(int id)
{
    DeleteDepart(id);
}

void frmDepart::cmdAdd_Click()
{
    frmDepart_S editor(this, false);
    if (editor.startNumber())
        openEditor(editor);
}

void frmDepart::cmdModify_Click()
{
    QTreeWidgetItem* row = SelectedRow(mList);
    if (!row)
        return;
    frmDepart_S editor(this, true);
    // Column 0 of the selected row is the record's key; the editor is shown only if that record
    // could be loaded.
    if (editor.open(row->text(0)))
        openEditor(editor);
}

frmDepart_S::frmDepart_S(QWidget* parent, bool edit)
    : RecordEditor(parent, edit, "frmDepart_S")
{
    setupUi(this);
    SetKeyFilter(txtPrice, KeyFilter::Decimal);
    SetKeyFilter(txtTaxRate, KeyFilter::Decimal);
    // Codes are added from 0 upwards so that the list index equals the kitchen code: loadRecord
    // sets the index from the code and checkForm reads it back unchanged. Another order would
    // store wrong codes.
    for (int code = 0; code <= 3; ++code)
        cboKitchenEn->addItem(KitchenValue(code));
    // A new department starts with kitchen code 1; in edit mode loadRecord replaces it.
    cboKitchenEn->setCurrentIndex(1);
    connect(cmdSave, &QPushButton::clicked, this, &frmDepart_S::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    finishForm();
    txtDepartName->setFocus();
}

bool frmDepart_S::startNumber()
{
    return nextNumber(NextDepartId, DEPART_MAX_ID, 111112, lblDepartID);
}

bool frmDepart_S::loadRecord(const QString& key)
{
    if (!LoadDepart(key.toInt(), &mLoaded))
        return false;
    lblDepartID->setText(mLoaded.id);
    txtDepartName->setText(mLoaded.name);
    txtPrice->setText(mLoaded.price);
    chkDiscountEn->setChecked(mLoaded.discount);
    txtTaxRate->setText(mLoaded.tax);
    cboKitchenEn->setCurrentIndex(mLoaded.kitchen);
    return true;
}

RecordEditor::Refusal frmDepart_S::checkForm()
{
    // Starting from the loaded record keeps any field the form does not overwrite below. When
    // adding, nothing has been loaded and mLoaded is still in its initial state.
    DepartForm form = mLoaded;
    form.id = lblDepartID->text();
    form.name = txtDepartName->text();
    form.price = txtPrice->text();
    form.tax = txtTaxRate->text();
    form.discount = chkDiscountEn->isChecked();
    form.kitchen = cboKitchenEn->currentIndex();
    const DepartCheck check = CheckDepartForm(form, &mRecord);
    // Carries the check's message and the field to focus back to the base class.
    return {check.message, check.focus};
}

RecordEditor::Refusal frmDepart_S::writeRecord(int* changed)
{
    if (mEdit)
        *changed = UpdateDepart(mRecord);
    else
        InsertDepart(mRecord);
    // The key is taken from the checked record, after the statement has run without throwing.
    mKey = QString::number(mRecord.id);
    return {};
}

bool frmDepart_S::nextRecord()
{
    // Tax, discount and kitchen code stay as entered last.
    if (!askAnother(MSG_SAVED_ADD_ANOTHER, QMessageBox::Information) || !startNumber())
        return false;
    // Name and price are reset for the next department, whose number startNumber has already put
    // in the label.
    txtDepartName->clear();
    txtPrice->setText("0");
    txtDepartName->setFocus();
    return true;
}
