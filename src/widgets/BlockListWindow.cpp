/*
 * Provides the common part of windows that edit one table and exchange it with the register as a
 * single block. The constructor builds the widgets, and finishSetup() then fills the list through
 * the virtual listRows(). An editor reports the key it saved and just that row is refilled; a
 * delete removes its row directly, and a read from the register refills the whole list. The key in
 * column 0 ties rows to records throughout.
 */
#include "widgets/BlockListWindow.h"

#include "core/Messages.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "widgets/ProgressFrame.h"
#include "widgets/RecordEditor.h"
#include "widgets/RowList.h"
#include "widgets/WidgetHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The copy in mSetup keeps the bare name pointer, which location() uses later, so the name must
// outlive the window, as a string literal does.
BlockListWindow::BlockListWindow(const Setup& setup, QWidget* parent)
    : QDialog(parent), mSetup(setup)
{
    setObjectName(setup.name);
    setWindowTitle(GetMessage(setup.caption));
    auto* label1 = new QLabel(GetMessage(setup.label), this);
    label1->setObjectName("Label1");
    mList = MakeListView(this, setup.headers);
    auto* upload = MakeButton(this, "cmdUpload", MSG_READ_FROM_REGISTER);
    auto* download = MakeButton(this, "cmdDownload", MSG_UPDATE_TO_REGISTER);
    auto* del = MakeButton(this, "cmdDelete", MSG_DELETE);
    auto* add = MakeButton(this, "cmdAdd", MSG_ADD);
    auto* modify = MakeButton(this, "cmdModify", MSG_MODIFY);
    auto* exit = MakeButton(this, "cmdExit", MSG_EXIT);
    connect(upload, &QPushButton::clicked, this, &BlockListWindow::cmdUpload_Click);
    connect(download, &QPushButton::clicked, this, &BlockListWindow::cmdDownload_Click);
    connect(del, &QPushButton::clicked, this, &BlockListWindow::cmdDelete_Click);
    connect(add, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(modify, &QPushButton::clicked, this, [this] { cmdModify_Click(); });
    connect(exit, &QPushButton::clicked, this, &BlockListWindow::reject);
    mControls = {upload, download, add, modify, del, exit, mList};

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(mList);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {upload, download, del, add, modify, exit})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(setup.width, 420);
}

void BlockListWindow::finishSetup()
{
    // Cannot move into the base constructor: listRows() is pure virtual, and the derived part does
    // not exist yet at that point.
    FillList();
    SetFormFont(this);
}

QByteArray BlockListWindow::location(const char* procedure) const
{
    return QByteArray(mSetup.name) + '_' + procedure;
}

void BlockListWindow::FillList()
{
    Guarded(this, location("FillList"), [&] {
        FillRows(mList, KeyedByFirstCell(listRows()));
    });
}

QStringList BlockListWindow::listRow(const QString& key)
{
    // Builds every row to find one; a derived class can override this to fetch a single record.
    for (const QStringList& r : listRows())
        if (r.value(0) == key)
            return r;
    return {};
}

void BlockListWindow::RefillRow(const QString& key)
{
    QStringList texts;
    if (!Guarded(this, location("RefillRow"), [&] { texts = listRow(key); }))
        return;
    // Empty texts mean the record is gone and pass on no rows, which drops the row. A failed read
    // has already returned above and leaves it alone.
    RefillRows(mList, key, texts.isEmpty() ? QVector<ListRow>() : QVector<ListRow>{{key, texts}});
}

void BlockListWindow::openEditor(RecordEditor& editor)
{
    // Connected before exec(), which blocks until the editor closes, so each save shows at once.
    // Expects a fresh editor: passing the same one twice would refill twice per save.
    connect(&editor, &RecordEditor::saved, this, &BlockListWindow::RefillRow);
    editor.exec();
}

void BlockListWindow::EnableControls(bool enabled)
{
    for (QWidget* w : mControls)
        w->setEnabled(enabled);
}

void BlockListWindow::cmdDelete_Click()
{
    const QString title = GetMessage(MSG_BOX_TITLE);
    QTreeWidgetItem* row = SelectedRow(mList);
    if (!row) {
        MsgBox::Info(this, GetMessage(mSetup.noSelection), title);
        return;
    }
    if (!MsgBox::Ask(this, GetMessage(mSetup.confirmDelete), title, QMessageBox::Information, QMessageBox::Yes))
        return;
    // The row goes only after the record has been deleted; destroying a QTreeWidgetItem also takes
    // it out of its tree.
    if (Guarded(this, location("cmdDelete_Click"), [&] { deleteRecord(row->text(0).toInt()); }))
        delete row;
}

void BlockListWindow::cmdUpload_Click()
{
    // Also after a partly stored block: the table holds what was stored.
    RunBlockTransfer(this, mSetup.blockCode, TransferDirection::Read, [this](bool on) { EnableControls(on); });
    FillList();
}

void BlockListWindow::cmdDownload_Click()
{
    // Returns nothing, so an override can warn the user but cannot call off the send.
    beforeSend();
    RunBlockTransfer(this, mSetup.blockCode, TransferDirection::Send, [this](bool on) { EnableControls(on); });
}

void BlockListWindow::reject()
{
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}
