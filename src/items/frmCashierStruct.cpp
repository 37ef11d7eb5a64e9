#include "items/frmCashierStruct.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "items/Cashiers.h"
#include "link/BlockCodes.h"
#include "platform/EntryBox.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "widgets/KeyFilters.h"
#include "widgets/ProgressFrame.h"
#include "widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QFrame>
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

QStringList cashierHeaders()
{
    QStringList headers{GetMessage(111002), GetMessage(111003), GetMessage(111004)};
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
    bool dropped = false;
    Guarded(this, "frmCashierStruct_cmdDownload_Click", [&] { dropped = CashierZeroNotKept(gVer); });
    if (dropped)
        MsgBox::Warning(this, AppMessage(MSG_NO_CASHIER_ZERO), title());
}

void frmCashierStruct::cmdAdd_Click()
{
    int next = 0;
    if (!Guarded(this, "frmCashierStruct_cmdAdd_Click", [&] { next = NextCashierId(gVer); }))
        return;
    if (next > CASHIER_MAX_ID) {
        MsgBox::Info(this, GetMessage(111113), title());
        return;
    }
    frmCashier_S editor(mList, false, this);
    connect(&editor, &frmCashier_S::saved, this, &BlockListWindow::RefillRow);
    editor.lblCashierId->setText(QString::number(next));
    editor.exec();
}

void frmCashierStruct::cmdModify_Click()
{
    QTreeWidgetItem* row = SelectedRow(mList);
    if (!row) {
        MsgBox::Info(this, GetMessage(111114), title());
        return;
    }
    // The password comes from the table: the list shows only its mask.
    CashierInput stored;
    bool found = false;
    if (!Guarded(this, "frmCashierStruct_cmdModify_Click",
                 [&] { found = LoadCashier(row->text(0).toInt(), &stored); }))
        return;
    frmCashier_S editor(mList, true, this);
    connect(&editor, &frmCashier_S::saved, this, &BlockListWindow::RefillRow);
    editor.lblCashierId->setText(row->text(0));
    editor.txtCashierName->setText(row->text(1));
    editor.txtPasswd->setText(found ? stored.password : QString());
    for (int i = 0; i < 14; ++i)
        editor.rights[i]->setChecked(!row->text(3 + i).isEmpty());
    editor.exec();
}

frmCashier_S::frmCashier_S(QTreeWidget* list, bool edit, QWidget* parent)
    : QDialog(parent), mEdit(edit), mList(list)
{
    setObjectName("frmCashier_S");
    setWindowTitle(GetMessage(MSG_CASHIER));
    auto label = [this](const char* name, int msg) {
        auto* l = new QLabel(GetMessage(msg), this);
        l->setObjectName(name);
        return l;
    };
    lblCashierId = new QLabel(this);
    lblCashierId->setObjectName("lblCashierId");
    txtCashierName = new QLineEdit(this);
    txtCashierName->setObjectName("txtCashierName");
    txtCashierName->setMaxLength(20);
    txtPasswd = new QLineEdit(this);
    txtPasswd->setObjectName("txtPasswd");
    txtPasswd->setMaxLength(6);
    txtPasswd->setEchoMode(QLineEdit::Password);
    txtPasswd->setStyleSheet("lineedit-password-character: 42");
    SetKeyFilter(txtPasswd, KeyFilter::Digits);
    for (int i = 0; i < 14; ++i) {
        const CashierRight& r = CashierRights()[i];
        rights[i] = new QCheckBox(GetMessage(r.message), this);
        rights[i]->setObjectName(QString("chkA%1").arg(r.column));
    }
    auto* save = MakeButton(this, "cmdSave", MSG_SAVE);
    auto* cancel = MakeButton(this, "cmdCancel", MSG_CANCEL);
    connect(save, &QPushButton::clicked, this, &frmCashier_S::cmdSave_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label("Label1", 111002), 0, 0);
    grid->addWidget(lblCashierId, 0, 1);
    grid->addWidget(label("Label2", 111003), 1, 0);
    grid->addWidget(txtCashierName, 1, 1);
    grid->addWidget(label("Label3", 111004), 2, 0);
    grid->addWidget(txtPasswd, 2, 1);
    auto* heading = new QHBoxLayout;
    heading->addWidget(label("Label4", 111005));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    heading->addWidget(line, 1);
    grid->addLayout(heading, 3, 0, 1, 2);
    for (int i = 0; i < 14; ++i)
        grid->addWidget(rights[i], 4 + i % 7, i / 7);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 11, 0, 1, 2);
    setTabOrder(txtCashierName, txtPasswd);
    setTabOrder(txtPasswd, save);
    setTabOrder(save, cancel);
    QWidget* previous = cancel;
    for (QCheckBox* box : rights) {
        setTabOrder(previous, box);
        previous = box;
    }
    txtCashierName->setFocus();
    SetupEntryBoxes(this);
    SetFormFont(this);
}

void frmCashier_S::cmdSave_Click()
{
    CashierInput c;
    c.id = lblCashierId->text().toInt();
    c.name = txtCashierName->text();
    c.password = txtPasswd->text();
    for (int i = 0; i < 14; ++i)
        c.rights[i] = rights[i]->isChecked();

    if (mEdit) {
        int changed = 0;
        if (!Guarded(this, "frmCashier_S_cmdSave_Click", [&] { changed = UpdateCashier(c); }))
            return;
        if (changed == 0) {
            MsgBox::Info(this, AppMessage(MSG_ITEM_NO_LONGER_EXISTS), title());
            accept();
            return;
        }
        hasSaved(c.id);
        accept();
        return;
    }
    if (!Guarded(this, "frmCashier_S_cmdSave_Click", [&] { InsertCashier(c); }))
        return;
    hasSaved(c.id);
    if (!MsgBox::Ask(this, GetMessage(MSG_SAVED_ADD_ANOTHER), title(), QMessageBox::Information, QMessageBox::Yes)) {
        accept();
        return;
    }
    int next = 0;
    if (!Guarded(this, "frmCashier_S_cmdSave_Click", [&] { next = NextCashierId(gVer); })) {
        accept();
        return;
    }
    if (next > CASHIER_MAX_ID) {
        MsgBox::Info(this, GetMessage(111113), title());
        accept();
        return;
    }
    lblCashierId->setText(QString::number(next));
    txtCashierName->clear();
    txtPasswd->clear();
    txtCashierName->setFocus();
}

void frmCashier_S::hasSaved(int id)
{
    mSavedKey = QString::number(id);
    emit saved(mSavedKey);
}
