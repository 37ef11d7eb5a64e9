#include "link/PagedTransfer.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "link/BlockStore.h"
#include "link/CodePage.h"
#include "link/Comm.h"
#include "link/LinkContext.h"
#include "link/Records.h"
#include "link/TransferState.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

namespace {
bool gRunning = false;
// Stop asked during this run. gStop alone is not enough: each request
// clears it, and a Stop that came with a handled reply ends the run only
// after that request.
bool sStopAsked = false;
QEventLoop* sPause = nullptr;

struct RunningMark {
    RunningMark()
    {
        gRunning = true;
        sStopAsked = false;
    }
    ~RunningMark() { gRunning = false; }
};

// Window events go on meanwhile; Stop ends the pause at once.
void pause(int ms)
{
    if (ms <= 0 || sStopAsked)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    sPause = &loop;
    loop.exec();
    sPause = nullptr;
}

// Writes the page's block: from the database, or from the run's own source.
void sendPage(QSerialPort& port, const PagedTransferSpec& spec, int page)
{
    if (!spec.pageBlock) {
        SendData(port);
        return;
    }
    SendDataFrame(port, spec.pageBlock(page), spec.fill);
}

} // namespace

bool TransferRunning()
{
    return gRunning;
}

void StopTransfer()
{
    gStop = true;
    sStopAsked = gRunning;
    if (sPause)
        sPause->quit();
}

QString StoreFailuresText(const QVector<PageStoreFailure>& failures)
{
    if (failures.isEmpty())
        return {};
    int records = 0;
    QStringList pages;
    for (const PageStoreFailure& f : failures) {
        records += f.records;
        pages << QString::number(f.page + 1);
    }
    return AppMessage(MSG_RECORDS_NOT_STORED).arg(records).arg(pages.join(", "));
}

