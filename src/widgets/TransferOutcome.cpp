// Shows the outcome value of a transfer run with the window's messages.
#include "widgets/TransferOutcome.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "link/CodePage.h"
#include "platform/MsgBox.h"

void ShowTransferOutcome(QWidget* window, const TransferResult& result, const OutcomeTexts& texts)
{
    const QString title = GetMessage(MSG_BOX_TITLE);
    switch (result.outcome) {
    case TransferResult::Completed:
        if (texts.done)
            MsgBox::Info(window, GetMessage(texts.done), title);
        break;
    case TransferResult::PartlyStored:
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
    WarnLostText(window, result.lostText);
}

void WarnLostText(QWidget* window, const QStringList& records)
{
    if (records.isEmpty())
        return;
    constexpr int kShown = 20;
    LogError("WarnLostText", QevError(0, "Sent with characters the code page " + RegisterCodePage()
                                             + " lacks: " + records.join("; ")));
    QString text = AppMessage(MSG_TEXT_LOST_IN_CODE_PAGE).arg(records.size()).arg(RegisterCodePage()) + "\n\n"
        + records.mid(0, kShown).join("\n");
    if (records.size() > kShown)
        text += "\n" + AppMessage(MSG_AND_MORE).arg(records.size() - kShown);
    MsgBox::Warning(window, text, GetMessage(MSG_BOX_TITLE));
}
