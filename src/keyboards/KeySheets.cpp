/*
 * Turns small text tables into the key layouts of the keyboards. Each make function fills a
 * KeySheet with its measures and hands its table and column positions to keysOf, which cuts the
 * cells into Tag, colour and size. Sheet() sorts the keys by Tag, keeps the finished layouts in a
 * static array and returns them by const reference, so a caller can hold on to one while the
 * program runs. SheetOfKind() maps a stored keyboard kind onto that array.
 */
#include "keyboards/KeySheets.h"

#include <QHash>
#include <QStringList>

namespace {

// Within a block, columns lie 810 twips apart and rows 750, so a 795 by 735 key leaves a gap of
// 15, one pixel.
constexpr int kKeyWidth = 795, kKeyHeight = 735;
// A double key spans two cells and the gap between them: 795 + 15 + 795 = 1605 wide, 735 + 15 +
// 735 = 1485 tall.
constexpr int kWideWidth = 1605, kTallHeight = 1485;

// A letter without a case ends the program, as qFatal does not return. A mistyped table therefore
// shows at the first call of Sheet(), which builds all the layouts.
unsigned colourOf(QChar letter)
{
    switch (letter.unicode()) {
    case 'G': return 0xE0E0E0;
    case 'D': return 0x808080;
    case 'Y': return 0xFFFF80;
    case 'C': return 0x80FFFF;
    case 'R': return 0xFF8080;
    case 'M': return 0xFFC0FF;
    default: qFatal("unknown key colour");
    }
}

// Design captions of the fixed keys; a sheet without the key has none.
QString designCaption(KeySheetId sheet, int tag)
{
    const bool k93 = sheet == KeySheetId::Key93;
    // Tags 111 to 119 are the digits 1 to 9: 117 - 110 gives "7".
    if (tag >= 111 && tag <= 119)
        return QString::number(tag - 110);
    switch (tag) {
    case 101: return QStringLiteral("  R   部类");
    case 120: return QStringLiteral("0");
    case 121: return QStringLiteral("00");
    case 122: return QStringLiteral(".");
    case 123: return QStringLiteral("开台");
    case 124: return QStringLiteral("挂单");
    case 125: return QStringLiteral("选单");
    case 126: return QStringLiteral("套餐");
    case 127: return QStringLiteral("会员");
    case 128: return QStringLiteral("银行卡");
    case 129: return QStringLiteral("支票");
    case 130: return QStringLiteral("支付三");
    case 131: return QStringLiteral("支付四");
    case 134: return QStringLiteral("进纸");
    case 135: return QStringLiteral("散装");
    case 136: return k93 ? QStringLiteral("变价") : QStringLiteral("收款员");
    case 137: return k93 ? QStringLiteral("作废") : QStringLiteral("全作废");
    case 138: return QStringLiteral("更正");
    case 139: return QStringLiteral("清除");
    case 140: return QStringLiteral("入金");
    case 141: return QStringLiteral("出金");
    case 142: return QStringLiteral("培训");
    case 143: return QStringLiteral("退货");
    case 144:
        return sheet == KeySheetId::Key39 || sheet == KeySheetId::Key48 ? QStringLiteral("切换") : QStringLiteral("中");
    case 145: return QStringLiteral("PLU");
    case 146: return QStringLiteral("乘");
    case 147: return QStringLiteral("上翻");
    case 148: return QStringLiteral("下翻");
    case 149: return QStringLiteral("#/钱箱");
    case 150: return k93 ? QStringLiteral("复制小票") : QStringLiteral("复制 票据");
    case 151: return QStringLiteral("打折");
    case 152: return QStringLiteral("服务费");
    case 153: return QStringLiteral("小计  ESC");
    case 154: return QStringLiteral("现金  Enter");
    default: return QString();
    }
}

// A sheet drawn as its design table: one text a row, "top: cell cell ...",
// a cell "-" (no key or covered) or the Tag, its colour letter and "w" for
// a wide or "t" for a tall key.
QVector<SheetKey> keysOf(KeySheetId sheet, const QVector<int>& lefts, const char* const* rows, int rowCount)
{
    QVector<SheetKey> keys;
    for (int r = 0; r < rowCount; ++r) {
        const QString row = QString::fromLatin1(rows[r]);
        const int colon = row.indexOf(':');
        // The text before the colon is the row's top edge in twips.
        const int top = row.left(colon).toInt();
        // Dropping empty parts lets the tables pad their columns with several spaces. An empty
        // place therefore needs its "-", or the cells after it would move one column to the left.
        const QStringList cells = row.mid(colon + 1).split(' ', Qt::SkipEmptyParts);
        // Cell c takes its left edge from lefts[c], so a row must have exactly one cell for each
        // column, counting covered ones.
        Q_ASSERT(cells.size() == lefts.size());
        for (int c = 0; c < cells.size(); ++c) {
            const QString cell = cells[c];
            if (cell == QLatin1String("-"))
                continue;
            // "154Rt" splits into the digits 154, the colour letter R and the mark t; "1Y" leaves
            // an empty mark and gets the plain key size.
            int i = 0;
            while (i < cell.size() && cell[i].isDigit())
                ++i;
            SheetKey k;
            k.tag = cell.left(i).toInt();
            k.colour = colourOf(cell[i]);
            const QString mark = cell.mid(i + 1);
            k.rect = {lefts[c], top, mark == QLatin1String("w") ? kWideWidth : kKeyWidth,
                      mark == QLatin1String("t") ? kTallHeight : kKeyHeight};
            // Level Tags end at 50 on the largest sheet and fixed Tags start at 101, so 50
            // separates the two. Tag 7 is captioned 部类07.
            k.designCaption = k.tag <= 50 ? QStringLiteral("部类%1").arg(k.tag, 2, 10, QLatin1Char('0'))
                                          : designCaption(sheet, k.tag);
            keys.append(k);
        }
    }
    return keys;
}

// Control-array order: the level keys by Tag, then the fixed keys by Tag.
void sortKeys(QVector<SheetKey>& keys)
{
    // The tables list keys by position. Sorting by Tag alone gives the order wanted, because every
    // level Tag is below 101.
    std::sort(keys.begin(), keys.end(), [](const SheetKey& a, const SheetKey& b) { return a.tag < b.tag; });
}

KeySheet make39()
{
    // The "-" at the end of the last row is covered by the tall key 154, which reaches from 3060
    // to 3060 + 1485 = 4545, past the row at 3810.
    static const char* const rows[] = {
        "810:  -    -    -    -    -    147R 148R 146R 145R",
        "1560: 136C 137C 1Y   2Y   3Y   117M 118M 119M 151R",
        "2310: 144C 149C 4G   5G   6G   114M 115M 116M 153R",
        "3060: 138C 150C 7G   8G   9G   111M 112M 113M 154Rt",
        "3810: 139C 143C 10G  11G  12G  120M 121M 122M -",
    };
    // 12 level keys on 3 levels take the addresses 1 to 36.
    KeySheet s{KeySheetId::Key39, 0, "ucKey39", "ucKey391", "KEY39", "frmDefineKey39", "frmDefineKey39_S",
               12, 3, 7950, 4770, {0, 30, 7875, 4665}, 150, 510, {}};
    // The steps of 960 instead of 810 (960 to 1920, 3540 to 4500) set the level keys apart from
    // the blocks beside them.
    s.keys = keysOf(s.id, {150, 960, 1920, 2730, 3540, 4500, 5310, 6120, 6930}, rows, 5);
    return s;
}

KeySheet make48()
{
    // Level keys are numbered down the columns here, not across as in make39. The wide keys at
    // 6630 end at 6630 + 1605 = 8235, the right edge of the column at 7440, whose cells are
    // therefore "-".
    static const char* const rows[] = {
        "1080: 1G 6G  11G 16G 134C 146C 136C 145C 151C  144R",
        "1830: 2G 7G  12G 17G 137Y 117D 118D 119D 147C  148C",
        "2580: 3G 8G  13G 18G 143C 114D 115D 116D 149C  150C",
        "3330: 4G 9G  14G 19G 138Y 111D 112D 113D 153Yw -",
        "4080: 5G 10G 15G 20G 139Y 120D 121D 122D 154Rw -",
    };
    KeySheet s{KeySheetId::Key48, 1, "ucKey48", "ucKey481", "KEY48", "frmDefineKey48", "frmDefineKey48_S",
               20, 3, 8520, 5115, {0, 30, 8475, 5025}, 210, 510, {}};
    s.keys = keysOf(s.id, {150, 960, 1770, 2580, 3390, 4200, 5010, 5820, 6630, 7440}, rows, 5);
    return s;
}

KeySheet make59()
{
    // The "-" cells that open the first row leave free the space in which the hint label starts,
    // at 210, 510.
    static const char* const rows[] = {
        "330:  -  -  -   -   -   -   -   -   134C 145Cw -    146C 136C  144R",
        "1080: 1G 5G 9G  13G 17G 21G 25G 29G 137Y 117D  118D 119D 147C  148C",
        "1830: 2G 6G 10G 14G 18G 22G 26G 30G 143C 114D  115D 116D 151C  149C",
        "2580: 3G 7G 11G 15G 19G 23G 27G 31G 138Y 111D  112D 113D 153Yw -",
        "3330: 4G 8G 12G 16G 20G 24G 28G 32G 139Y 120D  121D 122D 154Rw -",
    };
    KeySheet s{KeySheetId::Key59, 2, "ucKey59", "ucKey591", "KEY59", "frmDefineKey59", "frmDefineKey59_S",
               32, 3, 11730, 4320, {0, 0, 11715, 4305}, 210, 510, {}};
    s.keys = keysOf(s.id, {150, 960, 1770, 2580, 3450, 4260, 5070, 5880, 6750, 7560, 8370, 9180, 9990, 10800},
                    rows, 5);
    return s;
}

KeySheet make93()
{
    static const char* const rows[] = {
        "600:  1G 7G  13G 19G 25G 31G 37G 43G 49G  123C 134Y 140Y  141Y 142Y 143Y  144Y",
        "1350: 2R 8R  14R 20R 26R 32R 38R 44R 50R  124C 135Y 145Rw -    146Y 147R  148R",
        "2100: 3R 9R  15R 21R 27R 33R 39R 45R 101R 125C 136Y 117D  118D 119D 149C  150C",
        "2850: 4R 10R 16R 22R 28R 34R 40R 46R 126C 127C 137Y 114D  115D 116D 151C  152C",
        "3600: 5G 11R 17R 23R 29R 35R 41R 47G 128C 130C 138Y 111D  112D 113D 153Yw -",
        "4350: 6G 12G 18G 24G 30G 36G 42G 48G 129C 131C 139Y 120D  121D 122D 154Rw -",
    };
    // 50 level keys on 2 levels reach address 100, just below the first fixed Tag 101. A third
    // level would run to 150 and collide with the addresses of the fixed keys.
    KeySheet s{KeySheetId::Key93, 3, "ucKey93", "ucKey931", "KEY93", "frmDefineKey93", "frmDefineKey93_S",
               50, 2, 13290, 5250, {0, 0, 13275, 5235}, 180, 270, {}};
    s.keys = keysOf(s.id,
                    {150, 960, 1770, 2580, 3390, 4200, 5010, 5820, 6630, 7440, 8250, 9060, 9870, 10680, 11490,
                     12300},
                    rows, 6);
    return s;
}

} // namespace

const SheetKey* KeySheet::keyByTag(int tag) const
{
    // The pointer returned leads into keys, so it holds as long as that vector is left unchanged.
    for (const SheetKey& k : keys)
        if (k.tag == tag)
            return &k;
    return nullptr;
}

const KeySheet& Sheet(KeySheetId id)
{
    // Built once, on the first call. The entries must stand in the order of KeySheetId, because
    // the id is used as the index below.
    static const KeySheet sheets[] = {
        [] { KeySheet s = make39(); sortKeys(s.keys); return s; }(),
        [] { KeySheet s = make48(); sortKeys(s.keys); return s; }(),
        [] { KeySheet s = make59(); sortKeys(s.keys); return s; }(),
        [] { KeySheet s = make93(); sortKeys(s.keys); return s; }(),
    };
    return sheets[int(id)];
}

const KeySheet& SheetOfKind(int kind)
{
    // Kind 2 has no case of its own: it shares the default with values out of range, so any number
    // yields a sheet.
    switch (kind) {
    case 0: return Sheet(KeySheetId::Key39);
    case 1: return Sheet(KeySheetId::Key48);
    case 3: return Sheet(KeySheetId::Key93);
    default: return Sheet(KeySheetId::Key59);
    }
}
