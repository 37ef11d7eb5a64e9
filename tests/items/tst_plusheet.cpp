// The PLU sheet: record keys of new items, the export read back, the
// import's reading rules, keys, limits and its one transaction.

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/PriceDecimals.h"
#include "core/Regional.h"
#include "items/PluSheet.h"
#include "items/SheetFiles.h"
#include "link/BlockCodes.h"
#include "link/Codecs.h"
#include "link/LinkContext.h"
#include "link/Records.h"
#include "link/SlotKeys.h"
#include "platform/DocumentOpener.h"
#include "platform/Spreadsheet.h"
#include "support/TestEnv.h"
#include "support/TestRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Row = QVariantList;

// The arguments follow the column order that pluRows() reads back, with sid, the slot key that
// orders items, last. An invalid QVariant for memberPrice or averagePrice stands for a price that
// is not stored; exportLayout() expects such an item to leave its cell empty.
void addPlu(const QString& id, const QString& name, int depart, double price, const QVariant& memberPrice,
            const QVariant& averagePrice, double safeStock, double stock, int a0, int sid)
{
    AddPlu({id, name, depart, price, memberPrice, averagePrice, safeStock, stock, a0, sid});
}

// The rows of plu in key order, the columns as the sheet orders them.
QList<Row> pluRows()
{
    // The callers index the columns by number: 0 is the code, 3 to 7 the prices and stocks, 8 the
    // loose-sale mark and 9 the key. A column added to the query must go last, with the loop bound
    // of 10 raised to match, or those indexes shift in every test that uses them.
    QList<Row> rows;
    QSqlQuery q = db::Query("SELECT id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid "
                            "FROM plu ORDER BY sid");
    while (q.next()) {
        Row r;
        for (int i = 0; i < 10; ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}

// A PLU sheet written by our own writer: a QString cell as a text, a
// number as a number, an invalid QVariant left empty.
QString sheetFile(const QTemporaryDir& dir, const QString& name, const QList<Row>& dataRows)
{
    const QString path = dir.filePath(name);
    XlsxWriter w(path);
    w.addSheet("Sheet1");
    // The titles are plain English words whatever language the import runs in, and sheets with
    // them are expected to import in Chinese and Thai too. So the columns are found by their
    // position, not by their title.
    const QStringList titles{"code", "name", "dept", "price", "member", "average", "safe", "stock", "loose"};
    for (int c = 0; c < titles.size(); ++c)
        w.writeText(0, c, titles[c]);
    for (int r = 0; r < dataRows.size(); ++r) {
        // Row 0 holds the titles, so data row r lands in sheet row r + 1. A row may have fewer
        // cells than there are titles; the rest stay without a cell.
        for (int c = 0; c < dataRows[r].size(); ++c) {
            const QVariant& v = dataRows[r][c];
            if (!v.isValid())
                continue;
            // A string literal in a Row becomes a QString inside the QVariant, so "1" is written
            // as a text and 1 as a number. The tests rely on this difference, because the import
            // has separate rules for text cells and number cells.
            if (v.typeId() == QMetaType::QString)
                w.writeText(r + 1, c, v.toString());
            else
                w.writeNumber(r + 1, c, v.toDouble());
        }
    }
    // The workbook is closed before its path is handed out, since the callers give the path
    // straight to the import.
    w.close();
    return path;
}

// The PLU sheet of one data row, written by the tests' own writers in
// `format`: a QString cell as a text (shared, in an .xlsx), an int or a
// double as a number, a QByteArray as a number cell whose value an .xlsx
// writes as these bytes (an .xls holds the double they read as), an
// invalid QVariant as no cell. Format "xls label" is an .xls that keeps
// the data row's texts in LABEL records.
QString rowFile(const QTemporaryDir& dir, const QString& format, const Row& cells)
{
    const QStringList titles{"code", "name", "dept", "price", "member", "average", "safe", "stock", "loose"};
    // "xls label": an .xls whose data row keeps its texts in LABEL records.
    const bool labels = format == "xls label";
    // The name is the same for each call with the same format, so a second fixture in the same
    // folder would replace the first. "xls label" names a record kind and not a suffix, so that
    // format has to map to one.xls.
    const QString path = dir.filePath(labels ? "one.xls" : "one." + format);
    if (format == "xls" || labels) {
        XlsSheet sheet{"PLU", {}};
        for (int c = 0; c < titles.size(); ++c)
            sheet.cells << XlsCell{0, c, titles[c]};
        for (int c = 0; c < cells.size(); ++c) {
            const QVariant& v = cells[c];
            const bool text = v.typeId() == QMetaType::QString;
            if (v.isValid())
                sheet.cells << XlsCell{1, c, v.typeId() == QMetaType::QByteArray ? v.toByteArray().toDouble() : v,
                                       labels && text ? XlsCell::Label : XlsCell::Plain};
        }
        QFile f(path);
        // A fixture that cannot be written ends the whole program, as this helper has no test
        // result to report through. Otherwise the import would fail on a missing file and a case
        // that expects a refusal would report a misleading text.
        if (!f.open(QIODevice::WriteOnly) || f.write(BuildXls({sheet})) < 0)
            qFatal("cannot write fixture");
        return path;
    }
    // The shared strings are collected while the cells are written. count is the index of the next
    // one, so each text must be appended to strings in the same step that uses its index.
    QByteArray strings;
    int count = 0;
    // The preserve attribute keeps blanks at the ends of a text, which the trimming cases need.
    // Escaping covers the XML special characters; a sequence such as _x0000_ passes through as
    // ordinary characters and is left for the reader to decode.
    auto text = [&](int row, int c, const QString& t) {
        strings += "<si><t xml:space=\"preserve\">" + t.toHtmlEscaped().toUtf8() + "</t></si>";
        return "<c r=\"" + CellName(row, c).toLatin1() + "\" t=\"s\"><v>" + QByteArray::number(count++) + "</v></c>";
    };
    QByteArray rows = "<row r=\"1\">";
    // The nine titles take the indexes 0 to 8, so the first text of the data row gets index 9.
    // Equal texts are not merged; each one gets an entry of its own.
    for (int c = 0; c < titles.size(); ++c)
        rows += text(0, c, titles[c]);
    rows += "</row><row r=\"2\">";
    for (int c = 0; c < cells.size(); ++c) {
        // The two typed cases come before the general one because a QString or a QByteArray is a
        // valid QVariant as well. Seventeen significant digits are enough to bring a double back
        // unchanged, and infinity and NaN come out as inf and nan, the words the refusal cases
        // look for.
        const QVariant& v = cells[c];
        if (v.typeId() == QMetaType::QString)
            rows += text(1, c, v.toString());
        else if (v.typeId() == QMetaType::QByteArray)
            rows += "<c r=\"" + CellName(1, c).toLatin1() + "\"><v>" + v.toByteArray() + "</v></c>";
        else if (v.isValid())
            rows += "<c r=\"" + CellName(1, c).toLatin1() + "\"><v>" + QByteArray::number(v.toDouble(), 'g', 17) +
                    "</v></c>";
    }
    rows += "</row>";
    // The package is built last, because the shared-string part is complete only after both rows
    // have gone through text().
    WriteZip(path, XlsxPackage(SheetXml(rows), "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                                               "main\">" + strings + "</sst>"));
    return path;
}

// A row the import accepts as it stands, with varying code, department, price and mark. The name
// is made from the code, and the member price, average price, safety stock and stock are fixed, so
// a test can replace one cell and know that nothing else causes a refusal.
Row item(const QString& code, const QVariant& depart = 1, const QVariant& price = 1.5,
         const QVariant& loose = QString("NO"))
{
    return {code, QString("Item ") + code, depart, price, 1.25, 0.75, 2, 10, loose};
}

} // namespace

// Each test builds its own TestEnv, which gives it a database, and most then write a sheet, run
// ImportPluSheet() or ExportPluWorkbook() and read the result back by SQL or ReadFirstSheet(). A
// function ending in _data supplies the rows for the test it is named after, and the test body
// runs once for each row. Since gLang is a global that outlives a TestEnv, init() resets it.
// Refusals are expected as exceptions, except for too many rows, which is a result value; in the
// refusal cases the table is then checked to be unchanged.
class TstPluSheet : public QObject {
    Q_OBJECT
private slots:
    void importRefusedForBadPriceDecimals();
    void init();

    void slotKeyRule_data();
    void slotKeyRule();
    void nextSlotKeyOnTables();

    void leadingValue_data();
    void leadingValue();

    void exportLayout_data();
    void exportLayout();
    void exportEmptyTableAndSeparateFiles();

    void roundTrip_data();
    void roundTrip();
    void importCells_data();
    void importCells();
    void importKeysAndDuplicates_data();
    void importKeysAndDuplicates();
    void importStopsAtBlankCode();
    void importRowLimit();
    void longSheetRefusedBeforeItsTexts();
    void importRollsBackOnFailure();
    void importOtherFiles();
    void importFormulaCellsAlikeInBothFormats();
    void hostileSheets_data();
    void hostileSheets();
    void officeSuiteCodes_data();
    void officeSuiteCodes();
    void refusalsNameTheFileInOrder_data();
    void refusalsNameTheFileInOrder();
};

// Qt Test calls this before every test function and again before every data row. Tests that switch
// gLang therefore need not restore it, and a test that leaves it alone can count on English texts.
void TstPluSheet::init()
{
    gLang = LANG_ENGLISH;
}

// A key is a page number times 100 plus a slot within the page, and slots run from 0 to lastSlot.
// The next key is the largest plus one until the page is full, then the first slot of the next
// hundred: 163 is slot 63 of page 1, so 200 follows.
void TstPluSheet::slotKeyRule_data()
{
    QTest::addColumn<bool>("hasKey");
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<int>("lastSlot");
    QTest::addColumn<int>("expected");
    // hasKey is needed because a largest key of 0 is a real key. With no key at all the numbering
    // starts at 0, whereas a table holding key 0 has already used that slot.
    QTest::newRow("empty table") << false << qint64(0) << 63 << 0;
    QTest::newRow("62 -> 63") << true << qint64(62) << 63 << 63;
    QTest::newRow("63 -> 100") << true << qint64(63) << 63 << 100;
    // 99 is past the last slot of page 0, so no rule-abiding table holds it. The answer is still
    // the start of the next page and not a slot beyond 63.
    QTest::newRow("99 -> 100") << true << qint64(99) << 63 << 100;
    QTest::newRow("163 -> 200") << true << qint64(163) << 63 << 200;
    QTest::newRow("250 -> 251") << true << qint64(250) << 63 << 251;
    QTest::newRow("members 30 -> 31") << true << qint64(30) << 31 << 31;
    QTest::newRow("members 31 -> 100") << true << qint64(31) << 31 << 100;
    QTest::newRow("bundles 15 -> 100") << true << qint64(15) << 15 << 100;
    QTest::newRow("bundles 115 -> 200") << true << qint64(115) << 15 << 200;
}

void TstPluSheet::slotKeyRule()
{
    QFETCH(bool, hasKey);
    QFETCH(qint64, largest);
    QFETCH(int, lastSlot);
    QFETCH(int, expected);
    QCOMPARE(SlotKeyAfter(hasKey, largest, lastSlot), expected);
}

void TstPluSheet::nextSlotKeyOnTables()
{
    TestEnv env;
    QCOMPARE(NextSlotKey("plu", "sid", PLU_LAST_SLOT_KEY), 0);
    // The larger key is inserted first, so neither the last row added nor the number of rows leads
    // to the right answer. Only the largest key, 63, gives 100.
    addPlu("1", "a", 1, 1, {}, {}, 0, 0, 0, 63);
    addPlu("2", "b", 1, 1, {}, {}, 0, 0, 0, 5);
    QCOMPARE(NextSlotKey("plu", "sid", PLU_LAST_SLOT_KEY), 100);

    // Each table has its own last slot. 31 fills page 0 of the members, 14 leaves one bundle slot
    // free, and promotion address 131 is slot 31 of page 1, so the next one is 200. Promotions
    // keep their key in the column address, not sid.
    db::Exec("INSERT INTO member (userid, sid) VALUES ('9', 31)");
    QCOMPARE(NextSlotKey("member", "sid", MEMBER_LAST_SLOT_KEY), 100);
    db::Exec("INSERT INTO bundle (bundlenumber, sid) VALUES ('9', 14)");
    QCOMPARE(NextSlotKey("bundle", "sid", BUNDLE_LAST_SLOT_KEY), 15);
    db::Exec("INSERT INTO promotion (address) VALUES (131)");
    QCOMPARE(NextSlotKey("promotion", "address", PROMOTION_LAST_SLOT_KEY), 200);

    // Only the key columns themselves; nothing else reaches the statement.
    QVERIFY_THROWS_EXCEPTION(QevError, NextSlotKey("plu", "id", 63));
    // Table and column names cannot be bound as statement parameters, so they have to be checked
    // against the known pairs before they become part of the SQL. The count of 2 afterwards shows
    // that the table is still there with both of its items.
    QVERIFY_THROWS_EXCEPTION(QevError, NextSlotKey("plu; DROP TABLE plu", "sid", 63));
    QVERIFY_THROWS_EXCEPTION(QevError, NextSlotKey("member", "sid) FROM plu; --", 31));
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 2);

    // The largest int ends in 47, so by the page rule its page still has free slots. The next key
    // would be 2147483648, which an int cannot hold, and an exception is expected in place of a
    // wrapped negative key.
    addPlu("3", "c", 1, 1, {}, {}, 0, 0, 0, 2147483647);
    QVERIFY_THROWS_EXCEPTION(QevError, NextSlotKey("plu", "sid", PLU_LAST_SLOT_KEY));
}