TransferResult RunPagedTransfer(const PagedTransferSpec& spec)
{
    TransferResult result;
    result.page = spec.firstPage;
    if (gRunning) {
        // Not the port's failure: the run under way goes on untouched.
        result.outcome = TransferResult::Busy;
        result.error = AppMessage(MSG_TRANSFER_BUSY);
        return result;
    }
    RunningMark mark;
    const bool send = spec.direction == TransferDirection::Send;

    LinkContext context;
    try {
        context = ReadLinkContext(spec.firmware);
    } catch (const QevError& e) {
        LogError("PagedTransfer_ReadLinkContext", e);
        result.outcome = TransferResult::Refused;
        result.error = e.description();
        return result;
    }
    if (!spec.pageBlock && UsesPriceDecimals(spec.baseCmd, send) && !context.pointEnValid) {
        // Once for the run, before the port opens: every page would fail alike.
        LogError("PagedTransfer_PointEn", QevError(13, context.pointEnError));
        result.outcome = TransferResult::Refused;
        result.error = context.pointEnError;
        return result;
    }
    LinkContextScope scope(context);
    gSaveParams = spec.saveParams;

    // Asked before anything goes out; what only shows during the run is
    // listed after it.
    QStringList asked;
    if (send && spec.confirmLostText && !spec.pageBlock && BlockCarriesTexts(spec.baseCmd)) {
        asked = LostTextOfPages(spec.baseCmd, spec.firstPage, spec.lastPage, context);
        if (!asked.isEmpty() && !spec.confirmLostText(asked)) {
            result.outcome = TransferResult::Declined;
            return result;
        }
    }

    QSerialPort& port = MSComm1();
    if (!InitComm(port)) {
        result.outcome = TransferResult::PortNotOpened;
        return result;
    }
    // The names that lose characters on this run's way out, whatever its end.
    if (send)
        BeginLostTextWatch();
    struct LostTextTaker {
        TransferResult& result;
        bool send;
        const QStringList& asked;
        ~LostTextTaker()
        {
            if (!send)
                return;
            result.lostText = TakeLostTextRecords();
            for (const QString& record : asked)
                result.lostText.removeOne(record);
        }
    } lostTextTaker{result, send, asked};
    const int phase = static_cast<int>(spec.direction);
    const int attempts = spec.attempts < 1 ? 1 : spec.attempts;
    try {
        if (spec.beforeRun)
            spec.beforeRun();
    } catch (const QevError& e) {
        CloseComm(port);
        LogError("PagedTransfer_beforeRun", e);
        result.outcome = TransferResult::Failed;
        result.error = e.shownText();
        return result;
    }
    if (spec.started)
        spec.started();

    for (int page = spec.firstPage; page <= spec.lastPage; ++page) {
        result.page = page;
        if (spec.pageStarted)
            spec.pageStarted(page);
        if (sStopAsked) {
            // Stop came with the last page's reply: that page is done.
            CloseComm(port);
            result.outcome = TransferResult::Stopped;
            return result;
        }
        if (spec.skipPage && spec.skipPage(page))
            continue;
        for (int attempt = 0;; ++attempt) {
            if (attempt > 0 && spec.attemptStarted)
                spec.attemptStarted(page, attempt + 1, attempts);
            const bool last = attempt + 1 >= attempts;
            result.stage = spec.direction;
            if (!port.isOpen() && !InitComm(port)) {
                result.outcome = TransferResult::PortLost;
                return result;
            }
            if (send && spec.readFirst) {
                result.stage = TransferDirection::Read;
                SetTransferState(static_cast<int>(TransferDirection::Read), spec.baseCmd, page, spec.clearEnd);
                if (spec.stepStarted)
                    spec.stepStarted(TransferDirection::Read, page, attempt + 1, attempts);
                SendRequest(port);
                const bool readTimedOut = WaitReply();
                CloseComm(port);
                const bool readOk = !readTimedOut && gErr.isEmpty();
                // Time-out, then the error text, then Stop: a reply that
                // failed is told even when Stop came meanwhile.
                if (!readTimedOut && gStop && !gErr.isEmpty()) {
                    result.outcome = TransferResult::Failed;
                    result.error = gErr;
                    return result;
                }
                if (!readTimedOut && gStop) {
                    result.outcome = TransferResult::Stopped;
                    return result;
                }
                if (!readOk && (last || (!readTimedOut && linkrec::IsStoreErrorText(gErr)))) {
                    result.outcome = readTimedOut ? TransferResult::TimedOut : TransferResult::Failed;
                    result.error = readTimedOut ? QString() : gErr;
                    return result;
                }
                if (readOk) {
                    // The register needs a moment between the read and the send.
                    gDone = false;
                    pause(spec.pauseAfterReadMs);
                    if (sStopAsked) {
                        result.outcome = TransferResult::Stopped;
                        return result;
                    }
                }
                if (!InitComm(port)) {
                    result.outcome = TransferResult::PortLost;
                    return result;
                }
                if (!readOk)
                    continue;
                result.stage = TransferDirection::Send;
            }
            SetTransferState(phase, spec.baseCmd, page, spec.clearEnd);
            if (spec.stepStarted)
                spec.stepStarted(spec.direction, page, attempt + 1, attempts);
            try {
                if (send)
                    sendPage(port, spec, page);
                else
                    SendRequest(port);
            } catch (const QevError& e) {
                // A block that cannot be built fails the same way every
                // time: no retry.
                CloseComm(port);
                LogError("PagedTransfer_SendData", e);
                result.outcome = TransferResult::Failed;
                result.error = e.shownText();
                return result;
            }
            const bool timedOut = WaitReply();
            // Checked in this order: time-out, error text, Stop. A reply
            // that failed is told even when Stop came meanwhile; one that
            // was handled counts, and the run stops after it.
            if (!timedOut && gStop && gErr.isEmpty() && !gDone) {
                CloseComm(port);
                result.outcome = TransferResult::Stopped;
                return result;
            }
            if (!timedOut && gErr.isEmpty()) {
                if (spec.portPerAttempt)
                    CloseComm(port);
                break;
            }
            if (!timedOut && linkrec::IsStoreErrorText(gErr)) {
                // The reply arrived whole; asking again would fail the same
                // way. Records that failed alone are noted and the run goes
                // on; a block that could not be stored at all ends it.
                const int failed = linkrec::LastBlockFailures();
                if (failed > 0) {
                    result.storeFailures.append({page, failed, gErr});
                    if (gStop) {
                        CloseComm(port);
                        result.outcome = TransferResult::Stopped;
                        return result;
                    }
                    if (spec.portPerAttempt)
                        CloseComm(port);
                    break;
                }
                CloseComm(port);
                result.outcome = TransferResult::Failed;
                result.error = gErr;
                return result;
            }
            CloseComm(port);
            if (last || (!timedOut && gStop)) {
                // An error reply with Stop pressed meanwhile: told, not retried.
                result.outcome = timedOut ? TransferResult::TimedOut : TransferResult::Failed;
                result.error = timedOut ? QString() : gErr;
                return result;
            }
            if (!spec.portPerAttempt && !InitComm(port)) {
                result.outcome = TransferResult::PortLost;
                return result;
            }
        }
        if (spec.endAtEndOfRecords && gEndOfRecords) {
            // The register has no records past this page.
            result.endOfRecords = true;
            break;
        }
    }
    CloseComm(port);
    if (!result.storeFailures.isEmpty()) {
        result.outcome = TransferResult::PartlyStored;
        result.error = StoreFailuresText(result.storeFailures);
    } else {
        result.outcome = TransferResult::Completed;
    }
    return result;
}

TransferResult SetRegisterClock()
{
    TransferResult result;
    result.stage = TransferDirection::Send;
    if (gRunning) {
        result.outcome = TransferResult::Busy;
        result.error = AppMessage(MSG_TRANSFER_BUSY);
        return result;
    }
    RunningMark mark;
    QSerialPort& port = MSComm1();
    if (!InitComm(port)) {
        result.outcome = TransferResult::PortNotOpened;
        return result;
    }
    // The clock frame carries no block code.
    gCmd = gCmdHi = gCmdLo = 0;
    gDone = false;
    gErr.clear();
    SetRegisterTime(port);
    const bool timedOut = WaitReply();
    CloseComm(port);
    if (timedOut) {
        result.outcome = TransferResult::TimedOut;
    } else if (!gErr.isEmpty()) {
        result.outcome = TransferResult::Failed;
        result.error = gErr;
    } else if (gStop) {
        result.outcome = TransferResult::Stopped;
    }
    return result;
}
