/*
 * Moves records between register blocks and the SQLite database. On the way in, a StoreSlots body
 * hands each slot to a SlotRunner, which wraps it in a savepoint through three prepared
 * Statements, while a RecordReader turns the slot's bytes into values. On the way out, a
 * RecordWriter checks numbers, codes and dates against their fields and writes them into the
 * block, or throws a QevError naming the record. A Statement is bound, stepped and reset for each
 * run, and the reset must come before the next bind. Errors travel as exceptions up to the runner
 * or StoreSlots, which log them and build the result text.
 */
#include "link/BlockStore.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "link/CodePage.h"
#include "link/Codecs.h"

#include <QHash>
#include <QSqlDriver>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace linkrec {

namespace {

constexpr int MSG_RECORD_STORE_FAILED = 111465;

// The common first line of the texts for failed records and failed blocks. The fallback keeps it
// from being blank, because IsStoreErrorText recognises those texts by this line.
QString recordFailedText()
{
    QString text = GetMessage(MSG_RECORD_STORE_FAILED);
    if (text.trimmed().isEmpty())
        text = "An error occurred while storing a record received from the register:";
    return text;
}

} // namespace

// Prepares the SQL once on the handle borrowed from Qt's driver. The connection keeps owning that
// handle, so a Statement must be destroyed before the connection closes.
Statement::Statement(const QString& sql)
    : mSql(sql)
{
    // The variant's type name is compared before the cast, because the handle of another driver
    // holds a pointer of another type.
    const QVariant handle = db::Connection().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        mDb = *static_cast<sqlite3* const*>(handle.data());
    if (!mDb)
        throw db::DbError(-1, "The database connection has no SQLite handle.");
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(mDb, utf8.constData(), int(utf8.size()), &mStmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

bool Statement::inTransaction() const
{
    // SQLite's autocommit flag is 0 while a transaction is open and becomes nonzero again when
    // SQLite rolls the transaction back by itself.
    return sqlite3_get_autocommit(mDb) == 0;
}

Statement::~Statement()
{
    sqlite3_finalize(mStmt);
}

// Turns a SQLite result code into a DbError with SQLite's message and the SQL. The message is read
// first because it belongs to the connection and a later call may replace it. The reset then
// leaves the statement ready to be bound again.
void Statement::fail(int rc)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(mDb)) + " [" + mSql + "]";
    if (mStmt)
        sqlite3_reset(mStmt);
    throw db::DbError(rc, text);
}