// The rule reads from the left: blanks and tabs are skipped, one sign may come first, then digits
// with at most one decimal point, and the first other character ends the number. Blanks between
// digits are dropped, so "1 2 3" is 123. A text without digits gives 0 and no error.
void TstPluSheet::leadingValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("number then text") << " 12.5abc" << 12.5;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("plus") << "+4" << 4.0;
    QTest::newRow("blanks among digits") << "1 2 3" << 123.0;
    QTest::newRow("blank after sign") << "- 5" << -5.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("tab first") << "\t7" << 7.0;
    // No exponent is read from a text, so the e ends the number and leaves 1. Number cells follow
    // a different rule: 1E+15 as a cell value is read whole in importCells().
    QTest::newRow("no exponent") << "1e5" << 1.0;
    QTest::newRow("comma stops") << "1,5" << 1.0;
    QTest::newRow("sign alone") << "-" << 0.0;
}

void TstPluSheet::leadingValue()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE on doubles allows a tiny relative difference, but an expected 0 matches nothing
    // except 0.
    QCOMPARE(LeadingValue(text), expected);
}

// Language 1 alone writes the Chinese marks; traditional Chinese gets YES and NO like the others.
// These marks have to stay among those the import accepts, which roundTrip() checks across
// languages.
void TstPluSheet::exportLayout_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::newRow("simplified chinese") << 1 << "是" << "否";
    QTest::newRow("traditional chinese") << 2 << "YES" << "NO";
    QTest::newRow("english") << 3 << "YES" << "NO";
    QTest::newRow("thai") << 7 << "YES" << "NO";
}

void TstPluSheet::exportLayout()
{
    QFETCH(int, lang);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    TestEnv env;
    // The language is set before the export and stays set for the title check below, where
    // GetMessage() has to answer in the language of the sheet.
    gLang = lang;
    // Register order is key order, whatever the codes.
    addPlu("300", "Third", 3, 3, 2.5, {}, -1, 1.234, 0, 101);
    // The keys 5, 7 and 101 belong to items added in another order, so the sheet rows 1 to 3 must
    // hold " 100 ", "200" and "300". This item also has the blanks, the apostrophe and the missing
    // member price that the cell checks look for.
    addPlu(" 100 ", "First 'one'", 1, 12.5, {}, 0.3333, 0, 5, 1, 5);
    addPlu("200", "第二", 255, 0, 0, 0, 0, -7.5, 7, 7);

    // The progress callback is expected once before the first item and once after each one, with a
    // fixed total. Three items therefore give four calls, from 0 of 3 to 3 of 3.
    QList<QPair<int, int>> calls;
    const QString path = ExportPluWorkbook(gLang, [&](int done, int total) { calls.append({done, total}); });
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).absolutePath(), env.file("Documents"));  // the documents folder
    QVERIFY(QFileInfo(path).fileName().startsWith("PLU_"));
    QVERIFY(QFileInfo(path).suffix() == "xlsx");
    QCOMPARE(calls, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    QVERIFY(ReadZipEntry(path, "xl/workbook.xml").contains("<sheet name=\"PLU\""));
    // Column widths and number formats cannot be seen through ReadFirstSheet(), so these checks
    // look into the parts of the package directly.
    const QByteArray sheetXml = ReadZipEntry(path, "xl/worksheets/sheet1.xml");
    QVERIFY(sheetXml.contains("<col min=\"1\" max=\"1\" width=\"20.7109375\" customWidth=\"1\"/>"));
    QVERIFY(sheetXml.contains("<col min=\"2\" max=\"9\" width=\"18.7109375\" customWidth=\"1\"/>"));
    // Prices show 2 decimals and stocks 3, as the list shows them; the cells
    // keep every digit (0.3333 below).
    const QByteArray styles = ReadZipEntry(path, "xl/styles.xml");
    QVERIFY(styles.contains("formatCode=\"0.00\""));
    QVERIFY(styles.contains("formatCode=\"0.000\""));

    // From here on the file is read back with the reader, so the checks do not depend on how the
    // writer lays out its XML. Four rows are the title row and the three items.
    const SheetData s = ReadFirstSheet(path);
    QCOMPARE(s.rowCount(), 4);
    // The message numbers are in column order, not in numeric order: the member and average
    // prices, 111448 and 111449, stand between price and safety stock.
    const int titles[] = {111307, 111308, 111309, 111310, 111448, 111449, 111311, 111312, 111313};
    for (int c = 0; c < 9; ++c) {
        // Without this check a message that is missing and an empty title cell would compare as
        // equal and the test would pass.
        QVERIFY(!GetMessage(titles[c]).trimmed().isEmpty());
        QCOMPARE(s.text(0, c), GetMessage(titles[c]));
    }
    QCOMPARE(s.text(1, 0), QString(" 100 "));  // as stored
    QCOMPARE(s.text(1, 1), QString("First 'one'"));
    QCOMPARE(s.cell(1, 2).kind, SheetCell::Number);
    QCOMPARE(s.cell(1, 3).number, 12.5);
    QVERIFY(s.cell(1, 4).isEmpty());  // no member price stored
    QCOMPARE(s.cell(1, 5).number, 0.3333);
    QCOMPARE(s.text(1, 8), yes);
    QCOMPARE(s.text(2, 0), QString("200"));
    QCOMPARE(s.text(2, 1), QString("第二"));
    QCOMPARE(s.cell(2, 2).number, 255.0);
    QCOMPARE(s.cell(2, 7).number, -7.5);
    // The export turns a0 into a yes or a no, and 1 alone counts as yes. The stored 7 comes out as
    // no, so an export followed by an import would bring it back as 0.
    QCOMPARE(s.text(2, 8), no);  // a0 other than 1
    QCOMPARE(s.text(3, 0), QString("300"));
    QCOMPARE(s.cell(3, 4).number, 2.5);
    QCOMPARE(s.cell(3, 6).number, -1.0);
    QCOMPARE(s.cell(3, 7).number, 1.234);
    QCOMPARE(s.text(3, 8), no);
    QFile::remove(path);
}

