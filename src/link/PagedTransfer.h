#pragma once
#include <QString>
#include <functional>

// One transfer run over a range of block pages of one data kind: for every
// page it sets the transfer state, sends the read request or the data
// block and waits for the reply, retrying a page after a time-out or an
// error reply (the port closed and reopened between attempts). The user's
// Stop ends the wait under way and pauses the run after it.

enum class TransferDirection { Read = 1, Send = 2 };

struct PagedTransferSpec {
    int baseCmd = 0;             // block code of page 0 of the data kind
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
};

struct TransferResult {
    enum Outcome {
        Completed,     // every page done
        PortNotOpened, // the port could not be opened at the start (already reported)
        PortLost,      // it could not be reopened between attempts (already reported)
        Stopped,       // the user stopped during the wait for `page`
        TimedOut,      // `page` got no reply at its last attempt
        Failed,        // `page` failed at its last attempt with `error`
    };
    Outcome outcome = Completed;
    int page = 0;   // the block page the run ended at
    QString error;  // Failed: the text to show
};

TransferResult RunPagedTransfer(const PagedTransferSpec& spec);
// Asks the run under way to stop (a Stop button).
void StopTransfer();
bool TransferRunning();

