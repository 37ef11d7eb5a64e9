#include "link/PagedTransfer.h"

#include "core/ErrorLog.h"
#include "link/BlockStore.h"
#include "link/Comm.h"
#include "link/TransferState.h"

#include <QSerialPort>

namespace {
bool gRunning = false;

struct RunningMark {
    RunningMark() { gRunning = true; }
    ~RunningMark() { gRunning = false; }
};
} // namespace

bool TransferRunning()
{
    return gRunning;
}

void StopTransfer()
{
    gStop = true;
}

TransferResult RunPagedTransfer(const PagedTransferSpec& spec)
{
    TransferResult result;
    result.page = spec.firstPage;
    if (gRunning) {
        result.outcome = TransferResult::PortNotOpened;
        return result;
    }
    RunningMark mark;
    QSerialPort& port = MSComm1();
    if (!InitComm(port)) {
        result.outcome = TransferResult::PortNotOpened;
        return result;
    }
    const int phase = static_cast<int>(spec.direction);
    const int attempts = spec.attempts < 1 ? 1 : spec.attempts;
    try {
        if (spec.beforeRun)
            spec.beforeRun();
    } catch (const QevError& e) {
        CloseComm(port);
        LogError("PagedTransfer_beforeRun", e);
        result.outcome = TransferResult::Failed;
        result.error = e.description();
        return result;
    }
    if (spec.started)
        spec.started();

    for (int page = spec.firstPage; page <= spec.lastPage; ++page) {
        result.page = page;
        if (spec.pageStarted)
            spec.pageStarted(page);
        if (spec.skipPage && spec.skipPage(page))
            continue;
        for (int attempt = 0;; ++attempt) {
            SetTransferState(phase, spec.baseCmd, page, spec.clearEnd);
            bool timedOut = false;
            try {
                if (spec.direction == TransferDirection::Read)
                    SendRequest(port);
                else
                    SendData(port);
            } catch (const QevError& e) {
                // A block that cannot be built fails the same way every
                // time: no retry.
                CloseComm(port);
                LogError("PagedTransfer_SendData", e);
                result.outcome = TransferResult::Failed;
                result.error = e.description();
                return result;
            }
            timedOut = WaitReply();
            if (!timedOut && gErr.isEmpty()) {
                if (gStop) {
                    CloseComm(port);
                    result.outcome = TransferResult::Stopped;
                    return result;
                }
                break;
            }
            CloseComm(port);
            // Records that could not be stored fail again on every retry.
            if (attempt + 1 >= attempts || (!timedOut && linkrec::IsStoreErrorText(gErr))) {
                result.outcome = timedOut ? TransferResult::TimedOut : TransferResult::Failed;
                result.error = timedOut ? QString() : gErr;
                return result;
            }
            if (!InitComm(port)) {
                result.outcome = TransferResult::PortLost;
                return result;
            }
        }
        if (spec.endAtEndOfRecords && gEndOfRecords)
            break;
    }
    CloseComm(port);
    result.outcome = TransferResult::Completed;
    return result;
}
