#pragma once
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A program folder of its own for one test: a fresh copy of the built
// qev.db, opened as the shared connection, settings reset.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    QString dir() const { return mDir.path(); }
    QString file(const QString& name) const;
    // Text of the error log, empty when nothing was logged.
    QString log() const;
    // Makes a copy of the built database somewhere in the folder.
    QString copyDatabase(const QString& name) const;

private:
    QTemporaryDir mDir;
};

// Short form for a query's single value.
QVariant Sql(const QString& sql, const QVariantList& params = {});
