// Shows the outcome value of a transfer run with the window's messages.
#include "widgets/TransferOutcome.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "link/CodePage.h"
#include "platform/MsgBox.h"

#include <QApplication>

void ShowTransferOutcome(QWidget* window, const TransferResult& result, const OutcomeTexts& texts)
{
    const QString title = GetMessage(MSG_BOX_TITLE);
    switch (result.outcome) {
    case TransferResult::Completed:
        // A message id of 0 means the window says nothing on success.
        if (texts.done)
            MsgBox::Info(window, GetMessage(texts.done), title);
        break;
    case TransferResult::PartlyStored:
        // The block's own text is used only when the window asked for it and the first failure has
        // one. Otherwise a warning shows the run's error or, when that is empty, a text built from
        // the failures.
        if (texts.oneBlock && !result.storeFailures.isEmpty() && !result.storeFailures.first().text.isEmpty())
            MsgBox::Critical(window, result.storeFailures.first().text, title);
        else
            MsgBox::Warning(window, result.error.isEmpty() ? StoreFailuresText(result.storeFailures) : result.error,
                            title);
        break;
    case TransferResult::TimedOut:
        MsgBox::Critical(window,
                         GetMessage(result.stage == TransferDirection::Read ? texts.readTimeout : texts.sendTimeout),
                         title);
        break;
    case TransferResult::Stopped:
    case TransferResult::PortNotOpened:
    case TransferResult::PortLost:
    case TransferResult::Declined:
        // The user asked for it, or the link has said why the port failed.
        break;
    case TransferResult::Busy:
        MsgBox::Info(window, result.error, title);
        break;
    case TransferResult::Refused:
    case TransferResult::Failed:
        MsgBox::Critical(window, result.error, title);
        break;
    }
    // Reached after every outcome, since the cases above only break: a stopped or timed-out send
    // still reports the texts that lost characters. An empty list says nothing.
    WarnLostText(window, result.lostText);
}

namespace {

// The first records, then how many more; all of them go to the log, which
// the "and more" line points to.
QString listedRecords(const QStringList& records, const char* location, const QString& logText)
{
    constexpr int kShown = 20;
    // The log gets the full list before it is cut for the message box.
    LogError(location, QevError(0, logText + " " + RegisterCodePage() + " lacks: " + records.join("; ")));
    QString text = records.mid(0, kShown).join("\n");
    // With 23 records, 20 are listed and the last line counts 3 more; with exactly 20 there is no
    // such line.
    if (records.size() > kShown)
        text += "\n" + AppMessage(MSG_AND_MORE).arg(records.size() - kShown);
    return text;
}

} // namespace

void WarnLostText(QWidget* window, const QStringList& records)
{
    if (records.isEmpty())
        return;
    const QString list = listedRecords(records, "WarnLostText", "Sent with characters the code page");
    // Each arg() fills the lowest numbered marker left, so the count must come before the code
    // page name, here and in the question below.
    MsgBox::Warning(window,
                    AppMessage(MSG_TEXT_LOST_IN_CODE_PAGE).arg(records.size()).arg(RegisterCodePage()) + "\n\n" + list,
                    GetMessage(MSG_BOX_TITLE));
}

std::function<bool(const QStringList&)> LostTextQuestion(QWidget* window)
{
    // The returned function holds a plain pointer to `window`, so the window must outlive it.
    return [window](const QStringList& records) {
        const QString list = listedRecords(records, "LostTextQuestion", "Asked before a send: characters the code page");
        const QString text = AppMessage(MSG_TEXT_WOULD_BE_LOST).arg(records.size()).arg(RegisterCodePage()) + "\n\n"
            + list + "\n\n" + AppMessage(MSG_SEND_ANYWAY);
        // The run's busy cursor would hang over the question.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const bool yes = MsgBox::Ask(window, text, GetMessage(MSG_BOX_TITLE), QMessageBox::Warning, QMessageBox::No);
        // Override cursors form a stack: this takes off only the arrow set above, and a busy
        // cursor set by the run shows again. Each override needs its own restore.
        QApplication::restoreOverrideCursor();
        return yes;
    };
}
