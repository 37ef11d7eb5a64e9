#pragma once
#include "keyboards/KeySheets.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// The key definitions of table hotkey and the default legends of table
// buttontext as the key grids, the key editor and the layout windows use
// them: key addresses, what a key shows, the editor's rows and the
// keyboard kind. No widgets; every statement trap-free (failures throw).

// Legends and fonts by interface language.
struct GridFont {
    QString family;
    int pointSize = 8;
    bool bold = false;
};
// The font the keys show once filled (after the non-Chinese font names).
GridFont KeyFont(int lang);
// A stored legend as shown: every space a line break.
QString LegendText(const QString& stored);
// The legends of a sheet in the language's column, by key code.
QHash<int, QString> SheetLegends(const KeySheet& sheet, int lang);
// The default legend of one key code, "" without one.
QString ButtonText(const KeySheet& sheet, qint64 keyCode, int lang);

// Addresses: a level key with Tag t has t + l * N on level l, a fixed key
// its Tag alone.
QVector<int> KeyAddresses(const KeySheet& sheet, int tag);
// The Tag a row at `address` shows on (it may name no key of the sheet).
int TagOfAddress(const KeySheet& sheet, qint64 address);
// The level of the editor's box a row at `address` fills.
int LevelOfAddress(const KeySheet& sheet, qint64 address);
// How many code boxes the editor shows for a key.
int LevelsOfKey(const KeySheet& sheet, int tag);

struct KeyRow {
    qint64 address = 0;
    qint64 content = 0;
    qint64 content2 = 0;
    QString function;
    bool operator==(const KeyRow& o) const
    {
        return address == o.address && content == o.content && content2 == o.content2 && function == o.function;
    }
};
QVector<KeyRow> AllKeyRows();                              // by ascending address
QVector<KeyRow> KeyRowsOf(const KeySheet& sheet, int tag); // the key's rows, by address

// The PLU code of a "P" row's two words; a nibble that is no code digit
// (B to E, which only a register read can bring) shows as '?'.
QString PluCodeOfWords(qint64 content, qint64 content2);

// What a key shows: its caption and tooltip.
struct KeyFace {
    QString caption;
    QString tooltip;
    bool operator==(const KeyFace& o) const { return caption == o.caption && tooltip == o.tooltip; }
};
// The face after one row, over the key's `current` caption; `legend` gives
// the default legend of a key code.
KeyFace FaceOfRow(const KeyRow& row, const QString& current, const std::function<QString(qint64)>& legend);
// Every key of the sheet by Tag: its legend, then the rows of hotkey in
// ascending address, a later row over an earlier one. Rows that name no key
// of the sheet are passed over.
QHash<int, KeyFace> SheetFaces(const KeySheet& sheet, int lang);

// The editor's function list, in list order.
struct KeyFunction {
    int code;
    int message;          // 0: `literal`
    const char* literal;
};
const QVector<KeyFunction>& KeyFunctions();
int FunctionPosition(qint64 code);  // -1 when the list does not carry it
QString FunctionText(const KeyFunction& f);

// The editor's form over one key.
struct KeyEditForm {
    bool hasRows = false;
    bool function = false;        // optFunction selected
    qint64 functionCode = 147;    // the list's first entry
    QString codes[3];             // the code boxes, level 0..2
    // A code as read, kept so an unchanged box writes back the stored words.
    struct Stored {
        bool present = false;
        QString text;
        qint64 content = 0, content2 = 0;
    } stored[3];
};
KeyEditForm LoadKeyForm(const KeySheet& sheet, int tag);
bool IsBlankText(const QString& text);
// The message that refuses the form (111122 a box of blanks only, or a code
// that is not digits and blanks), 0 when it may be saved.
int CheckKeyForm(const KeySheet& sheet, int tag, const KeyEditForm& form);
// The rows a checked form stands for.
QVector<KeyRow> RowsOfForm(const KeySheet& sheet, int tag, const KeyEditForm& form);
// Replaces the key's rows by the form's, in one transaction.
void SaveKeyForm(const KeySheet& sheet, int tag, const KeyEditForm& form);
// Removes the key's rows on every level.
void RestoreKey(const KeySheet& sheet, int tag);
// Removes every key definition, of every keyboard kind.
void RestoreAllKeys();

// Addresses of rows the register's key block (0 to 384) cannot hold.
QStringList KeyAddressesOutsideBlock();

// The keyboard kind window: the entry shown for the stored kind (no row:
// 2; the number at the start of the stored text; a kind the list lacks: 2,
// the sheet the dispatch opens for it), and the save, which adds the
// settings row when the file has none.
int KeyboardKindEntry();
void SaveKeyboardKind(int kind);
const QStringList& KeyboardKindNames();
