#pragma once
#include "core/MsgIds.h"

#include <QString>

// The text of a message number in the current language (gLang). A blank
// text falls back to English, then to Simplified Chinese; a number without
// a row gives an empty text. Never throws: failures are logged.
// Texts are kept once read, per open database file and language; the keep
// is dropped when either changes or the connection writes anything.
QString GetMessage(int number);
void ClearMessageCache();

// Column of msglist for a language 1..7; empty for any other value.
QString MessageColumn(int lang);
// Column of buttontext for a language (English for Traditional Chinese).
QString LegendColumn(int lang);

// This program's own texts that older message tables may lack; each falls
// back to an English text when the table has none.
constexpr int MSG_VALUE_OUT_OF_RANGE = 111701;  // "%1: ... %2 ... %3"
constexpr int MSG_ITEM_NO_LONGER_EXISTS = 111702;
constexpr int MSG_PAGE_NOT_ON_REGISTER = 111703;  // "%1" pages, "%2" page
constexpr int MSG_TRANSFER_ATTEMPT = 111730;      // "attempt %1 of %2"
constexpr int MSG_TRANSFER_PAUSED = 111731;       // "%1" the page shown
constexpr int MSG_RECORDS_NOT_STORED = 111732;    // "%1" records, "%2" pages
constexpr int MSG_PRICE_DECIMALS_BAD = 111733;    // "%1" the stored value
constexpr int MSG_TRANSFER_BUSY = 111734;
constexpr int MSG_DATABASE_NEWER = 111710;
constexpr int MSG_DATABASE_UPGRADE_FAILED = 111711;
constexpr int MSG_NO_PAGE_LEFT = 111790;          // "%1" pages, "%2" page a new record would lie on
constexpr int MSG_CODE_DIGITS = 111791;           // "%1" field, "%2" digits at most
QString AppMessage(int number);
