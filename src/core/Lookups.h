#pragma once
#include <QString>

// Names for the reports; an empty text when there is no such row.
QString GetBundleName(const QString& number);
QString GetDepartName(const QString& number);
QString GetCashierName(int number);

// An amount of payment way 3..6 in the native currency, by the rates of
// params; 0 when params has no row or a rate is missing or zero.
double ConvertPayWayAmount(double amount, int way);

// The text without tabs, carriage returns and line feeds.
QString ClearCtrlChars(QString text);
