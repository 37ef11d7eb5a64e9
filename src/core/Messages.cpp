/*
 * Turns message numbers into texts of the msglist table, with built-in English sentences where the
 * table gives nothing. AppMessage asks GetMessage, which answers from a process-wide cache for the
 * interface language or reads the row; another language is read afresh each time. The cache
 * belongs to one database generation, one language and one change count of the connection, and is
 * emptied when one of them differs. Database errors are logged and end as an empty text, so
 * AppMessage can still give its built-in sentence without a usable database.
 */
#include "core/Messages.h"

#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"

#include <QHash>
#include <sqlite3.h>

// The result is pasted into SQL as a column name, so it has to come from this fixed list. Language
// 4 gives columns[3], "Vietnam"; a number outside 1 to 7 gives an empty text, which readMessage
// takes as "no column of its own".
QString MessageColumn(int lang)
{
    static const char* const columns[] = {"Simplified", "Traditional", "English", "Vietnam", "Farsi", "French", "Thailand"};
    if (lang < 1 || lang > 7)
        return {};
    return columns[lang - 1];
}

// Unlike MessageColumn this always names a column: 2 (traditional), 3 (English) and numbers
// outside 1 to 7 all give eng_content.
QString LegendColumn(int lang)
{
    switch (lang) {
    case 1:
        return "chn_content";
    case 4:
        return "vietnam_content";
    case 5:
        return "farsi_content";
    case 6:
        return "french_content";
    case 7:
        return "thailand_content";
    default:
        return "eng_content";
    }
}

namespace {

// The first three fields are the key the kept texts are valid for. The initial language 0 matches
// no interface language, so the first GetMessage always stamps the cache before using it.
struct MessageCache {
    quint64 generation = 0;
    int lang = 0;
    qint64 changes = -1;
    int oem = -1;  // -1: not read yet
    QHash<int, QString> texts;
};

MessageCache& cache()
{
    static MessageCache c;
    return c;
}

// Rows changed on the shared connection since it opened: a write to msglist
// or info (an upgrade, a test) makes the kept texts stale.
qint64 connectionChanges()
{
    // -1 stands for "no count to be had"; real counts start at 0, so opening a database is seen as
    // a change.
    if (!db::IsOpen())
        return -1;
    sqlite3* h = db::Handle(db::Connection());
    // SQLite counts the rows inserted, updated or deleted through this connection, whatever the
    // table. A write elsewhere therefore empties the cache too, which costs only a new read; a
    // write made through another connection is not counted.
    return h ? sqlite3_total_changes64(h) : -1;
}

// Tries the wanted language, then English, then Simplified, and stops at the first text that is
// not blank. An empty result means there is no such row, or that the last column tried holds an
// empty string.
QString readMessage(int number, int lang)
{
    QString text;
    // NULL stands in for the column of an unknown language, so the result keeps three columns and
    // the positions used below stay right.
    QSqlQuery q = db::Query("SELECT Simplified, English, " +
                                (MessageColumn(lang).isEmpty() ? QString("NULL") : MessageColumn(lang)) +
                                " FROM msglist WHERE msgid = ?",
                            {number});
    if (!q.next())
        return text;
    // A NULL becomes one space, which still counts as blank in the tests below. If all the columns
    // are NULL the result is that space and not an empty text, so AppMessage returns it and does
    // not use its built-in sentence.
    auto take = [&](int col) {
        const QVariant v = q.value(col);
        text = v.isNull() ? QString(" ") : v.toString();
    };
    if (!MessageColumn(lang).isEmpty())
        take(2);
    // For language 4 with Vietnam NULL and English "Save", text is " " after the first step and
    // "Save" after this one; the Simplified column is then left alone.
    if (text.trimmed().isEmpty())
        take(1);
    if (text.trimmed().isEmpty())
        take(0);
    return text;
}

} // namespace

int CatalogueLanguage()
{
    return gLang;
}

void ClearMessageCache()
{
    // A fresh object also puts the OEM flag back to -1, so it is read again along with the texts.
    cache() = MessageCache();
}

