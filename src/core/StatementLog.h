#pragma once
// Statements run on the shared connection, kept with their bound values
// written in, so tests and benchmarks can read the plans of what the
// program really ran.
#include "core/Database.h"

#include <QStringList>
#include <sqlite3.h>

namespace db {

// Keeps every statement run on the shared connection while it is alive.
class StatementLog {
public:
    StatementLog()
        : mHandle(Handle(Connection()))
    {
        if (mHandle)
            sqlite3_trace_v2(mHandle, SQLITE_TRACE_STMT, &StatementLog::traced, this);
    }
    ~StatementLog()
    {
        if (mHandle)
            sqlite3_trace_v2(mHandle, 0, nullptr, nullptr);
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    const QStringList& statements() const { return mStatements; }

private:
    static int traced(unsigned, void* self, void* stmt, void*)
    {
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt))) {
            static_cast<StatementLog*>(self)->mStatements << QString::fromUtf8(sql);
            sqlite3_free(sql);
        }
        return 0;
    }

    sqlite3* mHandle = nullptr;
    QStringList mStatements;
};

} // namespace db
