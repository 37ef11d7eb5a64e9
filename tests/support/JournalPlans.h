#pragma once
// The query plans of the statements a piece of work ran, checked for reads
// of the whole sales journal: a report must narrow the journal by its time
// range first, so that it costs what the range holds.
#include "core/Database.h"
#include "core/StatementLog.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <functional>

// Every plan line of the statements `work` ran that reads table plurecord
// (or the alias `r` the stored queries give it) other than by a search of
// its time index, with the statement it belongs to. Empty when each read
// narrows by time first. `journalStatements` gets how many read the journal.
inline QStringList WholeJournalReads(const std::function<void()>& work, int* journalStatements = nullptr)
{
    QStringList statements;
    {
        db::StatementLog log;
        work();
        statements = log.statements();
    }
    static const QRegularExpression access("^(SCAN|SEARCH) (plurecord|r)\\b");
    static const QRegularExpression byTime("^SEARCH (plurecord|r) USING (COVERING )?INDEX \\w+ \\(time[<>=]");
    QStringList found;
    int count = 0;
    for (const QString& sql : statements) {
        if (!sql.startsWith("SELECT", Qt::CaseInsensitive))
            continue;
        bool readsJournal = false;
        QSqlQuery q = db::Query("EXPLAIN QUERY PLAN " + sql);
        while (q.next()) {
            const QString line = q.value(3).toString();
            if (!access.match(line).hasMatch())
                continue;
            readsJournal = true;
            if (!byTime.match(line).hasMatch())
                found << line + "  <-  " + sql.simplified();
        }
        count += readsJournal ? 1 : 0;
    }
    if (journalStatements)
        *journalStatements = count;
    return found;
}
