/*
 * Holds the state of the block transfer in plain globals; starting a block leaves gSaveParams
 * alone, while the full reset clears it too.
 */
#include "link/TransferState.h"

int gPhase = 0;
int gCmd = 0;
int gCmdHi = 0;
int gCmdLo = 0;
bool gDone = false;
QString gErr;
bool gStop = false;
bool gEndOfRecords = false;
bool gSaveParams = false;

void SetTransferState(int phase, int baseCmd, int page, bool clearEnd)
{
    // Added before the split, so a page can carry into the high byte: 0x10FF + 1 gives 0x11 and
    // 0x00.
    const int code = baseCmd + page;
    gPhase = phase;
    gCmd = baseCmd;
    gCmdHi = (code >> 8) & 0xFF;
    gCmdLo = code & 0xFF;
    gDone = false;
    gStop = false;
    gErr.clear();
    if (clearEnd)
        gEndOfRecords = false;
}

void ResetTransferState()
{
    gPhase = gCmd = gCmdHi = gCmdLo = 0;
    gDone = gStop = gEndOfRecords = gSaveParams = false;
    gErr.clear();
}
