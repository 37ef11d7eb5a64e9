#include "platform/XlsFile.h"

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

quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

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

class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& file)
        : mFile(file)
    {
        if (file.size() < 512 || std::memcmp(file.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            throw damaged("no compound document header");
        const char* h = file.constData();
        const int shift = u16(h + 0x1E);
        if (shift != 9 && shift != 12)
            throw damaged("sector size");
        mSectorSize = 1 << shift;
        const int miniShift = u16(h + 0x20);
        if (miniShift != 6)
            throw damaged("mini sector size");
        mSectorCount = (file.size() - mSectorSize) / mSectorSize;
        if (mSectorCount <= 0)
            throw damaged("no sectors");

        // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
        const quint32 fatSectors = u32(h + 0x2C);
        if (fatSectors > quint32(mSectorCount))
            throw damaged("FAT size");
        QVector<quint32> fatIds;
        for (int i = 0; i < 109 && fatIds.size() < int(fatSectors); ++i)
            fatIds << u32(h + 0x4C + 4 * i);
        quint32 difat = u32(h + 0x44);
        int guard = 0;
        while (fatIds.size() < int(fatSectors)) {
            if (difat >= quint32(mSectorCount) || ++guard > mSectorCount)
                throw damaged("DIFAT chain");
            const char* s = sector(difat);
            const int perSector = mSectorSize / 4 - 1;
            for (int i = 0; i < perSector && fatIds.size() < int(fatSectors); ++i)
                fatIds << u32(s + 4 * i);
            difat = u32(s + 4 * perSector);
        }
        mFat.reserve(fatIds.size() * (mSectorSize / 4));
        for (const quint32 id : fatIds) {
            if (id >= quint32(mSectorCount))
                throw damaged("FAT sector");
            const char* s = sector(id);
            for (int i = 0; i < mSectorSize / 4; ++i)
                mFat << u32(s + 4 * i);
        }

        const QByteArray dir = chain(u32(h + 0x30), -1);
        for (int off = 0; off + 128 <= dir.size(); off += 128)
            mDir << dir.mid(off, 128);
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
            if (type != 2)
                continue;
            const int nameBytes = u16(e.constData() + 64);
            if (nameBytes < 2 || nameBytes > 64)
                continue;
            const QString n = QString::fromUtf16(reinterpret_cast<const char16_t*>(e.constData()), nameBytes / 2 - 1);
            if (n.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(e.constData() + 116);
            const quint64 size = u32(e.constData() + 120);  // the high half is not used by BIFF files
            if (size > quint64(mFile.size()))
                throw damaged("stream size");
            if (size < mMiniCutoff)
                return miniStream(start, int(size));
            return chain(start, int(size));
        }
        return {};
    }

private:
    const char* sector(quint32 id) const
    {
        return mFile.constData() + qsizetype(id + 1) * mSectorSize;
    }

    // The sectors of a chain joined; `size` -1 for the whole chain.
    QByteArray chain(quint32 start, int size) const
    {
        QByteArray out;
        quint32 id = start;
        int guard = 0;
        while (id != kEndOfChain && (size < 0 || out.size() < size)) {
            if (id >= quint32(mSectorCount) || id >= quint32(mFat.size()) || ++guard > mSectorCount)
                throw damaged("sector chain");
            out.append(sector(id), mSectorSize);
            id = mFat[id];
        }
        if (size >= 0) {
            if (out.size() < size)
                throw damaged("stream shorter than its size");
            out.truncate(size);
        }
        return out;
    }

    QByteArray miniStream(quint32 start, int size) const
    {
        if (size == 0)
            return {};
        const QByteArray& root = mDir[0];
        const QByteArray mini = chain(u32(root.constData() + 116), -1);
        const QByteArray miniFat = mMiniFatStart == kEndOfChain ? QByteArray() : chain(mMiniFatStart, -1);
        const int entries = miniFat.size() / 4;
        QByteArray out;
        quint32 id = start;
        int guard = 0;
        while (out.size() < size) {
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

class RecordReader {
public:
    RecordReader(const QByteArray& stream, int offset)
        : mStream(stream), mPos(offset)
    {
        if (offset < 0 || offset > stream.size())
            throw damaged("a sheet offset outside the workbook");
    }
    bool next(Record& r)
    {
        if (mPos + 4 > mStream.size())
            return false;
        r.type = u16(mStream.constData() + mPos);
        r.body = take();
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
        settle();
        if (mPiece >= mPieces.size())
            throw damaged("a record ends too early");
        return quint8(mPieces[mPiece][mPos++]);
    }
    quint16 word()
    {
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
            const qint64 step = std::min<qint64>(n, mPieces[mPiece].size() - mPos);
            mPos += int(step);
            n -= step;
        }
    }
    // A text of `count` characters whose flags byte comes next.
    QString text(int count, int maxChars)
    {
        const quint8 flags = byte();
        const int runs = (flags & 0x08) ? word() : 0;
        const quint32 ext = (flags & 0x04) ? dword() : 0;
        if (count > maxChars)
            throw SheetError(QString("A cell holds more than %1 characters").arg(maxChars));
        bool wide = flags & 0x01;
        QString s;
        s.reserve(count);
        while (s.size() < count) {
            if (mPiece >= mPieces.size())
                throw damaged("a text runs past its record");
            if (mPos >= mPieces[mPiece].size()) {
                // Characters continued in the next piece: it repeats the width flag.
                if (++mPiece >= mPieces.size())
                    throw damaged("a text runs past its record");
                mPos = 0;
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
        skip(qint64(runs) * 4);
        skip(ext);
        return s;
    }

private:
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
    default: return QStringLiteral("#N/A");
    }
}

QString cellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

constexpr int kMaxCellChars = kMaxCellTextChars;

class Workbook {
public:
    Workbook(const QByteArray& stream, const SheetLimits& limits)
        : mStream(stream), mLimits(limits)
    {
        readGlobals();
    }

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
            if (pendingRow >= 0 && r.type != 0x0207 && r.type != 0x04BC && r.type != 0x0221)
                throw SheetError(QString("The result of the formula in cell %1 cannot be read")
                                     .arg(cellName(pendingRow, pendingColumn)));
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
                if (u16(b + 12) != 0xFFFF) {
                    number(data, row, column, xf, f64(b + 6));
                    break;
                }
                SheetCell cell;
                switch (quint8(b[6])) {
                case 0:  // a text, in the STRING record that follows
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
                                         .arg(cellName(row, column)));
                }
                break;
            }
            case 0x0207:  // STRING: the text result of the formula before it
                if (pendingRow >= 0) {
                    text(data, pendingRow, pendingColumn, recordText(r, 0, kMaxCellChars));
                    pendingRow = pendingColumn = -1;
                }
                break;
            case 0x0809:  // BOF of an embedded substream (a chart): skip it
                skipSubstream(rr);
                break;
            default:
                break;
            }
            if (data.truncated())
                return data;
        }
        if (pendingRow >= 0)
            throw SheetError(QString("The result of the formula in cell %1 cannot be read")
                                 .arg(cellName(pendingRow, pendingColumn)));
        throw damaged("the worksheet has no end");
    }

