#include "core/Messages.h"

#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"

#include <QHash>
#include <sqlite3.h>

QString MessageColumn(int lang)
{
    static const char* const columns[] = {"Simplified", "Traditional", "English", "Vietnam", "Farsi", "French", "Thailand"};
    if (lang < 1 || lang > 7)
        return {};
    return columns[lang - 1];
}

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
    if (!db::IsOpen())
        return -1;
    sqlite3* h = db::Handle(db::Connection());
    return h ? sqlite3_total_changes64(h) : -1;
}

QString readMessage(int number)
{
    QString text;
    QSqlQuery q = db::Query("SELECT Simplified, English, " +
                                (MessageColumn(gLang).isEmpty() ? QString("NULL") : MessageColumn(gLang)) +
                                " FROM msglist WHERE msgid = ?",
                            {number});
    if (!q.next())
        return text;
    auto take = [&](int col) {
        const QVariant v = q.value(col);
        text = v.isNull() ? QString(" ") : v.toString();
    };
    if (!MessageColumn(gLang).isEmpty())
        take(2);
    if (text.trimmed().isEmpty())
        take(1);
    if (text.trimmed().isEmpty())
        take(0);
    return text;
}

} // namespace

void ClearMessageCache()
{
    cache() = MessageCache();
}

QString GetMessage(int number)
{
    try {
        MessageCache& c = cache();
        const qint64 changes = connectionChanges();
        if (c.generation != db::Generation() || c.lang != gLang || c.changes != changes) {
            ClearMessageCache();
            c.generation = db::Generation();
            c.lang = gLang;
            c.changes = changes;
        }
        // The flag belongs to the open database file.
        if (c.oem < 0)
            c.oem = db::Scalar("SELECT oem FROM info LIMIT 1").toInt() == 1 ? 1 : 0;
        if (c.oem == 1) {
            if (number == MSG_MAIN_TITLE)
                number = MSG_OEM_TITLE;
            else if (number == MSG_MAIN_STATUS)
                number = MSG_OEM_STATUS;
        }
        const auto it = c.texts.constFind(number);
        if (it != c.texts.constEnd())
            return *it;
        const QString text = readMessage(number);
        c.texts.insert(number, text);
        return text;
    } catch (const QevError& e) {
        LogError("GlobalFunc_GetMessage", e);
    }
    return {};
}

QString AppMessage(int number)
{
    const QString text = GetMessage(number);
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
    case MSG_DATABASE_NEWER:
        return QStringLiteral("This database file was made by a newer version of the program and cannot be used by "
                              "this one. Please update the program or choose another file.");
    case MSG_DATABASE_UPGRADE_FAILED:
        return QStringLiteral("The database file could not be brought up to date for this program; it was left as it "
                              "was. See qev.log for details.");
    case MSG_PAGE_NOT_ON_REGISTER:
        return QStringLiteral("The register has only %1 PLU pages; this item lies on page %2 and cannot be sent to it.");
    case MSG_TRANSFER_ATTEMPT:
        return QStringLiteral("attempt %1 of %2");
    case MSG_TRANSFER_PAUSED:
        return QStringLiteral("Paused at page %1. Continue resumes from there.");
    case MSG_RECORDS_NOT_STORED:
        return QStringLiteral("The transfer ran to its last page, but %1 records could not be stored (pages %2). "
                              "Each one is in the error log.");
    case MSG_PRICE_DECIMALS_BAD:
        return QStringLiteral("The price decimals in the parameters (PointEn = %1) must be a whole number from 0 "
                              "to 9. Correct the parameters first.");
    case MSG_TRANSFER_BUSY:
        return QStringLiteral("A transfer is already under way; wait until it ends.");
    case MSG_NO_PAGE_LEFT:
        return QStringLiteral("There is no free place left on the register's %1 pages: this record would lie on page %2. "
                              "Nothing was saved.");
    case MSG_CODE_DIGITS:
        return QStringLiteral("%1: please enter digits only, at most %2.");
    default:
        return text;
    }
}
