#pragma once
#include "offers/OfferForms.h"

#include <QList>
#include <QStringList>
#include <functional>

// The bundles (set menus) of table bundle: the list with the names of their
// items, the editor's checks and writes, and the spreadsheet export.

constexpr int BUNDLE_PAGES = 16;
constexpr int BUNDLE_ITEMS = 10;

// The name of the PLU of that code, compared exactly; "" when none.
QString GetPLUName(const QString& pluId);

// One row a bundle in the text order of its number: the number, then 32
// cells (name, price, and code, PLU name, quantity of items 1 to 10).
QList<QStringList> BundleRows();
// The row of the bundle of that number as BundleRows() gives it; none when
// it is gone.
QList<QStringList> BundleRowsOf(const QString& number);

// The editor's boxes as typed.
struct BundleForm {
    QString number, name, price;
    QString codes[BUNDLE_ITEMS];
    QString quantities[BUNDLE_ITEMS];
};
// The values a save writes: texts trimmed, quantities whole.
struct BundleRecord {
    QString number, name;
    double price = 0;
    QString codes[BUNDLE_ITEMS];
    double quantities[BUNDLE_ITEMS] = {};
};

// The stored bundle of that number as the editor shows it; false when none.
bool LoadBundle(const QString& number, BundleForm* form);
// The checks of a save: number, name and price given, then codes and
// numbers as the register's fields carry them.
OfferCheck CheckBundleForm(const BundleForm& form, BundleRecord* out);
// The 32 list cells after the number.
QStringList BundleCells(const BundleRecord& r);
// Adds a bundle; refused when its number is stored already or no register
// page is left. `key` gets its slot key.
OfferCheck AddBundle(const BundleRecord& r, int* key);
// Changes the bundle of that number; the number of rows changed.
int UpdateBundle(const BundleRecord& r);
int DeleteBundle(const QString& number);
// Empties the table (before a fresh read from the register).
void DeleteAllBundles();

// Writes every bundle, in slot order, to a new workbook in the export folder
// and returns its path. `progress` hears (done, total) per bundle.
QString ExportBundleWorkbook(const std::function<void(int done, int total)>& progress);
