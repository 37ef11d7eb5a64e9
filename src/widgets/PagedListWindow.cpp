// The shared part of the list windows whose tables travel in pages.
#include "widgets/PagedListWindow.h"

#include "core/Messages.h"
#include "platform/MsgBox.h"
#include "widgets/FrameExport.h"
#include "widgets/ProgressFrame.h"
#include "widgets/RecordEditor.h"
#include "widgets/WidgetHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace {
QString title()
{
    return GetMessage(MSG_BOX_TITLE);
}
} // namespace

PagedListWindow::PagedListWindow(QWidget* parent, const Setup& setup)
    : QDialog(parent), mSetup(setup)
{
    setObjectName(setup.name);
}

// Until this has run the list and frame pointers are null, and the methods below use them without
// a test.
void PagedListWindow::setParts(QTreeWidget* list, ProgressFrame* frame, const QList<QWidget*>& controls)
{
    mList = list;
    mFrame = frame;
    mControls = controls;
}

// Looks the name up in a table that ties it to its text and click method; an unknown name gives
// null. The exit entry points at the virtual reject, so a derived override is the one called.
QPushButton* PagedListWindow::standardButton(const char* name)
{
    static const struct {
        const char* name;
        int message;
        void (PagedListWindow::*click)();
    } buttons[] = {
        {"cmdUpload", MSG_READ_FROM_REGISTER, &PagedListWindow::cmdUpload_Click},
        {"cmdDownload", MSG_UPDATE_TO_REGISTER, &PagedListWindow::cmdDownload_Click},
        {"cmdAdd", MSG_ADD, &PagedListWindow::cmdAdd_Click},
        {"cmdModify", MSG_MODIFY, &PagedListWindow::cmdModify_Click},
        {"cmdDelete", MSG_DELETE, &PagedListWindow::cmdDelete_Click},
        {"cmdExit", MSG_EXIT, &PagedListWindow::reject},
    };
    for (const auto& b : buttons) {
        if (qstrcmp(b.name, name) != 0)
            continue;
        QPushButton* button = MakeButton(this, b.name, b.message);
        const auto click = b.click;
        connect(button, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return button;
    }
    return nullptr;
}

// List and frame share one grid cell, which lets the frame float over the list. With a heading the
// list is in row 1 and the buttons in row 2; without one they move up to rows 0 and 1.
void PagedListWindow::layOut(QWidget* heading, QTreeWidget* list, ProgressFrame* frame,
                             const QList<QPushButton*>& buttons, int gapAfter)
{
    auto* layout = new QGridLayout(this);
    const int listRow = heading ? 1 : 0;
    if (heading)
        layout->addWidget(heading, 0, 0);
    layout->addWidget(list, listRow, 0);
    // The alignment keeps the frame at its own size in the middle instead of stretching it over
    // the whole list.
    layout->addWidget(frame, listRow, 0, Qt::AlignCenter);
    auto* row = new QHBoxLayout;
    QList<QWidget*> controls;
    for (int i = 0; i < buttons.size(); ++i) {
        // With gapAfter 2 the space falls between the second and the third button.
        if (gapAfter && i == gapAfter)
            row->addSpacing(20);
        row->addWidget(buttons[i]);
        controls << buttons[i];
    }
    layout->addLayout(row, listRow + 1, 0);
    layout->setRowStretch(listRow, 1);
    // The list joins the buttons as a control, so EnableControls switches it too; the heading is
    // left alone.
    setParts(list, frame, controls << list);
}

QByteArray PagedListWindow::location(const char* procedure) const
{
    return QByteArray(mSetup.name) + '_' + procedure;
}

void PagedListWindow::FillList()
{
    // Cleared outside the guard, so a failed query leaves an empty list and not outdated rows.
    mList->clear();
    Guarded(this, location("FillList"), [this] { FillRows(mList, listRows()); });
}

void PagedListWindow::RefillRow(const QString& key)
{
    // The rows are read first and the list is touched only on success, so a failed read keeps what
    // is shown.
    QVector<ListRow> rows;
    if (Guarded(this, location("RefillRow"), [&] { rows = recordRows(key); }))
        RefillRows(mList, key, rows);
}

void PagedListWindow::EnableControls(bool enabled)
{
    for (QWidget* w : mControls)
        w->setEnabled(enabled);
}

void PagedListWindow::showEditor(RecordEditor& editor)
{
    // Each save refreshes the list while the editor is still open. The caller owns the editor and
    // keeps it alive until exec returns.
    connect(&editor, &RecordEditor::saved, this, &PagedListWindow::RefillRow);
    editor.exec();
}

void PagedListWindow::cmdAdd_Click()
{
    std::unique_ptr<RecordEditor> editor = makeEditor(false);
    showEditor(*editor);
}

void PagedListWindow::cmdModify_Click()
{
    QTreeWidgetItem* row = SelectedRow(mList);
    if (!row) {
        if (mSetup.modifyNoSelection)
            MsgBox::Info(this, GetMessage(mSetup.modifyNoSelection), title());
        return;
    }
    std::unique_ptr<RecordEditor> editor = makeEditor(true);
    // When open returns false no dialog appears, and the editor is destroyed on return.
    if (editor->open(RowKey(row)))
        showEditor(*editor);
}

void PagedListWindow::cmdDelete_Click()
{
    QTreeWidgetItem* row = SelectedRow(mList);
    if (!row) {
        if (mSetup.deleteNoSelection)
            MsgBox::Info(this, GetMessage(mSetup.deleteNoSelection), title());
        return;
    }
    if (!MsgBox::Ask(this, GetMessage(MSG_CONFIRM_DELETE), title(), mSetup.deleteIcon, QMessageBox::Yes))
        return;
    // Copied before the delete because the refill may remove the item that row points to.
    const QString key = RowKey(row);
    // The refill below runs after a failure too, so the list shows what the table really holds.
    const bool deleted = Guarded(this, location("cmdDelete_Click"), [&] { deleteRecord(key); });
    // Every row of that key went, not only the selected one.
    RefillRow(key);
    if (deleted && mSetup.sayDeleted)
        MsgBox::Info(this, GetMessage(MSG_DELETED), title());
    mList->setFocus();
}

void PagedListWindow::deleteAll(const std::function<void()>& step)
{
    if (!MsgBox::Ask(this, GetMessage(MSG_CONFIRM_DELETE_ALL), title(), QMessageBox::Warning, QMessageBox::Yes))
        return;
    const bool deleted = Guarded(this, location("cmdDelAll_Click"), step);
    // FillList is virtual, so the list is emptied here whatever an override does. Both steps also
    // run when the delete failed.
    mList->clear();
    FillList();
    if (deleted)
        MsgBox::Info(this, GetMessage(MSG_DELETED), title());
}

void PagedListWindow::exportWorkbook(const std::function<QString(const std::function<void(int, int)>&)>& write)
{
    // The temporary made by location lives until this call returns, which keeps the character
    // pointer valid throughout the export.
    ExportOnFrame(this, mFrame, location("ExportToExcel"), write);
}

void PagedListWindow::cmdUpload_Click()
{
    // startRun resets the page boxes, so this button covers all pages whatever was typed there
    // before.
    mFrame->startRun(TransferDirection::Read);
}

void PagedListWindow::cmdDownload_Click()
{
    mFrame->startRun(TransferDirection::Send);
}

// Escape and the title bar's close button arrive here as well as cmdExit, so one test covers every
// way a user closes the dialog.
void PagedListWindow::reject()
{
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}
