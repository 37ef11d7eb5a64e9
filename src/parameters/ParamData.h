#pragma once
#include "parameters/ParamForm.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The parameter editor's row in table params: saving the controls into the
// one row and loading them back, with the defaults of an empty table.

// The values of the row built from the controls, or the refusal.
struct ParamSave {
    QString message;      // empty: `values` are ready to store
    QString focus;        // the box to move to after a refusal
    QVariantList values;  // in the order of ParamsColumns() (link/ParamBlock.h)
    double taxDefault = 0;
    int priceDecimals = 2;  // PointEn of `values`
};
// Checks the boxes (machine number and cashier total not blank, every
// number within the register field that carries it) and builds the row.
// The printer codes follow the register version number.
ParamSave BuildParamRow(const ParamForm& form, int registerVersion);
// What saving the row does to the prices of the PLU items: the price decimals
// stored now (2 without a row, as the link takes them) and, when the row
// lowers them, the items whose prices the register would then get rounded.
struct PriceDecimalsChange {
    int stored = 2;
    int saved = 2;
    int itemsRounded = 0;
};
// Throws db::DbError.
PriceDecimalsChange PriceDecimalsChangeOf(const ParamSave& save);

// Replaces the row of params (delete and insert in one transaction).
// Throws DbError; the old row stays then.
void StoreParamRow(const QVariantList& values);

// The controls filled from the first row of params, or with the defaults
// when it has none, over `current` (what the window shows). Each failed
// step is logged under "frmPara_FillData" and leaves its control as it was.
// `taxDefault` gets the number of the default-tax box.
ParamForm FillParamForm(const ParamForm& current, int lang, int registerVersion, double* taxDefault);

// A stored number as the boxes show it: 15 significant digits, no trailing
// zeros (0.1 * 100 shows as 10).
QString DecimalText(double value);