QString GetMessage(int number)
{
    try {
        MessageCache& c = cache();
        const qint64 changes = connectionChanges();
        // The change count alone is not enough: SQLite starts it at zero for each connection, so
        // two database files could show the same number. The generation is compared for that
        // reason.
        if (c.generation != db::Generation() || c.lang != gLang || c.changes != changes) {
            // Clear first and stamp afterwards, since clearing resets the three key fields as
            // well. The reference c stays valid because the static object is assigned to, not
            // replaced.
            ClearMessageCache();
            c.generation = db::Generation();
            c.lang = gLang;
            c.changes = changes;
        }
        // The flag belongs to the open database file.
        if (c.oem < 0)
            c.oem = db::Scalar("SELECT oem FROM info LIMIT 1").toInt() == 1 ? 1 : 0;
        // The number is exchanged before the lookup, so the text is kept under the OEM number. The
        // flag was settled just above and is always 0 or 1 here.
        if (c.oem == 1) {
            if (number == MSG_MAIN_TITLE)
                number = MSG_OEM_TITLE;
            else if (number == MSG_MAIN_STATUS)
                number = MSG_OEM_STATUS;
        }
        const auto it = c.texts.constFind(number);
        if (it != c.texts.constEnd())
            return *it;
        const QString text = readMessage(number, gLang);
        // An empty text is kept too: a number missing from msglist is asked for once, then not
        // again until the cache is emptied. When the read throws, nothing is kept and the next
        // call tries again.
        c.texts.insert(number, text);
        return text;
    } catch (const QevError& e) {
        LogError("GlobalFunc_GetMessage", e);
    }
    return {};
}

QString GetMessage(int number, int lang)
{
    // The interface language goes through the cache and its OEM exchange. For another language the
    // number is read just as it is given.
    if (lang == gLang)
        return GetMessage(number);
    // Rare (a text for another language than the interface's): not kept.
    try {
        return readMessage(number, lang);
    } catch (const QevError& e) {
        LogError("GlobalFunc_GetMessage", e);
    }
    return {};
}

QString AppMessage(int number)
{
    return AppMessage(number, gLang);
}