void TstPluSheet::exportEmptyTableAndSeparateFiles()
{
    TestEnv env;
    QList<QPair<int, int>> calls;
    const QString a = ExportPluWorkbook(gLang, [&](int done, int total) { calls.append({done, total}); });
    // The second export follows the first at once, so a file name that differs only in a coarse
    // time would repeat and the first file would be overwritten. The empty callback shows that
    // progress reporting is optional.
    const QString b = ExportPluWorkbook(gLang, {});
    QVERIFY(a != b);
    // An empty table still reports its start, 0 of 0, and there is no further call as there is no
    // item to finish. The export without a callback adds nothing to the list.
    QCOMPARE(calls, (QList<QPair<int, int>>{{0, 0}}));
    for (const QString& p : {a, b}) {
        const SheetData s = ReadFirstSheet(p);
        QCOMPARE(s.rowCount(), 1);
        QCOMPARE(s.text(0, 0), GetMessage(111307));
        QFile::remove(p);
    }
}

// The last two rows read a sheet in a language other than the one it was written in. This matters
// because the titles and the loose-sale marks depend on the language of the export.
void TstPluSheet::roundTrip_data()
{
    QTest::addColumn<int>("exportLang");
    QTest::addColumn<int>("importLang");
    QTest::newRow("english") << 3 << 3;
    QTest::newRow("simplified chinese") << 1 << 1;
    QTest::newRow("chinese sheet, english import") << 1 << 3;
    QTest::newRow("english sheet, chinese import") << 3 << 1;
}

void TstPluSheet::roundTrip()
{
    QFETCH(int, exportLang);
    QFETCH(int, importLang);
    QString path;
    QList<Row> before;
    QTemporaryDir keep;  // the sheet outlives the first database's folder
    {
        // The inner block ends the first TestEnv before the second one is made, so two test
        // databases are not open side by side and the import starts with an empty table. The
        // export folder is moved to keep because the file would otherwise lie in the first
        // environment's folder.
        TestEnv env;
        SetExportFolder(keep.path());
        gLang = exportLang;
        // The keys 0 to 3 are what an import into an empty table hands out, so they can be
        // compared by row index. The last item sits at the limits: a 16-digit code, a name of
        // exactly 20 characters, the largest price at two decimals and the stock bounds at three.
        addPlu("6901234567890", "Cola 'Zero'", 1, 3.5, 3.2, 2.1, 10, 120.5, 0, 0);
        addPlu("12 3", "米饭", 0, 0.01, {}, {}, 0, 0, 1, 1);
        addPlu("  77", "Trailing  ", 255, -4.25, -1, 0, -2.5, -3.125, 1, 2);
        addPlu("1234567890123456", "Twenty characters!!!", 99, 21474836.47, 0, 0, 2147483.647, -2147483.647, 0, 3);
        // The rows are read here because the first database is gone once the block ends.
        before = pluRows();
        path = ExportPluWorkbook(gLang, {});
    }
    TestEnv env;
    gLang = importLang;
    QCOMPARE(ImportPluSheet(path, gLang), PluImportResult::Imported);
    const QList<Row> after = pluRows();
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        const Row& b = before[i];
        const Row& a = after[i];
        // The export keeps blanks at the ends of codes and names, and the import takes them off,
        // so "  77" comes back as "77". Blanks inside, as in "12 3", survive both ways.
        QCOMPARE(a[0].toString(), b[0].toString().trimmed());
        QCOMPARE(a[1].toString(), b[1].toString().trimmed());
        QCOMPARE(a[2].toInt(), b[2].toInt());
        for (int c = 3; c <= 7; ++c)
            QCOMPARE(a[c].toDouble(), b[c].toDouble());  // an empty price comes back as 0
        QCOMPARE(a[8].toInt(), b[8].toInt());  // marks of either language are read
        QCOMPARE(a[9].toInt(), i);             // new keys in sheet order
    }
    QFile::remove(path);
}

