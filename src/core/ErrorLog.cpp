/*
 * Formats one entry, moves an oversized log aside and appends the entry as UTF-8. The overload for
 * a QevError and the non-throwing LogError both end in the same writer, so layout and size limit
 * are kept in one place.
 */
#include "core/ErrorLog.h"

#include "core/AppPaths.h"
#include "core/Errors.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 kMaxLogBytes = 10 * 1024 * 1024;
}

void WriteErrorLog(const QString& location, int number, const QString& description)
{
    QString entry;
    entry += "Location:      " + location + "\r\n";
    entry += "Date:          " + QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss") + "\r\n";
    entry += "Error Code:    " + QString::number(number) + "\r\n";
    entry += "Error Message: " + description + "\r\n";
    entry += QString(90, '-') + "\r\n";

    // One older file is kept, so the log never grows without bound.
    const QString path = ProgramFile("qev.log");
    // Tested before the write, so the log can pass 10 MiB by one entry. The older copy is removed
    // first because QFile::rename does not overwrite.
    if (QFileInfo(path).size() > kMaxLogBytes) {
        const QString older = ProgramFile("qev.log.1");
        QFile::remove(older);
        QFile::rename(path, older);
    }
    // Opened and closed per entry so every entry is on disk when we return.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw QevError(75, "Cannot open the error log: " + f.errorString());
    const QByteArray bytes = entry.toUtf8();
    // Buffered data may fail only at the flush, so both results count.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw QevError(61, "Cannot write the error log: " + f.errorString());
}

void WriteErrorLog(const QString& location, const QevError& error)
{
    WriteErrorLog(location, error.number(), error.description());
}

void LogError(const QString& location, const QevError& error) noexcept
{
    // An exception leaving a noexcept function would end the program, hence the catch of every
    // type.
    try {
        WriteErrorLog(location, error);
    } catch (...) {
    }
}
