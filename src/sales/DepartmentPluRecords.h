#pragma once
#include "platform/ListingReport.h"

#include <QString>

// The sales lines of one department or of one PLU code in a time range, as
// rows for the document and the workbook.

// Sales lines of settled bills in the range (both ends included, texts
// "yyyy-MM-dd HH:mm:ss") of one department, or of one PLU code as typed,
// with their totals.
ListingReport DepartmentRecordsReport(const QString& start, const QString& end, int depart,
                                      const QString& departText);
ListingReport PluRecordsReport(const QString& start, const QString& end, const QString& pluCode);

// The department report's caption (its "%1" removed) and title ("%1" as the
// number between blanks).
QString DepartmentRecordsCaption();
QString DepartmentRecordsTitle(const QString& departText);

// A department box's number; false for an empty box or a number that no
// department can have.
bool ParseDepartmentBox(const QString& text, int* depart);
