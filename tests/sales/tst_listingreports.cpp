// The listing reports over PLU items and journal lines: rows, order, totals,
// the document and the workbook made from the same rows.

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "platform/ListingReport.h"
#include "platform/ReportDocument.h"
#include "platform/Spreadsheet.h"
#include "sales/DepartmentPluRecords.h"
#include "sales/PluListings.h"
#include "support/JournalPlans.h"
#include "support/TestEnv.h"
#include "support/TestRows.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Adds one item through AddPlu. Name, price, safe stock and stock are variants, so a test can
// leave a figure null. The fixed 1.5 comes back as the member price in column 4, which
// pluWorkbookMatchesTheDocument relies on.
void addPlu(const QString& id, const QVariant& name, const QVariant& price, const QVariant& safe,
            const QVariant& stock)
{
    AddPlu({id, name, 3, price, 1.5, 0.75, safe, stock, 0, 0});
}

// Writes a journal line straight into plurecord. The signature takes quantity before price, while
// the statement binds price first, so keep the two lists apart when adding a field. The amount
// goes into price and unitprice stays 0. The sid is 0 on every line, so a report cannot take its
// row order from it. The tax is a percentage contained in the price.
void addLine(int bill, const QString& time, const QString& plu, int depart, int operation, double quantity,
             double price, int opentable = 0, double tax = 0)
{
    db::Exec("INSERT INTO plurecord (billnumber, pluid, pluname, unitprice, price, quantity, time, operation, "
             "depart, departname, taxvalue, cashier, opentable, sid) "
             "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 1, ?, 0)",
             {bill, plu, "Name " + plu, price, quantity, time, operation, depart, "Dept", tax, opentable});
}

// Collects the shown text of one column from top to bottom, so that one comparison checks both the
// selection and the order of the rows. The index must lie inside the row, as at() requires.
QStringList column(const ListingReport& r, int c)
{
    QStringList out;
    for (const auto& row : r.rows)
        out << row.at(c).shown;
    return out;
}

// Keeps the report's order and leaves the labels out, so a missing, extra or moved total fails the
// comparison.
QStringList totalsShown(const ListingReport& r)
{
    QStringList out;
    for (const ListingTotal& t : r.totals)
        out << t.value.shown;
    return out;
}

// One whole day in the stored text form. The fields have a fixed width, so text order is also time
// order.
const QString kStart = "2026-05-01 00:00:00";
const QString kEnd = "2026-05-01 23:59:59";

} // namespace

class TstListingReports : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and again before each data row. reset() receives
    // the new object before it deletes the old one, so cleanup has to empty the pointer first or
    // two environments would exist at once.
    void init() { mEnv.reset(new TestEnv); }
    void cleanup() { mEnv.reset(); }

    void pluListOrderAndCells();
    void outOfStockSelection();
    void pluWorkbookMatchesTheDocument();
    void emptyPluWorkbook();
    void departmentRecords();
    void recordsRangeEnds();
    void pluRecordsMatchTheCodeExactly();
    void recordsWorkbookTotals();
    void recordRefunds_data();
    void recordRefunds();
    void recordsReadTheRangeByTime();
    void emptyRecordsTotals();
    void departmentBox_data();
    void departmentBox();

private:
    std::unique_ptr<TestEnv> mEnv;
};