void TstPluSheet::importCells_data()
{
    QTest::addColumn<QString>("format");   // xlsx or xls
    QTest::addColumn<Row>("cells");        // the one data row from column A (see rowFile)
    QTest::addColumn<int>("lang");
    QTest::addColumn<QVariant>("pointEn"); // invalid: no params row
    QTest::addColumn<Row>("expected");     // id, name, depart, price, member, average, safe, stock, a0
    QTest::addColumn<QString>("refusal");  // part of the refusal text; empty when stored

    // A row for each format that can hold the cells.
    auto add = [](const char* name, const Row& cells, int lang, const QVariant& pointEn, const Row& expected,
                  const QString& refusal, const QStringList& formats = {"xlsx", "xls"}) {
        for (const QString& format : formats)
            QTest::newRow(qPrintable(QString("%1, .%2").arg(QString::fromUtf8(name), format)))
                << format << cells << lang << pointEn << expected << refusal;
    };
    const QStringList xlsx{"xlsx"}, xls{"xls"};
    // An invalid QVariant serves in two places: as a cell it means no cell, and as pointEn it
    // means no params row.
    const QVariant none;
    // The parameters carry the letters of their columns. The name, b, comes last, so a case that
    // sets it has to spell out all the others first; the prices in E and F are fixed.
    auto row = [](const QVariant& a, const QVariant& c = 1, const QVariant& d = 1.5, const QVariant& g = 2,
                  const QVariant& h = 10, const QVariant& i = QString("NO"), const QVariant& b = QString("N")) {
        return Row{a, b, c, d, 1.25, 0.75, g, h, i};
    };
    // The matching row of expected values, in table order when returned but with the name as the
    // last parameter. Its defaults and the fixed prices 1.25 and 0.75 have to stay equal to those
    // of row(), or the plain cases fail.
    auto stored = [](const QString& id, int depart = 1, double price = 1.5, double safe = 2, double stock = 10,
                     int a0 = 0, const QString& name = "N") {
        return Row{id, name, depart, price, 1.25, 0.75, safe, stock, a0};
    };

    // Codes: blanks and line breaks at the ends go, inner blanks stay.
    add("code trimmed", row(" 123 "), 3, none, stored("123"), "");
    add("code with breaks", row("\t123 \n"), 3, none, stored("123"), "");
    add("inner blank", row("12 3"), 3, none, stored("12 3"), "");
    add("code typed as number", row(6901234567890.0), 3, none, stored("6901234567890"), "");
    add("code of 16", row("1234567890123456"), 3, none, stored("1234567890123456"), "");
    // The refusal column is searched for as a part of the message, so "16" stands for the length
    // limit without fixing the wording.
    add("code of 17", row("12345678901234567"), 3, none, Row{}, "16");
    add("code of 25", row(QString(25, '1')), 3, none, Row{}, "16");
    add("code with apostrophe", row("1'2"), 3, none, stored("1'2"), "");
    // A code typed as a number keeps every digit: an .xlsx value as written,
    // an .xls double while it holds the whole number exactly (below 2^53).
    add("16 digits as a number", row(1e15), 3, none, stored("1000000000000000"), "");
    add("1E+15 as written", row(QByteArray("1E+15")), 3, none, stored("1000000000000000"), "");
    // The value is written out as a plain whole number: 1.250E+2 becomes 125, so neither the
    // exponent, the point nor the trailing zero gets into the code.
    add("point and exponent", row(QByteArray("1.250E+2")), 3, none, stored("125"), "");
    add("1234567890123456 as a number", row(1234567890123456.0), 3, none, stored("1234567890123456"), "");
    // The last whole number before doubles start to skip: every whole number up to here has a
    // double that no other whole number shares. Both formats can therefore store it.
    add("2^53 - 1", row(QByteArray("9007199254740991")), 3, none, stored("9007199254740991"), "");
    add("2^53", row(QByteArray("9007199254740992")), 3, none, stored("9007199254740992"), "", xlsx);
    // The double for 9007199254740992 is also what a typed 9007199254740993 becomes, so from an
    // .xls cell nobody can say which code was meant. The .xlsx keeps the digits as text, which is
    // why the same number is stored there.
    add("2^53", row(QByteArray("9007199254740992")), 3, none, Row{},
        "Row 2, column A (PLU code): the number 9007199254740992 has more digits", xls);
    add("9999999999999999", row(QByteArray("9999999999999999")), 3, none, stored("9999999999999999"), "", xlsx);
    // The nearest double to 9999999999999999 is 10000000000000000, so the message shows that
    // number and not the one typed. Storing it would silently give the item another code.
    add("9999999999999999", row(QByteArray("9999999999999999")), 3, none, Row{},
        "the number 10000000000000000 has more digits than a number cell of an .xls file keeps exactly, so the code "
        "typed there cannot be told. Store item codes as text",
        xls);
    // The exponent is worked out first and the length is checked after: the value has 17 digits,
    // one more than a code may have. In an .xls the same digits round to 12345678901234568, and
    // the complaint is about lost digits instead.
    add("17 digits in e-notation", row(QByteArray("1.2345678901234567E+16")), 3, none, Row{},
        "the code \"12345678901234567\" is longer than 16", xlsx);
    add("17 digits", row(QByteArray("12345678901234567")), 3, none, Row{}, "12345678901234568 has more digits", xls);
    add("fraction as a code", row(12.5), 3, none, Row{}, "column A (PLU code): the number 12.5 is no item code");
    add("negative code", row(-5), 3, none, Row{}, "the number -5 is no item code");
    add("code infinite", row(qInf()), 3, none, Row{},
        "column A (PLU code): the cell is a number cell, but \u201Cinf\u201D");
    add("code NaN", row(qQNaN()), 3, none, Row{}, "\u201Cnan\u201D in it is not a number");
    add("code NaN, chinese", row(qQNaN()), 1, none, Row{}, "A 列（PLU编号）：这是数字单元格，但其中的“nan”不是数字");
    add("code 0x10", row(QByteArray("0x10")), 3, none, Row{}, "\u201C0x10\u201D in it is not a number", xlsx);
    add("code 1,5", row(QByteArray("1,5")), 3, none, Row{}, "\u201C1,5\u201D in it is not a number", xlsx);
    // Names: as the code, but cut to 20 characters.
    add("name cut and cleaned", row("1", 1, 1.5, 2, 10, "NO", " Bob's\tvery long name here "),
        3, none, stored("1", 1, 1.5, 2, 10, 0, "Bob'svery long name"), "");
    // The cut falls between whole characters: not inside a surrogate pair,
    // not between a letter and its tone mark.
    add("name cut before a pair", row("1", 1, 1.5, 2, 10, "NO", QString(19, 'a') + "𠮷x"),
        3, none, stored("1", 1, 1.5, 2, 10, 0, QString(19, 'a')), "");
    // Lengths count UTF-16 units, and the character outside the basic plane takes two. After 18
    // letters it ends exactly at 20 and stays; after 19 it would end at 21, so it goes whole and
    // 19 letters remain.
    add("name cut after a pair", row("1", 1, 1.5, 2, 10, "NO", QString(18, 'a') + "𠮷x"),
        3, none, stored("1", 1, 1.5, 2, 10, 0, QString(18, 'a') + "𠮷"), "");
    // The Thai letter alone would be the 20th unit, but its tone mark would be the 21st. Letter
    // and mark go together, which leaves the 19 letters before them.
    add("name cut before a thai mark", row("1", 1, 1.5, 2, 10, "NO", QString(19, 'a') + "ก๋า"),
        7, none, stored("1", 1, 1.5, 2, 10, 0, QString(19, 'a')), "");
    add("thai name of 20", row("1", 1, 1.5, 2, 10, "NO", QString(18, 'a') + "ก๋"),
        7, none, stored("1", 1, 1.5, 2, 10, 0, QString(18, 'a') + "ก๋"), "");
    // Control characters other than tabs and line breaks would reach the
    // register: an .xlsx writes them as escapes, an .xls as they are.
    add("NUL escape in a name", row("1", 1, 1.5, 2, 10, "NO", "A_x0000_B"), 3, none, Row{},
        "column B (PLU name): the text holds the control character U+0000", xlsx);
    add("escape in a code", row("12_x001F_"), 3, none, Row{},
        "column A (PLU code): the text holds the control character U+001F", xlsx);
    // An .xls alone is used because XML does not allow U+0001 as a raw character; the .xlsx cases
    // reach such characters through escapes.
    add("control character in a name", row("1", 1, 1.5, 2, 10, "NO", QString("A\x01" "B")), 3, none, Row{},
        "column B (PLU name): the text holds the control character U+0001", xls);
    // Tabs and line breaks are removed wherever they stand in a text, also between letters, and
    // nothing takes their place: A and B end up side by side.
    add("line break escapes taken out", row("1", 1, 1.5, 2, 10, "NO", "A_x000D__x000A_B_x0009_"), 3, none,
        stored("1", 1, 1.5, 2, 10, 0, "AB"), "", xlsx);
    add("lone surrogate escape", row("1", 1, 1.5, 2, 10, "NO", "A_xD800_B"), 3, none, Row{},
        "damaged or not a spreadsheet file: a text holds the escape _xD800_", xlsx);
    // DEL and the C1 controls too: raw in the XML, escaped, as UTF-16 units
    // of an .xls, and as one byte of a LABEL (0x85).
    const QStringList all{"xlsx", "xls", "xls label"};
    add("DEL in a name", row("1", 1, 1.5, 2, 10, "NO", QString("A\x7F" "B")), 3, none, Row{},
        "column B (PLU name): the text holds the control character U+007F", all);
    add("DEL escape in a code", row("12_x007F_"), 3, none, Row{},
        "column A (PLU code): the text holds the control character U+007F", xlsx);
    add("C1 in a name", row("1", 1, 1.5, 2, 10, "NO", QString("A\u0085B")), 3, none, Row{},
        "column B (PLU name): the text holds the control character U+0085", all);
    add("C1 escape in a name", row("1", 1, 1.5, 2, 10, "NO", "A_x0085_B"), 3, none, Row{},
        "column B (PLU name): the text holds the control character U+0085", xlsx);
    add("last C1 in a code", row(QString("1\u009F2")), 1, none, Row{}, "A 列（PLU编号）：文字中含有控制字符 U+009F",
        all);
    // The tilde, U+007E, comes just before DEL, and U+00A0 just after the last C1 control. Both
    // must be stored, so the refused range is U+007F to U+009F and no wider.
    add("neighbours of DEL and C1 kept", row("1", 1, 1.5, 2, 10, "NO", QString("~A\u00A0B")), 3, none,
        stored("1", 1, 1.5, 2, 10, 0, QString("~A\u00A0B")), "", all);
    // Half of a pair alone in an .xls text is no character: named, not sent
    // as '?'.
    const QStringList xlsBoth{"xls", "xls label"};
    // These cases leave .xlsx out because its fixture text goes through UTF-8, which cannot carry
    // half of a pair. The .xlsx counterpart is the _xD800_ escape above.
    add("lone high surrogate in a name", row("1", 1, 1.5, 2, 10, "NO", "T" + QString(QChar(0xD800)) + "a"), 3, none,
        Row{}, "damaged or not a spreadsheet file: the text in cell B2 holds U+D800, half of a character", xlsBoth);
    add("lone low surrogate in a code", row("1" + QString(QChar(0xDC00)) + "2"), 3, none, Row{},
        "damaged or not a spreadsheet file: the text in cell A2 holds U+DC00", xlsBoth);
    // Both halves are present but the low one comes first, so they do not form a character. The
    // message names the first unit that fails, U+DC00.
    add("pair the other way round", row("1", 1, 1.5, 2, 10, "NO", QString(QChar(0xDC00)) + QChar(0xD800)), 3,
        none, Row{}, "the text in cell B2 holds U+DC00", xlsBoth);
    add("whole pair in a label", row("1", 1, 1.5, 2, 10, "NO", "T𠮷a"), 3, none,
        stored("1", 1, 1.5, 2, 10, 0, "T𠮷a"), "", {"xls label"});
    // Past the columns the import reads (K2), a cell is none of its business.
    add("lone surrogate beyond the read columns", row("1") << QVariant() << "T" + QString(QChar(0xD800)) + "a", 3,
        none, stored("1"), "", xlsBoth);
    // A number past any code is said short, not in its hundreds of digits.
    add("code of 1E+300", row(1e300), 3, none, Row{},
        "Row 2, column A (PLU code): the number 1E+300 is too long for an item code, which holds at most 16 digits",
        xls);
    add("code of 1E+300", row(QByteArray("1E+300")), 3, none, Row{},
        "Row 2, column A (PLU code): the number 1E+300 is too long for an item code", xlsx);
    // One followed by 17 zeros has 18 digits and is reported in short form, while the 17-digit
    // value above is still written out in full.
    add("code of 18 digits", row(1e17), 1, none, Row{}, "A 列（PLU编号）：数字 1E+17 太长");
    add("negative code of 1E+300", row(-1e300), 3, none, Row{}, "the number -1E+300 is too long", xls);
    // Departments: the whole number, 0 to 255.
    add("department 123 whole", row("1", 123), 3, none, stored("1", 123), "");
    // The fraction is dropped before the range check, with no refusal, unlike a fraction in the
    // code column.
    add("department 5.5", row("1", 5.5), 3, none, stored("1", 5), "");
    // A text cell in a number column goes by the leading-value rule, so 12abc counts as 12. An
    // empty cell counts as 0.
    add("department text", row("1", "12abc"), 3, none, stored("1", 12), "");
    add("department empty", row("1", none), 3, none, stored("1", 0), "");
    add("department 255", row("1", "255"), 3, none, stored("1", 255), "");
    add("department 256", row("1", 256), 3, none, Row{}, "0 to 255");
    add("department -1", row("1", "-1"), 3, none, Row{}, "0 to 255");
    add("department chinese", row("1", 300), 1, none, Row{}, "0 至 255");
    // Prices: 4 places, within the register field at PointEn decimals.
    add("price 4 places", row("1", 1, 1.23456), 3, none, stored("1", 1, 1.2346), "");
    // Blanks between digits are dropped and the x ends the number, which gives 12.5. The next case
    // has no digits at the start and becomes 0 without a refusal.
    add("price text", row("1", 1, " 1 2.5x"), 3, none, stored("1", 1, 12.5), "");
    add("price not a number", row("1", 1, "n/a"), 3, none, stored("1", 1, 0), "");
    // The register field is a signed 32-bit whole number of the smallest price unit. At two
    // decimals 21474836.47 is 2147483647, the largest value, and -21474836.48 is -2147483648, the
    // smallest; one unit further on either side is refused. These rows also show that two decimals
    // apply when there is no params row.
    add("price max at 2", row("1", 1, 21474836.47), 3, none, stored("1", 1, 21474836.47), "");
    add("price min at 2", row("1", 1, -21474836.48), 3, none, stored("1", 1, -21474836.48), "");
    add("price over at 2", row("1", 1, 21474836.48), 3, none, Row{}, "column D");
    add("price under at 2", row("1", 1, "-21474836.49"), 3, none, Row{}, "21474836.47");
    // With three decimals each unit is a thousandth, so the limit falls to 2147483.647, and
    // 2147483.648 is one unit over. With no decimals the whole range is available for whole
    // prices.
    add("price over at 3", row("1", 1, 2147483.648), 3, QVariant(3), Row{}, "2147483.647");
    add("price fits at 0", row("1", 1, 2147483647.0), 3, QVariant(0), stored("1", 1, 2147483647.0), "");
    add("price huge", row("1", 1, 1e300), 3, QVariant(2), Row{}, "register");
    // In every number column a number cell holds a number: infinity, NaN,
    // an overflowing value and one that is no number are refused.
    add("price infinite", row("1", 1, qInf()), 3, none, Row{},
        "column D (Price): the cell is a number cell, but \u201Cinf\u201D in it is not a number");
    add("price overflowing", row("1", 1, QByteArray("1e309")), 3, none, Row{},
        "column D (Price): the cell is a number cell, but \u201C1e309\u201D", xlsx);
    add("department 1,5", row("1", QByteArray("1,5")), 3, none, Row{},
        "column C (Department): the cell is a number cell, but \u201C1,5\u201D", xlsx);
    // Stocks: 3 decimals; the stock word has one value less below zero.
    add("safe stock min", row("1", 1, 1.5, -2147483.648), 3, none, stored("1", 1, 1.5, -2147483.648), "");
    // Scaled by 1000 this is 2147483648, one more than the field holds. On the negative side the
    // same figure is accepted above, because a signed field reaches one further below zero.
    add("safe stock over", row("1", 1, 1.5, 2147483.648), 3, none, Row{}, "column G");
    add("stock min", row("1", 1, 1.5, 2, -2147483.647), 3, none, stored("1", 1, 1.5, 2, -2147483.647), "");
    // The same value passes as a safety stock and is refused here, so the two stock columns need
    // separate lower bounds.
    add("stock under", row("1", 1, 1.5, 2, -2147483.648), 3, none, Row{}, "column H");
    add("safe stock NaN", row("1", 1, 1.5, qQNaN()), 3, none, Row{},
        "column G (Safety stock): the cell is a number cell, but \u201Cnan\u201D");
    add("stock 0x10", row("1", 1, 1.5, 2, QByteArray("0x10")), 3, none, Row{},
        "column H (Stock): the cell is a number cell, but \u201C0x10\u201D", xlsx);
    // Loose-sale marks of both languages in every language.
    add("YES english", row("1", 1, 1.5, 2, 10, "YES"), 3, none, stored("1", 1, 1.5, 2, 10, 1), "");
    // Letter case and blanks around the mark do not count, and language 6 accepts the English word
    // too.
    add("yes french", row("1", 1, 1.5, 2, 10, " yes "), 6, none, stored("1", 1, 1.5, 2, 10, 1), "");
    add("Yes chinese", row("1", 1, 1.5, 2, 10, "Yes"), 1, none, stored("1", 1, 1.5, 2, 10, 1), "");
    add("是 chinese", row("1", 1, 1.5, 2, 10, "是"), 1, none, stored("1", 1, 1.5, 2, 10, 1), "");
    add("是 english", row("1", 1, 1.5, 2, 10, "是"), 3, none, stored("1", 1, 1.5, 2, 10, 1), "");
    add("否", row("1", 1, 1.5, 2, 10, "否"), 1, none, stored("1", 1, 1.5, 2, 10, 0), "");
    // Anything other than YES or 是 means no and is not refused. That includes Y and a number cell
    // holding 1, so neither turns loose sale on.
    add("Y", row("1", 1, 1.5, 2, 10, "Y"), 3, none, stored("1", 1, 1.5, 2, 10, 0), "");
    add("1", row("1", 1, 1.5, 2, 10, 1), 3, none, stored("1", 1, 1.5, 2, 10, 0), "");
    // The reader keeps 64 characters of a cell and marks a cut one: a value
    // the kept start settles is taken, one it leaves open is refused.
    add("price settled in the kept start", row("1", 1, "12.5 kg" + QString(2000, 'x')),
        3, none, stored("1", 1, 12.5), "");
    // Blanks between digits are dropped, so the full text would read as 12.53, while the kept 64
    // characters show 12.5 followed by blanks. Since the value depends on the part that was cut,
    // it is refused and not guessed.
    add("price going on past it", row("1", 1, "12.5" + QString(2000, ' ') + "3"),
        3, none, Row{}, "the 64 characters the import reads");
    add("long name", row("1", 1, 1.5, 2, 10, "NO", QString(3000, 'n')),
        3, none, stored("1", 1, 1.5, 2, 10, 0, QString(20, 'n')), "");
    // The kept part is blank to its end. Taken as an empty code it would end the data, and this
    // row and those after it would be dropped without a word, so it is refused.
    add("code after 70 blanks, chinese", row(QString(70, ' ') + "123"), 1, none, Row{}, "导入读取的 64 个字符");
    // The kept part trims to YES, but the whole text is no valid mark. It is refused because the
    // part that was cut could still change the answer.
    add("mark with more after blanks", row("1", 1, 1.5, 2, 10, "YES" + QString(2000, ' ') + "x"),
        3, none, Row{}, "column I");
    add("mark after more blanks than are kept", row("1", 1, 1.5, 2, 10, QString(70, ' ') + "YES"), 3, none, Row{},
        "column I");
    // The kept start already has letters after NO, so no ending can turn it into a yes mark, and
    // the item is stored with 0.
    add("no mark, cut", row("1", 1, 1.5, 2, 10, "NO " + QString(2000, 'x')),
        3, none, stored("1", 1, 1.5, 2, 10, 0), "");
}

