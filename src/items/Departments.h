#pragma once
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Table depart as the department windows handle it.

constexpr int DEPART_MAX_ID = 99;  // the PC numbers departments 1..99

struct DepartInput {
    int id = 0;
    QString name;      // as typed, not trimmed
    QString price;     // box texts
    QString tax;
    bool discount = false;
    int kitchen = 1;   // KitchenEn, 0..3
    // When valid, the tax written as it is instead of the box text: the
    // stored tax of a department whose tax box was left as loaded.
    QVariant storedTax;
};

// The editor's boxes as shown, with the stored tax behind the tax box.
struct DepartForm {
    QString id, name, price, tax;
    bool discount = false;
    int kitchen = 1;
    QString loadedTax;   // the tax text shown at load
    QVariant storedTax;  // the stored tax (negative: none set; may be empty)
};
// The stored department as the editor shows it; false when there is none.
bool LoadDepart(int id, DepartForm* out);

struct DepartCheck {
    QString message;
    QString focus;  // object name of the box
    bool ok() const { return message.isEmpty(); }
};
// The checks of a save in the editor's order: a name, then price and tax
// as the register's field carries them. A tax box left as loaded keeps the
// stored tax, whatever it is. Fills `out` when the form may be saved.
DepartCheck CheckDepartForm(const DepartForm& form, DepartInput* out);

// Name of a kitchen-print code; empty for a code outside 0..3.
QString KitchenValue(int code);
// KitchenEn of a department for the editor's list: 1 when there is no such
// department or the stored code is not one the list holds; 0 when empty.
int GetKitchenEn(int id);

// The six texts of every list row, ordered by number.
QVector<QStringList> DepartListRows();
// The same texts of one department; empty when there is none.
QStringList DepartListRow(int id);
// Number and name of every department, by number (the PLU window's tree).
QVector<QPair<QString, QString>> DepartNames();
// Highest number plus 1; 1 for an empty table.
int NextDepartId();

// Checks a price or tax text for the register's 2-decimal 4-byte field.
// Returns the message to show (empty when the value is good) and the value
// (empty text or a lone point gives 0).
QString CheckDepartNumber(const QString& text, const QString& label, double* value);

void InsertDepart(const DepartInput& d);
// Returns the number of rows changed (0 when the department is gone).
int UpdateDepart(const DepartInput& d);
void DeleteDepart(int id);