// The expected order is neither plain number order nor plain text order: 7 comes before 12, yet
// 123456 comes before 12346. The items go in shuffled, so insertion order cannot pass by chance.
void TstListingReports::pluListOrderAndCells()
{
    addPlu("12346", "B", 2, 0, 0);
    // The bar and the semicolon must stay inside one cell. The document checks below would see a
    // wrong cell count or a cut name if either were taken as a separator.
    addPlu("123", "Tea | Milk; hot", 1.25, 0, 0);
    addPlu("123456", "A", QVariant(), 0, 0);
    addPlu("7", "0123", 3, 1, 2);
    addPlu("12", "C", 4, 0, 0);
    const ListingReport r = PluListReport();
    QCOMPARE(r.title, GetMessage(MSG_REPORT_PLU_LIST));
    QCOMPARE(r.columns.size(), 8);
    // A column carries two separate widths: twips for the document, where 2500 is 125 points, and
    // sheetWidth for the workbook.
    QCOMPARE(r.columns.at(1).widthTwips, 2500);
    QCOMPARE(r.columns.at(0).sheetWidth, 15.0);
    QCOMPARE(r.columns.at(4).header, GetMessage(MSG_MEMBER_PRICE));
    QCOMPARE(column(r, 0), (QStringList{"7", "12", "123", "123456", "12346"}));
    QCOMPARE(column(r, 1).at(2), QStringLiteral("Tea | Milk; hot"));
    QCOMPARE(r.rows.at(2).at(3).shown, QStringLiteral("1.25"));
    QCOMPARE(r.rows.at(3).at(3).sheetKind, ListingCell::Empty);  // no price
    QCOMPARE(r.rows.at(0).at(1).sheetKind, ListingCell::Text);    // a name of digits stays text
    QCOMPARE(r.rows.at(0).at(0).sheetKind, ListingCell::Text);
    QCOMPARE(r.rows.at(0).at(3).sheetKind, ListingCell::Number);

    // The date is passed in, so the footer check does not depend on the day the test runs. The
    // table's rowCount leaves the header out: five items give 5.
    const ReportDocument doc = ListingDocument(r, QDate(2026, 5, 2));
    QCOMPARE(doc.paragraphs().first().text, r.title);
    QCOMPARE(doc.tables().size(), 1);
    QCOMPARE(doc.table(0).rowCount(), 5);
    QCOMPARE(doc.table(0).rows.at(2).size(), 8);
    QCOMPARE(doc.table(0).rows.at(2).at(1), QStringLiteral("Tea | Milk; hot"));
    QCOMPARE(doc.footer().left, RegionalDate(QDate(2026, 5, 2), ReportDateFormat()));
}

// An item is selected when its stock is strictly below its safe stock: 4.999 against 5 and -1
// against 0 are in, 5 against 5 is out. A null stock counts as unknown, not as zero, and is left
// out.
void TstListingReports::outOfStockSelection()
{
    addPlu("1", "equal", 1, 5, 5);
    addPlu("2", "below", 1, 5, 4.999);
    addPlu("3", "negative", 1, 0, -1);
    addPlu("4", "no stock figure", 1, 5, QVariant());
    addPlu("5", "above", 1, 5, 6);
    const ListingReport r = OutOfStockReport();
    QCOMPARE(r.title, GetMessage(MSG_REPORT_OUT_OF_STOCK));
    QCOMPARE(r.columns.size(), 6);
    QCOMPARE(column(r, 1), (QStringList{"below", "negative"}));
    QCOMPARE(r.columns.at(0).sheetWidth, 5.0);
    QCOMPARE(r.columns.at(4).sheetWidth, 10.0);
    // The quantity keeps its three decimals here; rounding it to two would show 5.00 and hide why
    // the item is listed.
    QCOMPARE(r.rows.at(0).at(5).shown, QStringLiteral("4.999"));
}

// Fixes the sheet layout, counted from 0: title in row 0, a blank row 1 because this report has no
// range line, headers in row 2 and items from row 3. Two items therefore make 5 rows.
void TstListingReports::pluWorkbookMatchesTheDocument()
{
    addPlu("7", "0123", 3, 1, 2);
    addPlu("8", "=1+1", 2.5, 1, 2);
    const ListingReport r = PluListReport();
    QTemporaryDir dir;
    const QString path = dir.filePath("plu.xlsx");
    WriteListingWorkbook(r, path);
    const SheetData s = ReadFirstSheet(path);
    QCOMPARE(s.text(0, 0), r.title);
    QCOMPARE(s.text(1, 0), QString());
    QCOMPARE(s.text(2, 0), GetMessage(MSG_PLU_CODE));
    QCOMPARE(s.text(2, 7), GetMessage(111292));
    QCOMPARE(s.rowCount(), 5);
    QCOMPARE(s.cell(3, 0).kind, SheetCell::Text);
    QCOMPARE(s.text(3, 0), QStringLiteral("7"));
    QCOMPARE(s.cell(3, 1).kind, SheetCell::Text);
    QCOMPARE(s.text(3, 1), QStringLiteral("0123"));
    // A name that starts with an equals sign must be stored as text, or the sheet would show the
    // result of a formula.
    QCOMPARE(s.text(4, 1), QStringLiteral("=1+1"));
    QCOMPARE(s.cell(4, 3).kind, SheetCell::Number);
    QCOMPARE(s.cell(4, 3).number, 2.5);
    QCOMPARE(s.cell(4, 4).number, 1.5);
}