void TstPluSheet::importCells()
{
    QFETCH(QString, format);
    QFETCH(Row, cells);
    QFETCH(int, lang);
    QFETCH(QVariant, pointEn);
    QFETCH(Row, expected);
    QFETCH(QString, refusal);
    TestEnv env;
    // The language handed in decides the refusal, whatever the global says.
    gLang = lang == LANG_SIMPLIFIED ? LANG_ENGLISH : LANG_SIMPLIFIED;
    // The params rows are cleared first so that the case alone decides the decimals: either its
    // own PointEn or none.
    db::Exec("DELETE FROM params");
    if (pointEn.isValid())
        db::Exec("INSERT INTO params (PointEn) VALUES (?)", {pointEn});
    // One item with key 40 is in the table beforehand. It shows that a refusal leaves the table
    // alone, and it fixes the key of the new item at 41.
    addPlu("9999", "Kept", 9, 9, 9, 9, 9, 9, 1, 40);
    QTemporaryDir dir;
    const QString path = rowFile(dir, format, cells);

    if (!refusal.isEmpty()) {
        // The base class is caught because a refusal may come from the import or from the reader.
        // Those of the import must start with the row, in the language handed in; a complaint
        // about a damaged file concerns the file and carries no such start.
        try {
            ImportPluSheet(path, lang);
            QFAIL("the row was stored");
        } catch (const QevError& e) {
            QVERIFY2(e.description().contains(refusal), qPrintable(e.description()));
            // The import names the cell; the reader, a damaged file.
            if (dynamic_cast<const PluImportRefused*>(&e))
                QVERIFY2(e.description().startsWith(lang == 1 ? "第 2 行" : "Row 2"), qPrintable(e.description()));
        }
        QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 1);
        return;
    }
    PluImportResult result{};
    QVERIFY_THROWS_NO_EXCEPTION(result = ImportPluSheet(path, lang));
    QCOMPARE(result, PluImportResult::Imported);
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 2);
    QSqlQuery q = db::Query("SELECT id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid "
                            "FROM plu WHERE id <> '9999'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), expected[0].toString());
    QCOMPARE(q.value(1).toString(), expected[1].toString());
    QCOMPARE(q.value(2).toInt(), expected[2].toInt());
    for (int c = 3; c <= 7; ++c)
        QCOMPARE(q.value(c).toDouble(), expected[c].toDouble());
    QCOMPARE(q.value(8).toInt(), expected[8].toInt());
    // The key follows the stored 40 within the same page, and the block check below uses it as the
    // slot number.
    QCOMPARE(q.value(9).toInt(), 41);
    // A code the register can hold travels in the PLU block as stored.
    qint32 first = 0, second = 0;
    // Not every stored code fits the register's number form. Such a case ends here as passed, as
    // the table contents have been compared already.
    if (!EncodeDigitCode(expected[0].toString(), first, second))
        return;
    QByteArray block;
    QVERIFY_THROWS_NO_EXCEPTION(block = BuildBlock(CMD_PLU, 0, ReadLinkContext(gVer)));
    // Every item takes 64 bytes of the block and starts with its code in two 4-byte parts. Key 41
    // is slot 41 of page 0, so the code begins at byte 2624.
    QCOMPARE(DecodeDigitCode(block.mid(41 * 64, 4), block.mid(41 * 64 + 4, 4)), expected[0].toString());
}

