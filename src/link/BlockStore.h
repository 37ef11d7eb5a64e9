#pragma once
#include "core/Database.h"
#include "core/Errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <exception>
#include <initializer_list>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// Helpers shared by the block builders and the record decoders.
namespace linkrec {

constexpr int kBlockSize = 4096;

// A statement prepared once on the shared connection and run for every
// record of a block. It works on SQLite's own statement: binding through the
// generic layer costs more than the insert itself.
class Statement {
public:
    explicit Statement(const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Binds the values in order and runs the statement; throws db::DbError.
    // Returns the rows an INSERT, UPDATE or DELETE changed.
    int run(std::initializer_list<QVariant> values);
    int run(const QVariantList& values);
    // False once SQLite has ended the transaction by itself.
    bool inTransaction() const;
    // Runs a query and returns its first row: empty when there is no row.
    QVariantList first(std::initializer_list<QVariant> values);
    // Runs a query and returns every row.
    QVector<QVariantList> rows(const QVariantList& values);

private:
    QVariantList row() const;
    int step();
    void bind(int index, const QVariant& v);
    [[noreturn]] void fail(int rc);
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mStmt = nullptr;
    QString mSql;
};

// Runs the record slots of one received block, each in a savepoint of its own:
// a slot that throws is rolled back alone (the rows it would have replaced
// stay), logged under `location` and counted.
class SlotRunner {
public:
    explicit SlotRunner(const QString& location);

    template <class F>
    void operator()(F&& storeSlot)
    {
        ++mSlots;
        mBegin.run({});
        try {
            std::forward<F>(storeSlot)();
        } catch (const QevError& e) {
            fail(e);
            return;
        } catch (const std::exception& e) {
            fail(QevError(-1, QString::fromLocal8Bit(e.what())));
            return;
        }
        mRelease.run({});
    }

    int failures() const { return mFailures; }
    // Empty when every slot was stored; else the text of a block with
    // failed records (SlotErrorText).
    QString resultText() const;

private:
    void fail(const QevError& e);
    QString mLocation;
    Statement mBegin;
    Statement mRelease;
    Statement mRollback;
    int mSlots = 0;
    int mFailures = 0;
    QString mFirstError;
};

// Message 111465, the first failure and how many of the block's records failed.
QString SlotErrorText(int failures, int total, const QString& firstDescription);
// Message 111465 and the reason a whole block could not be stored.
QString BlockErrorText(const QString& description);
// True for the texts above: the reply arrived whole and was handled, so
// asking for the block again would fail the same way.
bool IsStoreErrorText(const QString& text);
// Logs a block-wide failure (never throws).
void LogBlockError(const QString& location, const QevError& e);
// Records of the last stored block that could not be stored: 0 when all
// were, or when the block failed as a whole (its text says so).
int LastBlockFailures();
void SetLastBlockFailures(int failures);

// Stores a block in one transaction: runs `emptySql` first when given, then
// `body(runner)`, which stores the slots through the runner. A failure outside
// the slots rolls the whole block back. Returns the block's error text.
template <class Body>
QString StoreSlots(const QString& location, const char* emptySql, Body&& body)
{
    try {
        db::Transaction tx;
        if (emptySql)
            db::Exec(QString::fromLatin1(emptySql));
        SlotRunner runner(location);
        body(runner);
        tx.commit();
        SetLastBlockFailures(runner.failures());
        return runner.resultText();
    } catch (const QevError& e) {
        SetLastBlockFailures(0);
        LogBlockError(location, e);
        return BlockErrorText(e.description());
    }
}

// The fields of one record slot of a received block.
class RecordReader {
public:
    RecordReader(const QByteArray& data, int offset)
        : mBase(data.constData() + offset)
    {
    }
    QByteArrayView bytes(int at, int n) const { return QByteArrayView(mBase + at, n); }
    int byte(int at) const { return static_cast<unsigned char>(mBase[at]); }
    bool blank(int at, int n) const;
    // A two's-complement number unless `ones`; all 0xFF reads as `noValue`.
    double number(int at, int n, int decimals, bool ones = false, double noValue = 0) const;
    QString text(int at, int n) const;
    QString code(int at) const;

private:
    const char* mBase;
};

// Writes the fields of one record into a block. A value that does not fit its
// field is refused with a QevError that names the record ("PLU 123: price
// 99999999 does not fit") instead of sending another value.
class RecordWriter {
public:
    RecordWriter(QByteArray& block, int offset, const char* kind, const QVariant& key)
        : mBase(block.data() + offset), mKind(kind), mKey(key)
    {
    }
    // A number column; an empty value is refused.
    void number(int at, const QVariant& v, int n, int decimals, const char* field, bool ones = false);
    void numberValue(int at, double v, int n, int decimals, const char* field, bool ones = false);
    // One unsigned byte 0..255.
    void byte(int at, const QVariant& v, const char* field);
    void rawByte(int at, quint8 b) { mBase[at] = char(b); }
    // Text cut at n bytes, padded with spaces; an empty value is the empty text.
    void text(int at, const QVariant& v, int n);
    // Text that must fit its n bytes whole (cutting it would change it).
    void wholeText(int at, const QString& s, int n, const char* field);
    // A code of up to 16 digits in two words; `emptyAllowed` takes an empty
    // value as the empty code.
    void code(int at, const QVariant& v, const char* field, bool emptyAllowed = false);
    // A stored date-time packed to the minute.
    void packedTime(int at, const QVariant& v, const char* field);

    [[noreturn]] void refuse(int number, const QString& what) const;
    // Why a value cannot go: the refusal says it in English for the log and,
    // as its shown text, in the interface language.
    enum class Why { NoValue, NotNumber, DoesNotFit, TooLong, NotCode, NotDate, Outside };
    [[noreturn]] void refuseValue(int number, Why why, const char* field, const QString& value = {},
                                  const QString& limit = {}) const;
    double requireNumber(const QVariant& v, const char* field) const;
    QString recordName() const;

private:
    char* mBase;
    const char* mKind;
    QVariant mKey;
};

// A stored value as text for messages.
QString ValueText(const QVariant& v);

// The stored form ("yyyy-MM-dd HH:mm:00") of a packed date-time, read as
// PackedTimeToText reads it; empty when that is no valid date and time.
QString PackedDateText(qint32 packed);

// Bytes as the database keeps a block: decimal values joined by single commas.
QString ByteListText(QByteArrayView bytes);
// The first `count` values of such a text; throws QevError (naming `what`)
// when it holds fewer or a value that is not a whole number 0..255.
QByteArray ParseByteList(const QVariant& text, int count, const QString& what);

} // namespace linkrec