// With no items the workbook still holds the title, the blank row and the headers, which gives 3
// rows.
void TstListingReports::emptyPluWorkbook()
{
    const ListingReport r = OutOfStockReport();
    QVERIFY(r.rows.isEmpty());
    QTemporaryDir dir;
    WriteListingWorkbook(r, dir.filePath("e.xlsx"));
    const SheetData s = ReadFirstSheet(dir.filePath("e.xlsx"));
    QCOMPARE(s.rowCount(), 3);
    QCOMPARE(s.text(0, 0), GetMessage(MSG_REPORT_OUT_OF_STOCK));
    QCOMPARE(s.text(2, 5), GetMessage(111292));
    // The empty document still has its header row.
    const ReportDocument doc = ListingDocument(r);
    QCOMPARE(doc.table(0).rowCount(), 0);
    QCOMPARE(doc.table(0).columnCount(), 6);
}

// One line for each reason to be listed or left out. Bill 7 is inserted before bill 5, so the
// expected order has to come from the report: by bill, then by code. The net total is sales plus
// the negative refunds, 13.40 - 4.00 = 9.40, and the bill count takes bill 5 once although it has
// three lines.
void TstListingReports::departmentRecords()
{
    addLine(7, "2026-05-01 10:00:00", "9", 2, 0, 1, 3.3, 0, 10);
    addLine(5, "2026-05-01 09:00:00", "9", 2, 8, -1, -4);
    addLine(5, "2026-05-01 09:00:00", "10", 2, 0, 2, 10, 0, 10);
    addLine(5, "2026-05-01 09:00:00", "11", 2, 1, 1, 0);       // adds to no amount sum
    addLine(5, "2026-05-01 09:00:00", "12", 2, 14, 1, -2);     // bundle refund: not listed
    addLine(6, "2026-05-01 09:00:00", "13", 2, 0, 1, 5, 3);    // open table
    addLine(0, "2026-05-01 09:00:00", "14", 2, 0, 1, 5);       // no bill
    addLine(8, "2026-05-01 09:00:00", "15", 3, 0, 1, 5);       // other department
    addLine(9, "2026-05-01 09:00:00", "16", 2, 6, 1, 0.1);     // bundle sale: listed here
    const ListingReport r = DepartmentRecordsReport(kStart, kEnd, 2, "2");
    QCOMPARE(r.title, GetMessage(MSG_REPORT_DEPARTMENT_RECORDS).replace("%1", " 2 "));
    QCOMPARE(column(r, 0), (QStringList{"5", "5", "5", "7", "9"}));
    QCOMPARE(column(r, 2), (QStringList{"10", "11", "9", "9", "16"}));  // codes as text: 10 before 9
    QCOMPARE(column(r, 7), (QStringList{"10.00", "0.00", "-4.00", "3.30", "0.10"}));
    QCOMPARE(column(r, 8).at(0), QStringLiteral("0.91"));  // 10 * 10 / 110
    QCOMPARE(column(r, 1).at(0), RegionalDateTime(QDate(2026, 5, 1), QTime(9, 0), ReportDateFormat()));
    // The document shows the time in the regional format, while the workbook cell receives the
    // stored form.
    QCOMPARE(r.rows.at(0).at(1).sheetText, QStringLiteral("2026-05-01 09:00:00"));
    QCOMPARE(column(r, 6).at(2), QStringLiteral("-1"));
    // Bills 5, 7 and 9; sales 10 + 3.3 + 0.1; refunds -1 and -4; tax 0.909.. + 0.3
    QCOMPARE(totalsShown(r), (QStringList{"3", "13.40", "-1", "-4.00", "9.40", "1.21"}));
    QCOMPARE(r.totals.at(0).label, GetMessage(MSG_BILL_COUNT));
    QCOMPARE(r.totals.at(4).label, GetMessage(111184));
    // The range as the footer's date is written; kStart and kEnd are stored forms.
    const QString shownStart = RegionalDateTime(QDate(2026, 5, 1), QTime(0, 0), ReportDateFormat());
    const QString shownEnd = RegionalDateTime(QDate(2026, 5, 1), QTime(23, 59, 59), ReportDateFormat());
    // The two range lines differ only in the gap before the end label: one space in the document,
    // two in the workbook.
    QCOMPARE(r.rangeLine,
             GetMessage(MSG_START_TIME) + ": " + shownStart + " " + GetMessage(MSG_END_TIME) + ": " + shownEnd);
    QCOMPARE(r.sheetRangeLine,
             GetMessage(MSG_START_TIME) + ": " + shownStart + "  " + GetMessage(MSG_END_TIME) + ": " + shownEnd);

    const ReportDocument doc = ListingDocument(r);
    QCOMPARE(doc.paragraphs().at(2).text, r.rangeLine);
    QCOMPARE(doc.paragraphs().last().text, GetMessage(111290) + ": 1.21");
    // The 6 matches the six totals above; the last of them, the tax, closes the document.
    QCOMPARE(doc.paragraphs().size(), 4 + 1 + 6);
}

