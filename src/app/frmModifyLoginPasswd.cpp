/*
 * Builds a dialog of three masked boxes and, on OK, checks the old password, then that the two new
 * entries agree, then that they are not empty, and stores the new one. The first check that fails
 * shows a message, puts the focus in the box to correct and leaves the dialog open. Cancel closes
 * it without touching the stored password.
 */
#include "app/frmModifyLoginPasswd.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "platform/MsgBox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmModifyLoginPasswd::frmModifyLoginPasswd(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmModifyLoginPasswd");
    setWindowTitle(GetMessage(111585));
    auto* form = new QFormLayout;
    // The dialog owns each box and label; the box is returned so that cmdOK_Click can read it
    // later.
    auto addBox = [&](const char* name, const char* labelName, int msg) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet("lineedit-password-character: 42");  // '*', not the style's dot
        box->setMaxLength(10);
        auto* label = new QLabel(GetMessage(msg), this);
        label->setObjectName(labelName);
        label->setBuddy(box);
        form->addRow(label, box);
        return box;
    };
    mOld = addBox("txtOldPasswd", "lblOldPasswd", 111582);
    mNew = addBox("txtNewPasswd", "lblNewPasswd", 111583);
    mNewAgain = addBox("txtNewPasswd2", "lblNewPasswd2", 111584);

    auto* ok = new QPushButton(GetMessage(111000), this);
    ok->setObjectName("cmdOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton(GetMessage(MSG_QUIT), this);
    cancel->setObjectName("cmdCancel");
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    // The button box's own accepted signal stays unconnected, so a click on OK cannot close the
    // dialog before the checks have run.
    connect(ok, &QPushButton::clicked, this, &frmModifyLoginPasswd::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

void frmModifyLoginPasswd::cmdOK_Click()
{
    const QString title = GetMessage(MSG_BOX_TITLE);
    try {
        if (!LoginPasswordMatches(mOld->text())) {
            mOld->setFocus();
            MsgBox::Info(this, GetMessage(111586), title);
            return;
        }
        if (mNew->text() != mNewAgain->text()) {
            MsgBox::Info(this, GetMessage(111587), title);
            mNewAgain->setFocus();
            return;
        }
        // Reached only when both entries are equal, so testing one covers both.
        if (mNew->text().isEmpty()) {
            MsgBox::Info(this, GetMessage(111588), title);
            mNew->setFocus();
            return;
        }
        SetLoginPassword(mNew->text());
    } catch (const QevError& e) {
        // A QevError from the check or the store leaves the dialog open for another try.
        LogError("frmModifyLoginPasswd_cmdOK_Click", e);
        MsgBox::Critical(this, e.description(), title);
        return;
    }
    accept();
}
