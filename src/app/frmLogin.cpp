/*
 * Asks for language, register model and password, and applies them once they pass. The constructor
 * builds the form and preselects the stored choices; the OK handler checks language, model and
 * password in that order and stops at the first that fails. LoginSucceeded is set only after
 * ApplyLogin has returned without an error. Start-up reads that flag instead of the dialog's
 * result, so cancelling, which leaves it false, ends the program.
 */
#include "app/frmLogin.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "platform/MsgBox.h"
#include "platform/WrappedText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent)
{
    // The login keeps its designed fonts in every language.
    setObjectName("frmLogin");
    setWindowTitle(GetMessage(111578));

    auto* hint = new QLabel(this);
    hint->setObjectName("lblHint");
    SetWrappingText(hint, GetMessage(111581));
    mLanguage = new QComboBox(this);
    mLanguage->setObjectName("cboLanguage");
    mModel = new QComboBox(this);
    mModel->setObjectName("cboModel");
    mPassword = new QLineEdit(this);
    mPassword->setObjectName("txtPassword");
    mPassword->setEchoMode(QLineEdit::Password);
    mPassword->setStyleSheet("lineedit-password-character: 42");  // '*', not the style's dot
    mPassword->setMaxLength(10);

    // Entry 0 of both lists is not an accepted choice; cmdOK_Click turns it down. The real names
    // therefore start at 1, and the list position can be handed to ApplyLogin as it is.
    mLanguage->addItem(GetMessage(111638));
    mLanguage->addItems(LanguageNames());
    mModel->addItem(GetMessage(111614));
    for (const RegisterModel& m : RegisterModels())
        mModel->addItem(m.name);
    // Set before the stored choices are read, so that a failed read leaves both lists on entry 0
    // and the user has to choose. That failure is only logged; login remains possible.
    mLanguage->setCurrentIndex(0);
    mModel->setCurrentIndex(0);
    try {
        const LoginChoices stored = StoredLoginChoices();
        mModel->setCurrentIndex(stored.model);
        mLanguage->setCurrentIndex(stored.lang);
    } catch (const QevError& e) {
        LogError("frmLogin_Form_Load", e);
    }

    auto* form = new QFormLayout;
    auto addRow = [&](const char* name, int msg, QWidget* field) {
        auto* label = new QLabel(GetMessage(msg), this);
        label->setObjectName(name);
        // A buddy lets a shortcut letter in the label's text move the focus to its field.
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow("lblLanguage", 110051, mLanguage);
    addRow("lblModel", 111616, mModel);
    addRow("lblPassword", 111580, mPassword);

    auto* ok = new QPushButton(GetMessage(111000), this);
    ok->setObjectName("cmdOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton(GetMessage(MSG_QUIT), this);
    cancel->setObjectName("cmdCancel");
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // As high as the hint's lines at the width the window takes, not at the
    // narrower width the hint alone would choose.
    const int width = qMax(360, sizeHint().width());
    // The layout must be complete by now, as both size calls ask it. A hint of 300 pixels gives a
    // width of 360, one of 420 stays 420, and the height is worked out for that final width.
    setFixedSize(width, heightForWidth(width));
    mPassword->setFocus();
}

void frmLogin::cmdOK_Click()
{
    const QString title = GetMessage(111578);
    // <= also covers -1, which a combo box reports when nothing is selected.
    if (mLanguage->currentIndex() <= 0) {
        MsgBox::Info(this, GetMessage(111639), title);
        return;
    }
    if (mModel->currentIndex() <= 0) {
        MsgBox::Info(this, GetMessage(111615), title);
        return;
    }
    try {
        if (!LoginPasswordMatches(mPassword->text())) {
            MsgBox::Show(this, {GetMessage(111579), title, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok});
            // Selecting the old text lets the next attempt replace it as the user types.
            mPassword->setFocus();
            mPassword->selectAll();
            return;
        }
        // Kept inside the try: if applying fails, the dialog stays open and LoginSucceeded remains
        // false.
        ApplyLogin(mLanguage->currentIndex(), mModel->currentIndex(), mPassword->text());
    } catch (const QevError& e) {
        LogError("frmLogin_cmdOK_Click", e);
        MsgBox::Critical(this, e.description(), title);
        return;
    }
    LoginSucceeded = true;
    accept();
}
