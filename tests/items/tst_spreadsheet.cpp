// The spreadsheet layer: the .xlsx writer read back, the reader on files as
// spreadsheet programs save them (.xlsx and .xls), and hostile files.

#include "core/MsgIds.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "items/SheetFiles.h"
#include "platform/DocumentOpener.h"
#include "platform/Spreadsheet.h"
#include "platform/XlsFile.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <sys/stat.h>

namespace {

// Puts raw bytes into a file in the test's temporary folder and returns its path. A file already
// there under that name is replaced, which hostileFiles uses to write changed bytes over an
// archive it has just built. The QFile closes when the function returns, so the caller can open
// the path at once.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // A short write counts as a failure too. qFatal ends the whole test program instead of failing
    // one row, because no later check means anything without its input file.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write fixture");
    return path;
}

// Reads a finished file back whole, so that hostileFiles can alter the bytes of an archive that
// WriteZip made and store it again with writeFile.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture");
    return f.readAll();
}

// Packs the parts in the order given. The name serves only as the file name, so a caller decides
// what the archive holds through the parts alone.
QString writeXlsx(const QTemporaryDir& dir, const QString& name, const QList<QPair<QString, QByteArray>>& parts)
{
    const QString path = dir.filePath(name);
    WriteZip(path, parts);
    return path;
}

// Works on its own copy of the list, so the caller's package stays as it was and one good package
// can serve for several damaged ones. Only the first part of that name is changed.
QList<QPair<QString, QByteArray>> replacePart(QList<QPair<QString, QByteArray>> parts, const QString& name,
                                              const QByteArray& data)
{
    for (auto& p : parts) {
        if (p.first == name) {
            p.second = data;
            return parts;
        }
    }
    // A name that the package lacks is added at the end instead of being ignored, so a test gets
    // its part into the archive either way.
    parts.append({name, data});
    return parts;
}

// A zip archive whose entry `name` carries a CRC that its bytes do not
// have, in its local header and in the central directory alike.
QByteArray withWrongCrc(QByteArray zip, const QByteArray& name)
{
    // Offsets in bytes from the start of a zip record: where its CRC, the length of its entry name
    // and the name itself stand. The two record kinds hold the same fields at different places.
    struct Header {
        QByteArray signature;
        int crc, nameLength, name;
    };
    // The first record is the local header in front of an entry's data, the second the entry's
    // line in the central directory. Both are changed so that they still agree with each other and
    // only the unpacked bytes disagree with them.
    for (const Header& h : {Header{"PK\x03\x04", 14, 26, 30}, Header{"PK\x01\x02", 16, 28, 46}}) {
        // The search goes on one byte after each hit, since the signature can also turn up by
        // chance inside packed data. Such a hit is passed over unless the wanted name follows at
        // the right distance.
        for (qsizetype at = zip.indexOf(h.signature); at >= 0; at = zip.indexOf(h.signature, at + 1)) {
            const int length = qFromLittleEndian<quint16>(zip.constData() + at + h.nameLength);
            // The whole name has to match, by length and bytes, so other entries keep their CRC.
            // Flipping bits of one CRC byte with a nonzero mask always changes it: 0x00 becomes
            // 0x5A, for example.
            if (zip.mid(at + h.name, length) == name)
                zip[at + h.crc] = char(zip[at + h.crc] ^ 0x5A);
        }
    }
    return zip;
}

// Rows of numbered cells in column A: <row r="n"><c r="An"><v>n</v></c></row>.
QByteArray numberRows(int count)
{
    QByteArray rows;
    // A first guess to spare repeated growth, not a bound. A row takes 36 fixed bytes and its
    // number three times, so 39 bytes for row 1 and 54 for row 200000; the array grows where the
    // guess is short.
    rows.reserve(count * 40);
    for (int r = 1; r <= count; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                QByteArray::number(r) + "</v></c></row>";
    return rows;
}

// The reader's refusal, empty when the file was read.
QString refusalOf(const QString& path, const SheetLimits& limits = {})
{
    // Only SheetError counts as a refusal. Any other exception passes through and fails the
    // calling test, so a reader that breaks in another way is not mistaken for one that refused
    // the file.
    try {
        ReadFirstSheet(path, limits);
        return {};
    } catch (const SheetError& e) {
        return e.description();
    }
}

// The package with a styles part: cell style 1 in the built-in date format
// 14, style 2 in a format of the file's own.
QList<QPair<QString, QByteArray>> withStyles(QList<QPair<QString, QByteArray>> parts, const QByteArray& customFormat)
{
    // A part in the archive belongs to the workbook only through a relationship, so the styles
    // part is linked before the closing tag. The id must differ from those already in that part.
    for (auto& p : parts) {
        if (p.first == "xl/_rels/workbook.xml.rels")
            p.second.replace("</Relationships>",
                             "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                             "relationships/styles\" Target=\"styles.xml\"/></Relationships>");
    }
    // A cell's s attribute is an index into cellXfs, counted from 0: s="1" leads to format 14 and
    // s="2" to format 164, whose code is in numFmts. The code goes into an XML attribute as it is,
    // so a caller has to escape quotes and ampersands in it.
    parts.append({"xl/styles.xml",
                  "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                  "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" + customFormat + "\"/></numFmts>"
                  "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs>"
                  "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
                  "<xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>"});
    return parts;
}

// The caller names the number of columns instead of taking the row's own, so a cell missing at the
// end shows up as a difference in the compared list and not as a shorter row.
QStringList rowTexts(const SheetData& s, int row, int columns)
{
    QStringList t;
    for (int c = 0; c < columns; ++c)
        t << s.text(row, c);
    return t;
}

// Parsed formula tokens, as spreadsheet programs store them in .xls files.
namespace ptg {
// A text constant: token 0x17, a length byte, a zero for one byte per character, then the
// characters. str("x") gives the four bytes 17 01 00 78. The single length byte limits the text to
// 255 characters.
QByteArray str(const QByteArray& latin1)
{
    return QByteArray("\x17") + char(latin1.size()) + '\0' + latin1;
}
// A whole number from 0 to 65535 in two bytes, low byte first: whole(2) gives 1E 02 00.
QByteArray whole(int v)
{
    return QByteArray("\x1E") + char(v & 0xFF) + char(v >> 8);
}
// The token carries no argument count, because the function's number settles it. The arguments
// stand before it, so UPPER("abc") is str("abc") followed by func(113), the bytes 41 71 00.
QByteArray func(int number)  // fixed arguments
{
    return QByteArray("\x41") + char(number & 0xFF) + char(number >> 8);
}
// For functions that take a varying number of arguments, whose count precedes the function's
// number. funcVar(0, 8) is ROW() without an argument, funcVar(2, 115) is LEFT with two.
QByteArray funcVar(int args, int number)
{
    return QByteArray("\x42") + char(args) + char(number & 0xFF) + char(number >> 8);
}
// Row and column count from 0, so ref(2, 2) is C3. The two top bits of the column word, 0xC0 in
// its high byte, mark both row and column as relative.
QByteArray ref(int row, int column)
{
    return QByteArray("\x44") + char(row & 0xFF) + char(row >> 8) + char(column & 0xFF) + char(0xC0);
}
// Operators of one byte each. Formulas are stored in postfix order, so both operands come first:
// 2*3 is whole(2) + whole(3) + mul. The parentheses token changes no value and follows the
// expression that it encloses.
const QByteArray concat("\x08"), mul("\x05"), gt("\x0D"), paren("\x15");
// An attribute token of four bytes, with a kind and a 16-bit distance. The jump distances in iff
// rely on that length of four.
QByteArray attr(int kind, int data)
{
    return QByteArray("\x19") + char(kind) + char(data & 0xFF) + char(data >> 8);
}
// IF(c; a; b) with the jumps a spreadsheet program writes around the branches.
QByteArray iff(const QByteArray& c, const QByteArray& a, const QByteArray& b)
{
    // The first jump skips branch a and the four-byte jump after it. The second skips b, the last
    // jump and the function token, and its distance is stored less one; so is that of the last, 4
    // - 1 = 3. With str("x") and str("y"), four bytes each, the distances are 8, 11 and 3.
    return c + attr(0x02, int(a.size()) + 4) + a + attr(0x08, int(b.size()) + 4 + 4 - 1) + b + attr(0x08, 3) +
           funcVar(3, 1);
}
} // namespace ptg

QString officeFile(const QString& name)
{
    // The path is built from the source folder given at compile time, so the saved files are found
    // whatever folder the test runs in. QEV_SOURCE_DIR has to be a string literal, as it is joined
    // to the rest by the compiler.
    return QStringLiteral(QEV_SOURCE_DIR "/tests/items/office/") + name;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot ending in
// _data first to get the rows for the slot of the same name, so such a pair has to be renamed
// together. Each test makes its own temporary folder. Settings that outlive a test, such as the
// reader program, the export folder and the opener's handler, are put back by the test that
// changes them.
class TstSpreadsheet : public QObject {
    Q_OBJECT
private slots:
    void sheetNames_data();
    void sheetNames();
    void writerRoundTrip();
    void writerKeepsTextsAsTexts_data();
    void writerKeepsTextsAsTexts();
    void writerColumnWidthsAndSheetName();
    void writerFailureLeavesNoFile();

    void readsSpreadsheetProgramXlsx();
    void readsFirstWorksheetInWorkbookOrder();
    void readsXls();
    void readerLimits();
    void hostileFiles_data();
    void hostileFiles();
    void oversizedPart();
    void dateCellTexts_data();
    void dateCellTexts();
    void cellsReadAlikeInBothFormats();
    void formulaWithoutResult();
    void overlongCells_data();
    void overlongCells();
    void deepNestingRefused_data();
    void deepNestingRefused();
    void everyCellElementCounts_data();
    void everyCellElementCounts();
    void cellsPastLastColumnUnread();
    void textsKeptShortWithMark_data();
    void textsKeptShortWithMark();
    void answerDecodedAsItArrives();
    void onlyRegularFilesOpened_data();
    void onlyRegularFilesOpened();
    void readerProcessFailures_data();
    void readerProcessFailures();
    void xlsParserFuzz();

    void exportPathsAndOpener();

    void xlsRkNumbers_data();
    void xlsRkNumbers();
    void xlsColumnBound_data();
    void xlsColumnBound();
    void xlsTextFormulas_data();
    void xlsTextFormulas();
    void officeSuiteFiles_data();
    void officeSuiteFiles();
};

// Each row gives the name asked for, the names already in the workbook and the name that must come
// out. The cases cover the characters, the length, the reserved name and the clashes with names in
// use.
void TstSpreadsheet::sheetNames_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "PLU" << QStringList{} << "PLU";
    // All seven characters that a sheet name may not hold, each replaced by one underscore, so the
    // length stays the same.
    QTest::newRow("forbidden characters") << "a[b]c:d*e?f/g\\h" << QStringList{} << "a_b_c_d_e_f_g_h";
    QTest::newRow("31 characters") << QString(40, 'x') << QStringList{} << QString(31, 'x');
    // Apostrophes are forbidden only at the ends of a name. There they are dropped, not replaced.
    QTest::newRow("apostrophes at the ends") << "'Sales'" << QStringList{} << "Sales";
    QTest::newRow("empty") << "" << QStringList{} << "Sheet";
    // Spreadsheet programs keep this name for themselves in any letter case, so it gets an
    // underscore at its end.
    QTest::newRow("reserved") << "history" << QStringList{} << "history_";
    QTest::newRow("control character") << "a\tb" << QStringList{} << "a_b";
    // Names that differ only in case count as the same sheet. The result keeps the case that was
    // asked for and gets a number.
    QTest::newRow("taken, any case") << "plu" << QStringList{"PLU"} << "plu (2)";
    // Numbering starts at 2 and goes on until a free name is found; here 2 is taken as well.
    QTest::newRow("taken twice") << "PLU" << QStringList{"PLU", "PLU (2)"} << "PLU (3)";
    // The suffix has to fit within 31 characters too, so the name itself is shortened first: 27
    // letters and the four characters of " (2)" make 31.
    QTest::newRow("long and taken") << QString(31, 'y') << QStringList{QString(31, 'y')}
                                    << QString(27, 'y') + " (2)";
    QTest::newRow("chinese") << "部门销售报表" << QStringList{} << "部门销售报表";
}

void TstSpreadsheet::sheetNames()
{
    QFETCH(QString, wanted);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    const QString name = ValidSheetName(wanted, taken);
    QCOMPARE(name, expected);
    // The length limit is checked apart from the expected text, so a new row with an expectation
    // that is too long fails here.
    QVERIFY(name.size() <= 31);
}

// Writes one sheet and reads it back with the program's own reader, so a cell has to survive both
// ways: its kind, its value and its place.
void TstSpreadsheet::writerRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    {
        // The block ends the writer's life before the file is read, so what is read depends on
        // nothing that the writer still holds.
        XlsxWriter w(path);
        QCOMPARE(w.addSheet("Data"), QString("Data"));
        // These texts need a correct encoding and the escaping of quotes, ampersands and angle
        // brackets, or the part would no longer be well-formed XML.
        w.writeText(0, 0, "代码");
        w.writeText(0, 1, "Name with 'quote' & <tag>");
        w.writeNumber(1, 0, 12.5);
        w.writeNumber(1, 1, -0.001);
        // Thirteen digits, the length of an article barcode. Below, its text has to come back as
        // plain digits, without an exponent or a decimal point.
        w.writeNumber(1, 2, 6901234567890.0);
        w.writeNumber(1, 3, 1e20);
        // A number cell has no way to hold infinity, so the writer is expected to store it as the
        // text "inf".
        w.writeNumber(1, 4, std::numeric_limits<double>::infinity());
        // A gap: nothing in row 2, then column E of row 3.
        w.writeText(3, 4, "far");
        w.close();
    }
    const SheetData s = ReadFirstSheet(path);
    // The last filled row has index 3, so there are four rows; the empty row 2 counts although
    // nothing was written to it.
    QCOMPARE(s.rowCount(), 4);
    QCOMPARE(s.cell(0, 0).kind, SheetCell::Text);
    QCOMPARE(s.text(0, 0), QString("代码"));
    QCOMPARE(s.text(0, 1), QString("Name with 'quote' & <tag>"));
    QCOMPARE(s.cell(1, 0).kind, SheetCell::Number);
    QCOMPARE(s.cell(1, 0).number, 12.5);
    QCOMPARE(s.cell(1, 1).number, -0.001);
    QCOMPARE(s.text(1, 2), QString("6901234567890"));
    QCOMPARE(s.cell(1, 3).number, 1e20);
    QCOMPARE(s.cell(1, 4).kind, SheetCell::Text);
    QCOMPARE(s.text(1, 4), QString("inf"));
    QVERIFY(s.cell(2, 0).isEmpty());
    QVERIFY(s.cell(3, 3).isEmpty());
    QCOMPARE(s.text(3, 4), QString("far"));
    // A small sheet read whole must not carry the sign that rows were left out.
    QVERIFY(!s.truncated());
}

