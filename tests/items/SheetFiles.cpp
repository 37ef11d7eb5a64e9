/*
 * Builds spreadsheet files from cell lists or XML and reads cells or parts back out of such files.
 * For .xlsx, SheetXml wraps the rows, XlsxPackage adds the parts around that sheet, and WriteZip
 * stores the resulting list on disk. For .xls, BuildXls collects the shared texts, has each sheet
 * turned into BIFF8 records, and wraps the joined stream in a compound document, returning bytes
 * and touching no disk. XlsRk decides which numbers fit the short RK form, both for callers and
 * for the sheet records. ReadZipEntry and ReadFlatOds go the other way: the first answers a
 * missing archive or entry with empty bytes, the second throws when it cannot read.
 */
#include "items/SheetFiles.h"

#include "platform/Spreadsheet.h"

#include <QDate>
#include <QFile>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <zip.h>

void WriteZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        throw std::runtime_error("cannot create zip");
    for (const auto& e : entries) {
        // The last argument 0 means libzip neither copies nor frees the bytes. They are read only
        // when zip_close writes the archive, so entries must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(za, e.second.constData(), static_cast<zip_uint64_t>(e.second.size()), 0);
        if (!src || zip_file_add(za, e.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // A successful zip_file_add hands the source to the archive. After a failed one it
            // still belongs to this function and has to be freed here.
            if (src)
                zip_source_free(src);
            zip_discard(za);
            throw std::runtime_error("cannot add zip entry");
        }
    }
    if (zip_close(za) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded to release
        // it.
        zip_discard(za);
        throw std::runtime_error("cannot write zip");
    }
}

// Reads in blocks until zip_fread returns 0 or an error, so an entry may be of any length the
// array can hold. Empty bytes can mean no archive, no such entry or an empty entry; callers cannot
// tell these apart.
QByteArray ReadZipEntry(const QString& path, const QString& name)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        return {};
    QByteArray data;
    if (zip_file_t* f = zip_fopen(za, name.toUtf8().constData(), 0)) {
        char buffer[65536];
        zip_int64_t n;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<int>(n));
        zip_fclose(f);
    }
    // Nothing was changed, so the archive is dropped without the writing step of zip_close.
    zip_discard(za);
    return data;
}

// The content goes between the sheetData tags as it stands: the caller supplies whole row elements
// with their text already escaped. The dimension stays A1 whatever the cells cover.
QByteArray SheetXml(const QByteArray& sheetDataContent)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
           "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>" +
           sheetDataContent + "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                              "header=\"0.3\" footer=\"0.3\"/></worksheet>";
}

// Shared strings need three things that must agree: a content type, a relationship from the
// workbook, and the part itself. All three hang on sharedStringsXml being non-empty; with empty
// bytes the package has none of them. The sheet is found through rId1, which has to be the same in
// workbook.xml and in its relationships.
QList<QPair<QString, QByteArray>> XlsxPackage(const QByteArray& sheetXml, const QByteArray& sharedStringsXml)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    QByteArray types = head +
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    if (!sharedStringsXml.isEmpty())
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    types += "</Types>";
    QByteArray wbRels = head +
                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStringsXml.isEmpty())
        wbRels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    wbRels += "</Relationships>";
    QList<QPair<QString, QByteArray>> parts{
        {"[Content_Types].xml", types},
        {"_rels/.rels",
         head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                "</Relationships>"},
        {"xl/workbook.xml",
         head + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", wbRels},
        {"xl/worksheets/sheet1.xml", sheetXml},
    };
    if (!sharedStringsXml.isEmpty())
        parts.append({"xl/sharedStrings.xml", sharedStringsXml});
    return parts;
}

// ---------------------------------------------------------------- .xls

namespace {

// Keeps only the low 16 bits and puts the low byte first, whatever the machine's byte order:
// 0x0809 becomes 09 08.
void put16(QByteArray& b, int v)
{
    char c[2];
    qToLittleEndian<quint16>(static_cast<quint16>(v), c);
    b.append(c, 2);
}

void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian<quint32>(v, c);
    b.append(c, 4);
}

void putDouble(QByteArray& b, double v)
{
    quint64 bits;
    memcpy(&bits, &v, 8);
    char c[8];
    qToLittleEndian<quint64>(bits, c);
    b.append(c, 8);
}