// Binds one value at an index that counts from 1. SQLite refuses a bind on a statement that was
// stepped and not reset, which is why step(), first() and rows() reset before they return.
void Statement::bind(int index, const QVariant& v)
{
    int rc = SQLITE_OK;
    // Null is sorted out ahead of the type: a null variant of type Int would otherwise be stored
    // as 0 instead of NULL.
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
    case QMetaType::UnknownType:
        rc = sqlite3_bind_null(mStmt, index);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        rc = sqlite3_bind_int64(mStmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(mStmt, index, v.toDouble());
        break;
    default: {
        // As UTF-8, the database's own encoding: UTF-16 would be translated
        // again inside SQLite at every step.
        const QByteArray s = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since s is gone at the end of this case
        // and the statement is stepped later.
        rc = sqlite3_bind_text(mStmt, index, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

// The values go to parameters 1, 2, 3 and so on. SQLite keeps bindings through a reset, so a list
// shorter than the statement's parameters would silently reuse values of the previous run.
int Statement::run(std::initializer_list<QVariant> values)
{
    int i = 1;
    for (const QVariant& v : values)
        bind(i++, v);
    return step();
}

int Statement::run(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return step();
}

int Statement::step()
{
    int rc;
    while ((rc = sqlite3_step(mStmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    // This counts the connection's last finished INSERT, UPDATE or DELETE, so it is read before
    // another statement can run. After other statements, such as the savepoint ones, the number
    // has no meaning.
    const int changed = sqlite3_changes(mDb);
    sqlite3_reset(mStmt);
    return changed;
}

// Copies the current row, choosing by the storage class of each value and not by the column's
// declared type. It must run after SQLITE_ROW and before the reset, which invalidates SQLite's
// text and blob pointers.
QVariantList Statement::row() const
{
    QVariantList row;
    const int n = sqlite3_column_count(mStmt);
    row.reserve(n);
    for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(mStmt, c)) {
        case SQLITE_INTEGER:
            row << QVariant(qint64(sqlite3_column_int64(mStmt, c)));
            break;
        case SQLITE_FLOAT:
            row << QVariant(sqlite3_column_double(mStmt, c));
            break;
        case SQLITE_NULL:
            row << QVariant();
            break;
        case SQLITE_BLOB:
            row << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(mStmt, c)),
                                       sqlite3_column_bytes(mStmt, c)));
            break;
        default: {
            // The text is fetched before its length: this call may convert the value to UTF-8, and
            // sqlite3_column_bytes then counts the bytes of that form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, c));
            row << QVariant(QString::fromUtf8(text, sqlite3_column_bytes(mStmt, c)));
            break;
        }
        }
    }
    return row;
}

// Steps once at most, so further rows stay unread. An empty list means that the query gave no row;
// a row of NULLs comes back as a list of null values.
QVariantList Statement::first(std::initializer_list<QVariant> values)
{
    int i = 1;
    for (const QVariant& v : values)
        bind(i++, v);
    QVariantList found;
    const int rc = sqlite3_step(mStmt);
    if (rc == SQLITE_ROW)
        found = row();
    else if (rc != SQLITE_DONE)
        fail(rc);
    // A statement left open would keep the savepoints from being released.
    sqlite3_reset(mStmt);
    return found;
}

QVector<QVariantList> Statement::rows(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    QVector<QVariantList> found;
    int rc;
    while ((rc = sqlite3_step(mStmt)) == SQLITE_ROW)
        found << row();
    if (rc != SQLITE_DONE)
        fail(rc);
    sqlite3_reset(mStmt);
    return found;
}

// The three statements are prepared once per block and run again for each slot. The savepoint name
// can be the same each time because one slot's savepoint is closed before the next opens.
SlotRunner::SlotRunner(const QString& location)
    : mLocation(location),
      mBegin("SAVEPOINT record_slot"),
      mRelease("RELEASE record_slot"),
      mRollback("ROLLBACK TO record_slot")
{
}

void SlotRunner::fail(const QevError& e)
{
    // A full disk or an I/O error can make SQLite roll the whole transaction
    // back: the savepoint is gone, and with it every slot stored so far. The
    // block then fails whole, with this first error.
    if (!mBegin.inTransaction())
        throw e;
    // ROLLBACK TO undoes the slot's changes but leaves the savepoint itself open. Without the
    // RELEASE after it, each failed slot would leave one more savepoint nested in the transaction.
    mRollback.run({});
    mRelease.run({});
    LogError(mLocation, e);
    // The result text quotes the first failure; later ones are logged and counted.
    if (mFailures++ == 0)
        mFirstError = e.description();
}

QString SlotRunner::resultText() const
{
    if (mFailures == 0)
        return {};
    return SlotErrorText(mFailures, mSlots, mFirstError);
}

// With 2 failures among 50 slots the text ends in "(2/50)". The total counts the slots handed to
// the runner, not those a body skips.
QString SlotErrorText(int failures, int total, const QString& firstDescription)
{
    return recordFailedText() + "\r\n" + firstDescription + "\r\n("
        + QString::number(failures) + "/" + QString::number(total) + ")";
}

QString BlockErrorText(const QString& description)
{
    return recordFailedText() + "\r\n" + description;
}

// Relies on SlotErrorText and BlockErrorText both beginning with recordFailedText() and a line
// break; the three must change together.
bool IsStoreErrorText(const QString& text)
{
    return text.startsWith(recordFailedText() + "\r\n");
}

void LogBlockError(const QString& location, const QevError& e)
{
    LogError(location, e);
}

namespace {
// Shared by every block that StoreSlots handles and overwritten at the end of each, so it has to
// be read before the next block is stored.
int sLastFailures = 0;
}

int LastBlockFailures()
{
    return sLastFailures;
}

void SetLastBlockFailures(int failures)
{
    sLastFailures = failures;
}

bool RecordReader::blank(int at, int n) const
{
    return IsBlankBytes(bytes(at, n));
}

double RecordReader::number(int at, int n, int decimals, bool ones, double noValue) const
{
    return BytesToValue(bytes(at, n), decimals, ones, noValue);
}

QString RecordReader::text(int at, int n) const
{
    return BytesToText(bytes(at, n));
}

// The code lies in two 4-byte words, one after the other, as RecordWriter::code writes them.
QString RecordReader::code(int at) const
{
    return DecodeDigitCode(bytes(at, 4), bytes(at + 4, 4));
}

QString ValueText(const QVariant& v)
{
    if (v.isNull())
        return "(empty)";
    // Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 reads as 0.3, not
    // 0.30000000000000004.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QString PackedDateText(qint32 packed)
{
    // The substitutions of PackedTimeToText, without going through its text.
    const quint32 w = quint32(packed);
    // From the lowest bit up: 6 bits minute, 5 hour, 5 day, 4 month, 12 year. 0x7E837B9E gives 30,
    // 14, 15, 3 and 2024, so "2024-03-15 14:30:00".
    const int minute = w & 0x3F;
    const int hour = (w >> 6) & 0x1F;
    int day = (w >> 11) & 0x1F;
    int month = (w >> 16) & 0xF;
    int year = (w >> 20) & 0xFFF;
    // Substitution comes before the validity check, so a packed 0 becomes "2046-01-01 00:00:00"
    // and not an empty text. Other bad parts are not mended: 30 February, or four bytes of 0xFF
    // with their hour of 31, give the empty text.
    if (month == 0 || month > 12)
        month = 1;
    if (day == 0)
        day = 1;
    if (year < 1000)
        year = 2046;
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59)
        return {};
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:00", year, month, day, hour, minute);
    return QString::fromLatin1(buf);
}

QString ByteListText(QByteArrayView bytes)
{
    QString text;
    // A byte takes at most three digits and a comma.
    text.reserve(bytes.size() * 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        // Without the cast, a byte such as 0xFF would come out as -1 where char is signed.
        text += QString::number(static_cast<unsigned char>(bytes[i]));
    }
    return text;
}

// Reads values until `count` are found and ignores what follows them. For a count of 3, "1,2"
// fails as too short, while "1,2," fails because its third value is empty.
QByteArray ParseByteList(const QVariant& text, int count, const QString& what)
{
    if (text.isNull())
        throw QevError(94, what + " has no value");
    const QString s = text.toString();
    QByteArray bytes(count, char(0xFF));
    int k = 0;
    qsizetype start = 0;
    // `start` may equal the size, so that an empty value after a last comma is still looked at and
    // refused. Once the last value is read, start is size + 1 and the loop ends.
    while (k < count && start <= s.size()) {
        qsizetype end = s.indexOf(QLatin1Char(','), start);
        if (end < 0)
            end = s.size();
        bool ok = false;
        const int v = QStringView(s).mid(start, end - start).trimmed().toInt(&ok);
        if (!ok || v < 0 || v > 255)
            throw QevError(13, what + ": value " + QString::number(k + 1) + " is not a byte");
        bytes[k++] = char(v);
        start = end + 1;
    }
    if (k < count)
        throw QevError(13, what + " holds " + QString::number(k) + " values, not " + QString::number(count));
    return bytes;
}

// A record without a key, given as an invalid variant, is named by its kind alone.
QString RecordWriter::recordName() const
{
    if (!mKey.isValid())
        return QString::fromLatin1(mKind);
    return QString::fromLatin1(mKind) + " " + ValueText(mKey);
}

void RecordWriter::refuse(int number, const QString& what) const
{
    throw QevError(number, recordName() + ": " + what);
}

namespace {

// The catalogue's name of a kind of record; 0 where the kind has none.
int kindMessage(const char* kind)
{
    static const QHash<QByteArray, int> names{{"Department", 111032}, {"Cashier", 111011}, {"Key", 111024},
                                              {"Member", 111241},     {"Bundle", 111373},  {"Promotion", MSG_PROMOTION},
                                              {"Parameters", 111508}};
    return names.value(QByteArray(kind), 0);
}

// The caption the windows give a field; 0 where there is none.
int fieldMessage(const char* kind, const char* field)
{
    const QByteArray k(kind);
    const QByteArray f(field);
    // The caption of "number" depends on the kind of record, so it is settled before the table,
    // which goes by the field name alone.
    if (f == "number")
        return k == "Cashier" ? 111002 : k == "Department" ? 111033 : 0;
    static const QHash<QByteArray, int> captions{
        {"price", 111035},           {"member price", MSG_MEMBER_PRICE}, {"average price", MSG_AVERAGE_PRICE},
        {"safe stock", 111078},      {"stock", 111079},                  {"department", 111032},
        {"tax", 111036},             {"code", 111187},                   {"PLU code", 111493},
        {"start", 111494},           {"end", 111495},                    {"quantity", 111496},
        {"discount price", 111497},  {"present PLU code", 111518},       {"present quantity", 111519},
        {"member number", 111246},   {"score", 111248},                  {"bundle number", 111318},
        {"password", 111004},        {"rights", 111005}};
    return captions.value(f, 0);
}

// Falls back to the English name when there is no message number or the catalogue's text is blank,
// so a refusal always names its record and field.
QString caption(int message, const QString& fallback)
{
    const QString text = message ? GetMessage(message).trimmed() : QString();
    return text.isEmpty() ? fallback : text;
}

} // namespace

// Builds two texts for one refusal: the English one becomes the exception's description, the
// translated one its shown text. The callers here pass 94 for a missing value, 13 for one that
// cannot be read and 6 for one that does not fit.
void RecordWriter::refuseValue(int number, Why why, const char* field, const QString& value,
                               const QString& limit) const
{
    const QString name = QString::fromLatin1(field);
    QString what;
    int message = 0;
    switch (why) {
    case Why::NoValue:
        what = name + " has no value";
        message = MSG_SEND_NO_VALUE;
        break;
    case Why::NotNumber:
        what = name + " '" + value + "' is not a number";
        message = MSG_SEND_NOT_NUMBER;
        break;
    case Why::DoesNotFit:
        what = name + " " + value + " does not fit";
        message = MSG_SEND_DOES_NOT_FIT;
        break;
    case Why::TooLong:
        what = name + " is longer than " + limit + " characters";
        message = MSG_SEND_TOO_LONG;
        break;
    case Why::NotCode:
        what = name + " '" + value + "' is not a code of up to 16 digits";
        message = MSG_SEND_NOT_CODE;
        break;
    case Why::NotDate:
        what = name + " '" + value + "' is not a date";
        message = MSG_SEND_NOT_DATE;
        break;
    case Why::Outside:
        what = name + " " + value + " is outside 0 to " + limit;
        message = MSG_SEND_OUTSIDE;
        break;
    }
    QevError e(number, recordName() + ": " + what);
    // The user reads which record in the interface language.
    QString record = caption(kindMessage(mKind), QString::fromLatin1(mKind));
    if (mKey.isValid())
        record += " " + ValueText(mKey);
    const QString label = caption(fieldMessage(mKind, field), name);
    // The arguments are filled in by one arg() call, so a "%1" inside a user's value is not taken
    // for a placeholder. The third argument is the limit for TooLong and the value for the other
    // reasons that have one; Outside takes both.
    const QString templ = AppMessage(message);
    QString shown;
    if (why == Why::NoValue)
        shown = templ.arg(record, label);
    else if (why == Why::TooLong)
        shown = templ.arg(record, label, limit);
    else if (why == Why::Outside)
        shown = templ.arg(record, label, value, limit);
    else
        shown = templ.arg(record, label, value);
    e.setShownText(shown);
    throw e;
}

double RecordWriter::requireNumber(const QVariant& v, const char* field) const
{
    if (v.isNull())
        refuseValue(94, Why::NoValue, field);
    bool ok = false;
    const double d = v.toDouble(&ok);
    // The finite test is needed because Qt reads the texts "nan" and "inf" as valid doubles.
    if (!ok || !std::isfinite(d))
        refuseValue(13, Why::NotNumber, field, v.toString());
    return d;
}

void RecordWriter::number(int at, const QVariant& v, int n, int decimals, const char* field, bool ones)
{
    numberValue(at, requireNumber(v, field), n, decimals, field, ones);
}

// The fit is tested before a byte is written, so a refused value leaves the field in the block as
// it was.
void RecordWriter::numberValue(int at, double v, int n, int decimals, const char* field, bool ones)
{
    if (!ValueFitsField(v, n, decimals, ones))
        refuseValue(6, Why::DoesNotFit, field, QString::number(v, 'g', 15));
    ValueToBytes(v, mBase + at, n, decimals, ones);
}

void RecordWriter::byte(int at, const QVariant& v, const char* field)
{
    // The range is tested on the rounded number, since that is what gets written; the refusal
    // still quotes the value as stored.
    const double d = RoundDecimal(requireNumber(v, field), 0);
    if (d < 0 || d > 255)
        refuseValue(6, Why::DoesNotFit, field, ValueText(v));
    mBase[at] = char(int(d));
}

// Characters the register's code page lacks do not stop the record: it is noted for the lost-text
// list, which keeps the first note for each record name, and the converted text is sent.
void RecordWriter::text(int at, const QVariant& v, int n)
{
    bool lost = false;
    const QString s = v.isNull() ? QString() : v.toString();
    const QByteArray bytes = TextToBytes(s, n, &lost);
    if (lost)
        NoteLostText(recordName(), s.trimmed());
    // Copies exactly n bytes, so TextToBytes must return at least that many.
    std::memcpy(mBase + at, bytes.constData(), n);
}

void RecordWriter::wholeText(int at, const QString& s, int n, const char* field)
{
    // The value stays out of the message: these fields hold passwords.
    if (ToRegisterBytes(s).size() > n)
        refuseValue(6, Why::TooLong, field, QString(), QString::number(n));
    bool lost = false;
    const QByteArray bytes = TextToBytes(s, n, &lost);
    // Just the record's name is noted here, so the text itself stays out of this list too.
    if (lost)
        NoteLostText(recordName());
    std::memcpy(mBase + at, bytes.constData(), n);
}

void RecordWriter::code(int at, const QVariant& v, const char* field, bool emptyAllowed)
{
    if (v.isNull() && !emptyAllowed)
        refuseValue(94, Why::NoValue, field);
    const QString s = v.isNull() ? QString() : v.toString();
    qint32 w1 = 0;
    qint32 w2 = 0;
    if (!EncodeDigitCode(s, w1, w2))
        refuseValue(13, Why::NotCode, field, s);
    // The words are signed 32-bit numbers, so they are written as two's complement; one with its
    // top bit set is negative and still goes out with the same bits.
    ValueToBytes(w1, mBase + at, 4, 0, false);
    ValueToBytes(w2, mBase + at + 4, 4, 0, false);
}

namespace {

// Reads the stored form "yyyy-MM-dd HH:mm:ss" without the cost of a general
// date parser (a journal page holds 128 of them); false when it is not that.
bool parseStoredDate(const QString& s, int& y, int& mo, int& d, int& h, int& mi)
{
    // The exact length makes the fixed positions below valid indexes.
    if (s.size() != 19)
        return false;
    auto num = [&s](int at, int n, int& out) {
        out = 0;
        for (int i = at; i < at + n; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    int sec = 0;
    // On failure some of the outputs may already be set, so the caller must not use them. The
    // seconds are checked but not handed back.
    return num(0, 4, y) && s[4] == u'-' && num(5, 2, mo) && s[7] == u'-' && num(8, 2, d) && s[10] == u' '
        && num(11, 2, h) && s[13] == u':' && num(14, 2, mi) && s[16] == u':' && num(17, 2, sec)
        && QDate::isValid(y, mo, d) && h < 24 && mi < 60 && sec < 60;
}

} // namespace

void RecordWriter::packedTime(int at, const QVariant& v, const char* field)
{
    if (v.isNull())
        refuseValue(94, Why::NoValue, field);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    // Text in another form goes through the general parser, which sets all five parts anew.
    if (!parseStoredDate(v.toString(), y, mo, d, h, mi)) {
        const QDateTime dt = db::ParseDate(v);
        if (!dt.isValid())
            refuseValue(13, Why::NotDate, field, v.toString());
        y = dt.date().year();
        mo = dt.date().month();
        d = dt.date().day();
        h = dt.time().hour();
        mi = dt.time().minute();
    }
    // The year has 12 bits, so 4095 is the largest that can be packed.
    if (y > 4095)
        refuseValue(6, Why::DoesNotFit, field, v.toString());
    // The packing of TextToPackedTime over "yyyymmddhhmm"; seconds are lost.
    const quint32 w = quint32(y) * (1u << 20) + quint32(mo) * (1u << 16) + quint32(d) * (1u << 11)
        + quint32(h) * (1u << 6) + quint32(mi);
    // The lowest byte goes first: 2024-03-15 14:30 packs to 0x7E837B9E and is written as 9E 7B 83
    // 7E.
    for (int i = 0; i < 4; ++i)
        mBase[at + i] = char((w >> (8 * i)) & 0xFF);
}

} // namespace linkrec