// newKeys holds the expected keys of B and C, the two codes that are new in the sheet. With 62
// taken, B gets the last slot of page 0 and C has to move on to 100.
void TstPluSheet::importKeysAndDuplicates_data()
{
    QTest::addColumn<QVariant>("largestKey");  // of the item already stored; invalid for an empty table
    QTest::addColumn<QList<int>>("newKeys");
    // With nothing stored, the lower-case code is a third new item and takes key 1 between B and
    // C.
    QTest::newRow("empty table") << QVariant() << QList<int>{0, 2};  // "old" is new here
    QTest::newRow("62") << QVariant(62) << QList<int>{63, 100};
    QTest::newRow("63") << QVariant(63) << QList<int>{100, 101};
    QTest::newRow("163") << QVariant(163) << QList<int>{200, 201};
}

void TstPluSheet::importKeysAndDuplicates()
{
    QFETCH(QVariant, largestKey);
    QFETCH(QList<int>, newKeys);
    TestEnv env;
    if (largestKey.isValid())
        addPlu("OLD", "Old", 1, 1, 1, 1, 1, 1, 0, largestKey.toInt());
    QTemporaryDir dir;
    const QString path = sheetFile(dir, "keys.xlsx",
                                   {item("B", 1, 1.0), item("old", 2, 2.0), item("C", 3, 3.0),
                                    // The same code again, with blanks: the later row wins.
                                    item(" B ", 4, 4.0, QString("YES"))});
    QCOMPARE(ImportPluSheet(path, gLang), PluImportResult::Imported);
    // B occurs twice, in the first and the last row. It keeps the key from its first appearance
    // and takes price and mark from the later row, so the second row must act as an update and use
    // up no key.
    QCOMPARE(Sql("SELECT sid FROM plu WHERE id = 'B'").toInt(), newKeys[0]);
    QCOMPARE(Sql("SELECT sid FROM plu WHERE id = 'C'").toInt(), newKeys[1]);
    QCOMPARE(Sql("SELECT count(*) FROM plu WHERE id = 'B'").toInt(), 1);
    QCOMPARE(Sql("SELECT price FROM plu WHERE id = 'B'").toDouble(), 4.0);
    QCOMPARE(Sql("SELECT a0 FROM plu WHERE id = 'B'").toInt(), 1);
    if (largestKey.isValid()) {
        // Codes compare without letter case; the update keeps the key.
        QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 3);
        QCOMPARE(Sql("SELECT sid FROM plu WHERE id = 'OLD'").toInt(), largestKey.toInt());
        QCOMPARE(Sql("SELECT price FROM plu WHERE id = 'OLD'").toDouble(), 2.0);
    }
}

void TstPluSheet::importStopsAtBlankCode()
{
    TestEnv env;
    QTemporaryDir dir;
    // Only the code is blank while the other cells are filled, so it is the code column alone that
    // ends the data. The row after it is not imported although it is complete.
    Row blank = item("x");
    blank[0] = QString("   ");
    const QString path = sheetFile(dir, "gap.xlsx", {item("1"), item("2"), blank, item("4")});
    QCOMPARE(ImportPluSheet(path, gLang), PluImportResult::Imported);
    // The subquery fixes the order in which the codes are joined, so the result shows their key
    // order as well.
    QCOMPARE(Sql("SELECT group_concat(id, ',') FROM (SELECT id FROM plu ORDER BY sid)").toString(), QString("1,2"));

    // No data rows at all: nothing to store, and said so.
    const QString empty = sheetFile(dir, "empty.xlsx", {});
    QVERIFY_THROWS_EXCEPTION(PluImportRefused, ImportPluSheet(empty, gLang));
    const QString noTitle = dir.filePath("notitle.xlsx");
    {
        // Here the first data row has a code but the title cell A1 is empty. The import refuses
        // such a sheet and does not take row 2 as its data.
        XlsxWriter w(noTitle);
        w.addSheet("S");
        w.writeText(1, 0, "1");
        w.close();
    }
    QVERIFY_THROWS_EXCEPTION(PluImportRefused, ImportPluSheet(noTitle, gLang));
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 2);
}

void TstPluSheet::importRowLimit()
{
    TestEnv env;
    QTemporaryDir dir;
    QList<Row> rows;
    // One row more than allowed. The codes all differ, so no row turns into an update and the
    // number of rows equals the number of items.
    for (int i = 0; i < PLU_IMPORT_MAX_ROWS + 1; ++i)
        rows << item(QString::number(100000 + i));
    const QString over = sheetFile(dir, "over.xlsx", rows);
    // The value -1 cannot come from a callback, so finding it afterwards proves that the import
    // gave up before it reported a start.
    int started = -1;
    PluImportProgress progress;
    progress.started = [&](int n) { started = n; };
    QCOMPARE(ImportPluSheet(over, gLang, progress), PluImportResult::TooManyRows);
    QCOMPARE(started, -1);
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);

    rows.removeLast();
    const QString full = sheetFile(dir, "full.xlsx", rows);
    int calls = 0, lastRow = 0, lastLast = 0;
    // The callback gets sheet rows as a user sees them, counted from 1 with the titles in row 1.
    // The last data row is therefore the number of items plus 1, while the callback runs once for
    // each item.
    progress.row = [&](int row, int last) {
        ++calls;
        lastRow = row;
        lastLast = last;
    };
    QCOMPARE(ImportPluSheet(full, gLang, progress), PluImportResult::Imported);
    QCOMPARE(started, PLU_IMPORT_MAX_ROWS);
    QCOMPARE(calls, PLU_IMPORT_MAX_ROWS);
    QCOMPARE(lastRow, PLU_IMPORT_MAX_ROWS + 1);
    QCOMPARE(lastLast, PLU_IMPORT_MAX_ROWS + 1);
    // The table starts empty and no key is skipped within a page, so this many items fill pages 0
    // to 159 completely: 160 pages of 64 are 10240.
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), PLU_IMPORT_MAX_ROWS);
    // 64 keys per page: the last item sits in slot 63 of page 159.
    QCOMPARE(Sql("SELECT max(sid) FROM plu").toInt(), 15963);
}

void TstPluSheet::longSheetRefusedBeforeItsTexts()
{
    TestEnv env;
    QTemporaryDir dir;
    // 20,000 rows whose codes are shared strings; the shared-string part
    // breaks off after its first text, so reading it fails: a refusal that
    // comes first never unpacked it. Every row takes 128 bytes and the code's
    // value sits where each 64 KiB piece of the unpacked sheet ends, so the
    // sheet is cut inside a code wherever it is streamed in pieces.
    const int before = SheetXml({}).indexOf("</sheetData>");
    // Spaces ahead of the rows put each cut 64 bytes into a row.
    const int lead = ((65536 - before - 64) % 128 + 128) % 128;
    // Row tag, padding, cell tag and the four characters that open the value add up to 62 bytes,
    // so byte 64 lies inside the five digits. A piece of 65536 bytes is exactly 512 rows, so once
    // one cut falls at byte 64 of a row, all later cuts do too.
    const auto makeRow = [](int r, bool code) {
        const QByteArray n = QByteArray::number(r);
        const QByteArray head = "<row r=\"" + n + "\"";
        const QByteArray cell = code ? "><c r=\"A" + n + "\" t=\"s\"" : QByteArray("><c r=\"C" + n + "\"");
        // The value's digits run from byte 62 to 66 of the row.
        QByteArray row = head + QByteArray(62 - int(head.size() + cell.size() + 4), ' ') + cell + "><v>12345</v></c></row>";
        return row + QByteArray(128 - row.size(), ' ');
    };
    QByteArray rows(lead, ' ');
    // Row 1 holds its title inline and so needs no shared string. It is padded to 128 bytes like
    // the rest, which keeps row r at lead + 128 * (r - 1).
    rows += "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Code</t></is></c></row>";
    rows += QByteArray(lead + 128 - rows.size(), ' ');
    for (int r = 2; r <= 20000; ++r)
        rows += makeRow(r, true);
    // A row of any other length would move the cuts away from the codes, and the test would pass
    // without testing them. This check catches that.
    QCOMPARE(rows.size(), lead + 20000 * 128);
    const QByteArray brokenStrings =
        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>6901</t></si><si><t>";
    const QString path = dir.filePath("long.xlsx");
    WriteZip(path, XlsxPackage(SheetXml(rows), brokenStrings));
    // The 19,999 codes are over the limit, and the result is a normal return value. Had the text
    // part been read first, a SheetError would have come out instead.
    QCOMPARE(ImportPluSheet(path, gLang), PluImportResult::TooManyRows);
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);

    // Rows after a gap in column A do not count: the same rows, the third
    // one without a code, are read as before (here: the text part is read
    // and found damaged).
    rows.replace(lead + 128 * 2, 128, makeRow(3, false));
    // Row 3 was replaced by one with a cell in column C and none in A, so the data now ends after
    // one item and the limit no longer applies. The import goes on to the texts and meets the part
    // that breaks off.
    WriteZip(path, XlsxPackage(SheetXml(rows), brokenStrings));
    QVERIFY_THROWS_EXCEPTION(SheetError, ImportPluSheet(path, gLang));
}