// A BIFF record is its type, the size of its body and the body. The size leaves out these four
// leading bytes and has 16 bits, so a body must stay below 65536 bytes; nothing here splits a
// longer one.
QByteArray record(int type, const QByteArray& body)
{
    QByteArray r;
    put16(r, type);
    put16(r, body.size());
    return r + body;
}

QByteArray bof(int kind)
{
    QByteArray b;
    put16(b, 0x0600);  // BIFF8
    put16(b, kind);    // 0x0005 globals, 0x0010 worksheet
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 6);
    return record(0x0809, b);
}

// Texts in UTF-16 throughout, as the format allows.
QByteArray unicodeString(const QString& s, bool shortLength)
{
    // The length counts UTF-16 units, not bytes, and the flag byte 1 says that each takes two
    // bytes. "Ab" with a short length gives 02 01 41 00 62 00. A short length is one byte, so such
    // a text may have at most 255 units.
    QByteArray b;
    if (shortLength)
        b.append(static_cast<char>(s.size()));
    else
        put16(b, s.size());
    b.append('\x01');
    for (const QChar c : s)
        put16(b, c.unicode());
    return b;
}

// Writes the cells in list order, one record each, except that neighbouring RK cells are merged
// and formulas may bring further records. The strings must hold the text of every Plain text cell,
// since those cells store only an index into it; BuildXls collects them before calling this.
QByteArray sheetStream(const XlsSheet& sheet, const QStringList& strings)
{
    // The bounds are one past the last used row and column: a single cell at row 4, column 2 gives
    // 5 and 3. A sheet with no cells gives 0 and 0.
    int rows = 0, columns = 0;
    for (const XlsCell& c : sheet.cells) {
        rows = std::max(rows, c.row + 1);
        columns = std::max(columns, c.column + 1);
    }
    QByteArray s = bof(0x0010);
    QByteArray dim;
    put32(dim, 0);
    put32(dim, static_cast<quint32>(rows));
    put16(dim, 0);
    put16(dim, columns);
    put16(dim, 0);
    s += record(0x0200, dim);
    // The first cell of each shared formula: its column and tokens.
    QList<const XlsCell*> anchors;
    // Cells belong to the same shared formula when column and tokens are equal. The pointers lead
    // into sheet.cells, which is not changed while the stream is built.
    auto anchorOf = [&](const XlsCell& c) -> const XlsCell* {
        for (const XlsCell* a : anchors)
            if (a->column == c.column && a->tokens == c.tokens)
                return a;
        return nullptr;
    };
    for (int i = 0; i < sheet.cells.size(); ++i) {
        const XlsCell& c = sheet.cells[i];
        QByteArray b;
        put16(b, c.row);
        put16(b, c.column);
        // Both numbers are positions in the list of 17 cell formats that BuildXls writes, so a
        // change there must be matched here.
        put16(b, c.kind == XlsCell::Date ? 16 : 15);  // 16: the built-in date format
        quint32 rk = 0;
        switch (c.kind) {
        case XlsCell::Boolean:
        case XlsCell::Error:
            // The value comes first, then a flag telling what it is: true is written as 1, 0,
            // while an error is its code followed by 1.
            b.append(static_cast<char>(c.kind == XlsCell::Boolean ? c.value.toBool() : c.value.toInt()));
            b.append(static_cast<char>(c.kind == XlsCell::Error));
            s += record(0x0205, b);  // BOOLERR
            continue;
        case XlsCell::Date:
            putDouble(b, c.value.toDouble());
            s += record(0x0203, b);
            continue;
        case XlsCell::Rk: {
            // A number that the RK form cannot hold exactly is written as a full double instead,
            // so no digits are lost.
            if (!XlsRk(c.value.toDouble(), &rk)) {
                putDouble(b, c.value.toDouble());
                s += record(0x0203, b);  // NUMBER
                continue;
            }
            // Cells right of it in the same row go into one MULRK.
            QList<quint32> run{rk};
            quint32 next = 0;
            while (i + run.size() < sheet.cells.size()) {
                const XlsCell& n = sheet.cells[i + run.size()];
                // The run grows only over cells that also follow each other in the list, with no
                // gap between columns. Columns 0, 1, 2 and 4 give a run of three; the cell in
                // column 4 starts afresh.
                if (n.kind != XlsCell::Rk || n.row != c.row || n.column != c.column + run.size() ||
                    !XlsRk(n.value.toDouble(), &next))
                    break;
                run << next;
            }
            if (run.size() == 1) {
                put32(b, rk);
                s += record(0x027E, b);  // RK
                continue;
            }
            QByteArray m;
            put16(m, c.row);
            put16(m, c.column);
            for (const quint32 v : run) {
                put16(m, 15);
                put32(m, v);
            }
            put16(m, c.column + run.size() - 1);
            s += record(0x00BD, m);  // MULRK
            // The loop's own step adds the last one: a run of three starting at index 4 sets i to
            // 6, and the next cell handled is 7.
            i += run.size() - 1;
            continue;
        }
        case XlsCell::Formula:
        case XlsCell::FormulaError:
        case XlsCell::FormulaLost:
        case XlsCell::SharedFormula: {
            const bool text = c.kind == XlsCell::FormulaLost || c.value.typeId() == QMetaType::QString;
            // Only a result held as a double is stored as a number. Any other value that is
            // neither text nor an error goes out as a boolean, so whole-number results have to be
            // passed as double too.
            if ((c.kind == XlsCell::Formula || c.kind == XlsCell::SharedFormula) &&
                c.value.typeId() == QMetaType::Double) {
                putDouble(b, c.value.toDouble());
            } else {
                // Results that are not numbers use the same eight bytes. FF FF at the end marks
                // them, byte 0 gives the kind (0 text, 1 boolean, 2 error) and byte 2 carries the
                // boolean or error code.
                QByteArray v(8, '\0');
                v[0] = c.kind == XlsCell::FormulaError ? 2 : text ? 0 : 1;
                v[2] = static_cast<char>(c.kind == XlsCell::FormulaError ? c.value.toInt() : c.value.toBool());
                v[6] = v[7] = static_cast<char>(0xFF);
                b += v;
            }
            const XlsCell* anchor = nullptr;
            bool first = false;
            // The first cell of a group becomes its anchor and each member, the anchor included,
            // stores just a reference to the anchor's position. That takes 5 bytes: one token
            // byte, two for the row and two for the column.
            if (c.kind == XlsCell::SharedFormula) {
                anchor = anchorOf(c);
                first = !anchor;
                if (first) {
                    anchors << &c;
                    anchor = &c;
                }
            }
            put16(b, anchor ? 0x0008 : 0);
            put32(b, 0);
            if (anchor) {
                put16(b, 5);
                b.append('\x01');  // the tokens are those of the formula at:
                put16(b, anchor->row);
                put16(b, anchor->column);
            } else if (c.tokens.isEmpty()) {
                put16(b, 3);  // =6 as a formula: one whole-number token
                // The explicit length is needed because the last byte is zero and would otherwise
                // end the text early.
                b.append("\x1E\x06\x00", 3);
            } else {
                put16(b, c.tokens.size());
                b += c.tokens;
            }
            s += record(0x0006, b);  // FORMULA
            if (first) {
                // The shared tokens follow the anchor's own record at once and name the rows they
                // serve. The range starts at the anchor, so the topmost cell of a group must come
                // first in the list. Cells in rows 2, 3 and 5 give the range 2 to 5 and a count of
                // 4, the gap included.
                int last = c.row;
                for (const XlsCell& o : sheet.cells)
                    if (o.kind == XlsCell::SharedFormula && o.column == c.column && o.tokens == c.tokens)
                        last = std::max(last, o.row);
                QByteArray shared;
                put16(shared, c.row);
                put16(shared, last);
                shared.append(static_cast<char>(c.column));
                shared.append(static_cast<char>(c.column));
                shared.append('\0');
                shared.append(static_cast<char>(last - c.row + 1));
                put16(shared, c.tokens.size());
                s += record(0x04BC, shared + c.tokens);  // SHRFMLA
            }
            // The formula record only says that its result is a text; the text itself comes in the
            // record right after it. FormulaLost leaves that record out, giving a formula whose
            // text result is announced but absent.
            if (text && c.kind != XlsCell::FormulaLost)
                s += record(0x0207, unicodeString(c.value.toString(), false));  // STRING
            continue;
        }
        case XlsCell::Label: {
            // One byte a character where every one fits, as older programs
            // save a text of their own code page's first half.
            const QString t = c.value.toString();
            // One wide character decides for the whole text: "é" alone takes one byte, but "é€"
            // takes two bytes for each character. The flag byte below tells which. An empty text
            // counts as narrow.
            const bool narrow = std::all_of(t.cbegin(), t.cend(), [](QChar ch) { return ch.unicode() < 0x100; });
            put16(b, t.size());
            b.append(narrow ? '\x00' : '\x01');
            for (const QChar ch : t) {
                if (narrow)
                    b.append(static_cast<char>(ch.unicode()));
                else
                    put16(b, ch.unicode());
            }
            s += record(0x0204, b);  // LABEL
            continue;
        }
        case XlsCell::Plain:
            break;
        }
        if (c.value.typeId() == QMetaType::QString) {
            put32(b, static_cast<quint32>(strings.indexOf(c.value.toString())));
            s += record(0x00FD, b);  // LABELSST
        } else if (c.value.typeId() == QMetaType::Int) {
            // The two low bits are flags, and 2 marks a whole number: 5 becomes 22. The shift
            // leaves 30 bits for the value with its sign, so it must lie within -2^29 and 2^29 -
            // 1.
            put32(b, (static_cast<quint32>(c.value.toInt()) << 2) | 2);
            s += record(0x027E, b);  // RK, whole number
        } else {
            putDouble(b, c.value.toDouble());
            s += record(0x0203, b);  // NUMBER
        }
    }
    s += record(0x000A, {});
    return s;
}

