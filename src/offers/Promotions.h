#pragma once
#include "offers/OfferForms.h"

#include <QDate>
#include <QList>
#include <QStringList>

// The promotions of table promotion: the list, the editor's checks and
// writes.

constexpr int PROMOTION_PAGES = 8;

struct PromotionRow {
    int address = 0;
    QStringList cells;  // name, PLU, start, end, quantity, discount, gift PLU, gift quantity
};
// Every promotion in ascending address.
QList<PromotionRow> PromotionRows();
// The row of the promotion at `address` as PromotionRows() gives it; none
// when it is gone.
QList<PromotionRow> PromotionRowsAt(int address);

// The editor's fields as typed.
struct PromotionForm {
    QString name, pluId;
    QDate start, end;
    QString quantity, discount, presentPluId, presentQuantity;
};
// The values a save writes.
struct PromotionRecord {
    QString name, pluId;
    QDate start, end;
    qint64 quantity = 0;
    double discount = 0;
    QString presentPluId;
    qint64 presentQuantity = 0;
};

// The stored promotion at `address` as the editor shows it; false when none.
bool LoadPromotion(int address, PromotionForm* form);

// The checks of a save, in the editor's order: name, PLU code and quantity
// given; then the codes and numbers as the register's fields carry them.
// A start after the end moves the end to the start (in `form` too).
OfferCheck CheckPromotionForm(PromotionForm& form, PromotionRecord* out);
// The list cells of a saved promotion as the editor shows them.
QStringList PromotionCells(const PromotionRecord& r);

// Adds a promotion; refused when no register page is left. `address` gets
// the new key.
OfferCheck AddPromotion(const PromotionRecord& r, int* address);
// Changes the promotion at `address`; the number of rows changed.
int UpdatePromotion(int address, const PromotionRecord& r);
int DeletePromotion(int address);
void DeleteAllPromotions();
