#pragma once
#include <QByteArray>
#include <QString>

// Fiscal day totals (0x1000 + page, 128 days of 32 bytes) and the cash in/out
// totals (0x1015, twelve groups of 300 bytes); both only come from the register.

// Stores the days of a received fiscal page. The day number of slot s of page
// p is p * 128 + s whatever page a read starts at; it places the day in a
// calendar of twelve 32-day months per 384 numbers, and slots that form no
// date, or whose year lies outside 1..2080, are not stored. The page's days
// stored before are replaced.
QString StoreFiscalPage(const QByteArray& data, int page);

// Replaces flashcash with the twelve totals of a received block; a failure
// leaves the table as it was.
QString GetFlashCash(const QByteArray& data);
