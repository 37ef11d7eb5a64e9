#include "offers/frmMember.h"

#include "core/Messages.h"
#include "core/Numbers.h"
#include "link/BlockCodes.h"
#include "offers/Members.h"
#include "offers/OfferWindows.h"
#include "platform/EntryBox.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "widgets/KeyFilters.h"
#include "widgets/WidgetHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
QString title()
{
    return GetMessage(MSG_BOX_TITLE);
}
} // namespace

frmMember::frmMember(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmMember");
    setWindowTitle(GetMessage(MSG_MEMBER_DATA));
    mList = MakeListView(this, {GetMessage(111246), GetMessage(111247), GetMessage(111248), GetMessage(111249),
                                GetMessage(111250)});
    SetColumnTwips(mList, {1440, 1440, 1440, 3500, 1440});
    auto* upload = MakeButton(this, "cmdUpload", MSG_READ_FROM_REGISTER);
    auto* download = MakeButton(this, "cmdDownload", MSG_UPDATE_TO_REGISTER);
    auto* add = MakeButton(this, "cmdAdd", MSG_ADD);
    auto* modify = MakeButton(this, "cmdModify", MSG_MODIFY);
    auto* del = MakeButton(this, "cmdDelete", MSG_DELETE);
    auto* exit = MakeButton(this, "cmdExit", MSG_EXIT);
    connect(upload, &QPushButton::clicked, this, &frmMember::cmdUpload_Click);
    connect(download, &QPushButton::clicked, this, &frmMember::cmdDownload_Click);
    connect(add, &QPushButton::clicked, this, &frmMember::cmdAdd_Click);
    connect(modify, &QPushButton::clicked, this, &frmMember::cmdModify_Click);
    connect(del, &QPushButton::clicked, this, &frmMember::cmdDelete_Click);
    connect(exit, &QPushButton::clicked, this, &frmMember::reject);
    connect(mList, &QTreeWidget::itemDoubleClicked, this, &frmMember::cmdModify_Click);
    mControls = {upload, download, add, modify, del, exit, mList};

    mFrame = MakeOfferProgressFrame(this, {CMD_MEMBER, MEMBER_PAGES, 111265, 111266, "DELETE FROM member"},
                                    [this](bool on) { EnableButtons(on); }, [this] { FillList(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(mList, 0, 0);
    layout->addWidget(mFrame, 0, 0, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {upload, download, add, modify, del, exit})
        buttons->addWidget(b);
    layout->addLayout(buttons, 1, 0);
    layout->setRowStretch(0, 1);
    resize(Twips(10200), Twips(7200));

    SetFormFont(this);
    FillList();
}

void frmMember::FillList()
{
    mList->clear();
    Guarded(this, "frmMember_FillList", [this] {
        for (const QStringList& row : MemberRows())
            AddListRow(mList, row);
    });
}

void frmMember::EnableButtons(bool enabled)
{
    for (QWidget* w : mControls)
        w->setEnabled(enabled);
}

void frmMember::cmdAdd_Click()
{
    frmMember_S editor(this, false);
    editor.exec();
}

void frmMember::cmdModify_Click()
{
    if (!SelectedRow(mList))
        return;
    frmMember_S editor(this, true);
    editor.exec();
}

void frmMember::cmdDelete_Click()
{
    QTreeWidgetItem* item = SelectedRow(mList);
    if (!item)
        return;
    if (!MsgBox::Ask(this, GetMessage(MSG_CONFIRM_DELETE), title(), QMessageBox::Information, QMessageBox::Yes))
        return;
    const QString userid = item->text(0);
    const bool deleted = Guarded(this, "frmMember_cmdDelete_Click", [&] { DeleteMember(userid); });
    // Every member of that number went, not only the selected row.
    if (deleted)
        FillList();
    mList->setFocus();
}

void frmMember::cmdUpload_Click()
{
    mFrame->startRun(TransferDirection::Read);
}

void frmMember::cmdDownload_Click()
{
    mFrame->startRun(TransferDirection::Send);
}

void frmMember::reject()
{
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}

// ---------------------------------------------------------------- editor

frmMember_S::frmMember_S(frmMember* owner, bool edit)
    : QDialog(owner), mEdit(edit), mOwner(owner)
{
    setObjectName("frmMember_S");
    setWindowTitle(GetMessage(111241));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto field = [&](const char* labelName, int message, const char* name, int maxLength, int width) {
        auto* label = new QLabel(GetMessage(message), this);
        label->setObjectName(labelName);
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setMaxLength(maxLength);
        box->setMinimumWidth(width);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
        return box;
    };
    txtId = field("Label1", 111246, "txtId", 15, 200);
    txtName = field("Label2", 111247, "txtName", 20, 200);
    txtAddress = field("Label3", 111249, "txtAddress", 32, 260);
    txtTel = field("Label4", 111250, "txtTel", 32, 200);
    txtScore = field("Label5", 111248, "txtScore", 32767, 120);
    txtScore->setText("0");
    auto* save = MakeButton(this, "cmdSave", MSG_SAVE);
    auto* cancel = MakeButton(this, "cmdCancel", MSG_CANCEL);
    connect(save, &QPushButton::clicked, this, &frmMember_S::cmdSave_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, row, 0, 1, 2);

    SetKeyFilter(txtId, KeyFilter::Digits);
    SetKeyFilter(txtScore, KeyFilter::Decimal);
    QWidget* order[] = {txtId, txtName, txtAddress, txtTel, txtScore, save, cancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    if (mEdit) {
        // The member as the list shows it.
        txtId->setEnabled(false);
        if (QTreeWidgetItem* item = SelectedRow(owner->listView())) {
            const QList<QPair<QLineEdit*, int>> boxes{{txtId, 0}, {txtName, 1}, {txtScore, 2}, {txtAddress, 3},
                                                      {txtTel, 4}};
            for (const auto& [box, column] : boxes) {
                const QString text = item->text(column);
                if (text.size() > box->maxLength())
                    box->setMaxLength(text.size());
                box->setText(text);
            }
        }
        txtName->setFocus();
    } else {
        txtId->setFocus();
    }
    SetupEntryBoxes(this);
    SetFormFont(this);
}

void frmMember_S::refuse(const QString& message, const QString& box)
{
    RefuseEntry(this, message, title(), box);
}

void frmMember_S::cmdSave_Click()
{
    const MemberForm form{txtId->text(), txtName->text(), txtAddress->text(), txtTel->text(), txtScore->text()};
    double score = 0;
    const OfferCheck check = CheckMemberForm(form, !mEdit, &score);
    if (!check.ok()) {
        refuse(check.message, check.focus);
        return;
    }
    const QStringList cells{form.id, form.name, PlainNumber(score), form.address, form.tel};
    QTreeWidget* list = mOwner->listView();

    if (mEdit) {
        int changed = 0;
        if (!Guarded(this, "frmMember_S_cmdSave_Click", [&] { changed = UpdateMember(form); }))
            return;
        if (changed == 0) {
            MsgBox::Info(this, AppMessage(MSG_ITEM_NO_LONGER_EXISTS), title());
            accept();
            return;
        }
        // Every row of that number was changed in the table.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(0) == form.id)
                SetRowTexts(list->topLevelItem(i), cells.mid(1), 1);
        }
        accept();
        return;
    }

    OfferCheck added;
    int key = 0;
    if (!Guarded(this, "frmMember_S_cmdSave_Click", [&] { added = AddMember(form, &key); }))
        return;
    if (!added.ok()) {
        refuse(added.message, added.focus);
        return;
    }
    AddListRow(list, cells);
    if (!MsgBox::Ask(this, GetMessage(MSG_SAVED_ADD_ANOTHER), title(), QMessageBox::Information, QMessageBox::Yes)) {
        accept();
        return;
    }
    for (QLineEdit* box : {txtId, txtName, txtAddress, txtTel})
        box->clear();
    txtScore->setText("0");
    txtId->setFocus();
}

void frmMember_S::keyPressEvent(QKeyEvent* event)
{
    // Neither button is the default or the cancel button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