void TstPluSheet::importRollsBackOnFailure()
{
    TestEnv env;
    addPlu("A", "Old A", 1, 1, 1, 1, 1, 1, 0, 0);
    // A statement that fails in the middle of the rows.
    db::Exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON plu WHEN NEW.id = 'BAD' "
             "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    QTemporaryDir dir;
    // Before the failing row there is an update of A and an insert of X, so both kinds of change
    // have to be undone. ABORT takes back just the failing statement and leaves the transaction
    // open, so the import itself must roll back the rest.
    const QString path = sheetFile(dir, "bad.xlsx", {item("A", 5, 5.0), item("X"), item("BAD"), item("Y")});
    QVERIFY_THROWS_EXCEPTION(db::DbError, ImportPluSheet(path, gLang));
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 1);
    QCOMPARE(Sql("SELECT name FROM plu WHERE id = 'A'").toString(), QString("Old A"));
    db::Exec("DROP TRIGGER refuse_bad");

    // A value refused on the last row: nothing before it is stored either.
    const QString late = sheetFile(dir, "late.xlsx", {item("A", 5, 5.0), item("X"), item("Z", 999)});
    // Department 999 is outside 0 to 255. Here no SQL statement fails; the refusal comes from the
    // import's own check, and the earlier rows must be absent all the same.
    QVERIFY_THROWS_EXCEPTION(PluImportRefused, ImportPluSheet(late, gLang));
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 1);
    QCOMPARE(Sql("SELECT depart FROM plu WHERE id = 'A'").toInt(), 1);

    // Afterwards the same connection stores the next import whole.
    const QString good = sheetFile(dir, "good.xlsx", {item("A", 5, 5.0), item("X")});
    // A transaction left open by either failure would get in the way here. A is updated and X is
    // new, which makes two items.
    QCOMPARE(ImportPluSheet(good, gLang), PluImportResult::Imported);
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 2);
}

void TstPluSheet::importOtherFiles()
{
    TestEnv env;
    QTemporaryDir dir;
    // An .xls file of an older spreadsheet program.
    const QString xlsPath = dir.filePath("old.xls");
    {
        QFile f(xlsPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The code 00123 is a text cell, which is how its leading zeros survive; 456 is a number
        // cell. Columns without a cell are simply absent, as in a sheet filled in by hand.
        f.write(BuildXls({{"PLU",
                           {{0, 0, QString("编码")}, {1, 0, QString("00123")}, {1, 1, QString("饮料")}, {1, 2, 12},
                            {1, 3, 2.5}, {1, 8, QString("是")}, {2, 0, 456}, {2, 1, QString("Tea")}, {2, 3, 1}}}}));
    }
    QCOMPARE(ImportPluSheet(xlsPath, gLang), PluImportResult::Imported);
    QCOMPARE(Sql("SELECT name || '/' || depart || '/' || price || '/' || a0 FROM plu WHERE id = '00123'").toString(),
             QString("饮料/12/2.5/1"));
    QCOMPARE(Sql("SELECT name FROM plu WHERE id = '456'").toString(), QString("Tea"));

    // An .xlsx as a spreadsheet program saves it: shared and rich texts.
    const QByteArray shared =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>Code</t></si><si><r><t>Milk </t></r><r><rPr><b/></rPr><t>tea</t></r></si><si><t>yes</t></si></sst>";
    const QString xlsxPath = dir.filePath("saved.xlsx");
    // The name is a rich text in two runs that have to be joined into "Milk tea". The price is a
    // formula whose result is stored as the text 3, so it is read as a text and still counts as a
    // number.
    WriteZip(xlsxPath, XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                            "<row r=\"2\"><c r=\"A2\"><v>789</v></c><c r=\"B2\" t=\"s\"><v>1</v></c>"
                                            "<c r=\"D2\" t=\"str\"><f>1+2</f><v>3</v></c>"
                                            "<c r=\"I2\" t=\"s\"><v>2</v></c></row>"),
                                   shared));
    QCOMPARE(ImportPluSheet(xlsxPath, gLang), PluImportResult::Imported);
    QCOMPARE(Sql("SELECT name || '/' || price || '/' || a0 FROM plu WHERE id = '789'").toString(),
             QString("Milk tea/3.0/1"));

    // A file that cannot be opened is reported by the reader as an exception, not as one of the
    // import's result values.
    QVERIFY_THROWS_EXCEPTION(SheetError, ImportPluSheet(dir.filePath("missing.xlsx"), gLang));
}

void TstPluSheet::importRefusedForBadPriceDecimals()
{
    TestEnv env;
    gLang = 3;
    db::Exec("DELETE FROM params");
    // A decimals setting far beyond any usable one. It would go in as a power of ten when prices
    // are checked against the register field, so the import has to refuse it before it uses it.
    db::Exec("INSERT INTO params (PointEn) VALUES (2147483647)");
    QTemporaryDir dir;
    const QString path = sheetFile(dir, "one.xlsx", {Row{"1", "N", 1, 1.5, 1.25, 0.75, 2, 10, "NO"}});
    QString refusal;
    try {
        ImportPluSheet(path, gLang);
    } catch (const PluImportRefused& e) {
        refusal = e.description();
    }
    // If nothing was thrown, refusal is still empty and this comparison fails, so no separate
    // failure line is needed. The import must give the same message that PriceDecimalsError()
    // makes for the stored setting.
    QCOMPARE(refusal, PriceDecimalsError(ReadPriceDecimals()));
    QVERIFY(refusal.contains("2147483647"));
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);
}

void TstPluSheet::importFormulaCellsAlikeInBothFormats()
{
    // Codes, names and prices given by formulas, a date and a boolean: both
    // formats store the same rows, and a formula in column A does not end
    // the data.
    using K = XlsCell;
    QTemporaryDir dir;
    const QString xls = dir.filePath("f.xls");
    {
        QFile f(xls);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The cells match those of the .xlsx below one by one. Day number 45366 with a date format
        // is 15 March 2024, the date that the other file writes out in ISO form.
        f.write(BuildXls({{"PLU",
                           {{0, 0, QString("code")},
                            {1, 0, QString("F1"), K::Formula}, {1, 1, QString("Bread"), K::Formula},
                            {1, 3, 6.0, K::Formula}, {1, 8, QString("YES"), K::Formula},
                            {2, 0, QString("F2"), K::Formula}, {2, 1, 45366.0, K::Date}, {2, 3, 1.5},
                            {2, 8, true, K::Boolean},
                            {3, 0, 77.0, K::Formula}, {3, 2, 3.0, K::Formula}, {3, 3, true, K::Formula}}}}));
    }
    const QString xlsx = dir.filePath("f.xlsx");
    WriteZip(xlsx, XlsxPackage(SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>code</t></is></c></row>"
                                        "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>\"F\"&amp;1</f><v>F1</v></c>"
                                        "<c r=\"B2\" t=\"str\"><f>\"Bread\"</f><v>Bread</v></c>"
                                        "<c r=\"D2\"><f>2*3</f><v>6</v></c>"
                                        "<c r=\"I2\" t=\"str\"><f>\"YES\"</f><v>YES</v></c></row>"
                                        "<row r=\"3\"><c r=\"A3\" t=\"str\"><f>\"F2\"</f><v>F2</v></c>"
                                        "<c r=\"B3\" t=\"d\"><v>2024-03-15T00:00:00</v></c><c r=\"D3\"><v>1.5</v></c>"
                                        "<c r=\"I3\" t=\"b\"><v>1</v></c></row>"
                                        "<row r=\"4\"><c r=\"A4\"><f>70+7</f><v>77</v></c>"
                                        "<c r=\"C4\"><f>1+2</f><v>3</v></c>"
                                        "<c r=\"D4\" t=\"b\"><f>TRUE()</f><v>1</v></c></row>")));
    // A date in the name column becomes its ISO day without the time. A boolean is neither a
    // number nor a mark: TRUE leaves the price at 0 and loose sale at no. The formula result 77.0
    // becomes the code 77 without a decimal point.
    const QList<Row> expected{
        {"F1", "Bread", 0, 6.0, 0.0, 0.0, 0.0, 0.0, 1, 0},
        {"F2", "2024-03-15", 0, 1.5, 0.0, 0.0, 0.0, 0.0, 0, 1},
        {"77", "", 3, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 2},
    };
    for (const QString& path : {xls, xlsx}) {
        // Each format gets a new database inside the loop, so the second import inserts its rows
        // and does not update those of the first.
        TestEnv env;
        QCOMPARE(ImportPluSheet(path, gLang), PluImportResult::Imported);
        QList<Row> rows = pluRows();
        QCOMPARE(rows.size(), expected.size());
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(rows[r][0].toString(), expected[r][0].toString());
            QCOMPARE(rows[r][1].toString(), expected[r][1].toString());
            QCOMPARE(rows[r][2].toInt(), expected[r][2].toInt());
            QCOMPARE(rows[r][3].toDouble(), expected[r][3].toDouble());
            QCOMPARE(rows[r][8].toInt(), expected[r][8].toInt());
        }
    }
}