// Texts that a spreadsheet program would take for something else, or that XML would change. Each
// has to come back character for character.
void TstSpreadsheet::writerKeepsTextsAsTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("formula-like") << "=1+2";
    QTest::newRow("formula call") << "=HYPERLINK(\"http://x\")";
    // Taken for a number, this would lose its leading zeros and come back as 123.
    QTest::newRow("number-like") << "00123";
    // Blanks at the ends survive in the file only if the text element asks for them to be
    // preserved.
    QTest::newRow("blanks kept") << "  lead and trail  ";
    // In .xlsx texts _x0041_ is the escape for the letter A. To keep it literally, the writer has
    // to escape its first underscore, or the reader would return "A".
    QTest::newRow("escape-like") << "_x0041_";
    // Two escapes in one text, the first of them the escape for the underscore itself. Both have
    // to come back undecoded.
    QTest::newRow("escape-like twice") << "a_x005F_b_x0041_";
    QTest::newRow("upper-case escape-like") << "_X0041_";
    // G is no hexadecimal digit, so this only resembles an escape and must not be decoded.
    QTest::newRow("not hexadecimal") << "_x12G4_";
    // XML 1.0 does not allow the character 1 at all, so it needs an escape. The literal is split
    // because the compiler would otherwise read \x01b as one longer hexadecimal number.
    QTest::newRow("control characters") << QString("a\x01" "b\tc\nd");
    QTest::newRow("apostrophe") << "O'Brien";
}

void TstSpreadsheet::writerKeepsTextsAsTexts()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.xlsx");
    XlsxWriter w(path);
    w.addSheet("T");
    w.writeText(0, 0, text);
    w.close();
    // The part is looked at directly, since reading the cell back gives a formula's result and so
    // could not show that a formula had been written. The writer must be closed before this, as
    // the archive is read from disk.
    const QByteArray sheet = ReadZipEntry(path, "xl/worksheets/sheet1.xml");
    QVERIFY(!sheet.contains("<f>"));
    // The cell has to point into the shared strings, which makes it a text whatever its characters
    // look like.
    QVERIFY(sheet.contains("t=\"s\""));
    const SheetData s = ReadFirstSheet(path);
    QCOMPARE(s.cell(0, 0).kind, SheetCell::Text);
    QCOMPARE(s.text(0, 0), text);
}

void TstSpreadsheet::writerColumnWidthsAndSheetName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.xlsx");
    XlsxWriter w(path);
    QCOMPARE(w.addSheet("a/b"), QString("a_b"));
    // The second name clashes with the first one after its slash was replaced, and only when case
    // is ignored. It shows that the comparison uses the names as given out, not as asked for.
    QCOMPARE(w.addSheet("A_B"), QString("A_B (2)"));
    // Widths apply to the sheet added last, which is why they are looked up in sheet2.xml below.
    // The columns count from 0 and both ends are included: 1 to 8 becomes min 2 and max 9 in the
    // file.
    w.setColumnWidth(0, 0, 20);
    w.setColumnWidth(1, 8, 18);
    w.writeText(0, 0, "x");
    w.close();
    const QByteArray book = ReadZipEntry(path, "xl/workbook.xml");
    QVERIFY(book.contains("name=\"a_b\""));
    QVERIFY(book.contains("name=\"A_B (2)\""));
    const QByteArray second = ReadZipEntry(path, "xl/worksheets/sheet2.xml");
    // The file holds a little more than the width asked for: 20 becomes 20.7109375 and 18 becomes
    // 18.7109375. The same amount is added whether the range is one column or eight.
    QVERIFY(second.contains("<col min=\"1\" max=\"1\" width=\"20.7109375\" customWidth=\"1\"/>"));
    QVERIFY(second.contains("<col min=\"2\" max=\"9\" width=\"18.7109375\" customWidth=\"1\"/>"));
}

void TstSpreadsheet::writerFailureLeavesNoFile()
{
    QTemporaryDir dir;
    // The folder in this path does not exist, so no file can be created there.
    const QString path = dir.filePath("missing-folder/out.xlsx");
    {
        XlsxWriter w(path);
        w.addSheet("S");
        w.writeText(0, 0, "x");
        // The steps before this must not throw: the failure is reported at close, where the caller
        // handles it. The block then destroys the writer before the check that no file appeared.
        QVERIFY_THROWS_EXCEPTION(SheetError, w.close());
    }
    QVERIFY(!QFileInfo::exists(path));

    // A text beyond what a cell holds is refused, not cut.
    const QString ok = dir.filePath("ok.xlsx");
    XlsxWriter w(ok);
    // A cell needs a sheet to stand in. The refusal leaves the writer usable, since the next line
    // adds a sheet to the same one.
    QVERIFY_THROWS_EXCEPTION(SheetError, w.writeText(0, 0, "no sheet yet"));
    w.addSheet("S");
    QVERIFY_THROWS_EXCEPTION(SheetError, w.writeText(0, 0, QString(40000, 'x')));
    // Rows count from 0 here, so 1048575 is the last one and 1048576 the first beyond the sheet.
    QVERIFY_THROWS_EXCEPTION(SheetError, w.writeText(1048576, 0, "row beyond the sheet"));
}

