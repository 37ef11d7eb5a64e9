#pragma once
// Small helpers for the block tests: hex bytes, received blocks, table rows.
#include "core/Database.h"
#include "core/Messages.h"
#include "link/CodePage.h"
#include "link/TransferState.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline QString hexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

inline QByteArray emptyBlock()
{
    return QByteArray(4096, char(0xFF));
}

// A block as the receive routine hands it over: the data and its checksum.
inline QByteArray received(const QByteArray& block, int code = 0)
{
    unsigned sum = unsigned(code & 0xFF) + unsigned((code >> 8) & 0xFF);
    for (char c : block)
        sum += static_cast<unsigned char>(c);
    return block + char(255 - sum % 256);
}

inline void put(QByteArray& block, int offset, const QByteArray& bytes)
{
    block.replace(offset, bytes.size(), bytes);
}

// Every row of a query, each as its list of values.
inline QList<QVariantList> rows(const QString& sql, const QVariantList& params = {})
{
    QList<QVariantList> result;
    QSqlQuery q = db::Query(sql, params);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        result << row;
    }
    return result;
}

// Rows as text, one value per cell, so that a mismatch shows readably.
inline QStringList rowTexts(const QString& sql, const QVariantList& params = {})
{
    QStringList out;
    for (const QVariantList& row : rows(sql, params)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QString("NULL") : v.toString());
        out << cells.join('|');
    }
    return out;
}

// Makes the database refuse the inserts into `table` that meet `condition`
// (on the NEW row), the way a store fails halfway through a record.
inline void refuseInsert(const QString& table, const QString& condition)
{
    db::Exec(QString("CREATE TEMP TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN %2 "
                     "BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                 .arg(table, condition));
}

// The text a block with failed records returns begins with message 111465.
inline bool isRecordFailure(const QString& text)
{
    return !text.isEmpty() && text.startsWith(GetMessage(111465));
}

// Base of the block tests: a fresh database and transfer state for every
// test function, the register's code page Western European unless a test
// chooses another.
class RecordTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<TestEnv> env;
    void freshEnv()
    {
        env = std::make_unique<TestEnv>();
        ResetTransferState();
    }

private slots:
    void initTestCase() { SetRegisterCodePage("windows-1252"); }
    void init() { freshEnv(); }
    void cleanup() { env.reset(); }
};
