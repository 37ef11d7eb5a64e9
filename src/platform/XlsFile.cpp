/*
 * Reads the first worksheet of an .xls file and carries the result between processes as a stream
 * of frames. CompoundFile joins the sectors of the workbook stream, RecordReader cuts it into
 * records, and Workbook reads the globals before the sheet, whose cells refer to their texts and
 * formats. A formula that surely gives a text but is stored with a number or truth value is
 * refused. The encoder writes cells or an error as frames, and SheetFrameDecoder rebuilds them
 * from pieces of any size. Failures are thrown as SheetError, and the readers keep references to
 * their bytes, which must outlive them.
 */
#include "platform/XlsFile.h"

#include "core/Database.h"
#include "core/Messages.h"

#include <QBitArray>
#include <QHash>
#include <QSet>
#include <QtEndian>
#include <climits>
#include <cstring>

namespace {

SheetError damaged(const QString& what)
{
    return SheetError("The workbook is damaged or not a spreadsheet file: " + what);
}

// Reads from any address, aligned or not, and checks no bounds: the caller must know that the
// bytes are there.
quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

// The bits are copied rather than the pointer cast, which keeps alignment and aliasing rules.
double f64(const char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// ------------------------------------------------------------ compound file

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;

// The container around the workbook, a small file system of its own. The constructor loads the
// allocation table and the directory; stream() then only follows chains. The file's bytes are
// referred to, not copied.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& file)
        : mFile(file)
    {
        // 512 bytes hold the whole header, so the fixed offsets below need no check: the last of
        // the 109 FAT ids ends at 0x4C + 4 * 109 = 512.
        if (file.size() < 512 || std::memcmp(file.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            throw damaged("no compound document header");
        const char* h = file.constData();
        const int shift = u16(h + 0x1E);
        // Powers of two: 9 stands for sectors of 512 bytes, 12 for 4096.
        if (shift != 9 && shift != 12)
            throw damaged("sector size");
        mSectorSize = 1 << shift;
        const int miniShift = u16(h + 0x20);
        // 6 means mini sectors of 64 bytes, a size that miniStream() has built in.
        if (miniShift != 6)
            throw damaged("mini sector size");
        // The header takes the room of one sector, and a partial sector at the end does not count.
        // A file of 5200 bytes with 512-byte sectors has (5200 - 512) / 512 = 9 sectors, numbered
        // 0 to 8.
        mSectorCount = (file.size() - mSectorSize) / mSectorSize;
        if (mSectorCount <= 0)
            throw damaged("no sectors");

        // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
        const quint32 fatSectors = u32(h + 0x2C);
        // Checked before the ids are gathered, so that a false count cannot make the lists grow
        // beyond what the file could hold.
        if (fatSectors > quint32(mSectorCount))
            throw damaged("FAT size");
        QVector<quint32> fatIds;
        for (int i = 0; i < 109 && fatIds.size() < int(fatSectors); ++i)
            fatIds << u32(h + 0x4C + 4 * i);
        quint32 difat = u32(h + 0x44);
        int guard = 0;
        while (fatIds.size() < int(fatSectors)) {
            // The guard ends a chain that runs in a circle: no chain can visit more sectors than
            // there are.
            if (difat >= quint32(mSectorCount) || ++guard > mSectorCount)
                throw damaged("DIFAT chain");
            const char* s = sector(difat);
            // The last entry of a DIFAT sector links to the next one. With 512 bytes there are 127
            // ids, and the link lies at byte 508.
            const int perSector = mSectorSize / 4 - 1;
            for (int i = 0; i < perSector && fatIds.size() < int(fatSectors); ++i)
                fatIds << u32(s + 4 * i);
            difat = u32(s + 4 * perSector);
        }
        // The FAT's sectors are joined into one table in which entry n names the sector that
        // follows sector n.
        mFat.reserve(fatIds.size() * (mSectorSize / 4));
        for (const quint32 id : fatIds) {
            if (id >= quint32(mSectorCount))
                throw damaged("FAT sector");
            const char* s = sector(id);
            for (int i = 0; i < mSectorSize / 4; ++i)
                mFat << u32(s + 4 * i);
        }

        // The header gives no size for the directory here, so its chain is followed to the end
        // mark and then cut into entries of 128 bytes.
        const QByteArray dir = chain(u32(h + 0x30), -1);
        for (int off = 0; off + 128 <= dir.size(); off += 128)
            mDir << dir.mid(off, 128);
        // Byte 66 is the entry's type, 5 being the root. miniStream() relies on the root being
        // entry 0.
        if (mDir.isEmpty() || mDir[0].at(66) != 5)
            throw damaged("no root entry");
        mMiniCutoff = u32(h + 0x38);
        mMiniFatStart = u32(h + 0x3C);
    }

    // The stream of a top-level entry, empty when there is none.
    QByteArray stream(const QString& name) const
    {
        for (const QByteArray& e : mDir) {
            const int type = e.at(66);
            // Type 2 is a stream; storages, the root and unused entries are passed over.
            if (type != 2)
                continue;
            const int nameBytes = u16(e.constData() + 64);
            // The length counts the closing zero character and must fit the name's field of 64
            // bytes. "Workbook" is stored as 18 bytes, and 18 / 2 - 1 gives its 8 letters.
            if (nameBytes < 2 || nameBytes > 64)
                continue;
            const QString n = QString::fromUtf16(reinterpret_cast<const char16_t*>(e.constData()), nameBytes / 2 - 1);
            if (n.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(e.constData() + 116);
            const quint64 size = u32(e.constData() + 120);  // the high half is not used by BIFF files
            // No stream can be larger than the file around it; this bounds the memory spent on a
            // false size.
            if (size > quint64(mFile.size()))
                throw damaged("stream size");
            // Small streams lie in mini sectors and have their own table; read through the FAT,
            // their start would point at an unrelated sector.
            if (size < mMiniCutoff)
                return miniStream(start, int(size));
            return chain(start, int(size));
        }
        return {};
    }

private:
    const char* sector(quint32 id) const
    {
        // Sector 0 begins one sector into the file, after the header. The callers check the id
        // first.
        return mFile.constData() + qsizetype(id + 1) * mSectorSize;
    }

    // The sectors of a chain joined; `size` -1 for the whole chain.
    QByteArray chain(quint32 start, int size) const
    {
        QByteArray out;
        quint32 id = start;
        int guard = 0;
        // With a known size the walk stops once enough bytes are there, so what the chain says
        // after that does not matter.
        while (id != kEndOfChain && (size < 0 || out.size() < size)) {
            // The id must lie within both the file and the table, as either may be the shorter.
            // The guard catches a chain that leads back into itself.
            if (id >= quint32(mSectorCount) || id >= quint32(mFat.size()) || ++guard > mSectorCount)
                throw damaged("sector chain");
            out.append(sector(id), mSectorSize);
            id = mFat[id];
        }
        if (size >= 0) {
            // The chain ended before the size was reached. Otherwise the last sector's surplus is
            // cut off: 5000 bytes take ten sectors of 512, and 120 bytes go.
            if (out.size() < size)
                throw damaged("stream shorter than its size");
            out.truncate(size);
        }
        return out;
    }

    // Small streams share one container stream, which the root entry's own chain holds. It is
    // joined first, then walked in steps of 64 bytes by the mini FAT.
    QByteArray miniStream(quint32 start, int size) const
    {
        if (size == 0)
            return {};
        const QByteArray& root = mDir[0];
        const QByteArray mini = chain(u32(root.constData() + 116), -1);
        // Without a mini FAT there are no entries, so the first step of the walk is refused.
        const QByteArray miniFat = mMiniFatStart == kEndOfChain ? QByteArray() : chain(mMiniFatStart, -1);
        const int entries = miniFat.size() / 4;
        QByteArray out;
        quint32 id = start;
        int guard = 0;
        while (out.size() < size) {
            // An end mark met too early is a huge number and fails this same test, so a stream
            // shorter than its size is refused too.
            if (id >= quint32(entries) || qsizetype(id + 1) * 64 > mini.size() || ++guard > entries)
                throw damaged("mini sector chain");
            out.append(mini.constData() + qsizetype(id) * 64, 64);
            id = u32(miniFat.constData() + 4 * id);
        }
        out.truncate(size);
        return out;
    }

    const QByteArray& mFile;
    int mSectorSize = 512;
    int mSectorCount = 0;
    QVector<quint32> mFat;
    QVector<QByteArray> mDir;
    quint32 mMiniCutoff = 4096;
    quint32 mMiniFatStart = kEndOfChain;
};

// ------------------------------------------------------------ records

struct Record {
    int type = 0;
    QByteArray body;
    // Bodies of the CONTINUE records that follow, each its own piece: a
    // text split across them starts each piece with its own flags byte.
    QVector<QByteArray> continues;
};

// Splits the stream into records: a 16-bit type, a 16-bit length, then the body. CONTINUE records
// are attached to the record before them and so are not returned by themselves.
class RecordReader {
public:
    RecordReader(const QByteArray& stream, int offset)
        : mStream(stream), mPos(offset)
    {
        if (offset < 0 || offset > stream.size())
            throw damaged("a sheet offset outside the workbook");
    }
    // False once fewer than four bytes are left, too few for a record's head. A body that runs
    // past the end throws instead.
    bool next(Record& r)
    {
        if (mPos + 4 > mStream.size())
            return false;
        r.type = u16(mStream.constData() + mPos);
        r.body = take();
        // The callers use one Record again and again, so the pieces of the one before must go.
        r.continues.clear();
        while (mPos + 4 <= mStream.size() && u16(mStream.constData() + mPos) == 0x003C)
            r.continues << take();
        return true;
    }

private:
    QByteArray take()
    {
        const int len = u16(mStream.constData() + mPos + 2);
        if (mPos + 4 + len > mStream.size())
            throw damaged("a record runs past the end of the workbook");
        const QByteArray body = mStream.mid(mPos + 4, len);
        mPos += 4 + len;
        return body;
    }

    const QByteArray& mStream;
    int mPos;
};

// Reads across a record and its CONTINUE pieces; texts re-read their flags
// byte where a piece begins.
class Cursor {
public:
    // The offset applies to the first piece only; each later piece is read from its start.
    Cursor(const Record& r, int offset)
    {
        mPieces << r.body;
        mPieces += r.continues;
        mPos = offset;
    }
    bool atEnd()
    {
        settle();
        return mPiece >= mPieces.size();
    }
    quint8 byte()
    {
        // Numbers simply run on in the next piece. Only characters get a new flags byte there,
        // which text() handles itself.
        settle();
        if (mPiece >= mPieces.size())
            throw damaged("a record ends too early");
        return quint8(mPieces[mPiece][mPos++]);
    }
    quint16 word()
    {
        // Read byte by byte, as the two halves may lie in different pieces.
        const quint8 lo = byte();
        return quint16(lo | (byte() << 8));
    }
    quint32 dword()
    {
        const quint16 lo = word();
        return lo | (quint32(word()) << 16);
    }
    void skip(qint64 n)
    {
        while (n > 0) {
            settle();
            if (mPiece >= mPieces.size())
                throw damaged("a record ends too early");
            // Takes at most what the present piece still holds; the next turn goes on in the piece
            // after it.
            const qint64 step = std::min<qint64>(n, mPieces[mPiece].size() - mPos);
            mPos += int(step);
            n -= step;
        }
    }
    // A text of `count` characters whose flags byte comes next.
    QString text(int count, int maxChars)
    {
        // The order is fixed: flags, the number of formatting runs, the size of the extra data,
        // the characters, then the runs and the extra data. The two sizes are there only when
        // their flag is set.
        const quint8 flags = byte();
        const int runs = (flags & 0x08) ? word() : 0;
        const quint32 ext = (flags & 0x04) ? dword() : 0;
        // Tested before memory is reserved for the characters.
        if (count > maxChars)
            throw SheetError(QString("A cell holds more than %1 characters").arg(maxChars));
        bool wide = flags & 0x01;
        QString s;
        s.reserve(count);
        while (s.size() < count) {
            if (mPiece >= mPieces.size())
                throw damaged("a text runs past its record");
            // settle() must not be used here: it would move on without reading the width flag. Ten
            // characters may stand as six single bytes, then a piece that begins with 0x01 and
            // holds the other four as two bytes each.
            if (mPos >= mPieces[mPiece].size()) {
                // Characters continued in the next piece: it repeats the width flag.
                if (++mPiece >= mPieces.size())
                    throw damaged("a text runs past its record");
                mPos = 0;
                // An empty piece has no flags byte; the next turn moves on past it.
                if (mPieces[mPiece].isEmpty())
                    continue;
                wide = quint8(mPieces[mPiece][mPos++]) & 0x01;
                continue;
            }
            const QByteArray& p = mPieces[mPiece];
            if (wide) {
                if (mPos + 2 > p.size())
                    throw damaged("a character split across records");
                s += QChar(u16(p.constData() + mPos));
                mPos += 2;
            } else {
                s += QChar(quint8(p[mPos]));  // the low bytes of UTF-16
                ++mPos;
            }
        }
        // A run takes four bytes. Runs and extra data are skipped to leave the cursor at the next
        // text, on which the shared text table depends.
        skip(qint64(runs) * 4);
        skip(ext);
        return s;
    }

private:
    // Leaves the cursor on an unread byte, or past the last piece when nothing is left; empty
    // pieces are stepped over.
    void settle()
    {
        while (mPiece < mPieces.size() && mPos >= mPieces[mPiece].size()) {
            ++mPiece;
            mPos = 0;
        }
    }

    QVector<QByteArray> mPieces;
    int mPiece = 0;
    int mPos = 0;
};

// A text record whose characters start at `offset` with a 16-bit count.
QString recordText(const Record& r, int offset, int maxChars)
{
    Cursor c(r, offset);
    const int count = c.word();
    return c.text(count, maxChars);
}

// A number packed into 32 bits. Bit 1 tells a signed 30-bit integer from the upper 30 bits of a
// double, and bit 0 asks for a division by 100. 4939 is 1234 * 4 + 3, so both bits are set and the
// value is 12.34.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100 : v;
}

QString errorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    // A code that is not known still has to show as an error, not as a value.
    default: return QStringLiteral("#N/A");
    }
}

constexpr int kMaxCellChars = kMaxCellTextChars;

// ------------------------------------------------------------ formula tokens

// One parsed token of a formula (BIFF8 "ptg").
struct Token {
    quint8 ptg = 0;
    int end = 0;         // offset just after the token
    quint8 attr = 0;     // ptgAttr: its kind bits
    quint16 value = 0;   // ptgFunc, ptgFuncVar: the function; ptgAttr: its data
    quint8 args = 0;     // ptgFuncVar: the number of arguments
};

// The tokens of a formula in order; empty when one of them is not known, so
// that nothing is concluded from a formula half understood.
QVector<Token> formulaTokens(const QByteArray& rgce)
{
    QVector<Token> out;
    const int n = rgce.size();
    int p = 0;
    while (p < n) {
        Token t;
        // The base folds the classes together: 0x24, 0x44 and 0x64 all give 0x24, so one entry in
        // the table of sizes serves the three.
        t.ptg = quint8(rgce[p++]);
        // Reference and function tokens come in three classes of one meaning.
        const int base = t.ptg < 0x20 ? t.ptg : ((t.ptg & 0x1F) | 0x20);
        // Counts the bytes after the token's first byte; -1 marks a token that is not known, for
        // which the whole formula is given up below.
        int size = -1;
        if (base == 0x01 || base == 0x02) {  // shared or table formula
            size = 4;
        } else if (base >= 0x03 && base <= 0x16) {  // operators, parenthesis, missing argument
            size = 0;
        } else if (base == 0x17) {  // a text constant
            if (p + 2 > n)
                return {};
            // A length byte and a flags byte, then one or two bytes for each character: three wide
            // characters give 2 + 6 = 8.
            size = 2 + quint8(rgce[p]) * ((rgce[p + 1] & 0x01) ? 2 : 1);
        } else if (base == 0x19) {  // attribute
            if (p + 3 > n)
                return {};
            t.attr = quint8(rgce[p]);
            t.value = u16(rgce.constData() + p + 1);
            // The table has one entry of two bytes more than the value says: a value of 3 gives 3
            // + 2 * 4 = 11.
            size = 3 + ((t.attr & 0x04) ? 2 * (t.value + 1) : 0);  // CHOOSE carries its jump table
        } else if (base == 0x1C || base == 0x1D) {
            size = 1;
        } else if (base == 0x1E) {
            size = 2;
        } else if (base == 0x1F) {
            size = 8;
        } else if (base == 0x21) {  // function of fixed arguments
            size = 2;
            // Reads the number only if it is there; a token cut short is refused by the common
            // test below.
            if (p + 2 <= n)
                t.value = u16(rgce.constData() + p);
        } else if (base == 0x22) {  // function of a variable number of arguments
            size = 3;
            if (p + 3 <= n) {
                // The top bit of each field is a flag of its own and not part of the number.
                t.args = quint8(rgce[p]) & 0x7F;
                t.value = u16(rgce.constData() + p + 1) & 0x7FFF;
            }
        } else {
            // Tokens whose operands have a fixed size; a base that is not listed gives -1.
            static const QHash<int, int> sizes{{0x20, 7}, {0x23, 4}, {0x24, 4}, {0x25, 8}, {0x26, 6}, {0x27, 6},
                                               {0x28, 6}, {0x29, 2}, {0x2A, 4}, {0x2B, 8}, {0x2C, 4}, {0x2D, 8},
                                               {0x39, 6}, {0x3A, 6}, {0x3B, 10}, {0x3C, 6}, {0x3D, 10}};
            size = sizes.value(base, -1);
        }
        if (size < 0 || p + size > n)
            return {};
        p += size;
        t.end = p;
        out << t;
    }
    return out;
}

// Functions whose result is always a text.
bool textFunction(int number)
{
    switch (number) {
    case 13:   // DOLLAR
    case 14:   // FIXED
    case 30:   // REPT
    case 31:   // MID
    case 48:   // TEXT
    case 111:  // CHAR
    case 112:  // LOWER
    case 113:  // UPPER
    case 114:  // PROPER
    case 115:  // LEFT
    case 116:  // RIGHT
    case 118:  // TRIM
    case 119:  // REPLACE
    case 120:  // SUBSTITUTE
    case 130:  // T
    case 162:  // CLEAN
    case 207:  // REPLACEB
    case 208:  // LEFTB
    case 209:  // RIGHTB
    case 210:  // MIDB
    case 214:  // ASC
    case 215:  // DBCS
    case 336:  // CONCATENATE
    case 360:  // PHONETIC
    case 368:  // BAHTTEXT
        return true;
    default:
        return false;
    }
}

// True when the value that token `i` leaves is surely a text: a text
// constant, a joining with &, a text function, or an IF or CHOOSE whose
// every branch is one of these.
bool givesText(const QVector<Token>& tokens, int i, int depth = 0)
{
    // Parentheses, spaces and the volatile mark leave the value as it is.
    while (i >= 0 && (tokens[i].ptg == 0x15 || (tokens[i].ptg == 0x19 && (tokens[i].attr & ~0x41) == 0)))
        --i;
    // The depth limit bounds the recursion into nested branches; a formula nested deeper counts as
    // not surely a text.
    if (i < 0 || depth > 32)
        return false;
    // Tokens stand in postfix order, an operator or function after its operands, so the last one
    // decides what the formula gives.
    const Token& t = tokens[i];
    if (t.ptg == 0x17 || t.ptg == 0x08)
        return true;
    const int base = t.ptg < 0x20 ? t.ptg : ((t.ptg & 0x1F) | 0x20);
    // References, numbers and other operators may give a text or may not, which is not enough to
    // refuse a cell.
    if (base != 0x21 && base != 0x22)
        return false;
    if (textFunction(t.value))
        return true;
    // IF(c; a; b) and CHOOSE(i; a; b; ...): each branch ends in a jump past
    // the function; without an else branch IF can give FALSE.
    const bool isIf = t.value == 1 && base == 0x22 && t.args == 3;
    const bool isChoose = t.value == 100 && base == 0x22 && t.args >= 2;
    if (!isIf && !isChoose)
        return false;
    int branches = 0;
    // Walks back over the jumps that end at this function. The distance counts one byte less than
    // the way to its end: the jump just before a function token of four bytes holds 3. Jumps of a
    // nested IF end elsewhere and are passed over.
    for (int j = i - 1; j >= 0; --j) {
        const Token& skip = tokens[j];
        if (skip.ptg != 0x19 || !(skip.attr & 0x08) || skip.end + skip.value + 1 != t.end)
            continue;
        // The token before the jump is the last of its branch and so gives the branch's value.
        if (!givesText(tokens, j - 1, depth + 1))
            return false;
        ++branches;
    }
    // One argument is the condition or the index, the others are branches. IF with three arguments
    // needs two; if a jump was not found, nothing is concluded.
    return branches == t.args - 1;
}

// Reads the globals on construction, so that firstSheet() finds texts, formats and the sheet's
// offset ready. The stream and the limits are kept by reference.
class Workbook {
public:
    Workbook(const QByteArray& stream, const SheetLimits& limits)
        : mStream(stream), mLimits(limits)
    {
        readGlobals();
    }