void TstSpreadsheet::readsSpreadsheetProgramXlsx()
{
    // Shared strings with rich text runs and a phonetic guide, inline
    // strings, booleans, errors, formula results, cells without references,
    // gaps between rows and columns, escapes, a prefixed namespace.
    const QByteArray shared =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"5\" uniqueCount=\"4\">"
        "<si><t>Code</t></si>"
        "<si><r><rPr><b/><sz val=\"11\"/></rPr><t xml:space=\"preserve\">Cola </t></r><r><t>Zero</t></r></si>"
        "<si><r><t>東京</t></r><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>"
        "<si><t>tab_x0009_here and _x005F_x0041_</t></si>"
        "</sst>";
    // Column C of row 1, the whole of row 2 and rows 5 to 9 are left out, and F3 has a style but
    // no value. The row after row 3 has neither a number nor cell references, so its place follows
    // from what precedes it.
    const QByteArray data =
        "<row r=\"1\" spans=\"1:6\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\" s=\"3\"><v>1</v></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
        "<c r=\"E1\" t=\"inlineStr\"><is><r><t>rich </t></r><r><rPr><i/></rPr><t>inline</t></r></is></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>1.5E-3</v></c><c r=\"B3\" t=\"b\"><v>1</v></c><c r=\"C3\" t=\"b\"><v>0</v></c>"
        "<c r=\"D3\" t=\"e\"><v>#N/A</v></c><c r=\"E3\" t=\"str\"><f>A1&amp;\"x\"</f><v>Codex</v></c>"
        "<c r=\"F3\" s=\"2\"/></row>"
        "<row><c t=\"s\"><v>2</v></c><c><f>1+1</f><v>2</v></c><c t=\"s\"><v>3</v></c></row>"
        "<row r=\"10\"><c r=\"AA10\"><v>-7</v></c></row>";
    QByteArray sheet = SheetXml(data);
    // Some programs write every element with a prefix.
    sheet.replace("<worksheet xmlns=", "<x:worksheet xmlns:x=");
    // The root element is handled apart from the others because its namespace declaration has to
    // change with its name.
    sheet.replace("</worksheet>", "</x:worksheet>");
    // The sheet's elements are renamed in each of the forms they can take: bare, with attributes,
    // self-closed and closing. The character after the name keeps "c" or "r" from matching longer
    // names, and the bracket in front keeps the attribute r="A1" as it is.
    for (const char* tag : {"row", "c", "v", "f", "is", "t", "r", "rPr", "i", "dimension", "sheetViews", "sheetView",
                            "sheetFormatPr", "sheetData", "pageMargins"}) {
        sheet.replace("<" + QByteArray(tag) + ">", "<x:" + QByteArray(tag) + ">");
        sheet.replace("<" + QByteArray(tag) + " ", "<x:" + QByteArray(tag) + " ");
        sheet.replace("<" + QByteArray(tag) + "/>", "<x:" + QByteArray(tag) + "/>");
        sheet.replace("</" + QByteArray(tag) + ">", "</x:" + QByteArray(tag) + ">");
    }
    QTemporaryDir dir;
    const SheetData s = ReadFirstSheet(writeXlsx(dir, "saved.xlsx", XlsxPackage(sheet, shared)));

    // The count comes from the highest row number, 10, and not from the four row elements in the
    // file.
    QCOMPARE(s.rowCount(), 10);
    QCOMPARE(s.text(0, 0), QString("Code"));
    // The runs of a rich text are joined without their formatting, and the blank at the end of the
    // first run stays.
    QCOMPARE(s.text(0, 1), QString("Cola Zero"));
    QVERIFY(s.cell(0, 2).isEmpty());
    QCOMPARE(s.text(0, 3), QString("inline"));
    QCOMPARE(s.text(0, 4), QString("rich inline"));
    // Row 2 is missing in the file and still answers as an empty row, so the rows after it keep
    // their numbers.
    QVERIFY(s.cell(1, 0).isEmpty());
    QCOMPARE(s.cell(2, 0).kind, SheetCell::Number);
    // A number with an exponent is read by its value, 1.5E-3 being 0.0015.
    QCOMPARE(s.cell(2, 0).number, 0.0015);
    QCOMPARE(s.text(2, 1), QString("TRUE"));
    QCOMPARE(s.text(2, 2), QString("FALSE"));
    QCOMPARE(s.cell(2, 3).kind, SheetCell::Error);
    QCOMPARE(s.text(2, 3), QString("#N/A"));
    QCOMPARE(s.text(2, 4), QString("Codex"));
    // A cell with only a style has no content and counts as empty, not as an empty text.
    QVERIFY(s.cell(2, 5).isEmpty());
    // Row 4 had no numbers: it follows row 3, its cells follow each other.
    QCOMPARE(s.text(3, 0), QString("東京"));
    QCOMPARE(s.text(3, 1), QString("2"));
    // Escapes are decoded in one pass. _x005F_ gives an underscore, and what then reads _x0041_
    // must not be decoded again into "A".
    QCOMPARE(s.text(3, 2), QString("tab\there and _x0041_"));
    // AA is the 27th column: 1 * 26 + 1 = 27, which is index 26 when counting from 0.
    QCOMPARE(s.cell(9, 26).number, -7.0);
    QCOMPARE(s.text(9, 26), QString("-7"));
}