// One stream "Workbook" in a version 3 compound document.
QByteArray compoundDocument(QByteArray stream)
{
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
    // The directory records the length before padding, so the zeros added next do not count as
    // content.
    const int streamSize = stream.size();
    // The outer remainder keeps a stream that already fills its last sector from gaining an empty
    // one. 4200 bytes are padded to 4608, which is 9 sectors.
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const int streamSectors = stream.size() / 512;
    const int dirSector = streamSectors;
    // FAT sectors follow the directory, as many as the sectors need (the
    // header lists up to 109 of them).
    int fatSectors = 1;
    // Each FAT sector holds 128 entries, and the table lists its own sectors too, so adding one
    // can call for another. 126 stream sectors with the directory and one FAT sector make exactly
    // 128; 127 make 129 and need a second FAT sector.
    while ((streamSectors + 1 + fatSectors) > fatSectors * 128)
        ++fatSectors;
    if (fatSectors > 109)
        throw std::runtime_error("fixture too large");

    // The fields must add up to exactly 512 bytes: 76 up to the FAT list, then 109 entries of 4
    // bytes. Sector 0 starts right after the header.
    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0);  // directory sectors (version 3)
    put32(header, static_cast<quint32>(fatSectors));
    put32(header, static_cast<quint32>(dirSector));
    put32(header, 0);
    // Streams shorter than this are looked up in the mini stream, which this file does not have.
    // The stream passed in must therefore have at least 4096 bytes, which BuildXls ensures by
    // padding.
    put32(header, 4096);
    put32(header, kEnd);  // no mini FAT
    put32(header, 0);
    put32(header, kEnd);  // no DIFAT sectors
    put32(header, 0);
    for (int i = 0; i < 109; ++i)
        put32(header, i < fatSectors ? static_cast<quint32>(dirSector + 1 + i) : kFree);

    // Makes one directory entry of 128 bytes, so the four below fill a sector. The name has 64
    // bytes, and its length is counted in bytes with the closing zero: "Workbook" gives 18. An
    // unused entry has no name and length 0.
    auto entry = [](const QString& name, int type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        QByteArray n;
        for (const QChar c : name)
            put16(n, c.unicode());
        if (!name.isEmpty())
            put16(n, 0);
        e += n + QByteArray(64 - n.size(), '\0');
        put16(e, n.size());
        e.append(static_cast<char>(type));
        e.append(static_cast<char>(type == 0 ? 0 : 1));
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray dir = entry("Root Entry", 5, 1, kEnd, 0) + entry("Workbook", 2, 0xFFFFFFFF, 0, static_cast<quint32>(streamSize)) +
                     entry(QString(), 0, 0xFFFFFFFF, 0, 0) + entry(QString(), 0, 0xFFFFFFFF, 0, 0);

    // Each entry names the sector that follows in its chain. With 9 stream sectors, entries 0 to 7
    // hold 1 to 8, entry 8 ends the stream, 9 ends the directory and 10 is the FAT itself. This
    // has to match the order in which the parts are joined at the end.
    QByteArray fat;
    for (int i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? static_cast<quint32>(i + 1) : kEnd);
    put32(fat, kEnd);      // directory
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, kFatSect);  // the FAT itself
    while (fat.size() < fatSectors * 512)
        put32(fat, kFree);
    return header + stream + dir + fat;
}

} // namespace

