#pragma once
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

// Block codes of the data kinds (paged kinds add the page, from 0).
constexpr int CMD_FISCAL = 0x1000;
constexpr int CMD_PARAMS = 0x1010;
constexpr int CMD_CASHIER = 0x1011;
constexpr int CMD_KEYS = 0x1013;
constexpr int CMD_DEPART = 0x1014;
constexpr int CMD_FLASHCASH = 0x1015;
constexpr int CMD_LOGO = 0x1020;
constexpr int CMD_PAGETABLE = 0x1026;
constexpr int CMD_PROMOTION = 0x1028;
constexpr int CMD_MEMBER = 0x1030;
constexpr int CMD_BUNDLE = 0x1050;
constexpr int CMD_PLU = 0x1060;
constexpr int CMD_JOURNAL39 = 0x10A0;
constexpr int CMD_JOURNAL = 0x1100;

// Sets the state for one block: gPhase, gCmd, gCmdHi/gCmdLo of base + page,
// clears gDone, gStop and gErr; `clearEnd` also clears gEndOfRecords.
void SetTransferState(int phase, int baseCmd, int page, bool clearEnd);
// Back to the start-of-program state (tests).
void ResetTransferState();