void TstSpreadsheet::readsFirstWorksheetInWorkbookOrder()
{
    // The first <sheet> is a chart sheet; the first worksheet in the
    // workbook's order lives in sheet3.xml and is found by an absolute target.
    auto parts = XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>second</t></is></c></row>"));
    // The relationships namespace is bound to the prefix rel, not to the usual r, so the reader
    // has to go by the namespace. The order of the sheet elements differs from both the sheetId
    // values and the file numbers.
    parts = replacePart(
        parts, "xl/workbook.xml",
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Chart\" sheetId=\"4\" rel:id=\"rId9\"/>"
        "<sheet name=\"Items\" sheetId=\"2\" rel:id=\"rId7\"/>"
        "<sheet name=\"Other\" sheetId=\"1\" rel:id=\"rId1\"/></sheets></workbook>");
    // The type of rId9 is what tells that the first sheet is a chart. A target with a leading
    // slash counts from the archive's root, while the others are relative to the folder xl.
    parts = replacePart(
        parts, "xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/sheet3.xml\"/>"
        "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
        "</Relationships>");
    // This sheet holds "first" and sheet1.xml holds "second", so a reader that takes the lowest
    // file number or the first part in the archive fails the test.
    parts.append({"xl/worksheets/sheet3.xml",
                  SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>first</t></is></c></row>")});
    QTemporaryDir dir;
    const SheetData s = ReadFirstSheet(writeXlsx(dir, "order.xlsx", parts));
    QCOMPARE(s.text(0, 0), QString("first"));
}

void TstSpreadsheet::readsXls()
{
    QTemporaryDir dir;
    // The cells are given as row, column and value, both counted from 0. Row 2 has no cell at all,
    // and the second sheet is there to show that only the first is read.
    const QString path = writeFile(
        dir, "old.xls",
        BuildXls({{"PLU",
                   {{0, 0, QString("编码")}, {0, 1, QString("Name")}, {1, 0, QString("00123")}, {1, 1, QString("Cola")},
                    {1, 2, 12}, {1, 3, 2.75}, {3, 0, -4}, {3, 5, QString("far")}}},
                  {"Second", {{0, 0, QString("not read")}}}}));
    const SheetData s = ReadFirstSheet(path);
    QCOMPARE(s.rowCount(), 4);
    QCOMPARE(s.text(0, 0), QString("编码"));
    QCOMPARE(s.text(0, 1), QString("Name"));
    // Digits stored as a text stay a text, so the leading zeros of a code survive.
    QCOMPARE(s.cell(1, 0).kind, SheetCell::Text);
    QCOMPARE(s.text(1, 0), QString("00123"));
    QCOMPARE(s.cell(1, 2).kind, SheetCell::Number);
    QCOMPARE(s.cell(1, 2).number, 12.0);
    QCOMPARE(s.cell(1, 3).number, 2.75);
    QVERIFY(s.cell(2, 0).isEmpty());
    QCOMPARE(s.text(3, 0), QString("-4"));
    QCOMPARE(s.text(3, 5), QString("far"));

    // The format is told by content: an .xls file named .xlsx reads as well.
    const QString renamed = writeFile(dir, "old.xlsx", BuildXls({{"S", {{0, 0, QString("x")}}}}));
    QCOMPARE(ReadFirstSheet(renamed).text(0, 0), QString("x"));
}

void TstSpreadsheet::readerLimits()
{
    QTemporaryDir dir;
    // More rows than the default limit: the rest is left unread.
    const QString many = writeXlsx(dir, "many.xlsx", XlsxPackage(SheetXml(numberRows(200001))));
    // The file has 200001 rows, one more than the default allows, which makes it the smallest case
    // that is cut.
    const SheetData all = ReadFirstSheet(many);
    QVERIFY(all.truncated());
    QCOMPARE(all.rowCount(), 200000);
    // The last row kept is index 199999 with the value 200000: the limit takes rows from the start
    // and loses none before it.
    QCOMPARE(all.text(199999, 0), QString("200000"));

    SheetLimits limits;
    limits.maxRows = 5;
    limits.maxColumns = 2;
    // Eight rows against a limit of five. Each has a cell in column A and one in XFD, the last
    // column a sheet can have, index 16383.
    QByteArray wideRows;
    for (int r = 1; r <= 8; ++r)
        wideRows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                    QByteArray::number(r) + "</v></c><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    const QString wide = writeXlsx(dir, "wide.xlsx", XlsxPackage(SheetXml(wideRows)));
    const SheetData few = ReadFirstSheet(wide, limits);
    QVERIFY(few.truncated());
    QCOMPARE(few.rowCount(), 5);
    // A column past the limit reads as empty, although the file has a value there.
    QVERIFY(few.cell(0, 16383).isEmpty());

    // Row 10 is past the limit of five and holds a cell in column H as well, past the limit of two
    // columns. What comes before it is still read.
    const QString xls = writeFile(dir, "rows.xls", BuildXls({{"S", {{0, 0, 1}, {9, 0, 10}, {9, 7, 3}}}}));
    const SheetData xfew = ReadFirstSheet(xls, limits);
    QVERIFY(xfew.truncated());
    QVERIFY(xfew.rowCount() <= 5);
    QCOMPARE(xfew.text(0, 0), QString("1"));

    // A sheet whose cells exceed the cell budget is refused as a whole.
    limits = SheetLimits();
    // The defaults are in force again at this point, so the earlier limit of five rows cannot end
    // the reading before the budget of 100 cells is used up. Too many rows shorten the result, but
    // too many cells give no result at all.
    limits.maxCells = 100;
    QVERIFY_THROWS_EXCEPTION(SheetError, ReadFirstSheet(many, limits));
}

// The kind selects the branch of hostileFiles that builds the file, so a new kind needs its branch
// there. The expected text is only a part of the message and is compared without regard to case.
void TstSpreadsheet::hostileFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("expected");  // part of the error text
    QTest::newRow("not a zip") << "plain.xlsx" << QByteArray("text") << "not a spreadsheet";
    QTest::newRow("empty file") << "empty.xlsx" << QByteArray("empty") << "not a spreadsheet";
    QTest::newRow("broken zip") << "broken.xlsx" << QByteArray("broken zip") << "damaged";
    QTest::newRow("broken xls") << "broken.xls" << QByteArray("broken xls") << "damaged";
    QTest::newRow("doctype with entities") << "dtd.xlsx" << QByteArray("doctype") << "document type";
    QTest::newRow("external entity in strings") << "ext.xlsx" << QByteArray("external") << "document type";
    // A sheet is found by following a target from one part to another, and a target full of ".."
    // would climb out of the archive.
    QTest::newRow("target outside the archive") << "escape.xlsx" << QByteArray("escape") << "outside";
    QTest::newRow("shared string out of range") << "sst.xlsx" << QByteArray("sst index") << "does not exist";
    QTest::newRow("row beyond a sheet") << "row.xlsx" << QByteArray("row") << "outside a worksheet";
    QTest::newRow("bad cell reference") << "ref.xlsx" << QByteArray("ref") << "cell reference";
    QTest::newRow("malformed xml") << "xml.xlsx" << QByteArray("xml") << "damaged";
    QTest::newRow("no worksheet") << "none.xlsx" << QByteArray("no sheet") << "no worksheet";
    // No branch of hostileFiles knows this kind, so nothing is written and the path leads to no
    // file.
    QTest::newRow("missing file") << "missing.xlsx" << QByteArray("missing") << "Cannot open";
    // One place, one value: a second one would silently replace the first.
    QTest::newRow("cell naming another row") << "ref row.xlsx" << QByteArray("ref row")
                                             << "damaged or not a spreadsheet file: the cell A99999999999 stands in "
                                                "row 2, which it does not name";
    QTest::newRow("second cell for one place") << "cell twice.xlsx" << QByteArray("cell twice")
                                               << "damaged or not a spreadsheet file: the cell A2 is there twice";
    QTest::newRow("second row of one number") << "row twice.xlsx" << QByteArray("row twice")
                                              << "damaged or not a spreadsheet file: row 2 is there twice";
    // In an .xls each kind of cell record has its place checked.
    for (const char* cellKind : {"number", "text", "label", "RK", "boolean", "formula"})
        QTest::addRow("second cell for one place, xls %s", cellKind)
            << "cell twice.xls" << QByteArray("xls cell twice: ") + cellKind
            << "damaged or not a spreadsheet file: the cell A2 is there twice";
    // If two parts have one name, it is open which of them a reader takes. The file is refused and
    // the message names the part.
    QTest::newRow("part named twice") << "part twice.xlsx" << QByteArray("part twice")
                                      << "damaged or not a spreadsheet file: the part xl/worksheets/sheet1.xml is "
                                         "there twice";
    // Names that differ only in the case of their letters count as the same part. The message
    // gives the name that the workbook refers to.
    QTest::newRow("part named twice, other case first")
        << "part case.xlsx" << QByteArray("part case")
        << "damaged or not a spreadsheet file: the part xl/worksheets/sheet1.xml is there twice";
    // The archive checks a part's CRC at its end: each part read is read to
    // its end, also where the cells end before it.
    QTest::newRow("sheet part with a wrong CRC") << "crc sheet.xlsx" << QByteArray("crc sheet")
                                                 << "damaged or not a spreadsheet file: part xl/worksheets/sheet1.xml: "
                                                    "CRC error";
    QTest::newRow("workbook part with a wrong CRC") << "crc book.xlsx" << QByteArray("crc book")
                                                    << "damaged or not a spreadsheet file: part xl/workbook.xml: "
                                                       "CRC error";
}

// Builds the file for the row's kind, reads it with the default limits and checks what the refusal
// says. A file that is read, or an exception of another type, fails the row.
void TstSpreadsheet::hostileFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The second entity stands for ten copies of the first, which is how a short file grows
    // without bound once such steps are chained. The refusal is expected for the document type
    // itself, before anything is expanded.
    const QByteArray bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
        "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>";
    // A package that reads without complaint. The branches change one thing in it, so the refusal
    // can come only from that change.
    const auto good = XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    QString path = dir.filePath(name);
    if (kind == "text") {
        writeFile(dir, name, "code,name\n1,Cola\n");
    } else if (kind == "empty") {
        writeFile(dir, name, "");
    } else if (kind == "broken zip") {
        WriteZip(path, good);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray all = f.readAll();
        // A zip archive keeps its directory at the end, so cutting the file in half loses the list
        // of its entries.
        all.truncate(all.size() / 2);
        // The file is emptied first, as writing only the first half over it would leave the second
        // half in place.
        f.resize(0);
        f.write(all);
    } else if (kind == "broken xls") {
        QByteArray x = BuildXls({{"S", {{0, 0, 1}}}});
        // The header of such a file takes 512 bytes, so 700 leave the header whole and break off
        // within the first sector after it.
        x.truncate(700);
        writeFile(dir, name, x);
    } else if (kind == "doctype") {
        WriteZip(path, replacePart(good, "xl/worksheets/sheet1.xml",
                                   bomb + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                          "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lol2;</t></is>"
                                          "</c></row></sheetData></worksheet>"));
    } else if (kind == "external") {
        // The entity names a file on the machine that reads the sheet. It stands in the shared
        // strings, which shows that the ban on document types covers more than the sheet part.
        WriteZip(path, XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                                   "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>"
                                   "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                   "<si><t>&xxe;</t></si></sst>"));
    } else if (kind == "escape") {
        WriteZip(path,
                 replacePart(good, "xl/_rels/workbook.xml.rels",
                             "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                             "Target=\"../../../../etc/passwd\"/></Relationships>"));
    } else if (kind == "sst index") {
        // The table holds one text, index 0, and the cell asks for index 5.
        WriteZip(path, XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>"),
                                   "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                   "<si><t>only</t></si></sst>"));
    } else if (kind == "row") {
        // The cell has no reference of its own, so the row number, one past the last row 1048576,
        // is the only thing to refuse.
        WriteZip(path, XlsxPackage(SheetXml("<row r=\"1048577\"><c><v>1</v></c></row>")));
    } else if (kind == "ref") {
        // A reference has at most three column letters, XFD being the last column.
        WriteZip(path, XlsxPackage(SheetXml("<row r=\"1\"><c r=\"ABCD1\"><v>1</v></c></row>")));
    } else if (kind == "xml") {
        WriteZip(path, XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</c></row>")));
    } else if (kind == "no sheet") {
        WriteZip(path, replacePart(good, "xl/workbook.xml",
                                   "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                   "<sheets/></workbook>"));
    } else if (kind == "ref row") {
        // The row number in the reference is too large for a 32-bit integer, so it must not be cut
        // down to some other number on the way. The cell stands in row 2 and must name row 2.
        WriteZip(path, XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\">"
                                            "<c r=\"A2\"><v>1001</v></c><c r=\"A99999999999\"><v>7</v></c></row>")));
    } else if (kind == "cell twice") {
        // B2 stands between the two cells for A2, so comparing a cell only with the one just
        // before it would not find the repetition.
        WriteZip(path, XlsxPackage(SheetXml("<row r=\"2\"><c r=\"A2\"><v>1001</v></c><c r=\"B2\"><v>1</v></c>"
                                            "<c r=\"A2\"><v>7</v></c></row>")));
    } else if (kind == "row twice") {
        // Row 3 separates the two rows numbered 2, so a check has to remember more than the row
        // before.
        WriteZip(path, XlsxPackage(SheetXml("<row r=\"2\"><c r=\"A2\"><v>1001</v></c></row>"
                                            "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row>"
                                            "<row r=\"2\"><c r=\"A2\"><v>7</v></c></row>")));
    } else if (kind.startsWith("xls cell twice: ")) {
        // Both cells of A2 of one kind, a cell of another place between them.
        const QMap<QByteArray, QPair<XlsCell, XlsCell>> twice{
            {"number", {{1, 0, 1001.5}, {1, 0, 7.5}}},
            {"text", {{1, 0, QString("Tea")}, {1, 0, QString("Cola")}}},
            {"label", {{1, 0, QString("Tea"), XlsCell::Label}, {1, 0, QString("Cola"), XlsCell::Label}}},
            {"RK", {{1, 0, 1001}, {1, 0, 7}}},
            {"boolean", {{1, 0, true, XlsCell::Boolean}, {1, 0, false, XlsCell::Boolean}}},
            {"formula", {{1, 0, 6.0, XlsCell::Formula}, {1, 0, 7.0, XlsCell::Formula}}}};
        // The prefix "xls cell twice: " is 16 characters long, and what follows is the key of the
        // map. The keys must stay the same as the cell kinds listed in hostileFiles_data.
        const auto cells = twice.value(kind.mid(16));
        writeFile(dir, name, BuildXls({{"S", {cells.first, {1, 1, 1}, cells.second}}}));
    } else if (kind == "part twice" || kind == "part case") {
        // The second sheet part is written under a stand-in name of the same
        // length, then renamed in the archive's bytes.
        auto parts = XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\"><v>1001</v></c></row>"));
        // The changed name has the same length as the true one, so no offset or length field in
        // the archive has to be adjusted when the bytes are renamed later.
        const QByteArray other = kind == "part twice" ? "xl/worksheets/sheet1.xm_" : "XL/worksheets/sheet1.xml";
        parts.insert(parts.size() - 1,
                     {QString::fromLatin1(other), SheetXml("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>")});
        WriteZip(path, parts);
        // Every occurrence is replaced, which covers the entry's own header and the central
        // directory. For "part case" the search finds nothing and the archive is written back
        // unchanged. A zip CRC covers an entry's data and not its name, so it still fits.
        writeFile(dir, name, fileBytes(path).replace("xl/worksheets/sheet1.xm_", "xl/worksheets/sheet1.xml"));
    } else if (kind == "crc sheet" || kind == "crc book") {
        // The part goes on well past where the reader has what it needs.
        const QByteArray tail(100000, ' ');
        auto parts = XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").replace(
            "</sheetData>", "</sheetData>" + tail));
        parts = replacePart(parts, "xl/workbook.xml",
                            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                            "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" + tail +
                            "</workbook>");
        WriteZip(path, parts);
        // Exactly one part gets the wrong CRC, so the message has to name that one.
        writeFile(dir, name,
                  withWrongCrc(fileBytes(path), kind == "crc sheet" ? "xl/worksheets/sheet1.xml" : "xl/workbook.xml"));
    }
    // QFAIL leaves the test at once, so the checks in the handler run only for a refusal.
    try {
        ReadFirstSheet(path);
        QFAIL("the file was read");
    } catch (const SheetError& e) {
        QVERIFY2(e.description().contains(expected, Qt::CaseInsensitive), qPrintable(e.description()));
    }
}

