#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The fiscal day totals read from the register: the dates for the tree, the
// rows of one date, emptying the table before a fresh read, the export.

QVector<QDate> FiscalDates();
// The six list columns of each row of that date: running number, sales,
// refunds, tax (0 when empty), bills, refunds, in fyear and fday order.
QVector<QStringList> FiscalRowsOf(const QDate& date);
// A fresh read starts from an empty table.
void ClearFiscal();
// Every row of the table in a new workbook, in date order; returns its path.
QString ExportFiscalWorkbook(const std::function<void(int done, int total)>& progress);