// Tries four exact forms in turn: whole number, whole hundredths, the top 30 bits of the double,
// and those of a hundred times the value. In the result, bit 1 marks a whole number and bit 0 a
// value to be divided by 100. So 5 gives 22 and 12.34 gives 1234 * 4 + 3 = 4939. When none fits it
// returns false and leaves rk as it was.
bool XlsRk(double value, quint32* rk)
{
    constexpr double kLimit = 536870912.0;  // 2^29: whole numbers of 30 bits with sign
    auto whole = [](double v) { return std::isfinite(v) && std::trunc(v) == v && v >= -kLimit && v < kLimit; };
    auto high = [](double v, quint32* out) {
        quint64 bits;
        memcpy(&bits, &v, 8);
        // The low 34 bits must be zero: 32 are dropped, and the two above them are where the flags
        // go. 0.125 passes and gives 0x3FC00000.
        if (bits & 0x3FFFFFFFFULL)
            return false;
        *out = static_cast<quint32>(bits >> 32);
        return true;
    };
    if (whole(value)) {
        *rk = (static_cast<quint32>(static_cast<qint32>(value)) << 2) | 2;
        return true;
    }
    const double hundredths = std::round(value * 100);
    // Rounding removes the error of the multiplication; dividing again, as a reader of the file
    // will, proves that the same double comes back. 0.125 rounds to 13 hundredths, which is not
    // equal, so it goes on to the next form.
    if (whole(hundredths) && hundredths / 100 == value) {
        *rk = (static_cast<quint32>(static_cast<qint32>(hundredths)) << 2) | 3;
        return true;
    }
    quint32 h = 0;
    if (high(value, &h)) {
        *rk = h;
        return true;
    }
    if (high(value * 100, &h) && value * 100 / 100 == value) {
        *rk = h | 1;
        return true;
    }
    return false;
}