// Both ends of the range are included, and midnight of the next day is already outside.
void TstListingReports::recordsRangeEnds()
{
    addLine(1, "2026-05-01 00:00:00", "1", 2, 0, 1, 1);
    addLine(2, "2026-05-01 23:59:59", "1", 2, 0, 1, 1);
    addLine(3, "2026-05-02 00:00:00", "1", 2, 0, 1, 1);
    QCOMPARE(column(DepartmentRecordsReport(kStart, kEnd, 2, "2"), 0), (QStringList{"1", "2"}));
    // A start after the end selects nothing; the ends are not swapped.
    QVERIFY(DepartmentRecordsReport(kEnd, kStart, 2, "2").rows.isEmpty());
}

// This report has no bill count, hence five totals instead of six. The sale of 2 and the refund of
// -2 leave a net of 0.00.
void TstListingReports::pluRecordsMatchTheCodeExactly()
{
    addLine(1, "2026-05-01 10:00:00", "9", 2, 0, 1, 2);
    addLine(2, "2026-05-01 10:00:00", "9", 2, 6, 1, 2);   // bundle sale: not in the PLU report
    addLine(3, "2026-05-01 10:00:00", "9", 2, 9, -1, -2);
    addLine(4, "2026-05-01 10:00:00", "99", 2, 0, 1, 2);
    const ListingReport r = PluRecordsReport(kStart, kEnd, "9");
    QCOMPARE(r.title, GetMessage(MSG_REPORT_PLU_RECORDS));
    QCOMPARE(column(r, 0), (QStringList{"1", "3"}));
    QCOMPARE(r.totals.size(), 5);
    QCOMPARE(totalsShown(r), (QStringList{"2.00", "-1", "-2.00", "0.00", "0.00"}));
    // A blank before or after the code makes it a different code, so the report does not trim its
    // argument.
    QVERIFY(PluRecordsReport(kStart, kEnd, " 9").rows.isEmpty());
    QVERIFY(PluRecordsReport(kStart, kEnd, "9 ").rows.isEmpty());
}

// One line makes the row arithmetic easy to follow: title, range line and headers fill rows 0 to
// 2, the line is row 3 and the six totals are rows 4 to 9.
void TstListingReports::recordsWorkbookTotals()
{
    addLine(5, "2026-05-01 09:00:00", "00123", 2, 0, 1.5, 10.005, 0, 5);
    const ListingReport r = DepartmentRecordsReport(kStart, kEnd, 2, "2");
    QTemporaryDir dir;
    WriteListingWorkbook(r, dir.filePath("d.xlsx"));
    const SheetData s = ReadFirstSheet(dir.filePath("d.xlsx"));
    QCOMPARE(s.text(1, 0), r.sheetRangeLine);
    QCOMPARE(s.text(2, 8), GetMessage(111288));
    QCOMPARE(s.cell(3, 0).number, 5.0);
    QCOMPARE(s.cell(3, 1).kind, SheetCell::Text);
    QCOMPARE(s.text(3, 2), QStringLiteral("00123"));  // the code keeps its zeros
    QCOMPARE(s.cell(3, 6).number, 1.5);
    QCOMPARE(s.cell(3, 7).number, 10.005);            // the line's amount as stored
    // The tax contained in the price is 10.005 * 5 / 105 = 0.476, stored as 0.48.
    QCOMPARE(s.cell(3, 8).number, 0.48);              // its tax rounded once
    // Totals from row 5: label in G, value in H.
    QCOMPARE(s.text(4, 6), GetMessage(MSG_BILL_COUNT));
    QCOMPARE(s.cell(4, 7).number, 1.0);
    QCOMPARE(s.text(5, 6), GetMessage(111289));
    // The total is rounded to two decimals, although the line above it keeps 10.005.
    QCOMPARE(s.cell(5, 7).number, 10.01);
    QCOMPARE(s.text(9, 6), GetMessage(111290));
    QCOMPARE(s.rowCount(), 10);
}

