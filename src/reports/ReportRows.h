#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3_stmt;

// The lines of a report's range read straight from SQLite: a month of
// journal is read per report, and the generic row layer costs more per line
// than the database itself. Forward only; throws db::DbError.
class ReportRows {
public:
    ReportRows(const QString& sql, const QVariantList& params);
    ~ReportRows();
    ReportRows(const ReportRows&) = delete;
    ReportRows& operator=(const ReportRows&) = delete;

    bool next();
    bool isNull(int column) const;
    double number(int column) const;
    qint64 whole(int column) const;
    QString text(int column) const;
    // The stored UTF-8 bytes, for keys.
    QByteArray utf8(int column) const;
    // The same bytes without a copy: valid until the next row. For lookups;
    // anything kept takes utf8().
    QByteArray peek(int column) const;
    // The value as the generic layer gives it (Null, a number or a text).
    QVariant value(int column) const;

private:
    [[noreturn]] void fail(int rc) const;
    sqlite3_stmt* mStmt = nullptr;
    QString mSql;
};