    // Goes through the sheet's records once, until its EOF or the first cell below the last row
    // allowed. Meant for one call: the places claimed stay marked, and a second pass would report
    // the cells as doubled.
    SheetData firstSheet()
    {
        if (mSheetOffset < 0)
            throw SheetError("The workbook holds no worksheet");
        SheetData data;
        RecordReader rr(mStream, mSheetOffset);
        Record r;
        if (!rr.next(r) || r.type != 0x0809)
            throw damaged("the worksheet does not begin where the workbook says");
        // A formula whose text result comes in the STRING record after it.
        int pendingRow = -1, pendingColumn = -1;
        while (rr.next(r)) {
            // Comes before checkSharedPending(), which judges the cell just read by the tokens
            // that this record brings.
            if (r.type == 0x04BC || r.type == 0x0221)
                sharedFormula(r);
            checkSharedPending();
            // Only the record of a shared or array formula may stand between a formula and its
            // text result. Anything else would leave the cell without its value, so the import
            // stops.
            if (pendingRow >= 0 && r.type != 0x0207 && r.type != 0x04BC && r.type != 0x0221)
                throw SheetError(QString("The result of the formula in cell %1 cannot be read")
                                     .arg(CellName(pendingRow, pendingColumn)));
            // Before the switch, so that a second record is refused before it can replace the
            // first cell. A formula with an empty text claims its place too, though it stores
            // nothing.
            claimPlaces(r);
            switch (r.type) {
            case 0x000A:  // EOF
                return data;
            case 0x0203:  // NUMBER
                need(r, 14);
                number(data, u16(r.body.constData()), u16(r.body.constData() + 2), u16(r.body.constData() + 4),
                       f64(r.body.constData() + 6));
                break;
            case 0x027E:  // RK
                need(r, 10);
                number(data, u16(r.body.constData()), u16(r.body.constData() + 2), u16(r.body.constData() + 4),
                       rkValue(u32(r.body.constData() + 6)));
                break;
            case 0x00BD: {  // MULRK
                need(r, 6);
                const int row = u16(r.body.constData());
                const int first = u16(r.body.constData() + 2);
                // Row and first column stand in front and the last column behind, six bytes in
                // all; each cell between takes six, a format index and an RK number. A body of 24
                // bytes holds (24 - 6) / 6 = 3 cells.
                const int count = (r.body.size() - 6) / 6;
                for (int i = 0; i < count; ++i) {
                    const char* p = r.body.constData() + 4 + 6 * i;
                    number(data, row, first + i, u16(p), rkValue(u32(p + 2)));
                }
                break;
            }
            case 0x00FD: {  // LABELSST
                need(r, 10);
                const quint32 index = u32(r.body.constData() + 6);
                // The text table may have ended before the count it declared, so the index is held
                // against what was really read.
                if (index >= quint32(mStrings.size()))
                    throw damaged("a cell refers to a text that does not exist");
                text(data, u16(r.body.constData()), u16(r.body.constData() + 2), mStrings[int(index)]);
                break;
            }
            case 0x0204:  // LABEL
            case 0x00D6:  // RSTRING
                need(r, 8);
                text(data, u16(r.body.constData()), u16(r.body.constData() + 2),
                     recordText(r, 6, kMaxCellChars));
                break;
            case 0x0205: {  // BOOLERR
                need(r, 8);
                SheetCell cell;
                // Byte 7 tells an error code from a truth value; byte 6 holds either.
                if (r.body.at(7)) {
                    cell.kind = SheetCell::Error;
                    cell.text = errorText(quint8(r.body.at(6)));
                } else {
                    cell.kind = SheetCell::Boolean;
                    cell.number = r.body.at(6) ? 1 : 0;
                }
                put(data, u16(r.body.constData()), u16(r.body.constData() + 2), cell);
                break;
            }
            case 0x0006: {  // FORMULA with the result stored beside it
                need(r, 20);
                const char* b = r.body.constData();
                const int row = u16(b), column = u16(b + 2), xf = u16(b + 4);
                // The result takes eight bytes from offset 6. When the last two are 0xFFFF it is
                // no number: byte 6 then gives the kind of result and byte 8 its value.
                const bool numberResult = u16(b + 12) != 0xFFFF;
                // Number and truth value are the two results that may stand in place of a lost
                // text; the other kinds are taken as stored.
                if (numberResult || quint8(b[6]) == 1)
                    checkNotText(r, row, column);
                if (numberResult) {
                    number(data, row, column, xf, f64(b + 6));
                    break;
                }
                SheetCell cell;
                switch (quint8(b[6])) {
                case 0:  // a text, in the STRING record that follows
                    // Nothing is stored yet; the place is remembered until the STRING record
                    // brings the text.
                    pendingRow = row;
                    pendingColumn = column;
                    break;
                case 1:
                    cell.kind = SheetCell::Boolean;
                    cell.number = b[8] ? 1 : 0;
                    put(data, row, column, cell);
                    break;
                case 2:
                    cell.kind = SheetCell::Error;
                    cell.text = errorText(quint8(b[8]));
                    put(data, row, column, cell);
                    break;
                case 3:  // an empty text
                    break;
                default:
                    throw SheetError(QString("The result of the formula in cell %1 cannot be read")
                                         .arg(CellName(row, column)));
                }
                break;
            }
            case 0x0207:  // STRING: the text result of the formula before it
                // A STRING record with no formula waiting for it is passed over.
                if (pendingRow >= 0) {
                    text(data, pendingRow, pendingColumn, recordText(r, 0, kMaxCellChars));
                    pendingRow = pendingColumn = -1;
                }
                break;
            case 0x0809:  // BOF of an embedded substream (a chart): skip it
                // Without this the EOF of the chart would be taken for the end of the sheet.
                skipSubstream(rr);
                break;
            default:
                break;
            }
            // put() sets this at the first row beyond the limit; the rest of the sheet is not
            // read.
            if (data.truncated())
                return data;
        }
        if (pendingRow >= 0)
            throw SheetError(QString("The result of the formula in cell %1 cannot be read")
                                 .arg(CellName(pendingRow, pendingColumn)));
        throw damaged("the worksheet has no end");
    }

private:
    // A formula whose result the file keeps as a number or truth value:
    // refused when its tokens surely give a text. A formula shared with other
    // cells (or an array formula) keeps its tokens in the record after the
    // first of its cells; that cell is judged when they come.
    void checkNotText(const Record& r, int row, int column)
    {
        if (row >= mLimits.maxRows || column >= mLimits.maxColumns)
            return;  // a cell that is not read
        // The length of the tokens stands at 20 and the tokens start at 22. A record without room
        // for them gives nothing to judge, and its result is kept.
        if (r.body.size() < 22)
            return;
        const int length = u16(r.body.constData() + 20);
        if (r.body.size() < 22 + length)
            return;
        const QByteArray rgce = r.body.mid(22, length);
        // Token 0x01 holds no formula but the row and column of the cell under which the shared
        // one is filed. Row 4, column 2 gives the key 0x00040002.
        if (length >= 5 && rgce.at(0) == 0x01) {
            const quint32 anchor = (quint32(u16(rgce.constData() + 1)) << 16) | u16(rgce.constData() + 3);
            const auto known = mSharedText.constFind(anchor);
            if (known == mSharedText.constEnd()) {
                // The tokens are not there yet, so this is the first cell; checkSharedPending()
                // decides at the next record. Later cells of the same formula find the answer
                // stored.
                mPendingShared = {row, column, anchor};
                return;
            }
            if (*known)
                throw SheetTextFormulaLost(CellName(row, column));
            return;
        }
        const QVector<Token> tokens = formulaTokens(rgce);
        if (givesText(tokens, int(tokens.size()) - 1))
            throw SheetTextFormulaLost(CellName(row, column));
    }