// A sheet's place in the stream must be known before the list of sheets can be written, while that
// list itself takes space ahead of the sheets. So the list's size is worked out first, then the
// sheet streams are built, and only then is the list written with its offsets.
QByteArray BuildXls(const QList<XlsSheet>& sheets)
{
    QStringList strings;
    // The table states both how often texts are used and how many differ: "a", "b", "a" gives 3
    // and 2. Texts are numbered by first appearance, which is the index that the cells store.
    int stringUses = 0;
    for (const XlsSheet& sh : sheets) {
        for (const XlsCell& c : sh.cells) {
            if (c.kind == XlsCell::Plain && c.value.typeId() == QMetaType::QString) {
                ++stringUses;
                if (!strings.contains(c.value.toString()))
                    strings << c.value.toString();
            }
        }
    }

    QByteArray tail;  // globals after the sheet list
    QByteArray sst;
    put32(sst, static_cast<quint32>(stringUses));
    put32(sst, static_cast<quint32>(strings.size()));
    for (const QString& s : strings)
        sst += unicodeString(s, false);
    tail += record(0x00FC, sst);
    tail += record(0x000A, {});

    QByteArray head = bof(0x0005);
    QByteArray cp;
    put16(cp, 1200);
    head += record(0x0042, cp);
    // Cell formats 0..15, all General, and 16 in the built-in date format.
    for (int i = 0; i < 17; ++i) {
        QByteArray xf;
        put16(xf, 0);
        put16(xf, i == 16 ? 14 : 0);
        put16(xf, i < 15 ? 0xFFF5 : 0x0001);
        put16(xf, 0x0020);
        put16(xf, 0);
        put32(xf, 0);
        put32(xf, 0);
        put16(xf, 0x20C0);
        head += record(0x00E0, xf);
    }
    // The compound document keeps streams under 4096 bytes elsewhere:
    // a harmless record makes this one long enough.
    int sheetListSize = 0;
    // This must equal what the list loop below writes: 4 bytes of record header, 6 for offset,
    // visibility and type, then the name. "Sheet1" takes 4 + 6 + 14 = 24 bytes. A mismatch would
    // shift every sheet offset.
    for (const XlsSheet& sh : sheets)
        sheetListSize += 4 + 6 + unicodeString(sh.name, true).size();
    const int globalsSize = head.size() + sheetListSize + tail.size();
    if (globalsSize + 4 < 4200) {
        // The 4 is the header of the padding record itself: 1000 bytes of globals get 3196 spaces
        // and end up at 4200.
        const int pad = 4200 - globalsSize - 4;
        head += record(0x005C, QByteArray(pad, ' '));
    }

    QList<QByteArray> streams;
    for (const XlsSheet& sh : sheets)
        streams << sheetStream(sh, strings);
    // Taken only now because the padding has changed the size of head. The first sheet starts
    // right behind the globals; if that is 4200 and the sheet has 300 bytes, the second starts at
    // 4500.
    quint32 offset = static_cast<quint32>(head.size() + sheetListSize + tail.size());
    QByteArray list;
    for (int i = 0; i < sheets.size(); ++i) {
        QByteArray b;
        put32(b, offset);
        b.append('\0');  // visible
        b.append('\0');  // worksheet
        b += unicodeString(sheets[i].name, true);
        list += record(0x0085, b);
        offset += static_cast<quint32>(streams[i].size());
    }
    QByteArray workbook = head + list + tail;
    for (const QByteArray& s : streams)
        workbook += s;
    return compoundDocument(workbook);
}

