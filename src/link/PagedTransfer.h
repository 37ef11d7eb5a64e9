#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// One transfer run over a range of block pages of one data kind: for every
// page it sets the transfer state, sends the read request or the data
// block and waits for the reply, retrying a page after a time-out or an
// error reply (the port closed and reopened between attempts). The user's
// Stop ends the wait under way and pauses the run after it. A page whose
// records could not all be stored is noted and the run goes on.

enum class TransferDirection { Read = 1, Send = 2 };

struct PagedTransferSpec {
    int baseCmd = 0;             // block code of page 0 of the data kind
    int firmware = 320;          // the register's firmware version, handed in by the window
    TransferDirection direction = TransferDirection::Read;
    int firstPage = 0;           // block pages, from 0
    int lastPage = 0;
    int attempts = 31;           // per page: the first and the retries
    bool clearEnd = true;        // also clear gEndOfRecords before each attempt
    std::function<void()> beforeRun;          // once the port is open, before the first page
    std::function<void()> started;            // the run is under way (port open)
    std::function<void(int page)> pageStarted; // a page begins (block page)
    std::function<bool(int page)> skipPage;   // true: the page is passed over without a request
    bool endAtEndOfRecords = false;           // a page that raised gEndOfRecords ends the run as completed
    // A retry of `page` begins: attempt 2.. of `attempts`.
    std::function<void(int page, int attempt, int attempts)> attemptStarted;
    // Every request or block written, of every attempt (1.. of `attempts`),
    // with the stage it belongs to: a wait can say what it waits for.
    std::function<void(TransferDirection stage, int page, int attempt, int attempts)> stepStarted;
    // A parameter read also replaces the row of params (not only the image).
    bool saveParams = false;
    // The port is closed after every page too, not only after a failed
    // attempt: each attempt opens its own.
    bool portPerAttempt = false;
    // Sending only: the page's data bytes come from here instead of the
    // database (the logo), the rest of the block filled with `fill`.
    std::function<QByteArray(int page)> pageBlock;
    char fill = char(0xFF);
    // Sending only: every attempt first reads the same block (read-modify-
    // write: the block is built over what the register holds), then closes
    // the port, pauses and reopens it for the send. A failure in either
    // stage starts the next attempt with a new read.
    bool readFirst = false;
    int pauseAfterReadMs = 1000;
    // Sending texts: asked, before the port opens, with the records whose
    // texts would lose characters to the register's code page; false sends
    // nothing (Declined). The list after the run leaves those out.
    std::function<bool(const QStringList& records)> confirmLostText;
};

// A page whose records could not all be stored (each one is logged).
struct PageStoreFailure {
    int page = 0;     // block page
    int records = 0;
    QString text;     // the block's own text, naming the first record that failed
};

// How a transfer ended: the one value a window shows (widgets'
// ShowTransferOutcome); no window reads the link's globals to learn it.
struct TransferResult {
    enum Outcome {
        Completed,     // every page done
        PortNotOpened, // the port could not be opened at the start (already reported)
        PortLost,      // it could not be reopened between attempts (already reported)
        Stopped,       // the user stopped during the wait for `page`
        TimedOut,      // `page` got no reply at its last attempt
        Failed,        // `page` failed at its last attempt with `error`
        PartlyStored,  // every page done, but records of `storeFailures` were not stored; `error` says so
        Busy,          // another run is under way: nothing done; `error` says so
        Refused,       // not started: `error` says why (e.g. bad price decimals), not yet shown
        Declined,      // not started: the user would not send texts that lose characters
    };
    Outcome outcome = Completed;
    int page = 0;   // the block page the run ended at
    // The stage the run ended in: Read for the read of a read-modify-write.
    TransferDirection stage = TransferDirection::Read;
    QString error;  // the text to show for Failed, PartlyStored, Busy, Refused
    QVector<PageStoreFailure> storeFailures;  // of this run, whatever its outcome
    bool endOfRecords = false;  // a read ended early at `page`: no records past it
    // Sends: the records whose texts lost characters to the register's code
    // page, whatever the outcome, but those the user was asked about.
    QStringList lostText;

    // False when nothing went out and the window is as it was: the port
    // did not open, another run was under way, or the run was refused or
    // declined before it began.
    bool started() const
    {
        return outcome != PortNotOpened && outcome != Busy && outcome != Refused && outcome != Declined;
    }
};

TransferResult RunPagedTransfer(const PagedTransferSpec& spec);
// Sets the register's clock to the PC's: one clock frame on its own port
// run, Completed when acknowledged.
TransferResult SetRegisterClock();
// Asks the run under way to stop (a Stop button).
void StopTransfer();
bool TransferRunning();

// The text that tells how many records on which pages (shown from 1) could
// not be stored; empty for none.
QString StoreFailuresText(const QVector<PageStoreFailure>& failures);