private:
    static void need(const Record& r, int bytes)
    {
        if (r.body.size() < bytes)
            throw damaged(QString("record %1 is too short").arg(r.type, 4, 16, QChar('0')));
    }

    void skipSubstream(RecordReader& rr)
    {
        Record r;
        int depth = 1;
        while (depth > 0 && rr.next(r)) {
            if (r.type == 0x0809)
                ++depth;
            else if (r.type == 0x000A)
                --depth;
        }
    }

    void readGlobals()
    {
        RecordReader rr(mStream, 0);
        Record r;
        if (!rr.next(r) || r.type != 0x0809 || r.body.size() < 4)
            throw damaged("no workbook globals");
        const int version = u16(r.body.constData());
        if (version != 0x0600)
            throw SheetError("The workbook was saved in a format older than Excel 97; save it as .xlsx or "
                             "Excel 97-2003 and import again");
        QSet<QString> seen;
        while (rr.next(r)) {
            switch (r.type) {
            case 0x000A:  // EOF
                return;
            case 0x002F:  // FILEPASS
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
                mXfFormats << u16(r.body.constData() + 2);
                break;
            case 0x0085:  // BOUNDSHEET
                need(r, 8);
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
        c.dword();
        const quint32 unique = c.dword();
        if (unique > quint32(mLimits.maxSharedStrings))
            throw SheetError(QString("The workbook holds more than %1 texts").arg(mLimits.maxSharedStrings));
        // Each text takes at least three bytes: a count larger than the
        // record could hold is a lie, not a reason to reserve memory.
        mStrings.reserve(int(std::min<quint32>(unique, quint32(r.body.size() / 3 + 1))));
        for (quint32 i = 0; i < unique && !c.atEnd(); ++i) {
            const int count = c.word();
            mStrings << c.text(count, kMaxCellChars);
        }
    }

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
        if (text.isEmpty())
            return;
        SheetCell cell;
        cell.kind = SheetCell::Text;
        cell.text = text;
        put(data, row, column, cell);
    }

    void number(SheetData& data, int row, int column, int xf, double value)
    {
        SheetCell cell;
        const int format = xf >= 0 && xf < mXfFormats.size() ? mXfFormats[xf] : 0;
        const QString dateText = DateCellText(value, format, mFormats.value(format), mDate1904);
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
    QVector<int> mXfFormats;
    QVector<QString> mStrings;
    int mSheetOffset = -1;
};

} // namespace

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

