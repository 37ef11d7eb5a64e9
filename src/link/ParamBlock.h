#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct LinkContext;

// The parameter page, block 0x1010. Sending is read-modify-write: the page
// is built over the image of the last page read (params_all) with the row
// of params written over it.

// Layout A (32-byte header, footer and address lines) serves a QEV1200 whose
// register version lies outside 100320..100400; layout B every other register.
bool UsesParamLayoutA(const QString& qevType, int registerVersion);

// The page to send (the context's model and versions choose the layout and
// the version fields). Throws QevError with the reason when a stored value
// cannot be converted; nothing is sent then.
QByteArray BuildParamBlock(const LinkContext& context);

// Stores a received page (4096 bytes and the checksum): always as the image
// in params_all, and as the row of params when gSaveParams is set. Both are
// replaced in one transaction. Returns the error text, empty on success.
QString GetParam(const QByteArray& data, const LinkContext& context);

// The columns of table params in the order a row is written.
const QStringList& ParamsColumns();
// Replaces the one row of params with `values` (in the order above); run
// inside the caller's transaction.
void ReplaceParamsRow(const QVariantList& values);

// The rate itself when it is 9600, 19200, 57600 or 115200, else 115200.
int CheckBaudRate(int rate);
