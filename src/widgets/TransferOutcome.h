#pragma once
// The one way a transfer's outcome reaches the user: the outcome value of a
// run, said with the window's own messages.
#include "core/MsgIds.h"
#include "link/PagedTransfer.h"

#include <QStringList>
#include <functional>

class QWidget;

struct OutcomeTexts {
    int done = 0;                           // every page or block done
    int readTimeout = MSG_READ_TIMEOUT;     // no reply to a read at the last attempt
    int sendTimeout = MSG_TRANSFER_TIMEOUT; // no reply to a send at the last attempt
    // A one-block run tells a partly stored block by the block's own text
    // (it names the first record that failed) rather than by page.
    bool oneBlock = false;
};

// Says how the run ended: the done message, what was not stored, the time-out
// of the stage that got no reply, the register's or the refusal's text; a
// stop and a port the link has already reported say nothing. Then, for a
// send, the records whose texts lost characters to the register's code page.
void ShowTransferOutcome(QWidget* window, const TransferResult& result, const OutcomeTexts& texts);

// The records whose texts lost characters, once, so the user can rename them
// before a read brings the register's '?' back.
void WarnLostText(QWidget* window, const QStringList& records);

// The question a send asks in `window` before texts would lose characters
// (PagedTransferSpec::confirmLostText): the records listed as WarnLostText
// lists them, Yes/No with No the default; true for Yes.
std::function<bool(const QStringList& records)> LostTextQuestion(QWidget* window);