void TstSpreadsheet::oversizedPart()
{
    // 65 MiB of blanks pack into a small archive; the reader stops at 64.
    QByteArray sheet = SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    // Blanks between the elements of a sheet mean nothing, so the sheet is well-formed and only
    // its unpacked size of more than 65 MiB is at fault.
    sheet.insert(sheet.indexOf("<sheetData>"), QByteArray(65 * 1024 * 1024, ' '));
    QTemporaryDir dir;
    const QString path = writeXlsx(dir, "big.xlsx", XlsxPackage(sheet));
    // The archive itself stays below 1 MiB, so its size on disk gives no warning; the limit has to
    // be kept while unpacking.
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    try {
        ReadFirstSheet(path);
        QFAIL("the part was read");
    } catch (const SheetError& e) {
        QVERIFY2(e.description().contains("larger than 64 MiB"), qPrintable(e.description()));
    }
    // The same cap holds for a whole .xls file.
    SheetLimits small;
    // A limit of 1024 bytes is below the size of even a small .xls, so no huge file has to be
    // built for this case.
    small.maxPartBytes = 1024;
    const QString xls = writeFile(dir, "big.xls", BuildXls({{"S", {{0, 0, 1}}}}));
    QVERIFY_THROWS_EXCEPTION(SheetError, ReadFirstSheet(xls, small));
}

// The serial counts days and its fraction is the time of day. An empty expected text means that
// the format is not one for dates, or that the serial gives no date, so the cell is to remain a
// number.
void TstSpreadsheet::dateCellTexts_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<int>("formatId");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("expected");
    QTest::newRow("built-in date") << 45366.0 << 14 << "" << false << "2024-03-15";
    // The fraction 0.5 is half a day, so noon; 0.75 in the next row is 18:00.
    QTest::newRow("built-in date and time") << 45366.5 << 22 << "" << false << "2024-03-15 12:00:00";
    QTest::newRow("built-in time") << 0.75 << 20 << "" << false << "18:00:00";
    QTest::newRow("chinese built-in date") << 45366.0 << 31 << "" << false << "2024-03-15";
    QTest::newRow("general") << 45366.0 << 0 << "" << false << "";
    QTest::newRow("custom date") << 45366.0 << 164 << "yyyy/mm/dd" << false << "2024-03-15";
    // The brackets hold a locale and the quotes hold literal text. Only the letters outside them,
    // yyyy, m and d, make this a date.
    QTest::newRow("custom chinese date") << 45366.0 << 164 << "[$-804]yyyy\"年\"m\"月\"d\"日\"" << false << "2024-03-15";
    // Beside seconds, mm means minutes and not months, so the result is a time without a date. It
    // is always written in full, whatever parts the format shows.
    QTest::newRow("custom minutes") << 0.5 << 164 << "mm:ss" << false << "12:00:00";
    QTest::newRow("custom number") << 45366.0 << 164 << "0.00" << false << "";
    // The d in the colour name must not be taken for a day, so what stands in such brackets is
    // left out when the letters are looked at.
    QTest::newRow("colour and grouping") << 45366.0 << 164 << "[Red]#,##0" << false << "";
    QTest::newRow("quoted letters") << 45366.0 << 164 << "\"day\" 0" << false << "";
    // The E of an exponent is no date letter, though some date formats use that letter for a year.
    QTest::newRow("scientific") << 45366.0 << 164 << "0.00E+00" << false << "";
    QTest::newRow("first day") << 1.0 << 14 << "" << false << "1900-01-01";
    // The 1900 day count of spreadsheet programs includes a 29 February that the calendar did not
    // have. Serial 60 stands for that day and is given as such, though a calendar library would
    // reject it.
    QTest::newRow("the false leap day") << 60.0 << 14 << "" << false << "1900-02-29";
    // January and February 1900 have 59 days, so 1 March would be day 60 by the calendar; the
    // false leap day makes it 61.
    QTest::newRow("after it") << 61.0 << 14 << "" << false << "1900-03-01";
    // In the 1904 system the count starts at 0 and has no false leap day.
    QTest::newRow("1904 system") << 0.0 << 14 << "" << true << "1904-01-01";
    QTest::newRow("negative") << -1.0 << 14 << "" << false << "";
    // The last day with a four-digit year, 31 December 9999, has serial 2958465, so three million
    // lies beyond it.
    QTest::newRow("beyond 9999") << 3e6 << 14 << "" << false << "";
    // 0.99999999 of a day is 86399.999 seconds, which rounds to 86400. The carry has to reach the
    // date too: the result is midnight of the 16th, not 24:00:00 on the 15th.
    QTest::newRow("a second before midnight rounds up") << 45366.99999999 << 22 << "" << false << "2024-03-16 00:00:00";
}

void TstSpreadsheet::dateCellTexts()
{
    QFETCH(double, serial);
    QFETCH(int, formatId);
    QFETCH(QString, code);
    QFETCH(bool, date1904);
    QFETCH(QString, expected);
    QCOMPARE(DateCellText(serial, formatId, code, date1904), expected);
}

void TstSpreadsheet::cellsReadAlikeInBothFormats()
{
    // One row as a spreadsheet program saves it in either format: formulas
    // with their results (number, text, boolean, error), a date, a boolean,
    // an error, a date in a format of the file's own.
    const QStringList expected{"6", "Cola", "TRUE", "#DIV/0!", "2024-03-15", "TRUE", "#N/A", "2024-03-15"};
    QTemporaryDir dir;
    using K = XlsCell;
    // The .xls stores errors as code bytes: 0x07 is read as #DIV/0! and 0x2A as #N/A. In the .xlsx
    // below the same errors are written out as text.
    const QString xls = writeFile(
        dir, "cells.xls",
        BuildXls({{"S",
                   {{0, 0, 6.0, K::Formula}, {0, 1, QString("Cola"), K::Formula}, {0, 2, true, K::Formula},
                    {0, 3, 0x07, K::FormulaError}, {0, 4, 45366.0, K::Date}, {0, 5, true, K::Boolean},
                    {0, 6, 0x2A, K::Error}, {0, 7, 45366.0, K::Date}}}}));
    // E1 takes the built-in date format through style 1 and H1 the file's own through style 2. The
    // backslashes in that format make the dashes literal characters.
    const QString xlsx = writeXlsx(
        dir, "cells.xlsx",
        withStyles(XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\"><f>2*3</f><v>6</v></c>"
                                        "<c r=\"B1\" t=\"str\"><f>\"Co\"&amp;\"la\"</f><v>Cola</v></c>"
                                        "<c r=\"C1\" t=\"b\"><f>1=1</f><v>1</v></c>"
                                        "<c r=\"D1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                                        "<c r=\"E1\" s=\"1\"><v>45366</v></c>"
                                        "<c r=\"F1\" t=\"b\"><v>1</v></c>"
                                        "<c r=\"G1\" t=\"e\"><v>#N/A</v></c>"
                                        "<c r=\"H1\" s=\"2\"><v>45366</v></c></row>")),
                   "yyyy\\-mm\\-dd"));
    // Both files are compared with one list, so a difference between the two readers fails the
    // test even where either text would be acceptable alone.
    QCOMPARE(rowTexts(ReadFirstSheet(xls), 0, expected.size()), expected);
    QCOMPARE(rowTexts(ReadFirstSheet(xlsx), 0, expected.size()), expected);
    // A date typed as an ISO text cell reads as the same date.
    const QString iso = writeXlsx(
        dir, "iso.xlsx", XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-03-15T00:00:00</v></c></row>")));
    QCOMPARE(ReadFirstSheet(iso).text(0, 0), QString("2024-03-15"));
}

// The reader takes the result stored with a formula and does not calculate. A formula without one
// would leave a gap that looks like an empty cell, so the file is refused and the cell named.
void TstSpreadsheet::formulaWithoutResult()
{
    QTemporaryDir dir;
    // Row 2 and column 1, counted from 0, are B3. Good cells stand before and after it, and they
    // do not save the file from refusal.
    const QString xls = writeFile(
        dir, "lost.xls",
        BuildXls({{"S", {{0, 0, QString("code")}, {2, 1, QString(), XlsCell::FormulaLost}, {3, 0, 1}}}}));
    QVERIFY2(refusalOf(xls).contains("formula in cell B3"), qPrintable(refusalOf(xls)));
    const QString xlsx = writeXlsx(
        dir, "lost.xlsx", XlsxPackage(SheetXml("<row r=\"5\"><c r=\"C5\"><f>A1*2</f></c></row>")));
    QVERIFY2(refusalOf(xlsx).contains("formula in cell C5"), qPrintable(refusalOf(xlsx)));
}

// Two different refusals are expected: one naming the limit of 32767 characters, for texts of
// 40000, and another for content of megabytes. Both are tried on shared strings and on numbers.
void TstSpreadsheet::overlongCells_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QByteArray>("sharedStrings");
    QTest::addColumn<QString>("expected");
    const QByteArray longText(40000, 'x');
    // Zeros in front leave a number small however many there are, so it is the length of the
    // written form that has to be limited, not the value.
    const QByteArray huge(3 * 1024 * 1024, '0');
    const QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>";
    QTest::newRow("shared string over the cell limit")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>") << sst + longText + " </t></si></sst>"
        << "more than 32767";
    QTest::newRow("shared string of megabytes")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>") << sst + huge + " </t></si></sst>"
        << "longer than a cell";
    QTest::newRow("inline string") << "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText +
                                          "</t></is></c></row>"
                                   << QByteArray() << "more than 32767";
    QTest::newRow("number of megabytes") << "<row r=\"1\"><c r=\"A1\"><v>" + huge + "1</v></c></row>" << QByteArray()
                                         << "longer than a cell";
    QTest::newRow("number over the cell limit") << "<row r=\"1\"><c r=\"A1\"><v>" + QByteArray(40000, '0') +
                                                       "1</v></c></row>"
                                                << QByteArray() << "more than 32767";
    // Exactly 32767 characters are still allowed; an empty expectation means that the file is
    // read.
    QTest::newRow("at the limit") << "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(32767, 'y') +
                                         "</t></is></c></row>"
                                  << QByteArray() << "";
}