void TstListingReports::recordRefunds_data()
{
    QTest::addColumn<bool>("byDepartment");
    QTest::addColumn<int>("operation");
    // Three refund operations over two reports give six rows.
    for (int op : {8, 9, 10}) {
        QTest::addRow("department, refund %d", op) << true << op;
        QTest::addRow("PLU, refund %d", op) << false << op;
    }
}

void TstListingReports::recordRefunds()
{
    // A refund line of every refund operation counts in the refund count,
    // the refund amount and the net total.
    QFETCH(bool, byDepartment);
    QFETCH(int, operation);
    addLine(1, "2026-05-01 10:00:00", "9", 2, 0, 2, 10);
    addLine(2, "2026-05-01 11:00:00", "9", 2, operation, -1, -4);
    const ListingReport r =
        byDepartment ? DepartmentRecordsReport(kStart, kEnd, 2, "2") : PluRecordsReport(kStart, kEnd, "9");
    QCOMPARE(r.rows.size(), 2);
    // Only the department report starts with the bill count. Taking it off leaves the same five
    // totals for both reports, so one expected list serves: 10.00 - 4.00 = 6.00 net.
    QStringList totals = totalsShown(r);
    if (byDepartment)
        QCOMPARE(totals.takeFirst(), QStringLiteral("2"));  // bills
    // Sales, refund count, refund amount, net, tax.
    QCOMPARE(totals, (QStringList{"10.00", "-1", "-4.00", "6.00", "0.00"}));
}

void TstListingReports::recordsReadTheRangeByTime()
{
    addLine(1, "2026-05-01 10:00:00", "9", 2, 0, 2, 10);
    int statements = 0;
    const QStringList whole = WholeJournalReads(
        [] {
            DepartmentRecordsReport(kStart, kEnd, 2, "2");
            PluRecordsReport(kStart, kEnd, "9");
        },
        &statements);
    // The count shows that both reports ran a statement while being watched. Without it, an empty
    // list could also mean that nothing was recorded.
    QCOMPARE(statements, 2);
    QVERIFY2(whole.isEmpty(), qPrintable(whole.join('\n')));
}

// A selection without lines still shows its totals, counts as 0 and amounts as 0.00. They follow
// the headers directly, so the sheet has 3 + 6 = 9 rows.
void TstListingReports::emptyRecordsTotals()
{
    const ListingReport r = DepartmentRecordsReport(kStart, kEnd, 0, "0");
    QVERIFY(r.rows.isEmpty());
    QCOMPARE(totalsShown(r), (QStringList{"0", "0.00", "0", "0.00", "0.00", "0.00"}));
    QTemporaryDir dir;
    WriteListingWorkbook(r, dir.filePath("d.xlsx"));
    const SheetData s = ReadFirstSheet(dir.filePath("d.xlsx"));
    QCOMPARE(s.text(3, 6), GetMessage(MSG_BILL_COUNT));
    QCOMPARE(s.rowCount(), 9);
}

void TstListingReports::departmentBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("depart");
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("number") << "12" << true << 12;
    QTest::newRow("empty") << "" << false << 0;
    // This does not fit a 32-bit int and must be refused, not cut down to some other department.
    // The next row is the largest value that does fit.
    QTest::newRow("too large") << "99999999999" << false << 0;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
}

void TstListingReports::departmentBox()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, depart);
    // No row expects -1, so a parser that accepts the text without writing the number fails. After
    // a refusal the value is not looked at.
    int d = -1;
    QCOMPARE(ParseDepartmentBox(text, &d), ok);
    if (ok)
        QCOMPARE(d, depart);
}

QTEST_MAIN(TstListingReports)
#include "tst_listingreports.moc"
