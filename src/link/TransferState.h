#pragma once
#include "link/BlockCodes.h"

#include <QString>

// The transfer state shared by the transfer windows, the link and the
// record decoders. All start at zero, false or empty.
extern int gPhase;          // direction of the last run: 1 read, 2 send
extern int gCmd;            // base block code of the current data kind
extern int gCmdHi;          // high byte of the current block code
extern int gCmdLo;          // low byte of the current block code
extern bool gDone;          // the reply to the current request was handled
extern QString gErr;        // outcome of the last reply; empty = success
extern bool gStop;          // Stop asked, or the last wait timed out
extern bool gEndOfRecords;  // the journal decoder met a page without records
extern bool gSaveParams;    // a parameter read also replaces table params

// Sets the state for one block: gPhase, gCmd, gCmdHi/gCmdLo of base + page,
// clears gDone, gStop and gErr; `clearEnd` also clears gEndOfRecords.
void SetTransferState(int phase, int baseCmd, int page, bool clearEnd);
// Back to the start-of-program state (tests).
void ResetTransferState();
