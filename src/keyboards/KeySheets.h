#pragma once
#include <QString>
#include <QVector>

// The fixed designs of the register's four keyboards: every key's place,
// size, back colour and key code (Tag), the frame and the hint label, all in
// twips (1440 to the inch) as the designs were drawn.

enum class KeySheetId { Key39, Key48, Key59, Key93 };

struct SheetRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool intersects(const SheetRect& o) const
    {
        return left < o.left + o.width && o.left < left + width && top < o.top + o.height && o.top < top + height;
    }
    bool contains(const SheetRect& o) const
    {
        return o.left >= left && o.top >= top && o.left + o.width <= left + width
            && o.top + o.height <= top + height;
    }
};

struct SheetKey {
    int tag = 0;            // key code: 1..N level keys, 101..159 fixed keys
    SheetRect rect;         // within Frame1
    unsigned colour = 0;    // back colour 0xRRGGBB
    QString designCaption;  // replaced by every fill
};

struct KeySheet {
    KeySheetId id;
    int kind;                 // info.keyboard: 0 39 keys .. 3 93 keys
    const char* control;      // "ucKey59"
    const char* instance;     // "ucKey591"
    const char* keytype;      // buttontext.keytype
    const char* layoutWindow; // "frmDefineKey59"
    const char* editor;       // "frmDefineKey59_S"
    int levelKeys;            // N
    int levels;               // L
    int clientWidth, clientHeight;
    SheetRect frame;          // Frame1 within the control
    int labelLeft, labelTop;  // Label1 within Frame1
    QVector<SheetKey> keys;   // in control-array order

    bool isLevelKey(int tag) const { return tag >= 1 && tag <= levelKeys; }
    // Highest keyaddress of the level keys (L * N).
    int lastLevelAddress() const { return levelKeys * levels; }
    int fixedKeyCount() const { return keys.size() - levelKeys; }
    const SheetKey* keyByTag(int tag) const;
};

const KeySheet& Sheet(KeySheetId id);
// The sheet a keyboard kind shows: 0..3, every other value the 59 keys.
const KeySheet& SheetOfKind(int kind);

// Design measures to pixels at the usual 15 twips a pixel.
constexpr int TwipsPerPixel = 15;
inline int TwipsToPixels(int twips)
{
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

// Design look shared by all sheets.
constexpr unsigned kHintColour = 0xFF0000;
constexpr int kLabelWidth = 4200, kLabelHeight = 195;