// The catalogue comes first, whatever the number. The built-in sentences are English for every
// value of lang and keep their %1, %2 markers, which the caller fills; a catalogue text for the
// same number needs the same markers with the same meaning.
QString AppMessage(int number, int lang)
{
    const QString text = GetMessage(number, lang);
    if (!text.isEmpty())
        return text;
    switch (number) {
    case MSG_VALUE_OUT_OF_RANGE:
        return QStringLiteral("%1: please enter a number from %2 to %3.");
    case MSG_ITEM_NO_LONGER_EXISTS:
        return QStringLiteral("This record no longer exists (it was deleted meanwhile). Nothing was saved.");
    case MSG_READ_ANSWERED_WITHOUT_DATA:
        return QStringLiteral("The register answered the read request without sending any data; nothing was read.");
    case MSG_DATA_ANSWERED_TO_SEND:
        return QStringLiteral("The register answered with data instead of accepting what was sent; the data was not stored.");
    // The next two texts concern files whose own msglist may lack them, since the upgrade is what
    // writes the shipped catalogue into a file. The built-in sentence is then the one the user
    // sees.
    case MSG_DATABASE_NEWER:
        return QStringLiteral("This database file was made by a newer version of the program and cannot be used by "
                              "this one. Please update the program or choose another file.");
    case MSG_DATABASE_UPGRADE_FAILED:
        return QStringLiteral("The database file could not be brought up to date for this program; it was left as it "
                              "was. See qev.log for details.");
    // QString::arg fills the lowest marker first, wherever it stands in the sentence. The
    // register's last page is therefore given before the item's page: arg(40).arg(52) reads "lies
    // on page 52, past the register's last PLU page (page 40)".
    case MSG_PAGE_NOT_ON_REGISTER:
        return QStringLiteral("This item lies on page %2, past the register's last PLU page (page %1): it cannot be "
                              "sent to it.");
    case MSG_TRANSFER_ATTEMPT:
        return QStringLiteral("attempt %1 of %2");
    case MSG_TRANSFER_PAUSED:
        return QStringLiteral("Paused at page %1. Continue resumes from there.");
    case MSG_RECORDS_NOT_STORED:
        return QStringLiteral("The transfer ran to its last page, but not every record could be stored. Records not "
                              "stored: %1. Register pages concerned: %2. Each one is in the error log.");
    case MSG_PRICE_DECIMALS_BAD:
        return QStringLiteral("The price decimals in the parameters (PointEn = %1) must be a whole number from 0 "
                              "to 9. Correct the parameters first.");
    case MSG_TRANSFER_BUSY:
        return QStringLiteral("A transfer is already under way; wait until it ends.");
    // The count of records is %1 and the code page %2, although the code page is named first.
    // MSG_TEXT_WOULD_BE_LOST and MSG_CODE_PAGE_WOULD_LOSE use the same order. The sentence ends in
    // a colon because a list of records is meant to follow.
    case MSG_TEXT_LOST_IN_CODE_PAGE:
        return QStringLiteral("Records holding characters that the register's code page (%2) lacks: %1. Those "
                              "characters were sent as \"?\". Rename these records here before the next read from the "
                              "register replaces their names:");
    case MSG_AND_MORE:
        return QStringLiteral("... and %1 more; the error log lists them all.");
    case MSG_FILE_SAVED_AS:
        return QStringLiteral("The file is saved as: %1");
    case MSG_FILE_NOT_OPENED:
        return QStringLiteral("No program opened the file; open it from its folder.");
    case MSG_NO_DOCUMENTS_FOLDER:
        return QStringLiteral("There is no documents folder to write the file to: the home folder (HOME) is not set "
                              "to an absolute path. Nothing was written.");
    case MSG_PORT_CANNOT_OPEN:
        return QStringLiteral("The port %1 (device %2) cannot be opened. Check that the link %3 in the program's "
                              "folder points to the device the register is connected to, that the cable is plugged "
                              "in and the register is on, and that you may use the device (on Debian: member of the "
                              "group dialout).");
    case MSG_SEARCH_NO_HIT:
        return QStringLiteral("No item matches the search.");
    case MSG_ERROR_TITLE:
        return QStringLiteral("Error");
    case MSG_REGISTER_CODE_PAGE:
        return QStringLiteral("Register code page");
    case MSG_CODE_PAGE_NOTE:
        return QStringLiteral("The register must be set up for the same character set.");
    case MSG_CODE_PAGE_VARIABLE_IN_FORCE:
        return QStringLiteral("For this run the environment variable QEV_CODEPAGE sets the register code page to %1, "
                              "and every send uses it. A code page chosen here is used from the next run without "
                              "QEV_CODEPAGE.");
    case MSG_TEXT_WOULD_BE_LOST:
        return QStringLiteral("Records holding characters that the register's code page (%2) lacks: %1. Sent now, "
                              "those characters would reach the register as \"?\", and the next read from the "
                              "register would bring the \"?\" back here:");
    case MSG_SEND_ANYWAY:
        return QStringLiteral("Send all the same? Choose No to rename these records first.");
    // The marker %2 stands here twice; one arg call fills both places.
    case MSG_CODE_PAGE_WOULD_LOSE:
        return QStringLiteral("Records holding characters that code page %2 cannot write: %1. They would lose those "
                              "characters at the next send to the register. Use code page %2 all the same?");
    case MSG_CODE_PAGE_VARIABLE_REFUSED:
        return QStringLiteral("QEV_CODEPAGE=%1 names no code page this program can use for the register's texts "
                              "(it takes a Windows code page such as 936, 950, 1258 or 874, not a Unicode encoding "
                              "such as UTF-8). It is not used: the code page of the communication settings applies.");
    // The character set names are listed under plain numbers, so a search for MSG_ constants does
    // not find them.
    case 112010: return QStringLiteral("Thai");
    case 112011: return QStringLiteral("Japanese");
    case 112012: return QStringLiteral("Simplified Chinese");
    case 112013: return QStringLiteral("Korean");
    case 112014: return QStringLiteral("Traditional Chinese");
    case 112015: return QStringLiteral("Central European");
    case 112016: return QStringLiteral("Cyrillic");
    case 112017: return QStringLiteral("Western European");
    case 112018: return QStringLiteral("Greek");
    case 112019: return QStringLiteral("Turkish");
    case 112020: return QStringLiteral("Hebrew");
    case 112021: return QStringLiteral("Arabic");
    case 112022: return QStringLiteral("Baltic");
    case 112023: return QStringLiteral("Vietnamese");
    case MSG_WHOLE_OUT_OF_RANGE:
        return QStringLiteral("%1: please enter a whole number from %2 to %3.");
    case MSG_TOO_MANY_DECIMALS:
        return QStringLiteral("%1: the number of decimal places may be at most %2.");
    case MSG_PASSWORD_DIGITS:
        return QStringLiteral("%1: please enter digits 0 to 9 only, %2 at most.");
    case MSG_PARAMS_NOT_SAVED:
        return QStringLiteral("The parameters could not be saved; the stored parameters are unchanged. %1");
    // The limits 0 to 384 are part of the sentence, as are the 16 characters of
    // MSG_CODE_NOT_DIGITS below. If such a limit changes elsewhere, the text has to change with
    // it; limits given by markers follow the caller.
    case MSG_KEYS_OUTSIDE_BLOCK:
        return QStringLiteral("These key definitions lie outside the register's key block (addresses 0 to 384) and "
                              "are not sent: %1");
    case MSG_CODE_NOT_DIGITS:
        return QStringLiteral("A PLU code may hold only digits and spaces, at most 16 characters.");
    case MSG_FUNCTION_NOT_LISTED:
        return QStringLiteral("Function code %1 (not in the list)");
    case MSG_NO_PAGE_LEFT:
        return QStringLiteral("There is no free place left on the register's pages (%1 in all): this record would lie "
                              "on page %2. Nothing was saved.");
    case MSG_CODE_DIGITS:
        return QStringLiteral("%1: please enter digits only, at most %2.");
    case MSG_PRICES_WILL_BE_ROUNDED:
        return QStringLiteral("Price decimals: %1. The prices of PLU items that have more decimals are rounded when "
                              "they are sent to the register. PLU items whose prices will be rounded: %2. Save the "
                              "parameters?");
    case MSG_PAGE_NUMBERS_MISSING:
        return QStringLiteral("Please enter the start page and the end page as whole numbers.");
    case MSG_BITMAP_TOP_DOWN:
        return QStringLiteral("This bitmap stores its rows from the top down, which the logo download cannot read. "
                              "Save it again as a 1-bit bitmap with its rows from the bottom up (the usual form) and "
                              "choose it again.");
    case MSG_NO_CASHIER_ZERO:
        return QStringLiteral("This register keeps no cashier 0 (firmware 320 and later): cashier 0 of the list is sent "
                              "but not kept, and the next read from the register will leave it out. Give that cashier "
                              "a number from 1 to 99 to keep it.");
    // In this group of send errors %3 is the refused value, except in MSG_SEND_TOO_LONG, where it
    // is the limit in bytes; MSG_SEND_OUTSIDE adds the upper bound as %4. If an inserted text may
    // itself hold something like "%3", the values belong in one arg call with several arguments,
    // because chained calls would also replace markers inside texts already inserted.
    case MSG_SEND_NO_VALUE:
        return QStringLiteral("%1: %2 has no value.");
    case MSG_SEND_NOT_NUMBER:
        return QStringLiteral("%1: %2 \u201C%3\u201D is not a number.");
    case MSG_SEND_DOES_NOT_FIT:
        return QStringLiteral("%1: %2 %3 does not fit the register's field.");
    case MSG_SEND_TOO_LONG:
        return QStringLiteral("%1: %2 is too long for the register (%3 bytes at most).");
    case MSG_SEND_NOT_CODE:
        return QStringLiteral("%1: %2 \u201C%3\u201D is not a code of up to 16 digits.");
    case MSG_SEND_NOT_DATE:
        return QStringLiteral("%1: %2 \u201C%3\u201D is not a date and time (yyyy-MM-dd HH:mm:ss).");
    case MSG_SEND_OUTSIDE:
        return QStringLiteral("%1: %2 %3 lies outside 0 to %4.");
    case MSG_PROMOTION:
        return QStringLiteral("Promotion");
    case MSG_PAGES_FROM_TO:
        return QStringLiteral("Please enter pages from 1 to %1.");
    case MSG_SAVE_PDF:
        return QStringLiteral("Save as PDF");
    case MSG_FILE_NOT_WRITTEN:
        return QStringLiteral("The file could not be written: %1");
    case MSG_PRINT_FAILED:
        return QStringLiteral("The printer could not print the document.");
    case MSG_ENTER_DEPARTMENT:
        return QStringLiteral("Please enter a department number.");
    case MSG_ENTER_PLU_CODE:
        return QStringLiteral("Please enter a PLU code.");
    // The import texts all start with the row as %1 and the place in it as %2. Here %3 is not the
    // cell's value, as it is in the other five, but a further part of the place, and %4 is the
    // number of characters read.
    case MSG_IMPORT_TEXT_TOO_LONG:
        return QStringLiteral("Row %1, %2 in %3: the text goes on past the %4 characters the import reads, and its "
                              "value cannot be told from them.");
    case MSG_IMPORT_NOT_A_NUMBER:
        return QStringLiteral("Row %1, %2: the cell is a number cell, but \u201C%3\u201D in it is not a number. Type "
                              "the value again and import once more.");
    case MSG_IMPORT_NUMBER_NOT_CODE:
        return QStringLiteral("Row %1, %2: the number %3 is no item code: a code holds digits only, without a sign, "
                              "point or fraction.");
    case MSG_IMPORT_CODE_NOT_EXACT:
        return QStringLiteral("Row %1, %2: the number %3 has more digits than a number cell of an .xls file keeps "
                              "exactly, so the code typed there cannot be told. Store item codes as text and import "
                              "again.");
    case MSG_IMPORT_CONTROL_CHARACTER:
        return QStringLiteral("Row %1, %2: the text holds the control character %3, which the register cannot take. "
                              "Remove it and import again.");
    case MSG_IMPORT_NUMBER_TOO_LONG:
        return QStringLiteral("Row %1, %2: the number %3 is too long for an item code, which holds at most 16 "
                              "digits. Store item codes as text and import again.");
    // Only an empty text gets this far, so a number known neither to the catalogue nor to this
    // list yields an empty text, without an error or a log entry from here.
    default:
        return text;
    }
}