    // SHRFMLA or ARRAY: the tokens of a formula that several cells share,
    // known by its first cell.
    void sharedFormula(const Record& r)
    {
        // The length of the tokens lies further back in an ARRAY record, which has more fields
        // before it.
        const int at = r.type == 0x04BC ? 8 : 12;
        if (r.body.size() < at + 2)
            return;
        const int length = u16(r.body.constData() + at);
        if (r.body.size() < at + 2 + length)
            return;
        const QVector<Token> tokens = formulaTokens(r.body.mid(at + 2, length));
        // Must give the same key that checkNotText() builds. The column takes a single byte here,
        // two in the cell's token.
        const quint32 anchor = (quint32(u16(r.body.constData())) << 16) | quint8(r.body.at(4));
        // A formula that is not understood has no tokens and is stored as false, so its cells are
        // accepted.
        mSharedText.insert(anchor, givesText(tokens, int(tokens.size()) - 1));
    }

    void checkSharedPending()
    {
        if (mPendingShared.row < 0)
            return;
        const PendingShared p = mPendingShared;
        // Cleared before the test, so the cell is judged just once, at the record right after it.
        // If that record brought no tokens, the lookup gives false and the cell stands.
        mPendingShared = {};
        if (mSharedText.value(p.anchor))
            throw SheetTextFormulaLost(CellName(p.row, p.column));
    }