void TstSpreadsheet::overlongCells()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QByteArray, sharedStrings);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // Every one of 2000 rows points at the same text: the refusal comes
    // before any row holds a copy.
    QByteArray rows = sheetData;
    // Only the rows that use shared strings are multiplied. The cases with an inline text or a
    // number keep their single cell, since each holds its own content.
    if (!sharedStrings.isEmpty())
        for (int r = 2; r <= 2000; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c></row>";
    const QString path = writeXlsx(dir, "long.xlsx", XlsxPackage(SheetXml(rows), sharedStrings));
    const QString refusal = refusalOf(path);
    if (expected.isEmpty())
        QCOMPARE(refusal, QString());
    else
        QVERIFY2(refusal.contains(expected), qPrintable(refusal));
}

// Elements of an unknown name are wrapped around or put inside the content. The language changes
// only the wording of the refusal, and the rows try several to check that each wording has places
// for the path and the limit.
void TstSpreadsheet::deepNestingRefused_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<int>("lang");
    QTest::addColumn<bool>("refused");
    // Opening and closing tags are collected in step, so the result is well-formed at any depth
    // and only the depth can be the reason for a refusal.
    const auto nest = [](int levels, const QByteArray& inside) {
        QByteArray open, close;
        for (int i = 0; i < levels; ++i) {
            open += "<x>";
            close += "</x>";
        }
        return open + inside + close;
    };
    const QByteArray row = "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>";
    QTest::newRow("rows inside 100 elements") << nest(100, row) << 3 << true;
    QTest::newRow("rows inside 100 elements, chinese") << nest(100, row) << 1 << true;
    QTest::newRow("in a cell, thai") << "<row r=\"1\"><c r=\"A1\"><v>7</v>" + nest(100, "") + "</c></row>" << 7 << true;
    // With the sheet's own elements around and below them, worksheet, sheetData, row, c and v, the
    // 50 levels make 55, which is under the limit of 64. The row inside the unknown elements is
    // still found.
    QTest::newRow("rows inside 50 elements") << nest(50, row) << 3 << false;
}

void TstSpreadsheet::deepNestingRefused()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(int, lang);
    QFETCH(bool, refused);
    TestEnv env;
    gLang = lang;
    QTemporaryDir dir;
    const QString path = writeXlsx(dir, "deep.xlsx", XlsxPackage(SheetXml(sheetData)));
    if (!refused) {
        QCOMPARE(ReadFirstSheet(path).text(0, 0), QString("7"));
        return;
    }
    // The path and the limit are put in by one call, so a percent sign within the path is not
    // taken for another place to fill.
    QCOMPARE(refusalOf(path), GetMessage(MSG_SHEET_NESTED_TOO_DEEP).arg(path, "64"));
    // The comparison above would also pass if a translation had no place for the path, since both
    // sides would then lack it. This line catches that.
    QVERIFY(refusalOf(path).contains(path));
}

// The budget is meant to bound the work of reading and not only the cells kept, so elements
// without content and cells past the last column use it up as well.
void TstSpreadsheet::everyCellElementCounts_data()
{
    QTest::addColumn<QByteArray>("cells");  // after A1 in row 1
    QTest::addColumn<int>("lang");
    QTest::addColumn<bool>("refused");
    QByteArray empty, past;
    for (int i = 0; i < 600; ++i) {
        empty += "<c/>";
        // Index 9 is column J, the first past the nine columns that the test allows, so none of
        // these cells is ever kept.
        past += "<c r=\"" + CellName(0, 9 + i).toLatin1() + "\"><v>1</v></c>";
    }
    QTest::newRow("empty cells") << empty << 3 << true;
    QTest::newRow("cells past the last column") << past << 6 << true;
    QTest::newRow("empty cells, traditional chinese") << empty << 2 << true;
    // Each empty element is four characters long, so this keeps 498 of them. With A1 there are
    // 499, just within the budget of 500.
    QTest::newRow("within the bound") << empty.left(4 * 498) << 3 << false;
}

void TstSpreadsheet::everyCellElementCounts()
{
    QFETCH(QByteArray, cells);
    QFETCH(int, lang);
    QFETCH(bool, refused);
    TestEnv env;
    gLang = lang;
    QTemporaryDir dir;
    const QString path =
        writeXlsx(dir, "cells.xlsx", XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\"><v>7</v></c>" + cells + "</row>")));
    SheetLimits limits;
    // Nine columns are A to I. With 600 elements after A1 against a budget of 500, both refused
    // cases go over by the number of elements alone.
    limits.maxColumns = 9;
    limits.maxCells = 500;
    if (!refused) {
        QCOMPARE(ReadFirstSheet(path, limits).text(0, 0), QString("7"));
        return;
    }
    QCOMPARE(refusalOf(path, limits), GetMessage(MSG_SHEET_TOO_MANY_CELLS).arg(path, "500"));
}

void TstSpreadsheet::cellsPastLastColumnUnread()
{
    QTemporaryDir dir;
    // Past column I: a text over the cell limit and a formula without its
    // result, neither of which a read cell may hold.
    const QString path = writeXlsx(
        dir, "wide.xlsx",
        XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\"><v>7</v></c><c r=\"J1\" t=\"inlineStr\"><is><t>" +
                             QByteArray(40000, 'x') + "</t></is></c><c r=\"K1\"><f>A1</f></c></row>")));
    // With nine columns J1 and K1 fall outside, and their content must not be examined: either of
    // them would refuse the file if it were read.
    SheetLimits limits;
    limits.maxColumns = 9;
    const SheetData sheet = ReadFirstSheet(path, limits);
    QCOMPARE(sheet.text(0, 0), QString("7"));
    // The row ends at its last cell within the limit, so the two cells outside leave no empty
    // places behind.
    QCOMPARE(sheet.columnCount(0), 1);
    // Read with more columns, the same cells refuse the file.
    QVERIFY2(refusalOf(path).contains("more than 32767"), qPrintable(refusalOf(path)));
}

void TstSpreadsheet::textsKeptShortWithMark_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("xls") << "xls";
}

void TstSpreadsheet::textsKeptShortWithMark()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    // One long text that 300 cells share, a short one, and a long inline text.
    const QString longText = QString(4000, 'n') + "end";
    QString path;
    if (format == "xlsx") {
        QByteArray rows;
        for (int r = 1; r <= 300; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                    "\" t=\"s\"><v>0</v></c><c r=\"B" + QByteArray::number(r) + "\" t=\"s\"><v>1</v></c></row>";
        // An inline text does not go through the shared strings, so the shortening has to work
        // there separately.
        rows += "<row r=\"301\"><c r=\"A301\" t=\"inlineStr\"><is><t>" + longText.toUtf8() + "</t></is></c></row>";
        path = writeXlsx(dir, "long.xlsx",
                         XlsxPackage(SheetXml(rows), "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                                                     "2006/main\"><si><t>" + longText.toUtf8() +
                                                     "</t></si><si><t>short</t></si></sst>"));
    } else {
        // The same cells in the same places for the .xls, so the checks after this hold for either
        // format.
        XlsSheet sheet{"S", {}};
        for (int r = 0; r < 300; ++r)
            sheet.cells << XlsCell{r, 0, longText} << XlsCell{r, 1, QString("short")};
        sheet.cells << XlsCell{300, 0, longText};
        path = writeFile(dir, "long.xls", BuildXls({sheet}));
    }
    SheetLimits limits;
    limits.keptChars = 64;
    const SheetData sheet = ReadFirstSheet(path, limits);
    // The first and the last of the rows that share the text, and the row with the text of its
    // own. The mark has to be on every cell that uses a shortened text, not only on the first.
    for (int r : {0, 299, 300}) {
        QCOMPARE(sheet.cell(r, 0).text, QString(64, 'n'));
        QVERIFY(sheet.cell(r, 0).cut);
    }
    // A text within the limit comes unchanged and unmarked, so a marked cell can be told from one
    // that merely happens to be short.
    QCOMPARE(sheet.cell(0, 1).text, QString("short"));
    QVERIFY(!sheet.cell(0, 1).cut);
    // Kept whole, the text carries no mark.
    const SheetData whole = ReadFirstSheet(path);
    QCOMPARE(whole.cell(299, 0).text, longText);
    QVERIFY(!whole.cell(299, 0).cut);
}

void TstSpreadsheet::answerDecodedAsItArrives()
{
    SheetData data;
    SheetCell text;
    text.kind = SheetCell::Text;
    // The text is longer than the ten characters kept below and ends in a character outside ASCII.
    text.text = QString(100, 'x') + "é";
    SheetCell number;
    number.kind = SheetCell::Number;
    number.number = 2.5;
    data.setCell(0, 0, text);
    data.setCell(1, 3, number);
    // The shortening happens while encoding: the second argument allows ten characters, and the
    // mark has to travel with the cell through the frames.
    const QByteArray frames = EncodeSheetFrames(data, 10);
    // Handed over a byte at a time, the answer gives the same cells.
    SheetFrameDecoder decoder(SheetLimits{});
    // With single bytes every frame is split at every possible place, so the decoder has to keep
    // unfinished frames between calls.
    for (char b : frames)
        decoder.feed(&b, 1);
    const SheetData read = decoder.finish();
    QCOMPARE(read.cell(0, 0).text, QString(10, 'x'));
    QVERIFY(read.cell(0, 0).cut);
    QCOMPARE(read.cell(1, 3).number, 2.5);
    QVERIFY(!read.cell(1, 3).cut);
    // An answer that breaks off inside a frame is damaged.
    SheetFrameDecoder broken(SheetLimits{});
    // Only finish can tell that nothing more will come, so feed has to accept the incomplete frame
    // without throwing.
    broken.feed(frames.constData(), frames.size() - 3);
    QVERIFY_THROWS_EXCEPTION(SheetError, broken.finish());
}