// ------------------------------------------------------------ frames

namespace {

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
    put32(b, quint32(utf8.size()));
    b += utf8;
}

SheetError badAnswer()
{
    return SheetError("The .xls reader gave a damaged answer; nothing was imported");
}

} // namespace

QByteArray EncodeSheetFrames(const SheetData& data, int keptChars)
{
    QByteArray b;
    for (int r = 0; r < data.rowCount(); ++r) {
        for (int c = 0; c < data.columnCount(r); ++c) {
            SheetCell cell = data.cell(r, c);
            if (cell.isEmpty())
                continue;
            KeepLeading(cell, keptChars);
            b += 'C';
            put32(b, quint32(r));
            put16(b, quint16(c));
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

QByteArray EncodeSheetError(const SheetError& error)
{
    QByteArray b;
    b += 'E';
    put32(b, quint32(error.number()));
    putText(b, error.description());
    return b;
}

SheetFrameDecoder::SheetFrameDecoder(const SheetLimits& limits)
    : mLimits(limits)
{
}

void SheetFrameDecoder::feed(const char* bytes, qsizetype size)
{
    if (mEnded || size <= 0)
        return;
    mPending.append(bytes, size);
    qsizetype pos = 0;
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
            if (n > kMaxTextBytes)
                throw badAnswer();
            size += 4;
            if (left < size + qsizetype(n))
                return false;
            cell.text = QString::fromUtf8(p + size, qsizetype(n));
            size += n;
        } else if (kind == SheetCell::Number || kind == SheetCell::Boolean) {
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
        pos += size;
        cell.kind = SheetCell::Kind(kind);
        cell.cut = cut;
        KeepLeading(cell, mLimits.keptChars);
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
        if (left < 9)
            return false;
        const int number = int(qFromLittleEndian<quint32>(p + 1));
        const quint32 n = qFromLittleEndian<quint32>(p + 5);
        if (n > (1u << 20))
            throw badAnswer();
        if (left < 9 + qsizetype(n))
            return false;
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

SheetData SheetFrameDecoder::finish()
{
    if (!mEnded)
        throw badAnswer();
    return std::move(mData);
}

SheetData DecodeSheetFrames(const QByteArray& frames, const SheetLimits& limits)
{
    SheetFrameDecoder decoder(limits);
    decoder.feed(frames.constData(), frames.size());
    return decoder.finish();
}