    // Each place holds one cell: a second cell record for it would overwrite
    // the first, so the file is damaged.
    void claimPlaces(const Record& r)
    {
        switch (r.type) {
        case 0x0203:  // NUMBER
        case 0x027E:  // RK
        case 0x00FD:  // LABELSST
        case 0x0204:  // LABEL
        case 0x00D6:  // RSTRING
        case 0x0205:  // BOOLERR
        case 0x0006:  // FORMULA
            need(r, 4);
            claim(u16(r.body.constData()), u16(r.body.constData() + 2));
            break;
        case 0x00BD: {  // MULRK
            need(r, 6);
            const int row = u16(r.body.constData());
            const int first = u16(r.body.constData() + 2);
            for (int i = 0; i < (r.body.size() - 6) / 6; ++i)
                claim(row, first + i);
            break;
        }
        default:
            break;
        }
    }

    // Only the places read are kept track of.
    void claim(int row, int column)
    {
        if (row >= mLimits.maxRows || column >= mLimits.maxColumns)
            return;
        // Places are numbered row by row: with 256 columns, row 2 and column 3 give 2 * 256 + 3 =
        // 515.
        const qsizetype at = qsizetype(row) * mLimits.maxColumns + column;
        if (at >= mPlaces.size())
            mPlaces.resize(std::max(at + 1, 2 * mPlaces.size()));
        if (mPlaces.testBit(at))
            throw damaged(QString("the cell %1 is there twice").arg(CellName(row, column)));
        mPlaces.setBit(at);
    }

