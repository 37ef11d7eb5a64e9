#pragma once

// Numbers of the texts that several windows share (table msglist).
// 100000..100003 main window, 110010..110070 main menu (one block of ten per
// top menu), 111000..111639 everything else; 99998/99999 replace 100001/100000
// in an OEM installation.
constexpr int MSG_MAIN_TITLE = 100000;
constexpr int MSG_MAIN_STATUS = 100001;
constexpr int MSG_EXIT_TITLE = 100002;
constexpr int MSG_EXIT_QUESTION = 100003;
constexpr int MSG_OEM_TITLE = 99999;
constexpr int MSG_OEM_STATUS = 99998;
constexpr int MSG_SYSTEM_PARAMETERS = 110011; // system parameters (menu, toolbar, parameter window caption)
constexpr int MSG_KEY_DEFINITION = 110012; // key definition (menu, toolbar, key editor caption)
constexpr int MSG_MENU_DEPARTMENTS = 110014; // department (menu, toolbar; department line label in the all-records report)
constexpr int MSG_LOGO_DOWNLOAD = 110015; // logo download (menu, toolbar, logo window caption)
constexpr int MSG_PLU_MANAGEMENT = 110020; // PLU item management (menu; PLU window caption)
constexpr int MSG_SALES_DATA = 110030; // sales data (menu; sales data window caption)
constexpr int MSG_REPORT_OUT_OF_STOCK = 110042; // out-of-stock report (menu, report title, exported sheet)
constexpr int MSG_REPORT_PLU_LIST = 110043; // PLU report (menu, window caption, report title, exported sheet)
constexpr int MSG_REPORT_SALES_SUMMARY = 110044; // sales summary report (menu, window caption, report title, exported sheet)
constexpr int MSG_REPORT_DEPARTMENT_RECORDS = 110045; // sales records of one department, with the "%1" placeholder (menu, window caption, report title, exported sheet)
constexpr int MSG_REPORT_PLU_RECORDS = 110046; // sales records of one PLU (menu, window caption, report title, exported sheet)
constexpr int MSG_REPORT_ALL_RECORDS = 110047; // all PLU sales records (menu, window caption, report title, exported sheet)
constexpr int MSG_REPORT_REFUND_RECORDS = 110048; // refund records (menu, window caption, report title, exported sheet)
constexpr int MSG_QUIT = 110070; // Exit or Cancel button (report windows, login, password change; toolbar exit button)
constexpr int MSG_CASHIER_NAME = 111003; // cashier name
constexpr int MSG_SAVE = 111009; // Save button (Modify on the parameter and keyboard-kind windows)
constexpr int MSG_CANCEL = 111010; // Cancel button
constexpr int MSG_CASHIER = 111011; // cashier (cashier editor caption, sales list column, function key name)
constexpr int MSG_READ_FROM_REGISTER = 111014; // Read from register button
constexpr int MSG_UPDATE_TO_REGISTER = 111015; // Update to register button
constexpr int MSG_DELETE = 111016; // Delete button
constexpr int MSG_ADD = 111017; // Add button
constexpr int MSG_MODIFY = 111018; // Modify button
constexpr int MSG_EXIT = 111019; // Exit button
constexpr int MSG_DEPARTMENT = 111032; // department (editor caption, PLU tree root, report label)
constexpr int MSG_CHOOSE_FILE = 111042; // Choose file button
constexpr int MSG_START_TIME = 111095; // start time (label; date-range line of reports)
constexpr int MSG_END_TIME = 111096; // end time (label; date-range line of reports)
constexpr int MSG_QUERY = 111097; // Query button
constexpr int MSG_SAVED_ADD_ANOTHER = 111111; // record saved, add another? (Yes/No)
constexpr int MSG_BOX_TITLE = 111115; // common message-box title
constexpr int MSG_TRANSFER_TIMEOUT = 111117; // sending failed: no reply from the register
constexpr int MSG_TRANSFER_SUCCEEDED = 111118; // data sent to the register
constexpr int MSG_READ_TIMEOUT = 111120; // reading failed: no reply from the register
constexpr int MSG_FILE_NOT_FOUND = 111127; // the chosen file does not exist
constexpr int MSG_CONFIRM_SEND = 111166; // send the data to the register, overwriting the register's data? (Yes/No, default No)
constexpr int MSG_NO_SELECTION = 111168; // no record selected
constexpr int MSG_CONFIRM_DELETE = 111169; // delete the selected record? (Yes/No)
constexpr int MSG_DELETED = 111170; // record(s) deleted
constexpr int MSG_NO_DATA = 111193; // no data for the chosen conditions (empty report)
constexpr int MSG_EXCEL_EXPORT_DONE = 111196; // export to the spreadsheet finished
constexpr int MSG_CONFIRM_READ = 111201; // read the data from the register, overwriting the data on the PC? (Yes/No, default No)
constexpr int MSG_DISCOUNT = 111226; // discount (function key name, code 151; sales line kind 16 in the all-records report)
constexpr int MSG_YES = 111232; // yes (list item of yes/no lists; flag shown in lists)
constexpr int MSG_NO = 111233; // no (list item of yes/no lists)
constexpr int MSG_READ_SUCCEEDED = 111235; // data read from the register
constexpr int MSG_MEMBER_DATA = 111243; // member data (menu, toolbar, member window caption)
constexpr int MSG_EXPORT = 111273; // Export button
constexpr int MSG_BILL_COUNT = 111274; // number of bills (report line)
constexpr int MSG_REFUND_COUNT = 111276; // refund count (report line)
constexpr int MSG_REFUND_AMOUNT = 111277; // refund amount (report line)
constexpr int MSG_PLU_CODE = 111282; // PLU code (report column)
constexpr int MSG_PLU_NAME = 111283; // PLU name (report column)
constexpr int MSG_EXPORTING_EXCEL = 111314; // exporting to the spreadsheet (progress text)
constexpr int MSG_EXCEL = 111315; // spreadsheet export button
constexpr int MSG_BUNDLE_MANAGEMENT = 111316; // bundle management (menu; bundle window caption)
constexpr int MSG_BUNDLE_DATA = 111351; // bundle data (menu; bundle editor caption)
constexpr int MSG_PROGRESS_READ_PAGE = 111352; // page-progress text for reading bundle pages and fiscal pages
constexpr int MSG_DELETE_ALL = 111357; // Delete all button
constexpr int MSG_CONFIRM_DELETE_ALL = 111358; // delete all records? (Yes/No)
constexpr int MSG_FISCAL_DATA = 111360; // fiscal data (menu, fiscal window caption, exported sheet)
constexpr int MSG_REPORT_DEPARTMENT = 111389; // department report (menu, window caption, report title, exported sheet)
constexpr int MSG_RECORD_EXISTS = 111401; // a record with this number already exists
constexpr int MSG_SERVICE_CHARGE = 111410; // service charge (function key name, code 152; sales line kind 17 in the all-records report)
constexpr int MSG_DECIMAL_PLACES = 111424; // decimal places (label)
constexpr int MSG_REPORT_PLU_SUMMARY = 111437; // PLU summary report (menu, window caption, report title, exported sheet)
constexpr int MSG_REPORT_DEPARTMENT_SUMMARY = 111438; // department summary report (menu, window caption, report title, exported sheet)
constexpr int MSG_MEMBER_PRICE = 111448; // member price
constexpr int MSG_AVERAGE_PRICE = 111449; // average price (cost)
constexpr int MSG_KEYBOARD_SELECTION = 111468; // keyboard selection (menu; keyboard-kind window caption)
constexpr int MSG_PROMOTION_MANAGEMENT = 111491; // promotion management (menu; promotion window and editor captions)
constexpr int MSG_BAUD_RATE = 111521; // baud rate (label)
constexpr int MSG_START_PAGE = 111522; // start page (label)
constexpr int MSG_END_PAGE = 111523; // end page (label)
constexpr int MSG_STOP = 111524; // Stop button
constexpr int MSG_CLOSE = 111525; // Close button
constexpr int MSG_END_PAGE_BEFORE_START = 111526; // the end page is before the start page
constexpr int MSG_CONTINUE = 111527; // Continue button
constexpr int MSG_CASH_IN_OUT = 111547; // cash in/out information (menu; cash in/out window caption)
constexpr int MSG_MONEY_LINE_18 = 111555; // name of sales line kind 18 and of cash in/out total kind 7
constexpr int MSG_MONEY_LINE_19 = 111556; // name of sales line kind 19 and of cash in/out total kind 8
constexpr int MSG_FUNCTION_155 = 111560; // function key name, code 155 (also a total line of the all-records report)
constexpr int MSG_FUNCTION_156 = 111561; // function key name, code 156 (also a total line of the all-records report)
constexpr int MSG_CANNOT_CLOSE_TITLE = 111608; // title of the box shown when a window may not close
constexpr int MSG_PORT_STILL_OPEN = 111609; // the window cannot close while the serial port is open
constexpr int MSG_DISCOUNT1_NAME = 111617; // discount 1 name (label; function key name, code 163)
constexpr int MSG_DISCOUNT2_NAME = 111618; // discount 2 name (label; function key name, code 164)
constexpr int MSG_SERVICE_CHARGE1_NAME = 111619; // service charge 1 name (label; function key name, code 165)
constexpr int MSG_SERVICE_CHARGE2_NAME = 111620; // service charge 2 name (label; function key name, code 166)
constexpr int MSG_REPORT_CASHIER_SUMMARY = 111622; // cashier summary report (menu, window caption, report title, exported sheet)
constexpr int MSG_REPORT_TOP25_PLU = 111630; // top-25 PLU sales report (menu, window caption, report title, exported sheet)
constexpr int MSG_READ_ANSWERED_WITHOUT_DATA = 111870; // the register acknowledged a read request without data
constexpr int MSG_DATA_ANSWERED_TO_SEND = 111871; // the register sent data in reply to a send; not stored
// Why a chosen database file was refused, naming it ("%1" the file).
constexpr int MSG_DB_UNREADABLE = 111945;
constexpr int MSG_DB_DAMAGED = 111946;
constexpr int MSG_DB_LACKS_TABLE = 111947;   // "%2" table
constexpr int MSG_DB_LACKS_COLUMN = 111948;  // "%2" table, "%3" column
constexpr int MSG_DB_VERSION = 111949;       // "%2" the file's version, "%3" the newest this program knows
constexpr int MSG_DB_NOT_CHANGED = 111950;   // "%2" what the database said
constexpr int MSG_DB_LEFTOVER = 112050;          // "%2" a log beside it: its own unfinished change or another copy's
constexpr int MSG_DB_FILE_READ_ONLY = 112051;
constexpr int MSG_DB_FOLDER_READ_ONLY = 112052;  // "%2" the folder
// A backup that cannot fit: "%1" the size to copy, "%2" the target's folder,
// "%3" the free space there.
constexpr int MSG_BACKUP_NO_SPACE = 112053;
constexpr int MSG_DB_IN_USE = 112060;
// No telling whether another program writes it: "%2" /proc, which the
// program lacks to look for other programs' locks.
constexpr int MSG_DB_CANNOT_TELL = 112086;
// A path SQLite would not open a file by: "%2" the path it comes to on its
// way, "%3" its length in bytes, "%4" the most SQLite takes there.
constexpr int MSG_DB_PATH_TOO_LONG = 112087;
constexpr int MSG_DB_ODD_COMPANION = 112061;  // "%2" the companion, "%3" what it is (one of the next seven)
constexpr int MSG_COMPANION_FOLDER = 112062;
constexpr int MSG_COMPANION_PIPE = 112063;
constexpr int MSG_COMPANION_DEVICE = 112064;
constexpr int MSG_COMPANION_LINK_TO_NOTHING = 112065;
constexpr int MSG_COMPANION_NOT_WRITABLE = 112066;
constexpr int MSG_COMPANION_OPEN_DATABASE = 112067;
constexpr int MSG_COMPANION_SPECIAL = 112068;
constexpr int MSG_DB_LACKS_KEY = 112069;  // "%2" table, "%3" column
// A recovered copy of a file left in the middle of a change.
constexpr int MSG_DB_OFFER_RECOVERY = 112070;   // Yes/No
constexpr int MSG_DB_RECOVERED = 112071;        // "%1" the new file
constexpr int MSG_DB_NOT_RECOVERED = 112072;    // "%2" the log
constexpr int MSG_DB_RECOVERY_FAILED = 112073;  // "%2" the system's reason
constexpr int MSG_DB_SUPER_JOURNAL = 112075;    // "%2" the log
constexpr int MSG_DB_LOG_CHANGED = 112076;      // "%2" the log
// "%2" the copy's name, "%3" its length in bytes, "%4" the most SQLite takes.
constexpr int MSG_DB_RECOVERY_PATH_TOO_LONG = 112077;
constexpr int MSG_DB_FILE_CHANGED = 112084;     // the chosen file itself
// "%2" what the copy needs, "%3" the free space beside the file.
constexpr int MSG_DB_RECOVERY_NO_SPACE = 112085;
// A backup or an export refused: its private folder in "%1" can only be
// reached by its descriptor through /proc, and there is none.
constexpr int MSG_NO_PROC_FOR_PRIVATE_FOLDER = 112088;
// An export whose every name is taken: "%1" the folder, "%2" the first name, "%3" the last.
constexpr int MSG_EXPORT_NAMES_TAKEN = 112089;
// "%1" the stored text, "%2" the code page used for now.
constexpr int MSG_CODE_PAGE_STORED_UNKNOWN = 112074;
// A value start-up reads is unusable ("%1" the file, "%2" table, "%3" column).
constexpr int MSG_DB_VALUE_EMPTY = 112150;
constexpr int MSG_DB_VALUE_NOT_NUMBER = 112151;
// The parameter window's caption after Stop: what the run left undone.
constexpr int MSG_PARAMS_READ_STOPPED = 112152;
constexpr int MSG_PARAMS_SEND_STOPPED = 112153;      // stopped before the block went out
constexpr int MSG_PARAMS_SEND_UNCONFIRMED = 112154;  // stopped after, before the register confirmed it
constexpr int MSG_XLS_TEXT_FORMULA_LOST = 111880; // "%1" the cell (B3) of a text formula whose .xls result is a number
// This program's own texts (AppMessage gives an English text where an older
// message table lacks them).
constexpr int MSG_PRICES_WILL_BE_ROUNDED = 111970; // "%1" price decimals, "%2" PLU items rounded; Yes/No
constexpr int MSG_PAGE_NUMBERS_MISSING = 111971; // a page box holds no whole number
constexpr int MSG_BITMAP_TOP_DOWN = 111972; // a logo bitmap stored top-down
constexpr int MSG_NO_CASHIER_ZERO = 111973; // firmware 320 and later keep no cashier 0
// A record the link cannot send: "%1" the record, "%2" the field, "%3" the
// value (the byte limit for a text), "%4" the highest number allowed.
constexpr int MSG_SEND_NO_VALUE = 111974;
constexpr int MSG_SEND_NOT_NUMBER = 111975;
constexpr int MSG_SEND_DOES_NOT_FIT = 111976;
constexpr int MSG_SEND_TOO_LONG = 111977;
constexpr int MSG_SEND_NOT_CODE = 111978;
constexpr int MSG_SEND_NOT_DATE = 111979;
constexpr int MSG_SEND_OUTSIDE = 111980;
constexpr int MSG_PROMOTION = 111981; // promotion (a record's kind in messages)
constexpr int MSG_STAGE_READ_PAGE_TABLE = 111900; // caption: reading the journal's page table, block %1 of 2
constexpr int MSG_STAGE_SEND_PAGE_TABLE = 111901; // caption: sending the journal's page table, block %1 of 2
constexpr int MSG_STAGE_READ_PARAMS = 111902; // caption: reading the parameters
constexpr int MSG_STAGE_SEND_PARAMS = 111903; // caption: sending the parameters
constexpr int MSG_STAGE_SET_CLOCK = 111904; // caption: setting the register's clock
constexpr int MSG_SHEET_NESTED_TOO_DEEP = 111930; // a workbook nests its elements too deep; "%1" file, "%2" levels
constexpr int MSG_SHEET_TOO_MANY_CELLS = 111931; // a worksheet holds too many cells; "%1" file, "%2" cells
constexpr int MSG_IMPORT_TEXT_TOO_LONG = 111932; // a cell's text goes past what the import reads; "%1" row, "%2" column, "%3" file, "%4" characters
constexpr int MSG_NO_DOCUMENTS_FOLDER = 112200; // an export without an absolute home folder: nowhere to write
// The PLU import refuses a cell; "%1" row, "%2" column, then:
constexpr int MSG_IMPORT_NOT_A_NUMBER = 112100;      // "%3" a number cell's value that is no number
constexpr int MSG_IMPORT_NUMBER_NOT_CODE = 112101;   // "%3" a number that no code is (negative, a fraction)
constexpr int MSG_IMPORT_CODE_NOT_EXACT = 112102;    // "%3" a number code an .xls double does not hold exactly
constexpr int MSG_IMPORT_CONTROL_CHARACTER = 112103; // "%3" the character, as U+0001
constexpr int MSG_IMPORT_NUMBER_TOO_LONG = 112110;    // "%3" a number of more digits than any code, as 1E+300