void TstSpreadsheet::onlyRegularFilesOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("device") << "device";
}

// The name ends in .xlsx for the pipe and the folder, so only the kind of the file can be the
// reason for the refusal. The device would deliver bytes without end if it were read.
void TstSpreadsheet::onlyRegularFilesOpened()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("sheet.xlsx");
    // mkfifo returns 0 when it succeeds; without this check a failed call would leave no file, and
    // the missing file would be refused with the same opening words.
    if (kind == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    else
        path = "/dev/zero";
    // A pipe with no writer would block an ordinary open for ever.
    QVERIFY2(refusalOf(path).startsWith("Cannot open"), qPrintable(refusalOf(path)));
}

// Each script takes the place of the program that reads .xls files and fails in its own way. The
// test needs every failure to come back as an ordinary refusal with its own wording.
void TstSpreadsheet::readerProcessFailures_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << "stopped on this file";
    // exec puts sleep in the place of the shell, so ending the reader process ends the sleep as
    // well and none is left running.
    QTest::newRow("out of time") << QByteArray("exec sleep 30") << "took too long";
    // The doubled backslash leaves the escape to printf, which turns it into one byte with the
    // value 1. The script ends normally, so the answer itself has to be recognised as damaged.
    QTest::newRow("damaged answer") << QByteArray("printf 'C\\001'") << "damaged answer";
    QTest::newRow("no end") << QByteArray("printf 'T'") << "damaged answer";
    // An empty script means that no file is written, so the path given for the reader leads
    // nowhere.
    QTest::newRow("missing reader") << QByteArray() << "could not be started";
}

void TstSpreadsheet::readerProcessFailures()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString xls = writeFile(dir, "s.xls", BuildXls({{"S", {{0, 0, 1}}}}));
    const QString reader = dir.filePath("reader.sh");
    if (!script.isEmpty()) {
        writeFile(dir, "reader.sh", "#!/bin/sh\n" + script + "\n");
        // The script needs the right to be executed, or every row would end like the one with the
        // missing reader.
        QFile::setPermissions(reader, QFile::ReadOwner | QFile::ExeOwner);
    }
    // The time allowed has to be far shorter than the thirty seconds of the sleeping script, yet
    // long enough for the other scripts to start and end.
    SetXlsReader(reader, 1500);
    const QString refusal = refusalOf(xls);
    // The setting is put back before the check, because a failing QVERIFY2 leaves the function and
    // later tests would then still use the script.
    SetXlsReader({}, 0);
    QVERIFY2(refusal.contains(expected), qPrintable(refusal));
    // The reader beside the program reads the same file.
    QCOMPARE(refusalOf(xls), QString());
}

void TstSpreadsheet::xlsParserFuzz()
{
    // Damaged copies of a small workbook: every one is read or refused,
    // none takes the reader down.
    const QByteArray good =
        BuildXls({{"S",
                   {{0, 0, QString("编码")}, {0, 1, QString("Name")}, {1, 0, QString("00123")}, {1, 2, 12},
                    {1, 3, 2.75}, {2, 0, 6.0, XlsCell::Formula}, {2, 1, QString("x"), XlsCell::Formula},
                    {2, 2, 45366.0, XlsCell::Date}, {2, 3, true, XlsCell::Boolean}}}});
    // A fixed seed gives the same damaged copies in every run, so a failure can be repeated.
    QRandomGenerator rng(20261217);
    SheetLimits limits;
    limits.maxRows = 100;
    int read = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray b = good;
        // One to eight bytes are changed. About a quarter of them become 0xFF, which makes lengths
        // and offsets extreme more often than even chance would; the others get any value, now and
        // then the old one.
        const int flips = 1 + int(rng.bounded(8));
        for (int k = 0; k < flips; ++k) {
            const int at = int(rng.bounded(b.size()));
            b[at] = char(rng.bounded(4) == 0 ? 0xFF : rng.bounded(256));
        }
        // About one copy in ten is also cut short, to any length from nothing to one byte less
        // than the whole.
        if (rng.bounded(10) == 0)
            b.truncate(int(rng.bounded(b.size())));
        try {
            // The parser runs inside the test and not in the separate reader process, so a crash
            // ends the test instead of being turned into a refusal. Only SheetError is accepted as
            // a way out.
            ParseXls(b, limits);
            ++read;
        } catch (const SheetError&) {
        }
    }
    // If every copy were refused, the damage would be found at the door and the deeper parts of
    // the parser would hardly run. At least one has to be read.
    QVERIFY(read > 0);
}

void TstSpreadsheet::exportPathsAndOpener()
{
    QTemporaryDir docs;
    SetExportFolder(docs.filePath("Documents"));  // made when missing
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Makes the function that fills a file. NewOnly lets the opening fail if the file is already
    // there, so the path handed over has to be a new one each time. The text is copied into the
    // function.
    const auto writing = [](const QByteArray& text) {
        return [text](const QString& path) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(text) != text.size())
                throw QevError(75, f.errorString());
        };
    };
    const QString a = WriteExportFile("PLU", ".xlsx", writing("kept"));
    // The same name, most likely within the same second, so the time stamp cannot keep the two
    // files apart and a number has to.
    const QString b = WriteExportFile("PLU", ".xlsx", writing("second"));
    // The name has path separators, a step to the parent folder and a colon, and the extension
    // lacks its dot. All of it has to end up as one plain file name in the export folder.
    const QString odd = WriteExportFile("../部门/报表:1", "xlsx", writing("odd"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // The parts are the cleaned name, the date and time, and a number that is there only when
    // needed. For the odd name, "../" and the characters after it turn into single underscores:
    // _部门_报表_1.
    static const QRegularExpression named(R"(^(PLU|_部门_报表_1)_(\d{8}_\d{6})(_\d+)?\.xlsx$)");
    for (const QString& p : {a, b, odd}) {
        QVERIFY(QFileInfo(p).isFile());
        QCOMPARE(QFileInfo(p).absolutePath(), docs.filePath("Documents"));
        const auto m = named.match(QFileInfo(p).fileName());
        QVERIFY2(m.hasMatch(), qPrintable(p));
        const QDateTime at = QDateTime::fromString(m.captured(2), "yyyyMMdd_HHmmss");
        // The name holds whole seconds. If the test began at 12:00:00.700, a file stamped 12:00:00
        // would seem older, so the milliseconds are taken off the earlier bound first.
        QVERIFY2(at >= before.addMSecs(-before.time().msec()) && at <= after, qPrintable(p));
    }
    // A second export never takes the first one's file.
    QVERIFY(a != b);
    // The first file is read only after all exports are done, so a later export writing into it
    // would show.
    QFile kept(a);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
    QFile second(b);
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), QByteArray("second"));
    // Nothing but the three files is left in the folder.
    const QDir folder(docs.filePath("Documents"));
    // Files starting with a dot are counted too, so a temporary file left by an export would make
    // the number wrong.
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
    // An empty value returns to the default folder, which has to exist as a path of some kind and
    // not be empty.
    SetExportFolder({});
    QVERIFY(!ExportFolder().isEmpty());

    QVERIFY(!OpenDocument(a));  // nothing installed
    QStringList opened;
    // The handler records paths in a local list by reference, so it must be removed before the
    // test returns and the list is gone.
    DocumentOpener::SetHandler([&](const QString& p) {
        opened << p;
        return true;
    });
    QVERIFY(OpenDocument(b));
    // The list holds b alone: the earlier attempt with a, made before the handler was set, was not
    // kept for later.
    QCOMPARE(opened, QStringList{b});
    DocumentOpener::SetHandler({});
}

// The compact form has 32 bits. The lowest two are flags, 1 for hundredths and 2 for a whole
// number, and the upper thirty hold the value: a signed whole number, or the high bits of a
// double.
void TstSpreadsheet::xlsRkNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<quint32>("rk");  // the compact form the file holds
    QTest::newRow("whole") << 7.0 << quint32(7 << 2 | 2);
    // -3 moved up by two bits is 0xFFFFFFF4, and the flag for a whole number makes it 0xFFFFFFF6.
    // The reader has to keep the sign when it moves the value back.
    QTest::newRow("negative whole") << -3.0 << quint32(0xFFFFFFF6);
    QTest::newRow("12.34 stored as 1234 with the hundredths flag") << 12.34 << quint32(1234 << 2 | 3);
    // 2.5 would also fit as the high bits of a double. The expected value fixes the order of
    // choice: hundredths come before the form with a double.
    QTest::newRow("2.5 as hundredths") << 2.5 << quint32(250 << 2 | 3);
    // -99 moved up by two bits is 0xFFFFFE74, and both flags make it 0xFFFFFE77.
    QTest::newRow("negative hundredths") << -0.99 << quint32(0xFFFFFE77);
    // 0.125 is 12.5 hundredths and so no whole number of them. Its double has only zeros in the
    // low bits, so the high ones are enough and no flag is set.
    QTest::newRow("0.125 as the high bits of the double") << 0.125 << quint32(0x3FC00000);
    // 1.25 is stored as the high bits 0x3FF40000, and the flag for hundredths makes it 0x3FF40001;
    // the reader divides by 100.
    QTest::newRow("0.0125 as the high bits of 1.25, hundredths") << 0.0125 << quint32(0x3FF40001);
}

void TstSpreadsheet::xlsRkNumbers()
{
    QFETCH(double, value);
    QFETCH(quint32, rk);
    quint32 written = 0;
    // The function tells by its result whether the number has a compact form at all. The exact
    // bits are compared next, since reading alone could not show which of several forms was
    // chosen.
    QVERIFY(XlsRk(value, &written));
    QCOMPARE(written, rk);
    // Alone in an RK record (row 1), and beside another in a MULRK (row 2).
    using K = XlsCell;
    const QByteArray file =
        BuildXls({{"S", {{0, 0, value, K::Rk}, {1, 0, 1.0, K::Rk}, {1, 1, value, K::Rk}, {1, 2, value, K::Rk}}}});
    const SheetData s = ParseXls(file, {});
    // The lone cell and the second and third of the group. The later ones show that the reader
    // moves on correctly within a record that holds several numbers.
    for (const auto& [row, column] : {std::pair{0, 0}, {1, 1}, {1, 2}}) {
        QCOMPARE(s.cell(row, column).kind, SheetCell::Number);
        QCOMPARE(s.cell(row, column).number, value);
    }
    QCOMPARE(s.cell(1, 0).number, 1.0);
}