    // Must come before any read at a fixed offset, as u16(), u32() and f64() check nothing
    // themselves.
    static void need(const Record& r, int bytes)
    {
        if (r.body.size() < bytes)
            throw damaged(QString("record %1 is too short").arg(r.type, 4, 16, QChar('0')));
    }

    void skipSubstream(RecordReader& rr)
    {
        Record r;
        // Starts at 1 because the caller has already read the opening BOF. If the records run out
        // first, firstSheet() finds no more either and reports a sheet without an end.
        int depth = 1;
        while (depth > 0 && rr.next(r)) {
            if (r.type == 0x0809)
                ++depth;
            else if (r.type == 0x000A)
                --depth;
        }
    }

    // Collects what the cells refer to and stops at the EOF of the globals. The order of the
    // records is not checked, only that BOF comes first.
    void readGlobals()
    {
        RecordReader rr(mStream, 0);
        Record r;
        if (!rr.next(r) || r.type != 0x0809 || r.body.size() < 4)
            throw damaged("no workbook globals");
        const int version = u16(r.body.constData());
        // 0x0600 is BIFF8, the one layout that the record offsets here fit.
        if (version != 0x0600)
            throw SheetError("The workbook was saved in a format older than Excel 97; save it as .xlsx or "
                             "Excel 97-2003 and import again");
        QSet<QString> seen;
        while (rr.next(r)) {
            switch (r.type) {
            case 0x000A:  // EOF
                return;
            case 0x002F:  // FILEPASS
                // The records that follow are encrypted and would be read as nonsense.
                throw SheetError("The workbook is protected by a password");
            case 0x0022:  // DATEMODE
                need(r, 2);
                mDate1904 = u16(r.body.constData()) == 1;
                break;
            case 0x041E: {  // FORMAT
                need(r, 5);
                mFormats.insert(u16(r.body.constData()), recordText(r, 2, 1024));
                break;
            }
            case 0x00E0:  // XF
                need(r, 4);
                // Cells name an XF record by its position, so each one is added, whatever its
                // format.
                mXfFormats << u16(r.body.constData() + 2);
                break;
            case 0x0085:  // BOUNDSHEET
                need(r, 8);
                // Takes the first sheet of type 0, a worksheet, and passes over charts and macro
                // sheets. The offset is capped so that it cannot turn negative and look like no
                // sheet; RecordReader then refuses it as outside the stream.
                if (mSheetOffset < 0 && quint8(r.body.at(5)) == 0)
                    mSheetOffset = int(std::min<quint32>(u32(r.body.constData()), quint32(INT_MAX)));
                break;
            case 0x00FC:  // SST
                readStrings(r);
                break;
            default:
                break;
            }
        }
        throw damaged("the workbook globals have no end");
    }

