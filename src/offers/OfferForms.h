#pragma once
#include <QString>

// Checks shared by the member, promotion and bundle editors.

// The outcome of an editor's checks: empty `message` when the form may be
// saved; otherwise the text to show and the box that takes the focus.
struct OfferCheck {
    QString message;
    QString focus;
    bool ok() const { return message.isEmpty(); }
};

// The number a decimal box holds: digits with at most one point ("12." and
// ".5" included); an empty box or a lone point gives 0. False for any other
// text (a pasted letter), which the editors refuse.
bool BoxNumber(const QString& text, double* value);

// The refusal of a number box whose text is no number or whose value does
// not fit its register field (`bytes` bytes with `decimals` decimals).
// `label` is the message number of the box's caption. Empty when it fits.
QString NumberRefusal(const QString& text, int label, int decimals, int bytes, double* value);

// The refusal of a code box: digits only (a space too when `spaces`), at
// most `maxDigits` characters. Empty when the code is fine.
QString CodeRefusal(const QString& code, int label, int maxDigits, bool spaces);

// The key of a new record of a paged kind (NextSlotKey); false, with the
// refusal in `check`, when that key lies on no page of the register.
bool NewRecordKey(const QString& table, const QString& column, int lastSlot, int pages, int* key,
                  OfferCheck* check);

class QVariant;
// A stored value as the lists show it: empty for no value, a number in its
// shortest form (12.5, 100), a text as it stands.
QString CellText(const QVariant& value);

// A text to store: never a missing value, an empty text at least.
QString StoredText(const QString& text);
