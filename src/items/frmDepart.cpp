#include "items/frmDepart.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "items/Departments.h"
#include "link/BlockCodes.h"
#include "platform/EntryBox.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "widgets/KeyFilters.h"
#include "widgets/ProgressFrame.h"
#include "widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString title()
{
    return GetMessage(MSG_BOX_TITLE);
}
} // namespace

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
    int next = 0;
    if (!Guarded(this, "frmDepart_cmdAdd_Click", [&] { next = NextDepartId(); }))
        return;
    if (next > DEPART_MAX_ID) {
        MsgBox::Info(this, GetMessage(111112), title());
        return;
    }
    frmDepart_S editor(mList, false, this);
    connect(&editor, &frmDepart_S::saved, this, &BlockListWindow::RefillRow);
    editor.lblDepartID->setText(QString::number(next));
    editor.exec();
}

void frmDepart::cmdModify_Click()
{
    QTreeWidgetItem* row = SelectedRow(mList);
    if (!row)
        return;
    int kitchen = 1;
    if (!Guarded(this, "frmDepart_cmdModify_Click", [&] { kitchen = GetKitchenEn(row->text(0).toInt()); }))
        return;
    frmDepart_S editor(mList, true, this);
    connect(&editor, &frmDepart_S::saved, this, &BlockListWindow::RefillRow);
    editor.lblDepartID->setText(row->text(0));
    editor.txtDepartName->setText(row->text(1));
    editor.txtPrice->setText(row->text(2));
    editor.chkDiscountEn->setChecked(!row->text(3).isEmpty());
    editor.txtTaxRate->setText(row->text(4));
    editor.cboKitchenEn->setCurrentIndex(kitchen);
    editor.exec();
}

frmDepart_S::frmDepart_S(QTreeWidget* list, bool edit, QWidget* parent)
    : QDialog(parent), mEdit(edit), mList(list)
{
    setObjectName("frmDepart_S");
    setWindowTitle(GetMessage(111032));
    auto label = [this](const char* name, int msg) {
        auto* l = new QLabel(GetMessage(msg), this);
        l->setObjectName(name);
        return l;
    };
    lblDepartID = new QLabel(this);
    lblDepartID->setObjectName("lblDepartID");
    txtDepartName = new QLineEdit(this);
    txtDepartName->setObjectName("txtDepartName");
    txtDepartName->setMaxLength(20);
    txtPrice = new QLineEdit("0", this);
    txtPrice->setObjectName("txtPrice");
    txtTaxRate = new QLineEdit("5", this);
    txtTaxRate->setObjectName("txtTaxRate");
    SetKeyFilter(txtPrice, KeyFilter::Decimal);
    SetKeyFilter(txtTaxRate, KeyFilter::Decimal);
    cboKitchenEn = new QComboBox(this);
    cboKitchenEn->setObjectName("cboKitchenEn");
    for (int code = 0; code <= 3; ++code)
        cboKitchenEn->addItem(KitchenValue(code));
    cboKitchenEn->setCurrentIndex(1);
    chkDiscountEn = new QCheckBox(GetMessage(111037), this);
    chkDiscountEn->setObjectName("chkDiscountEn");
    auto* save = MakeButton(this, "cmdSave", MSG_SAVE);
    auto* cancel = MakeButton(this, "cmdCancel", MSG_CANCEL);
    connect(save, &QPushButton::clicked, this, &frmDepart_S::cmdSave_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label("Label1", 111033), 0, 0);
    grid->addWidget(lblDepartID, 0, 1);
    grid->addWidget(label("Label2", 111034), 1, 0);
    grid->addWidget(txtDepartName, 1, 1);
    grid->addWidget(label("Label3", 111035), 2, 0);
    grid->addWidget(txtPrice, 2, 1);
    grid->addWidget(label("Label4", 111036), 3, 0);
    auto* tax = new QHBoxLayout;
    tax->addWidget(txtTaxRate);
    auto* percent = new QLabel("%", this);
    percent->setObjectName("Label5");
    tax->addWidget(percent);
    grid->addLayout(tax, 3, 1);
    grid->addWidget(label("Label6", 111385), 4, 0);
    grid->addWidget(cboKitchenEn, 4, 1);
    grid->addWidget(chkDiscountEn, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 6, 0, 1, 2);
    setTabOrder(txtDepartName, txtPrice);
    setTabOrder(txtPrice, txtTaxRate);
    setTabOrder(txtTaxRate, chkDiscountEn);
    setTabOrder(chkDiscountEn, save);
    setTabOrder(save, cancel);
    setTabOrder(cancel, cboKitchenEn);
    txtDepartName->setFocus();
    SetupEntryBoxes(this);
    SetFormFont(this);
}

void frmDepart_S::cmdSave_Click()
{
    if (txtDepartName->text().trimmed().isEmpty()) {
        MsgBox::Info(this, GetMessage(111126), title());
        txtDepartName->setFocus();
        return;
    }
    double price = 0, tax = 0;
    for (auto [box, label, value] : {std::tuple{txtPrice, 111035, &price}, std::tuple{txtTaxRate, 111036, &tax}}) {
        const QString refused = CheckDepartNumber(box->text(), GetMessage(label), value);
        if (!refused.isEmpty()) {
            MsgBox::Info(this, refused, title());
            box->setFocus();
            box->selectAll();
            return;
        }
    }
    DepartInput d;
    d.id = lblDepartID->text().toInt();
    d.name = txtDepartName->text();
    d.price = txtPrice->text();
    d.tax = txtTaxRate->text();
    d.discount = chkDiscountEn->isChecked();
    d.kitchen = cboKitchenEn->currentIndex();
    if (mEdit) {
        int changed = 0;
        if (!Guarded(this, "frmDepart_S_cmdSave_Click", [&] { changed = UpdateDepart(d); }))
            return;
        if (changed == 0) {
            MsgBox::Info(this, AppMessage(MSG_ITEM_NO_LONGER_EXISTS), title());
            accept();
            return;
        }
        hasSaved(d.id);
        accept();
        return;
    }
    if (!Guarded(this, "frmDepart_S_cmdSave_Click", [&] { InsertDepart(d); }))
        return;
    hasSaved(d.id);
    if (!MsgBox::Ask(this, GetMessage(MSG_SAVED_ADD_ANOTHER), title(), QMessageBox::Information, QMessageBox::Yes)) {
        accept();
        return;
    }
    int next = 0;
    if (!Guarded(this, "frmDepart_S_cmdSave_Click", [&] { next = NextDepartId(); })) {
        accept();
        return;
    }
    if (next > DEPART_MAX_ID) {
        MsgBox::Info(this, GetMessage(111112), title());
        accept();
        return;
    }
    lblDepartID->setText(QString::number(next));
    txtDepartName->clear();
    txtPrice->setText("0");
    txtDepartName->setFocus();
}

void frmDepart_S::hasSaved(int id)
{
    mSavedKey = QString::number(id);
    emit saved(mSavedKey);
}