    void readStrings(const Record& r)
    {
        Cursor c(r, 0);
        // The first number counts the uses of the texts in the cells; only the second, the count
        // of different texts, is needed.
        c.dword();
        const quint32 unique = c.dword();
        if (unique > quint32(mLimits.maxSharedStrings))
            throw SheetError(QString("The workbook holds more than %1 texts").arg(mLimits.maxSharedStrings));
        // Each text takes at least three bytes: a count larger than the
        // record could hold is a lie, not a reason to reserve memory.
        mStrings.reserve(int(std::min<quint32>(unique, quint32(r.body.size() / 3 + 1))));
        // Stops quietly when the record is used up early; a cell that asks for a missing text is
        // refused in firstSheet().
        for (quint32 i = 0; i < unique && !c.atEnd(); ++i) {
            const int count = c.word();
            mStrings << c.text(count, kMaxCellChars);
        }
    }

    // All cells are stored through here. A row beyond the limit marks the sheet as truncated and
    // thereby ends the reading; a column beyond it drops only that cell.
    void put(SheetData& data, int row, int column, const SheetCell& cell)
    {
        if (row >= mLimits.maxRows) {
            data.setTruncated();
            return;
        }
        if (column >= mLimits.maxColumns)
            return;
        data.setCell(row, column, cell);
        if (data.storedCells() > mLimits.maxCells)
            throw SheetError(QString("The worksheet holds more than %1 cells").arg(mLimits.maxCells));
    }