void TstPluSheet::hostileSheets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("lang");
    QTest::newRow("cells inside 200 elements") << "deep" << 3;
    QTest::newRow("cells inside 200 elements, chinese") << "deep" << 1;
    QTest::newRow("long texts in every cell, .xlsx") << "long xlsx" << 3;
    QTest::newRow("long texts in every cell, .xls") << "long xls" << 3;
}

void TstPluSheet::hostileSheets()
{
    QFETCH(QString, kind);
    QFETCH(int, lang);
    TestEnv env;
    gLang = lang;
    addPlu("keep", "Kept", 9, 9, 9, 9, 9, 9, 1, 40);
    QTemporaryDir dir;
    // The row count stays under the import's limit, so these sheets have to be processed in full.
    // With 8 long cells in each row, 4000 characters apiece, keeping the whole texts would mean
    // 160 million characters.
    constexpr int kRows = 5000;
    const QString text(4000, 'n');
    QString path;
    if (kind == "deep") {
        QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Code</t></is></c></row>";
        for (int r = 2; r <= 5; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                    QByteArray::number(r) + "</v></c></row>";
        path = dir.filePath("deep.xlsx");
        // Each replace turns a run of x characters into tags: 600 characters become 200 opening
        // tags and 800 become 200 closing ones. The rows lie inside them all, far deeper than the
        // 64 levels named in the message.
        WriteZip(path, XlsxPackage(SheetXml(QByteArray(200 * 3, 'x').replace("xxx", "<x>") + rows +
                                            QByteArray(200 * 4, 'x').replace("xxxx", "</x>"))));
    } else if (kind == "long xlsx") {
        // Every cell from B to I refers to one long shared text.
        QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Code</t></is></c></row>";
        // The file stores the long text once and refers to it 40,000 times, so it stays small
        // while the cells read from it could grow very large.
        for (int r = 2; r <= kRows + 1; ++r) {
            const QByteArray n = QByteArray::number(r);
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c>";
            for (char c = 'B'; c <= 'I'; ++c)
                rows += "<c r=\"" + QByteArray(1, c) + n + "\" t=\"s\"><v>0</v></c>";
            rows += "</row>";
        }
        path = dir.filePath("long.xlsx");
        WriteZip(path, XlsxPackage(SheetXml(rows), "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                                                   "2006/main\"><si><t>" + text.toUtf8() + "</t></si></sst>"));
    } else {
        XlsSheet sheet{"PLU", {{0, 0, QString("Code")}}};
        for (int r = 1; r <= kRows; ++r) {
            // Row numbers count from 0 here, so adding 1 gives the same codes, 2 to 5001, as in
            // the .xlsx. The check on item 77 below then fits both files.
            sheet.cells << XlsCell{r, 0, r + 1};
            for (int c = 1; c <= 8; ++c)
                sheet.cells << XlsCell{r, c, text};
        }
        path = dir.filePath("long.xls");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(BuildXls({sheet}));
    }

    if (kind == "deep") {
        try {
            ImportPluSheet(path, gLang);
            QFAIL("the sheet was imported");
        } catch (const SheetError& e) {
            QCOMPARE(e.description(), GetMessage(MSG_SHEET_NESTED_TOO_DEEP).arg(path, "64"));
        }
        QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 1);
        // Name, department and mark joined together, Kept, 9 and 1, show that the stored item was
        // not altered by the refused import.
        QCOMPARE(Sql("SELECT name || depart || a0 FROM plu").toString(), QString("Kept91"));
        return;
    }
    // The answer of the .xls reader and the shared texts would each hold
    // every long text; the import keeps the start of each cell only.
    QCOMPARE(ImportPluSheet(path, gLang), PluImportResult::Imported);
    // The extra one is the item stored beforehand.
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), kRows + 1);
    // The same long text stands in every column from B to I. As a name it is cut to 20 characters;
    // as a department, a price or a mark it has no value, so those become 0.
    QCOMPARE(Sql("SELECT name || '/' || depart || '/' || price || '/' || a0 FROM plu WHERE id = '77'").toString(),
             QString(20, 'n') + "/0/0.0/0");
}

void TstPluSheet::officeSuiteCodes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("codes");  // of the items in sheet order
    // Saved by LibreOffice Calc from codes.fods beside them (make-fixtures.sh),
    // where the codes are numbers: 1E+15, 1234567890123456, 6901234567890.
    QTest::newRow("codes.xls") << "codes.xls" << QStringList{"1000000000000000", "1234567890123456", "6901234567890"};
    // Its .xlsx keeps 15 significant digits: the file itself holds
    // 1234567890123460, and so does the item.
    QTest::newRow("codes.xlsx") << "codes.xlsx" << QStringList{"1000000000000000", "1234567890123460", "6901234567890"};
}

void TstPluSheet::officeSuiteCodes()
{
    QFETCH(QString, file);
    QFETCH(QStringList, codes);
    TestEnv env;
    PluImportResult result{};
    QVERIFY_THROWS_NO_EXCEPTION(result = ImportPluSheet(QStringLiteral(QEV_SOURCE_DIR "/tests/items/office/") + file,
                                                        gLang));
    QCOMPARE(result, PluImportResult::Imported);
    // The codes are joined in key order, so a single comparison checks their number, their digits
    // and the order of the sheet.
    QCOMPARE(Sql("SELECT group_concat(id, ',') FROM (SELECT id FROM plu ORDER BY sid)").toString(), codes.join(','));
    QByteArray block;
    QVERIFY_THROWS_NO_EXCEPTION(block = BuildBlock(CMD_PLU, 0, ReadLinkContext(gVer)));
    // The table was empty, so the items have the keys 0, 1 and 2, which are also their slots in
    // block 0. This follows the codes as far as the bytes sent to the register, where a lost digit
    // would show.
    for (int slot = 0; slot < codes.size(); ++slot)
        QCOMPARE(DecodeDigitCode(block.mid(slot * 64, 4), block.mid(slot * 64 + 4, 4)), codes[slot]);
}

void TstPluSheet::refusalsNameTheFileInOrder_data()
{
    QTest::addColumn<QString>("kind");    // which refusal: of the import, the .xlsx reader, the file
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("folder");  // in the test's folder
    // The folder name runs right to left. Together with the left-to-right temporary path it makes
    // a mixed path that a plain display would reorder.
    const QString persian = QStringLiteral("پرونده‌ها");
    // The three kinds are refused at different stages: by the import's cell rules, by the .xlsx
    // reader and by the check of the file type. Each stage builds its own message, so each has to
    // prepare the path for display.
    for (const char* kind : {"cut cell", "nested too deep", "not a spreadsheet"}) {
        QTest::newRow(qPrintable(QString("%1, Farsi, Persian folder").arg(kind))) << kind << int(LANG_FARSI) << persian;
        QTest::newRow(qPrintable(QString("%1, Farsi").arg(kind))) << kind << int(LANG_FARSI) << "sheets";
        QTest::newRow(qPrintable(QString("%1, English, Persian folder").arg(kind)))
            << kind << int(LANG_ENGLISH) << persian;
    }
}

// A refusal that names the file shows its path reading left to right, and
// without the marks that order it the path is the file's.
void TstPluSheet::refusalsNameTheFileInOrder()
{
    QFETCH(QString, kind);
    QFETCH(int, lang);
    QFETCH(QString, folder);
    TestEnv env;
    gLang = lang;
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(folder));
    const QString path = dir.filePath(folder + QStringLiteral("/کالا.xlsx"));
    QString expected;
    if (kind == "cut cell") {
        // rowFile() picks the file name itself, so the finished sheet is moved to the Persian
        // name. The cut price text is the one that importCells() also expects to be refused.
        QVERIFY(QFile::rename(rowFile(dir, "xlsx", Row{"1", "N", 1, "12.5" + QString(2000, ' ') + "3"}), path));
        expected = ShownPath(path, lang);
    } else if (kind == "nested too deep") {
        const QByteArray row = "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>";
        WriteZip(path, XlsxPackage(SheetXml(QByteArray(100 * 3, 'x').replace("xxx", "<x>") + row
                                            + QByteArray(100 * 4, 'x').replace("xxxx", "</x>"))));
        expected = GetMessage(MSG_SHEET_NESTED_TOO_DEEP).arg(ShownPath(path, lang), "64");
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name ends in .xlsx but the content is plain text, so the refusal has to come from
        // what the file holds and not from its suffix.
        f.write("1000;Item\n");
        f.close();
        // This text is expected in English even when the language is Farsi; only the form of the
        // path depends on the language.
        expected = "The file is not a spreadsheet workbook (.xlsx or .xls): " + ShownPath(path, lang);
    }
    QString refusal;
    try {
        ImportPluSheet(path, lang);
        QFAIL("the sheet was imported");
    } catch (const QevError& e) {
        refusal = e.description();
    }
    // The file's Persian name sets the path apart in every language.
    QVERIFY(ShownPath(path, lang) != path);
    // The refusal has to contain the path in its display form, while the next check takes the
    // ordering marks out of the whole message and looks for the plain path. Together they show
    // that the marks were added and that nothing else in the path changed.
    QVERIFY2(refusal.contains(expected), qPrintable(refusal));
    QVERIFY2(PathOfShown(refusal).contains(path), qPrintable(refusal));
}

// The guiless main creates a core application without a window system, so the tests run on a
// machine without a display. The moc include below is needed because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstPluSheet)
#include "tst_plusheet.moc"
