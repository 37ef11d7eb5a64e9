/*
 * Lists the cashiers with one column per right and edits one record at a time in a dialog. The
 * list window supplies rows and deletion to its base class and opens the editor for an add or a
 * change. The editor takes a free number or loads a record first, then checkForm gathers the
 * widgets into mRecord and writeRecord stores that copy, so the check must run before the write.
 */
#include "items/frmCashierStruct.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "link/BlockCodes.h"
#include "platform/MsgBox.h"
#include "widgets/KeyFilters.h"
#include "widgets/WidgetHelpers.h"

#include <QTreeWidget>

namespace {
QStringList cashierHeaders()
{
    QStringList headers{GetMessage(111002), GetMessage(111003), GetMessage(111004)};
    // The right columns follow the three fixed titles in CashierRights() order, the order the
    // editor's rights array uses too.
    for (const CashierRight& r : CashierRights())
        headers << GetMessage(r.message);
    return headers;
}
} // namespace

frmCashierStruct::frmCashierStruct(QWidget* parent)
    : BlockListWindow({"frmCashierStruct", 111012, 111013, 111114, 111116, CMD_CASHIER, cashierHeaders(), 900},
                      parent)
{
    finishSetup();
}

QVector<QStringList> frmCashierStruct::listRows()
{
    return CashierListRows();
}

QStringList frmCashierStruct::listRow(const QString& key)
{
    return CashierListRow(key.toInt());
}

void frmCashierStruct::deleteRecord(int id)
{
    DeleteCashier(id);
}

void frmCashierStruct::beforeSend()
{
    // Stays false unless the guarded check yields true. The warning does not hold back the send,
    // since this method returns nothing to its caller.
    bool dropped = false;
    Guarded(this, "frmCashierStruct_cmdDownload_Click", [&] { dropped = CashierZeroNotKept(gVer); });
    if (dropped)
        MsgBox::Warning(this, AppMessage(MSG_NO_CASHIER_ZERO), GetMessage(MSG_BOX_TITLE));
}

void frmCashierStruct::cmdAdd_Click()
{
    frmCashier_S editor(this, false);
    if (editor.startNumber())
        openEditor(editor);
}

void frmCashierStruct::cmdModify_Click()
{
    QTreeWidgetItem* row = SelectedRow(mList);
    if (!row) {
        MsgBox::Info(this, GetMessage(111114), GetMessage(MSG_BOX_TITLE));
        return;
    }
    frmCashier_S editor(this, true);
    if (editor.open(row->text(0)))
        openEditor(editor);
}

frmCashier_S::frmCashier_S(QWidget* parent, bool edit)
    : RecordEditor(parent, edit, "frmCashier_S")
{
    setupUi(this);
    SetKeyFilter(txtPasswd, KeyFilter::Digits);
    // A box's number comes from the right's column, not from i: 14 boxes are spread over chkA0 to
    // chkA16. The boxes exist only after setupUi, and a name without a match would leave a null
    // pointer that loadRecord and checkForm dereference.
    for (int i = 0; i < 14; ++i)
        rights[i] = findChild<QCheckBox*>(QString("chkA%1").arg(CashierRights()[i].column));
    connect(cmdSave, &QPushButton::clicked, this, &frmCashier_S::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    finishForm();
    txtCashierName->setFocus();
}

bool frmCashier_S::startNumber()
{
    return nextNumber([] { return NextCashierId(gVer); }, CASHIER_MAX_ID, 111113, lblCashierId);
}

bool frmCashier_S::loadRecord(const QString& key)
{
    // The password comes from the table: the list shows only its mask.
    CashierInput c;
    if (!LoadCashier(key.toInt(), &c))
        return false;
    lblCashierId->setText(QString::number(c.id));
    txtCashierName->setText(c.name);
    txtPasswd->setText(c.password);
    for (int i = 0; i < 14; ++i)
        rights[i]->setChecked(c.rights[i]);
    return true;
}

RecordEditor::Refusal frmCashier_S::checkForm()
{
    mRecord.id = lblCashierId->text().toInt();
    mRecord.name = txtCashierName->text();
    mRecord.password = txtPasswd->text();
    for (int i = 0; i < 14; ++i)
        mRecord.rights[i] = rights[i]->isChecked();
    return {};
}

RecordEditor::Refusal frmCashier_S::writeRecord(int* changed)
{
    mKey = QString::number(mRecord.id);
    // Only an update reports a count; an insert leaves *changed as the caller set it.
    if (!mEdit)
        InsertCashier(mRecord);
    else
        *changed = UpdateCashier(mRecord);
    return {};
}

bool frmCashier_S::nextRecord()
{
    // The question comes first, so a number is looked up only after a yes. The rights stay ticked
    // as they were for the next cashier.
    if (!askAnother(MSG_SAVED_ADD_ANOTHER, QMessageBox::Information) || !startNumber())
        return false;
    txtCashierName->clear();
    txtPasswd->clear();
    txtCashierName->setFocus();
    return true;
}
