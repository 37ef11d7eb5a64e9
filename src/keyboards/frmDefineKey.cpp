/*
 * Runs the window around a key grid and the window that chooses the keyboard kind. The layout
 * window passes reads and sends of the key block to the shared transfer run, and redraws its grid
 * from the stored rows after a read or a restore. ShowKeyDefineForm() reads the stored kind and
 * opens the window with the matching sheet; frmKeyboardType is where that kind is changed.
 * Database work runs inside Guarded, whose false result stops the step that depends on it.
 */
#include "keyboards/frmDefineKey.h"

#include "core/Messages.h"
#include "core/Regional.h"
#include "core/Settings.h"
#include "keyboards/KeyDefinitions.h"
#include "keyboards/ucKey.h"
#include "link/BlockCodes.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "widgets/FormHelper.h"
#include "widgets/ProgressFrame.h"
#include "widgets/WidgetHelpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmDefineKey::frmDefineKey(KeySheetId sheet, QWidget* parent)
    : QDialog(parent)
{
    // The grid comes first because the window takes its object name from the grid's sheet.
    mGrid = new ucKey(sheet, this);
    setObjectName(mGrid->sheet().layoutWindow);
    setProperty(kMsgProperty, 111020);
    auto* upload = MakeButton(this, "cmdUpload", MSG_READ_FROM_REGISTER);
    auto* download = MakeButton(this, "cmdDownload", MSG_UPDATE_TO_REGISTER);
    auto* restore = MakeButton(this, "cmdRestore", 111022);
    auto* exit = MakeButton(this, "cmdExit", MSG_EXIT);
    // In a QDialog push buttons are auto-default, so without this the Enter key could start a
    // transfer or a restore.
    for (QPushButton* b : {upload, download, restore, exit})
        b->setAutoDefault(false);
    connect(upload, &QPushButton::clicked, this, &frmDefineKey::cmdUpload_Click);
    connect(download, &QPushButton::clicked, this, &frmDefineKey::cmdDownload_Click);
    connect(restore, &QPushButton::clicked, this, &frmDefineKey::cmdRestore_Click);
    // Connected to this class's reject(), so the Exit button passes the same check as Esc.
    connect(exit, &QPushButton::clicked, this, &frmDefineKey::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mGrid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {upload, download, restore, exit})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // The window keeps to the size its layout asks for, which follows from the fixed size of the
    // grid.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ApplyTexts(this);
    SetFormFont(this);
    // The grid sets its keys' fonts itself, after the window's.
    mGrid->Initialize();
}

bool frmDefineKey::transfer(TransferDirection direction)
{
    // The shared run holds the busy guard over the window while it waits.
    bool opened = false;
    // The flag latches: the first call with enabled false sets it, and a later call with true,
    // when the window is released, does not clear it. Without such a call it stays false.
    RunBlockTransfer(this, CMD_KEYS, direction, [&](bool enabled) { opened = opened || !enabled; });
    return opened;
}

void frmDefineKey::cmdUpload_Click()
{
    // Redrawn whatever the outcome: a failed read leaves hotkey as it was.
    if (transfer(TransferDirection::Read))
        mGrid->FillButtonText();
}

void frmDefineKey::cmdDownload_Click()
{
    QStringList outside;
    // When the addresses cannot be read, nothing is sent.
    if (!Guarded(this, "frmDefineKey_cmdDownload_Click", [&] { outside = KeyAddressesOutsideBlock(); }))
        return;
    // This only informs the user; the send below goes ahead after the box is closed.
    if (!outside.isEmpty())
        MsgBox::Warning(this, AppMessage(MSG_KEYS_OUTSIDE_BLOCK).arg(outside.join(QStringLiteral(", "))),
                        GetMessage(MSG_BOX_TITLE));
    transfer(TransferDirection::Send);
}

void frmDefineKey::cmdRestore_Click()
{
    if (!MsgBox::Ask(this, GetMessage(111123), GetMessage(MSG_BOX_TITLE), QMessageBox::Information,
                     QMessageBox::Yes))
        return;
    // With the rows gone the refill shows the default legends. After a failure the grid is left as
    // it is.
    if (Guarded(this, "frmDefineKey_cmdRestore_Click", [] { RestoreAllKeys(); }))
        mGrid->FillButtonText();
}

void frmDefineKey::reject()
{
    // While closing is refused the call does nothing and the dialog stays open.
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}

void ShowKeyDefineForm(QWidget* parent)
{
    int kind = 2;
    // If the kind cannot be read no window opens at all; the 2 above is not used as a fallback
    // here.
    if (!Guarded(parent, "Comm_ShowKeyDefineForm", [&] { kind = GetKeyboardType(); }))
        return;
    frmDefineKey w(SheetOfKind(kind).id, parent);
    w.exec();
}

frmKeyboardType::frmKeyboardType(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmKeyboardType");
    setProperty(kMsgProperty, MSG_KEYBOARD_SELECTION);
    auto* label = new QLabel(this);
    label->setObjectName("Label2");
    label->setProperty(kMsgProperty, 111384);
    auto* list = new QComboBox(this);
    list->setObjectName("cboKeyboard");
    // "48 Keys" stays in its order under a right-to-left interface.
    for (const QString& kind : KeyboardKindNames())
        list->addItem(isRightToLeft() ? LeftToRightRun(kind) : kind);
    auto* modify = MakeButton(this, "cmdModify", MSG_SAVE);
    auto* exit = MakeButton(this, "cmdExit", MSG_EXIT);
    connect(modify, &QPushButton::clicked, this, &frmKeyboardType::cmdModify_Click);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(list, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(modify);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    ApplyForm(this);

    // Entry 2 stays selected when the stored kind cannot be read.
    int entry = 2;
    Guarded(this, "frmKeyboardType_Form_Load", [&] { entry = KeyboardKindEntry(); });
    list->setCurrentIndex(entry);
    // The window is at least 320 pixels wide: a hint of 250 gives 320, one of 400 stays 400.
    resize(qMax(sizeHint().width(), 320), sizeHint().height());
}

void frmKeyboardType::cmdModify_Click()
{
    // The list position is itself the kind that gets stored, so the names must be listed in the
    // order of the kinds. The box is found by the object name given in the constructor, and both
    // must change together.
    const int kind = findChild<QComboBox*>("cboKeyboard")->currentIndex();
    // After a failed save the window stays open with the choice still selected.
    if (Guarded(this, "frmKeyboardType_cmdModify_Click", [&] { SaveKeyboardKind(kind); }))
        accept();
}