    void text(SheetData& data, int row, int column, const QString& text)
    {
        // An empty text leaves no cell, the same as an empty formula result.
        if (text.isEmpty())
            return;
        // The file's texts are UTF-16, which may hold half of a pair alone:
        // no character, and the answer to the program (UTF-8) would carry a
        // '?' in its place.
        if (row < mLimits.maxRows && column < mLimits.maxColumns) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text[i];
                // A high half followed by a low one is a whole character, and both are passed; any
                // other half is refused with its place.
                if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                    ++i;
                else if (c.isSurrogate())
                    throw damaged(QString("the text in cell %1 holds U+%2, half of a character without its other "
                                          "half")
                                      .arg(CellName(row, column),
                                           QString::number(c.unicode(), 16).toUpper()));
            }
        }
        SheetCell cell;
        cell.kind = SheetCell::Text;
        cell.text = text;
        put(data, row, column, cell);
    }

    void number(SheetData& data, int row, int column, int xf, double value)
    {
        SheetCell cell;
        // An index without an XF record falls back to format 0. A format number without a FORMAT
        // record of its own is passed on with an empty format text.
        const int format = xf >= 0 && xf < mXfFormats.size() ? mXfFormats[xf] : 0;
        const QString dateText = DateCellText(value, format, mFormats.value(format), mDate1904);
        // DateCellText() gives an empty text when the number is not to be shown as a date; only
        // then is it kept as a number.
        if (!dateText.isEmpty()) {
            cell.kind = SheetCell::Text;
            cell.text = dateText;
        } else {
            cell.kind = SheetCell::Number;
            cell.number = value;
        }
        put(data, row, column, cell);
    }

    const QByteArray& mStream;
    const SheetLimits& mLimits;
    bool mDate1904 = false;
    QHash<int, QString> mFormats;
    // The format number of each XF record, by the record's position.
    QVector<int> mXfFormats;
    QVector<QString> mStrings;
    // -1 until a worksheet has been found.
    int mSheetOffset = -1;
    QBitArray mPlaces;  // row * maxColumns + column: a cell was given
    // Shared and array formulas by their first cell (row << 16 | column):
    // whether they surely give a text.
    QHash<quint32, bool> mSharedText;
    // The first cell of a shared formula, waiting for the record with its tokens; a row of -1
    // means that none waits.
    struct PendingShared {
        int row = -1;
        int column = -1;
        quint32 anchor = 0;
    };
    PendingShared mPendingShared;
};

} // namespace

// Excel 97 and later keep their records in a stream named "Workbook", earlier ones in "Book"; the
// second is looked for only to give a more helpful message. The stream stays in a local variable
// because Workbook refers to it.
SheetData ParseXls(const QByteArray& file, const SheetLimits& limits)
{
    const CompoundFile doc(file);
    QByteArray stream = doc.stream(QStringLiteral("Workbook"));
    if (stream.isEmpty()) {
        if (!doc.stream(QStringLiteral("Book")).isEmpty())
            throw SheetError("The workbook was saved in a format older than Excel 97; save it as .xlsx or "
                             "Excel 97-2003 and import again");
        throw damaged("no workbook stream");
    }
    Workbook book(stream, limits);
    return book.firstSheet();
}

namespace {

QString textFormulaLostText(const QString& cell)
{
    // The reader process has no database: it says it in English, and the
    // program says it again in the interface language (see the frames).
    QString text = db::IsOpen() ? GetMessage(MSG_XLS_TEXT_FORMULA_LOST) : QString();
    // A message that is missing or blank must not leave the user without a reason, so the English
    // text steps in.
    if (text.trimmed().isEmpty())
        text = QStringLiteral("The formula in cell %1 gives a text, but this .xls file holds a number in its place; "
                              "nothing was imported. Open the file in your spreadsheet program, save it as .xlsx "
                              "(which keeps formula results) and import that file.");
    return text.arg(cell);
}

} // namespace

// Keeps the bare cell name beside the finished message, so that EncodeSheetError() can send the
// name alone.
SheetTextFormulaLost::SheetTextFormulaLost(const QString& cell)
    : SheetError(textFormulaLostText(cell), MSG_XLS_TEXT_FORMULA_LOST), mCell(cell)
{
}

// ------------------------------------------------------------ frames

namespace {

// The byte order is fixed as little-endian, which takeFrame() expects on any machine.
void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

void putText(QByteArray& b, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length counts UTF-8 bytes, not characters: the decoder needs it to know when the text
    // has fully come.
    put32(b, quint32(utf8.size()));
    b += utf8;
}

SheetError badAnswer()
{
    return SheetError("The .xls reader gave a damaged answer; nothing was imported");
}

} // namespace

// Writes a frame for each cell that is not empty, then 'T' if rows were left out, and 'Z' at the
// end. Only the 'Z' tells a whole answer from one that broke off.
QByteArray EncodeSheetFrames(const SheetData& data, int keptChars)
{
    QByteArray b;
    for (int r = 0; r < data.rowCount(); ++r) {
        for (int c = 0; c < data.columnCount(r); ++c) {
            SheetCell cell = data.cell(r, c);
            if (cell.isEmpty())
                continue;
            // The cell is a copy, so shortening its text leaves the caller's sheet as it was.
            KeepLeading(cell, keptChars);
            b += 'C';
            put32(b, quint32(r));
            put16(b, quint16(c));
            // The low seven bits hold the kind and the top bit says that the text was cut: kind 1
            // would go out as 0x81.
            b += char(cell.kind | (cell.cut ? 0x80 : 0));
            if (cell.kind == SheetCell::Text || cell.kind == SheetCell::Error) {
                putText(b, cell.text);
            } else {
                quint64 bits;
                std::memcpy(&bits, &cell.number, 8);
                char d[8];
                qToLittleEndian(bits, d);
                b.append(d, 8);
            }
        }
    }
    if (data.truncated())
        b += 'T';
    b += 'Z';
    return b;
}

