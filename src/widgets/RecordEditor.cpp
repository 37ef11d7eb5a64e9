// The shared save flow of the record editors.
#include "widgets/RecordEditor.h"

#include "core/Messages.h"
#include "platform/MsgBox.h"
#include "widgets/FormHelper.h"
#include "widgets/WidgetHelpers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

RecordEditor::RecordEditor(QWidget* parent, bool edit, const char* name)
    : QDialog(parent), mEdit(edit)
{
    // The name also becomes the first part of the log location in guarded(): an editor named
    // "frmX" that fails in its save logs "frmX_cmdSave_Click".
    setObjectName(name);
}

void RecordEditor::finishForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyForm(this);
}

QString RecordEditor::title()
{
    return GetMessage(MSG_BOX_TITLE);
}

bool RecordEditor::guarded(const char* procedure, const std::function<void()>& step)
{
    const QByteArray location = objectName().toLatin1() + '_' + procedure;
    return Guarded(this, location.constData(), step);
}

void RecordEditor::inform(const QString& text)
{
    MsgBox::Info(this, text, title());
}

bool RecordEditor::askAnother(int message, QMessageBox::Icon icon)
{
    return MsgBox::Ask(this, GetMessage(message), title(), icon, QMessageBox::Yes);
}

bool RecordEditor::nextNumber(const std::function<int()>& next, int max, int limitMessage, QLabel* shown)
{
    int number = 0;
    // A failure of `next` has already been logged and shown here, so the caller only sees false.
    // The limit itself still passes: with `max` 99, number 99 is shown and 100 is turned down.
    if (!guarded("NextNumber", [&] { number = next(); }))
        return false;
    if (number > max) {
        inform(GetMessage(limitMessage));
        return false;
    }
    shown->setText(QString::number(number));
    return true;
}

void RecordEditor::showStored(QLineEdit* box, const QString& text)
{
    // Raised before the text goes in, because QLineEdit cuts a text to its maximum length: a
    // stored text of 25 characters in a box of 20 would lose five.
    if (text.size() > box->maxLength())
        box->setMaxLength(text.size());
    box->setText(text);
}

void RecordEditor::sayGoneAtOpen()
{
    inform(AppMessage(MSG_ITEM_NO_LONGER_EXISTS));
}

bool RecordEditor::open(const QString& key)
{
    bool found = false;
    // A failed load also leaves `found` false, so it returns here, before the user gets a second
    // message saying that the record is gone.
    if (!guarded("Form_Load", [&] { found = loadRecord(key); }))
        return false;
    if (!found) {
        sayGoneAtOpen();
        return false;
    }
    return true;
}

void RecordEditor::refuse(const Refusal& refusal)
{
    if (refusal.focus.isEmpty())
        inform(refusal.message);
    else
        RefuseEntry(this, refusal.message, title(), refusal.focus);
}

void RecordEditor::cmdSave_Click()
{
    Refusal refusal;
    // Starts at 1 so that a write which leaves it alone, as an add may, counts as done; only a 0
    // set by writeRecord() means the record is gone.
    int changed = 1;
    // Check and write share one guarded step, and nothing is written unless the check passes. A
    // refusal is carried out of the step and shown afterwards; after a failure the dialog stays
    // open with the entries in it.
    if (!guarded("cmdSave_Click", [&] {
            refusal = checkForm();
            if (refusal.ok())
                refusal = writeRecord(&changed);
        }))
        return;
    if (!refusal.ok()) {
        refuse(refusal);
        return;
    }
    // Nothing was written, so `saved` is not emitted and mSavedKey keeps its former value,
    // although the dialog closes as accepted.
    if (changed == 0) {
        inform(AppMessage(MSG_ITEM_NO_LONGER_EXISTS));
        accept();
        return;
    }
    // Set before the signal, so a slot that calls savedKey() gets the new key. The signal in turn
    // goes out before nextRecord(), which may prepare the form for another record.
    mSavedKey = mKey;
    emit saved(mSavedKey);
    if (mEdit || !nextRecord())
        accept();
}

void RecordEditor::keyPressEvent(QKeyEvent* event)
{
    // No button is the default: Enter only moves on (in the entry boxes).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
