#pragma once
#include <QString>

#include "core/Errors.h"

// Appends one five-line entry to qev.log in the program's folder. Throws
// QevError when the log cannot be written.
void WriteErrorLog(const QString& location, int number, const QString& description);
void WriteErrorLog(const QString& location, const QevError& error);

// For error traps: logs the error and swallows a failure of the log itself,
// so that a trap never throws out of an event handler.
void LogError(const QString& location, const QevError& error) noexcept;