// Each kind of cell has its own record and so its own check against the column bound, which is why
// the same test runs for every one of them.
void TstSpreadsheet::xlsColumnBound_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("RK and MULRK") << int(XlsCell::Rk) << QVariant(12.34);
    QTest::newRow("NUMBER") << int(XlsCell::Plain) << QVariant(2.75);
    QTest::newRow("text") << int(XlsCell::Plain) << QVariant(QString("x"));
    QTest::newRow("boolean") << int(XlsCell::Boolean) << QVariant(true);
    QTest::newRow("formula") << int(XlsCell::Formula) << QVariant(6.0);
    QTest::newRow("formula with a text") << int(XlsCell::Formula) << QVariant(QString("y"));
}

void TstSpreadsheet::xlsColumnBound()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    // Row 1 one column wider than the bound, row 2 only that column.
    constexpr int kBound = 5;
    XlsSheet sheet{"S", {}};
    // Six cells in columns 0 to 5 against a bound of five. With compact numbers they form one
    // group that crosses the bound, so the reader has to stop inside a record.
    for (int c = 0; c <= kBound; ++c)
        sheet.cells << XlsCell{0, c, value, XlsCell::Kind(kind)};
    sheet.cells << XlsCell{1, kBound, value, XlsCell::Kind(kind)};
    SheetLimits limits;
    limits.maxColumns = kBound;
    const SheetData s = ParseXls(BuildXls({sheet}), limits);
    // The five columns within the bound are all there, and the next line shows that the last of
    // them is filled.
    QCOMPARE(s.columnCount(0), kBound);
    QVERIFY(!s.cell(0, kBound - 1).isEmpty());
    QCOMPARE(s.columnCount(1), 0);
    // Leaving out columns does not count as cutting the sheet short; that sign is not set here
    // although cells went unread.
    QVERIFY(!s.truncated());
}

// Some programs keep 0 as the result of a formula that gives a text. Where the tokens show that
// the result must be a text and the file keeps another kind, the cell is refused; where the result
// may well be a number, the kept value is read.
void TstSpreadsheet::xlsTextFormulas_data()
{
    QTest::addColumn<QByteArray>("tokens");
    QTest::addColumn<QVariant>("result");  // what the file keeps
    QTest::addColumn<bool>("shared");      // filled down B3:B5 as one shared formula
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("refused");  // the cell named; empty: read
    QTest::addColumn<QString>("read");     // else the text read
    using namespace ptg;
    const QByteArray ifTexts = iff(whole(1) + whole(0) + gt, str("x"), str("y"));
    // The tokens are "P", ROW() and then the joining operator. Joining always gives a text, so the
    // 0 kept with it cannot be the true result.
    QTest::newRow("=\"P\"&ROW() kept as 0") << str("P") + funcVar(0, 8) + concat << QVariant(0.0) << false << 1
                                             << "B3" << "";
    QTest::newRow("=\"Item \"&C3 kept as 0") << str("Item ") + ref(2, 2) + concat << QVariant(0.0) << false << 1
                                              << "B3" << "";
    QTest::newRow("a text constant") << str("x") << QVariant(0.0) << false << 1 << "B3" << "";
    QTest::newRow("LEFT") << str("abc") + whole(2) + funcVar(2, 115) << QVariant(0.0) << false << 1 << "B3" << "";
    // The function's number alone tells that the result is a text, without looking at its
    // argument.
    QTest::newRow("UPPER") << str("abc") + func(113) << QVariant(0.0) << false << 1 << "B3" << "";
    QTest::newRow("in parentheses") << str("a") + str("b") + concat + paren << QVariant(0.0) << false << 1 << "B3"
                                    << "";
    // Both branches give a text, so the result is a text whichever of them applies. The row
    // further down with a number in one branch is read, because there 0 can be right.
    QTest::newRow("IF of two texts") << ifTexts << QVariant(0.0) << false << 1 << "B3" << "";
    QTest::newRow("kept as a truth value") << str("a") + ref(2, 2) + concat << QVariant(true) << false << 1 << "B3"
                                           << "";
    QTest::newRow("filled down") << str("P") + funcVar(0, 8) + concat << QVariant(0.0) << true << 1 << "B3" << "";
    // Index 256 is past column IV, the last one of an .xls sheet. A cell outside the bound is not
    // read, so its lost text does not refuse the file and its place stays empty.
    QTest::newRow("past the column bound") << str("P") + funcVar(0, 8) + concat << QVariant(0.0) << false << 256
                                           << "" << "";
    // The same formula as in the first row, but with its text stored. It shows that the refusal
    // depends on the kept result and not on the formula alone.
    QTest::newRow("text kept with its result") << str("P") + funcVar(0, 8) + concat << QVariant(QString("P3"))
                                               << false << 1 << "" << "P3";
    QTest::newRow("IF of a text or a number") << iff(whole(1) + whole(0) + gt, str("x"), whole(0)) << QVariant(0.0)
                                              << false << 1 << "" << "0";
    QTest::newRow("a number") << whole(2) + whole(3) + mul << QVariant(6.0) << false << 1 << "" << "6";
    // Multiplication gives a number even if C3 held a text, so a shared formula of this kind is
    // read with its kept value.
    QTest::newRow("a number, filled down") << ref(2, 2) + whole(2) + mul << QVariant(0.0) << true << 1 << "" << "0";
    // What C3 holds decides whether this gives a number or a text, and the tokens do not tell. The
    // kept 0 is accepted.
    QTest::newRow("a reference") << ref(2, 2) << QVariant(0.0) << false << 1 << "" << "0";
}

void TstSpreadsheet::xlsTextFormulas()
{
    QFETCH(QByteArray, tokens);
    QFETCH(QVariant, result);
    QFETCH(bool, shared);
    QFETCH(int, column);
    QFETCH(QString, refused);
    QFETCH(QString, read);
    XlsSheet sheet{"S", {{0, 0, QString("code")}}};
    // A shared formula fills the rows with index 2 to 4, the cells B3 to B5; otherwise there is
    // only the one in row 3. For the shared case the first cell is the one the refusal names.
    for (int row = 2; row <= (shared ? 4 : 2); ++row)
        sheet.cells << XlsCell{row, column, result, shared ? XlsCell::SharedFormula : XlsCell::Formula, tokens};
    QTemporaryDir dir;
    const QString path = writeFile(dir, "formulas.xls", BuildXls({sheet}));
    if (refused.isEmpty()) {
        const SheetData s = ReadFirstSheet(path);
        QCOMPARE(s.text(2, column), read);
        // The last cell of the filled range is checked as well, since only the first one stands at
        // the place where the shared formula begins.
        if (shared)
            QCOMPARE(s.text(4, column), read);
        return;
    }
    // Through the reader process and read here: refused naming the cell.
    for (int direct = 0; direct < 2; ++direct) {
        // The exception has to be the same either way: the type, the cell and the message number
        // must survive the way back from the reader process.
        try {
            if (direct)
                ParseXls(BuildXls({sheet}), {});
            else
                ReadFirstSheet(path);
            QFAIL("the formula's number was taken for its text");
        } catch (const SheetTextFormulaLost& e) {
            QCOMPARE(e.cell(), refused);
            QCOMPARE(e.number(), MSG_XLS_TEXT_FORMULA_LOST);
            // The message has to name the cell and mention .xlsx, the format in which the same
            // sheet can be read.
            QVERIFY2(e.description().contains("cell " + refused) && e.description().contains(".xlsx"),
                     qPrintable(e.description()));
        }
    }
}

void TstSpreadsheet::officeSuiteFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("refused");  // the cell named; empty: read
    // Saved by LibreOffice Calc from the .fods beside them (make-fixtures.sh).
    QTest::newRow("items.xls") << "items.xls" << "";
    QTest::newRow("items.xlsx") << "items.xlsx" << "";
    QTest::newRow("formulas.xlsx") << "formulas.xlsx" << "";
    // Its text formulas keep 0 as their result, with no text after them.
    QTest::newRow("formulas.xls") << "formulas.xls" << "A2";
}

void TstSpreadsheet::officeSuiteFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, refused);
    const QString path = officeFile(file);
    // The expected refusal names the first text formula of the sheet. There is nothing to compare
    // after it, so the test ends here.
    if (!refused.isEmpty()) {
        try {
            ReadFirstSheet(path);
            QFAIL("the formulas' numbers were taken for their texts");
        } catch (const SheetTextFormulaLost& e) {
            QCOMPARE(e.cell(), refused);
        }
        return;
    }
    // The expected cells come from the flat document of the same base name, items.fods for both
    // items.xls and items.xlsx, so one source serves for the two formats.
    const SheetData expected = ReadFlatOds(officeFile(QFileInfo(file).completeBaseName() + ".fods"));
    const SheetData s = ReadFirstSheet(path);
    // Guards against a source document that was read as empty or nearly so, with which the loop
    // below would compare hardly anything and pass.
    QVERIFY(expected.rowCount() > 5);
    QCOMPARE(s.rowCount(), expected.rowCount());
    for (int r = 0; r < expected.rowCount(); ++r) {
        QCOMPARE(s.columnCount(r), expected.columnCount(r));
        for (int c = 0; c < expected.columnCount(r); ++c) {
            const SheetCell& want = expected.cell(r, c);
            const SheetCell& got = s.cell(r, c);
            // The place is given as counted from 1, as a spreadsheet program shows it, so that a
            // failure can be looked up in the file.
            const QByteArray where = QString("row %1, column %2: %3").arg(r + 1).arg(c + 1).arg(want.toText()).toUtf8();
            QVERIFY2(got.kind == want.kind, where.constData());
            // A number's written form is the file's own: its value is compared.
            QVERIFY2(got.kind == SheetCell::Number || got.text == want.text, where.constData());
            // Compared exactly, without the tolerance that QCOMPARE allows for doubles, since both
            // files were saved from the same value. For cells of other kinds the field has to
            // agree as well.
            QVERIFY2(got.number == want.number, where.constData());
        }
    }
}

// Starts the tests with a core application and no window system, so they run on a machine without
// a display.
QTEST_GUILESS_MAIN(TstSpreadsheet)
#include "tst_spreadsheet.moc"
