#pragma once
#include "core/MsgIds.h"

#include <QString>

// The text of a message number in the current language (gLang). A blank
// text falls back to English, then to Simplified Chinese; a number without
// a row gives an empty text. Never throws: failures are logged.
// Texts are kept once read, per open database file and language; the keep
// is dropped when either changes or the connection writes anything.
QString GetMessage(int number);
// The same text in a given language 1..7 (OEM numbers are not mapped).
QString GetMessage(int number, int lang);
void ClearMessageCache();
// The language the texts of GetMessage are in (the interface language): a
// document made of them takes its font from it.
int CatalogueLanguage();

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
constexpr int MSG_TEXT_LOST_IN_CODE_PAGE = 111830; // "%1" records, "%2" code page; the list follows
constexpr int MSG_AND_MORE = 111831;               // "%1" more records than listed
constexpr int MSG_FILE_SAVED_AS = 111832;          // "%1" full path
constexpr int MSG_FILE_NOT_OPENED = 111833;
constexpr int MSG_PORT_CANNOT_OPEN = 111834;       // "%1" COMn, "%2" device, "%3" link comN
constexpr int MSG_SEARCH_NO_HIT = 111835;
constexpr int MSG_ERROR_TITLE = 111836;
// The register's code page.
constexpr int MSG_REGISTER_CODE_PAGE = 112000;
constexpr int MSG_CODE_PAGE_NOTE = 112001;
constexpr int MSG_TEXT_WOULD_BE_LOST = 112002;  // "%1" records, "%2" code page; the list follows
constexpr int MSG_SEND_ANYWAY = 112003;
constexpr int MSG_CODE_PAGE_WOULD_LOSE = 112004;  // "%1" records, "%2" code page
constexpr int MSG_CODE_PAGE_VARIABLE_REFUSED = 112005;  // "%1" the variable's value
constexpr int MSG_CODE_PAGE_VARIABLE_IN_FORCE = 112160;  // "%1" QEV_CODEPAGE's code page, as the list names it
// 112010 to 112023: the script of each known code page (core/CodePages).
constexpr int MSG_WHOLE_OUT_OF_RANGE = 111750;  // "%1" field, "%2" to "%3"
constexpr int MSG_TOO_MANY_DECIMALS = 111751;   // "%1" field, "%2" places
constexpr int MSG_PASSWORD_DIGITS = 111752;     // "%1" field, "%2" digits
constexpr int MSG_PARAMS_NOT_SAVED = 111753;    // "%1" the reason
constexpr int MSG_KEYS_OUTSIDE_BLOCK = 111770;    // "%1" key addresses
constexpr int MSG_CODE_NOT_DIGITS = 111771;
constexpr int MSG_FUNCTION_NOT_LISTED = 111772;  // "%1" function code
constexpr int MSG_NO_PAGE_LEFT = 111790;          // "%1" pages, "%2" page a new record would lie on
constexpr int MSG_CODE_DIGITS = 111791;           // "%1" field, "%2" digits at most
// Print preview and reports.
constexpr int MSG_PAGES_FROM_TO = 111810;   // "%1" the page count
constexpr int MSG_SAVE_PDF = 111811;
constexpr int MSG_FILE_NOT_WRITTEN = 111812;  // "%1" the file
constexpr int MSG_PRINT_FAILED = 111813;
constexpr int MSG_ENTER_DEPARTMENT = 111814;
constexpr int MSG_ENTER_PLU_CODE = 111815;
QString AppMessage(int number);
// The same in a given language 1..7.
QString AppMessage(int number, int lang);