// Walks the XML once and returns the cells of the first table only. Dates come back as text in the
// form yyyy-MM-dd, percentages and currencies as plain numbers, and booleans as 1 or 0.
SheetData ReadFlatOds(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    QXmlStreamReader x(&f);
    SheetData sheet;
    // The row starts at -1 because each row element steps it before its cells are read, which
    // makes the first row 0.
    int row = -1, column = 0, tables = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == QLatin1String("table") && ++tables == 1)
            break;
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("table-row")) {
            ++row;
            column = 0;
            continue;
        }
        if (x.name() != QLatin1String("table-cell"))
            continue;
        const QXmlStreamAttributes a = x.attributes();
        const QString type = a.value("office:value-type").toString();
        // A missing attribute reads as 0, which is raised to 1 so that the cell counts once.
        const int repeated = std::max(1, a.value("table:number-columns-repeated").toInt());
        SheetCell cell;
        if (type == "float" || type == "percentage" || type == "currency") {
            cell.kind = SheetCell::Number;
            cell.number = a.value("office:value").toDouble();
        } else if (type == "boolean") {
            cell.kind = SheetCell::Boolean;
            cell.number = a.value("office:boolean-value") == QLatin1String("true") ? 1 : 0;
        } else if (type == "date") {
            cell.kind = SheetCell::Text;
            // Only the date part is kept: 2024-03-05T10:00:00 gives 2024-03-05.
            cell.text = QDate::fromString(a.value("office:date-value").left(10).toString(), Qt::ISODate)
                            .toString("yyyy-MM-dd");
        } else if (type == "string") {
            cell.kind = SheetCell::Text;
            // Without the attribute, the text sits in child elements and is joined from them. This
            // moves the reader to the cell's end tag, which is why the type and repeat count are
            // taken beforehand.
            cell.text = a.hasAttribute("office:string-value") ? a.value("office:string-value").toString()
                                                               : x.readElementText(QXmlStreamReader::IncludeChildElements);
        }
        // A value repeated 3 times from column 2 fills columns 2, 3 and 4, and the next cell
        // starts at 5. Empty cells are not stored but still move the column on.
        for (int i = 0; i < repeated; ++i, ++column)
            if (!cell.isEmpty())
                sheet.setCell(row, column, cell);
    }
    // The loop also ends on malformed XML, so the cells gathered up to there are thrown away
    // rather than returned as if complete. Anything after the first table has not been read and is
    // not checked.
    if (x.hasError())
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + x.errorString().toStdString());
    return sheet;
}