// An error is a whole answer by itself: the decoder throws as soon as it has the frame, so no 'Z'
// follows.
QByteArray EncodeSheetError(const SheetError& error)
{
    QByteArray b;
    b += 'E';
    put32(b, quint32(error.number()));
    // A lost text formula travels as its cell, to be said in the program's language.
    const auto* lost = dynamic_cast<const SheetTextFormulaLost*>(&error);
    putText(b, lost ? lost->cell() : error.description());
    return b;
}

SheetFrameDecoder::SheetFrameDecoder(const SheetLimits& limits)
    : mLimits(limits)
{
}

// Takes the answer in pieces as they arrive, split anywhere. It throws when a frame is malformed
// or carries an error; bytes after the 'Z' are ignored.
void SheetFrameDecoder::feed(const char* bytes, qsizetype size)
{
    if (mEnded || size <= 0)
        return;
    mPending.append(bytes, size);
    qsizetype pos = 0;
    // takeFrame() moves the position only past whole frames. The bytes are removed once after the
    // loop, not for each frame, which would shift the rest every time.
    while (!mEnded && takeFrame(pos)) {
    }
    // Only the unfinished frame stays.
    mPending.remove(0, pos);
}

// One whole frame from `pos` on; false when its bytes have not all come yet.
bool SheetFrameDecoder::takeFrame(qsizetype& pos)
{
    // UTF-8 takes at most three bytes for each UTF-16 unit.
    constexpr quint32 kMaxTextBytes = 3 * kMaxCellTextChars;
    const char* p = mPending.constData() + pos;
    const qsizetype left = mPending.size() - pos;
    if (left < 1)
        return false;
    switch (p[0]) {
    case 'C': {
        // row:u32 column:u16 kind:u8, then 8 bytes or length:u32 and text
        if (left < 8)
            return false;
        const quint32 row = qFromLittleEndian<quint32>(p + 1);
        const int column = qFromLittleEndian<quint16>(p + 5);
        const int kind = quint8(p[7]) & 0x7F;
        const bool cut = quint8(p[7]) & 0x80;
        SheetCell cell;
        qsizetype size = 8;
        if (kind == SheetCell::Text || kind == SheetCell::Error) {
            if (left < size + 4)
                return false;
            const quint32 n = qFromLittleEndian<quint32>(p + size);
            // Checked before waiting for the bytes, so that a false length cannot make the decoder
            // gather data without end.
            if (n > kMaxTextBytes)
                throw badAnswer();
            size += 4;
            if (left < size + qsizetype(n))
                return false;
            cell.text = QString::fromUtf8(p + size, qsizetype(n));
            size += n;
        } else if (kind == SheetCell::Number || kind == SheetCell::Boolean) {
            // Only texts can be shortened, so the cut mark on a number shows a damaged answer.
            if (cut)
                throw badAnswer();
            if (left < size + 8)
                return false;
            const quint64 bits = qFromLittleEndian<quint64>(p + size);
            std::memcpy(&cell.number, &bits, 8);
            size += 8;
        } else {
            throw badAnswer();
        }
        // All bytes are there now. A number takes 8 + 8 = 16 bytes, the text "abc" 8 + 4 + 3 = 15.
        // The returns above leave the position alone, and the frame is tried again from its start.
        pos += size;
        cell.kind = SheetCell::Kind(kind);
        cell.cut = cut;
        KeepLeading(cell, mLimits.keptChars);
        // The limits are applied anew on this side, whatever the sender did. The row is compared
        // unsigned, before the cast to int could make a large one negative.
        if (row >= quint32(mLimits.maxRows)) {
            mData.setTruncated();
            return true;
        }
        if (column >= mLimits.maxColumns)
            return true;
        mData.setCell(int(row), column, cell);
        if (mData.storedCells() > mLimits.maxCells)
            throw SheetError(QString("The worksheet holds more than %1 cells").arg(mLimits.maxCells));
        return true;
    }
    case 'T':
        mData.setTruncated();
        pos += 1;
        return true;
    case 'E': {
        // The letter, the error number and the length take 1 + 4 + 4 = 9 bytes.
        if (left < 9)
            return false;
        const int number = int(qFromLittleEndian<quint32>(p + 1));
        const quint32 n = qFromLittleEndian<quint32>(p + 5);
        if (n > (1u << 20))
            throw badAnswer();
        if (left < 9 + qsizetype(n))
            return false;
        // The frame holds only the cell's name here; building the error anew words the message in
        // the language of the receiving program.
        if (number == MSG_XLS_TEXT_FORMULA_LOST)
            throw SheetTextFormulaLost(QString::fromUtf8(p + 9, qsizetype(n)));
        throw SheetError(QString::fromUtf8(p + 9, qsizetype(n)), number);
    }
    case 'Z':
        pos += 1;
        mEnded = true;
        return true;
    default:
        throw badAnswer();
    }
}

// Refuses an answer that stopped before its 'Z', even if all its cells were well formed. The sheet
// is moved out, so it can be fetched only once.
SheetData SheetFrameDecoder::finish()
{
    if (!mEnded)
        throw badAnswer();
    return std::move(mData);
}

// For an answer that is already complete: the same decoder, fed in one piece.
SheetData DecodeSheetFrames(const QByteArray& frames, const SheetLimits& limits)
{
    SheetFrameDecoder decoder(limits);
    decoder.feed(frames.constData(), frames.size());
    return decoder.finish();
}
