// The report figures without windows, over one shared journal: rows, totals,
// what the document and the workbook show, and the invariants between
// reports.

#include "JournalFixture.h"
#include "support/JournalPlans.h"
#include "support/TestEnv.h"

#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/DbUpgrade.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "platform/Spreadsheet.h"
#include "reports/JournalListings.h"
#include "reports/MemberListing.h"
#include "reports/ReportCommon.h"
#include "reports/SummaryReports.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// For a price that already includes tax at rate r, the tax part is price * r / (100 + r). At 10
// that is 10/110 = 1/11, so 11.00 contains 1.00 and the fixture's Cola line of 5.00 contains
// 0.4545.
constexpr double kTax = 1.0 / 11;  // the tax contained at a rate of 10 %

// Takes a listing through the real export and reader, so workbook tests see cell kinds and
// positions as a spreadsheet would. The file is deleted before returning, so the sheet has to hold
// its cells in memory. Row 0 of the sheet is the title, row 1 the range line, row 2 the column
// headers, and the listing's rows start at row 3.
SheetData readBack(const ListingReport& out)
{
    const QString path = ExportListingWorkbook(out, "report");
    SheetData sheet = ReadFirstSheet(path);
    QFile::remove(path);
    return sheet;
}

// Compares only what the reader of a report sees. The number or text kind of a cell is checked
// separately through readBack.
QStringList texts(const QVector<ListingCell>& cells)
{
    QStringList t;
    for (const ListingCell& c : cells)
        t << c.shown;
    return t;
}

// Swaps the two ends of FixtureRange, so no time can be both at or after the start and at or
// before the end. The reports still run on it, which tests empty results without emptying the
// journal.
ReportRange reversedRange()
{
    // The start after the end: nothing is selected.
    return {"2026-03-10 20:00:00", "2026-03-10 08:00:00"};
}

} // namespace

// Qt Test calls init and cleanup around every test function and again for every data row. Each one
// therefore starts from the plain fixture and may add or delete rows, as cashierSummaryWorkbook
// does when it empties the cashier table.
class TstReportLogic : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rangeTexts();
    void rangeLineIsRegional_data();
    void rangeLineIsRegional();
    void numberForms_data();
    void numberForms();
    void salesSummary();
    void salesSummaryWorkbook();
    void salesSummaryDocument();
    void refundRecords();
    void allRecords();
    void allRecordsWorkbook();
    void invariantsBetweenReports();
    void cashierSummary();
    void cashierSummaryWorkbook();
    void cashierNumbered100();
    void departmentReport();
    void departmentSummary();
    void pluSummary();
    void top25();
    void memberList_data();
    void memberList();
    void emptyRange_data();
    void emptyRange();
    void sheetNameFromAnyTitle();
    void olderFileGetsTheQueries();
    void reportsReadTheRangeByTime();

private:
    // Owns the environment of the running test. It is also the source of the log that
    // cashierSummary searches for payment way messages.
    std::unique_ptr<TestEnv> mEnv;
};

// The environment must exist before FillJournalFixture, which writes through the database
// connection. The expected figures below are all worked out from that one fixture, so a changed
// journal line there changes many tests here.
void TstReportLogic::init()
{
    mEnv = std::make_unique<TestEnv>();
    gLang = LANG_ENGLISH;
    FillJournalFixture();
}

void TstReportLogic::cleanup()
{
    mEnv.reset();
}

// Covers building, validating, printing and storing a range. The stored form has fixed width with
// the largest unit first, so comparing two such texts gives the same order as comparing the times.
void TstReportLogic::rangeTexts()
{
    const ReportRange r = MakeReportRange(QDate(2026, 3, 10), QTime(7, 5, 9), QDate(2026, 3, 11), QTime(23, 59, 59));
    QCOMPARE(r.start, QString("2026-03-10 07:05:09"));
    QCOMPARE(r.end, QString("2026-03-11 23:59:59"));
    QVERIFY(IsValidRange(r));
    // Validity is about each end being a real time, not about their order: a reversed range passes
    // and simply selects nothing. 30 February, an empty text and an invalid QDate all fail.
    QVERIFY(IsValidRange(reversedRange()));
    QVERIFY(!IsValidRange({"2026-02-30 00:00:00", r.end}));
    QVERIFY(!IsValidRange({"", r.end}));
    QVERIFY(!IsValidRange(MakeReportRange(QDate(), QTime(0, 0), QDate(2026, 1, 1), QTime(0, 0))));
    const QLocale format = ReportDateFormat();
    QCOMPARE(RangeLine(r, "  "), GetMessage(MSG_START_TIME) + ": "
                                     + RegionalDateTime(QDate(2026, 3, 10), QTime(7, 5, 9), format) + "  "
                                     + GetMessage(MSG_END_TIME) + ": "
                                     + RegionalDateTime(QDate(2026, 3, 11), QTime(23, 59, 59), format));
    WriteReportRange(r);
    // The second write must replace the first. A view that joins the journal with rpt_time would
    // otherwise count each journal line once per stored range.
    WriteReportRange(r);
    QCOMPARE(Sql("SELECT COUNT(*) FROM rpt_time").toInt(), 1);
    QCOMPARE(Sql("SELECT starttime || '|' || endtime FROM rpt_time").toString(), r.start + '|' + r.end);
}

// Each row pairs a system locale with an interface language. The 07:05:09 start shows whether the
// hour is padded, and the midnight column shows that 00:00:00 is not dropped.
void TstReportLogic::rangeLineIsRegional_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("midnight");
    // Under C the interface language's format, not the stored form.
    QTest::newRow("C, Chinese") << "C" << int(LANG_SIMPLIFIED) << "2026/3/10 07:05:09" << "2026/3/11 23:59:59"
                                << "2026/3/10 00:00:00";
    // POSIX is treated like C, so the language decides again. Traditional Chinese writes the hour
    // without a leading zero, which gives 7:05:09 and 0:00:00 where the simplified form has
    // 07:05:09 and 00:00:00.
    QTest::newRow("POSIX, Traditional") << "POSIX" << int(LANG_TRADITIONAL) << "2026/3/10 7:05:09"
                                        << "2026/3/11 23:59:59" << "2026/3/10 0:00:00";
    // With a real system locale the language no longer matters for the date: a Chinese interface
    // on en_GB still prints the day first.
    QTest::newRow("en_GB, Chinese") << "en_GB" << int(LANG_SIMPLIFIED) << "10/03/2026 07:05:09"
                                    << "11/03/2026 23:59:59" << "10/03/2026 00:00:00";
    QTest::newRow("de_DE, English") << "de_DE" << int(LANG_ENGLISH) << "10.03.2026 07:05:09"
                                    << "11.03.2026 23:59:59" << "10.03.2026 00:00:00";
}

// The range line is written in the regional format, as the footer's date;
// midnight keeps its time, and the range stays stored in its own form.
void TstReportLogic::rangeLineIsRegional()
{
    QFETCH(QString, system);
    QFETCH(int, lang);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, midnight);
    const ReportRange r = MakeReportRange(QDate(2026, 3, 10), QTime(7, 5, 9), QDate(2026, 3, 11), QTime(23, 59, 59));
    // Passing the locale explicitly makes the expected texts independent of the machine that runs
    // the test. Only the comparison without a format further down uses the machine's own setting,
    // and it compares two results with each other.
    const QLocale format = FormatLocale(QLocale(system), lang);
    QCOMPARE(RangeLine(r, "  ", format),
             GetMessage(MSG_START_TIME) + ": " + start + "  " + GetMessage(MSG_END_TIME) + ": " + end);
    QCOMPARE(RangeLine({"2026-03-10 00:00:00", r.end}, " ", format),
             GetMessage(MSG_START_TIME) + ": " + midnight + " " + GetMessage(MSG_END_TIME) + ": " + end);
    // Without a format: the one the footer's date is written in.
    QCOMPARE(RangeLine(r, "  "), RangeLine(r, "  ", ReportDateFormat()));
    WriteReportRange(r);
    QCOMPARE(Sql("SELECT starttime || '|' || endtime FROM rpt_time").toString(),
             QString("2026-03-10 07:05:09|2026-03-11 23:59:59"));
}

// The general form drops trailing zeros and keeps up to 15 significant digits, while the fixed
// form has two decimals at all times. The rows choose values where plain formatting of a double
// would give another text.
void TstReportLogic::numberForms_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("general");
    QTest::addColumn<QString>("fixed");
    QTest::newRow("whole") << 3.0 << "3" << "3.00";
    QTest::newRow("one decimal") << 12.5 << "12.5" << "12.50";
    QTest::newRow("negative") << -4.75 << "-4.75" << "-4.75";
    QTest::newRow("zero") << 0.0 << "0" << "0.00";
    // Negative zero compares equal to zero but would print with a minus sign, for example after a
    // sum or a product with a negative factor.
    QTest::newRow("negative zero") << -0.0 << "0" << "0.00";
    // The sum is 0.30000000000000004 as a double; 15 significant digits are few enough to hide the
    // tail and give 0.3.
    QTest::newRow("sum with a binary tail") << 0.1 + 0.2 << "0.3" << "0.30";
    QTest::newRow("large, no exponent") << 123456789012.5 << "123456789012.5" << "123456789012.50";
    // The nearest double to 1.005 lies slightly below it, so rounding the binary value directly
    // would give 1.00. The expected 1.01 needs rounding of the decimal value as it is shown.
    QTest::newRow("half away from zero") << 1.005 << "1.005" << "1.01";
    QTest::newRow("tax of 6.5 at 10 %") << 6.5 / 11 << "0.590909090909091" << "0.59";
}

void TstReportLogic::numberForms()
{
    QFETCH(double, value);
    QFETCH(QString, general);
    QFETCH(QString, fixed);
    QCOMPARE(GeneralNumber(value), general);
    QCOMPARE(Fixed2(value), fixed);
}

// Checks the summary's fields first and then the sixteen printed rows made from them, so a failure
// shows whether the query or the output is wrong.
void TstReportLogic::salesSummary()
{
    const SalesSummary s = SalesSummaryOf(FixtureRange());
    QCOMPARE(s.bills, 4);
    // Item, department and bundle sales add up to 37.5 (5 + 3 + 2.5 + 12 + 4 + 3 + 1 + 5 + 2). The
    // four money lines of bill 12 add -1.5 + 2 + 1 - 0.5 = 1, which gives 38.5.
    QCOMPARE(s.sales, 38.5);
    QCOMPARE(s.refundCount, 2.5);  // bundle refunds are not counted
    QCOMPARE(s.refund, -16.0);     // as stored: not subtracted
    // Refunds are stored as negative prices, so the net is a plain addition: 38.5 + (-16) = 22.5.
    // Subtracting the refund would give 54.5.
    QCOMPARE(s.net(), 22.5);
    QCOMPARE(s.line[0], -1.5);
    QCOMPARE(s.line[1], 2.0);
    QCOMPARE(s.line[2], 1.0);
    QCOMPARE(s.line[3], -0.5);
    // Operations 32 to 35 fill the first four ways. The first is 8 from bill 11 plus -16 from the
    // refund bill 13, hence -8; the last two ways have no line in the fixture.
    const double ways[] = {-8, 10, 9.5, 11, 0, 0};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(s.payWay[i], ways[i]);
    // Taxed sales are 5 + 2.5 + 12 + 3 = 22.5 and taxed refunds -16, so the tax is that contained
    // in 6.5. Elevenths have no exact binary form and their sum depends on the order of adding, so
    // a small tolerance is used.
    QVERIFY(qAbs(s.tax - 6.5 * kTax) < 1e-12);
    // Computing the summary also leaves its range in rpt_time, where stored queries can read it.
    QCOMPARE(Sql("SELECT starttime FROM rpt_time").toString(), FixtureRange().start);

    const ListingReport out = SalesSummaryOutput(s, FixtureRange());
    QCOMPARE(out.rows.size(), 16);
    QStringList figures;
    // Column 0 is the label and column 1 the figure. The order is bills, sales, refund count,
    // refund, net, the four money lines, six payment ways and the tax.
    for (const auto& row : out.rows)
        figures << row[1].shown;
    QCOMPARE(figures, QStringList({"4", "38.5", "2.5", "-16", "22.5", "-1.5", "2", "1", "-0.5", "-8", "10", "9.5",
                                   "11", "0", "0", "0.59"}));
    QCOMPARE(out.rows[0][0].shown, GetMessage(MSG_BILL_COUNT));
    QCOMPARE(out.rows[15][0].shown, GetMessage(111279));
    QVERIFY(out.rangeLine.contains(RegionalStoredTime(FixtureRange().start, ReportDateFormat()) + "  "
                                   + GetMessage(MSG_END_TIME)));
}

void TstReportLogic::salesSummaryDocument()
{
    // The title and its blank line, the range line, then the sixteen rows:
    // no blank line around the table, no header row, no second table.
    const ReportDocument doc =
        SalesSummaryDocument(SalesSummaryOutput(SalesSummaryOf(FixtureRange()), FixtureRange()));
    // Three paragraphs and one table make the four blocks, so any extra blank line or second table
    // changes this count.
    QCOMPARE(doc.blocks().size(), 4);
    QCOMPARE(doc.paragraphs().size(), 3);
    QCOMPARE(doc.paragraphs()[0].text, GetMessage(MSG_REPORT_SALES_SUMMARY));
    QVERIFY(doc.paragraphs()[1].text.isEmpty());
    QCOMPARE(doc.paragraphs()[2].text, RangeLine(FixtureRange(), "  "));
    QVERIFY(doc.blocks()[3].kind == ReportDocument::BlockKind::Table);
    QCOMPARE(doc.tables().size(), 1);
    QVERIFY(!doc.table(0).showHeader);
    QCOMPARE(doc.table(0).rowCount(), 16);
    QCOMPARE(doc.table(0).rows[0], QStringList({GetMessage(MSG_BILL_COUNT), "4"}));
    QVERIFY(doc.footer().isEmpty());
}

// Figure number i of the listing stands in sheet row 3 + i. The net, figure 4, is therefore in row
// 7 and the tax, figure 15, in row 18.
void TstReportLogic::salesSummaryWorkbook()
{
    const SheetData sheet = readBack(SalesSummaryOutput(SalesSummaryOf(FixtureRange()), FixtureRange()));
    QCOMPARE(sheet.text(0, 0), GetMessage(MSG_REPORT_SALES_SUMMARY));
    QCOMPARE(sheet.text(1, 0), RangeLine(FixtureRange(), "  "));
    QVERIFY(sheet.cell(2, 0).isEmpty());  // no header row
    QCOMPARE(sheet.text(3, 0), GetMessage(MSG_BILL_COUNT));
    QCOMPARE(sheet.cell(3, 1).kind, SheetCell::Number);
    QCOMPARE(sheet.cell(3, 1).number, 4.0);
    QCOMPARE(sheet.cell(4, 1).number, 38.5);
    QCOMPARE(sheet.cell(7, 1).number, 22.5);
    QCOMPARE(sheet.cell(14, 1).number, 9.5);
    QCOMPARE(sheet.cell(15, 1).number, 11.0);
    QCOMPARE(sheet.text(18, 0), GetMessage(111279));
    // The tax is written as its rounded text, while the other figures checked here stay numbers
    // that a spreadsheet can add up.
    QCOMPARE(sheet.cell(18, 1).kind, SheetCell::Text);
    QCOMPARE(sheet.text(18, 1), QString("0.59"));
    QCOMPARE(sheet.rowCount(), 19);
}

// The three refund lines of bill 13 are one of each kind: operation 8, 9 and 14. The payment line
// of -16 in the same bill is not a refund line and must not double the amount.
void TstReportLogic::refundRecords()
{
    const RefundReport r = RefundRecords(FixtureRange());
    QCOMPARE(r.lines.size(), 3);
    QCOMPARE(r.amount, -16.0);
    QCOMPARE(r.quantity, 2.5);
    QVERIFY(qAbs(r.tax + 16 * kTax) < 1e-12);
    const ListingReport out = RefundRecordsOutput(r, FixtureRange());
    // The first two cells, bill and time, are skipped by mid(2). The tax comes from the line's own
    // price: -2.50 / 11 = -0.227, shown as -0.23.
    QCOMPARE(texts(out.rows[0]).mid(2), QStringList({"101", "Cola", "1", "Drinks", "1", "-2.50", "-0.23"}));
    QCOMPARE(texts(out.rows[1]).mid(2), QStringList({"103", "Tea", "1", "Drinks", "1.5", "-1.50", "-0.14"}));
    // A bundle refund: the bundle's name, quantity 0.
    QCOMPARE(texts(out.rows[2]).mid(2), QStringList({"900", "Lunch set", "0", "", "0", "-12.00", "-1.09"}));
    QCOMPARE(out.rows[2][0].shown, QString("13"));
    QCOMPARE(out.totals.size(), 3);
    QCOMPARE(out.totals[0].value.shown, QString("-16.00"));
    QCOMPARE(out.totals[1].value.shown, QString("2.5"));
    // The total is rounded once, from the exact sum: -16 / 11 = -1.4545 gives -1.45. Adding the
    // rounded lines -0.23, -0.14 and -1.09 would give -1.46.
    QCOMPARE(out.totals[2].value.shown, QString("-1.45"));

    const SheetData sheet = readBack(out);
    QCOMPARE(sheet.text(0, 0), GetMessage(MSG_REPORT_REFUND_RECORDS));
    // The nine headers are consecutive messages, so a column's place and its message number have
    // to move together.
    for (int c = 0; c < 9; ++c)
        QCOMPARE(sheet.text(2, c), GetMessage(111280 + c));
    QCOMPARE(sheet.cell(3, 0).number, 13.0);
    QCOMPARE(sheet.cell(5, 2).kind, SheetCell::Text);
    QCOMPARE(sheet.text(5, 3), QString("Lunch set"));
    QCOMPARE(sheet.cell(5, 7).number, -12.0);  // the amount unformatted
    QCOMPARE(sheet.text(5, 8), QString("-1.09"));
    // Three lines fill sheet rows 3 to 5, so the totals follow directly in rows 6 to 8, with the
    // label in column 6 and the value in column 7.
    QCOMPARE(sheet.text(6, 6), GetMessage(111289));
    QCOMPARE(sheet.cell(6, 7).number, -16.0);
    QCOMPARE(sheet.cell(7, 7).number, 2.5);
    QCOMPARE(sheet.text(8, 6), GetMessage(111290));
    QCOMPARE(sheet.cell(8, 7).kind, SheetCell::Text);
    QCOMPARE(sheet.text(8, 7), QString("-1.45"));
}

void TstReportLogic::allRecords()
{
    const AllRecordsReport r = AllRecords(FixtureRange());
    // Two lines come from bill 11, seven from bill 12, three from bill 13 and four from bill 14.
    // Payment lines, operations 32 to 35, are left out of the listing.
    QCOMPARE(r.lines.size(), 16);
    QCOMPARE(r.bills, 4);
    QCOMPARE(r.sales, 38.5);
    QCOMPARE(r.refundQuantity, 2.5);
    QCOMPARE(r.refund, -16.0);
    QCOMPARE(r.discount, -1.5);
    QCOMPARE(r.serviceCharge, 2.0);
    QCOMPARE(r.line18, 1.0);
    QCOMPARE(r.line19, -0.5);
    QVERIFY(qAbs(r.tax - 6.5 * kTax) < 1e-12);

    // Ordered by bill, code, operation; each kind of line named its own way.
    QStringList names;
    for (const RecordLine& l : r.lines)
        names << QString("%1:%2").arg(l.bill).arg(l.name);
    const QString depart = GetMessage(MSG_MENU_DEPARTMENTS);
    // In bill 12 the empty codes of the money lines sort before the two blanks of the department
    // line, and those before 101 and 900. A sold bundle takes its name from the bundle table, a
    // refunded one keeps LUNCH from the journal. Department 5 is not in the table and shows the
    // menu word with its number, and the unknown bundle 901 has no name.
    QCOMPARE(names, QStringList({"11:Cola", "11:Bread", "12:" + GetMessage(MSG_DISCOUNT),
                                 "12:" + GetMessage(MSG_SERVICE_CHARGE), "12:" + GetMessage(MSG_MONEY_LINE_18),
                                 "12:" + GetMessage(MSG_MONEY_LINE_19), "12:Food dept", "12:Cola", "12:Lunch set",
                                 "13:Cola", "13:Tea", "13:LUNCH", "14:" + depart + "5", "14:Green tea", "14:Ghost",
                                 "14:"}));

    const ListingReport out = AllRecordsOutput(r, FixtureRange());
    QCOMPARE(out.totals.size(), 10);
    QStringList lines;
    for (const ListingTotal& t : out.totals)
        lines << t.label + ": " + t.value.shown;
    QCOMPARE(lines, QStringList({GetMessage(MSG_BILL_COUNT) + ": 4", GetMessage(111289) + ": 38.50",
                                 GetMessage(MSG_REFUND_COUNT) + ": 2.5", GetMessage(MSG_REFUND_AMOUNT) + ": -16.00",
                                 GetMessage(111184) + ": 22.50", GetMessage(MSG_DISCOUNT) + ": -1.50",
                                 GetMessage(MSG_SERVICE_CHARGE) + ": 2.00", GetMessage(MSG_FUNCTION_156) + ": 1.00",
                                 GetMessage(MSG_FUNCTION_155) + ": -0.50", GetMessage(111290) + ": 0.59"}));
    // The code stays the two blanks as stored. The line's name comes from the department table,
    // while the department column keeps the name recorded in the journal, so Food dept and Food
    // stand side by side.
    QCOMPARE(texts(out.rows[6]).mid(2, 5), QStringList({"  ", "Food dept", "2", "Food", "1"}));
}

void TstReportLogic::allRecordsWorkbook()
{
    const SheetData sheet = readBack(AllRecordsOutput(AllRecords(FixtureRange()), FixtureRange()));
    QCOMPARE(sheet.text(0, 0), GetMessage(MSG_REPORT_ALL_RECORDS));
    QCOMPARE(sheet.text(1, 0), RangeLine(FixtureRange(), "  "));
    QCOMPARE(sheet.cell(3, 0).number, 11.0);
    QCOMPARE(sheet.cell(3, 4).kind, SheetCell::Number);
    QCOMPARE(sheet.cell(3, 6).number, 2.0);
    QCOMPARE(sheet.cell(3, 7).number, 5.0);
    QCOMPARE(sheet.text(3, 8), QString("0.45"));
    // Three heading rows and the sixteen lines come first, so the ten totals take rows 19 to 28.
    const int totals = 3 + 16;
    QCOMPARE(sheet.text(totals, 6), GetMessage(MSG_BILL_COUNT));
    QCOMPARE(sheet.cell(totals, 7).number, 4.0);
    QCOMPARE(sheet.cell(totals + 1, 7).number, 38.5);
    QCOMPARE(sheet.text(totals + 3, 7), QString("-16.00"));
    // The workbook names the money lines as the rows do.
    QCOMPARE(sheet.text(totals + 7, 6), GetMessage(MSG_MONEY_LINE_18));
    QCOMPARE(sheet.text(totals + 8, 6), GetMessage(MSG_MONEY_LINE_19));
    QCOMPARE(sheet.text(totals + 9, 7), QString("0.59"));
    QCOMPARE(sheet.rowCount(), totals + 10);
}

// Compares reports with each other instead of with fixed numbers, so these checks still mean
// something when the fixture changes.
void TstReportLogic::invariantsBetweenReports()
{
    const ReportRange range = FixtureRange();
    const SalesSummary s = SalesSummaryOf(range);
    const AllRecordsReport all = AllRecords(range);
    const RefundReport refunds = RefundRecords(range);
    QCOMPARE(s.sales, all.sales);
    QCOMPARE(s.refund, all.refund);
    QCOMPARE(s.refund, refunds.amount);
    QCOMPARE(s.refundCount, refunds.quantity);
    QCOMPARE(s.bills, qint64(all.bills));

    const DepartReport departs = DepartmentReport(range);
    const DepartSummary departSummary = DepartmentSummary(range);
    // Both department reports leave the money lines out, so they agree with each other at 37.5 but
    // not with the summary's sales of 38.5. Only the refunds can be compared with the summary.
    QCOMPARE(departs.amount, departSummary.sales);
    QCOMPARE(departSummary.refund, s.refund);

    const PluSummary plus = PluSummaryOf(range);
    double sum = 0;
    for (const SummaryRow& p : plus.rows)
        sum += p.grossProfit;
    QCOMPARE(plus.grossProfit, sum);

    // Every cashier's sales and refunds add up to the summary's.
    const CashierReport cashiers = CashierReportOf(range);
    // This holds while each cashier code has one row. With a stored cashier 100 the same figures
    // appear in two rows, as cashierNumbered100 shows, and the sum would count them twice.
    double sales = 0, refund = 0;
    for (const CashierSummary& c : cashiers.rows) {
        sales += c.salesAmount;
        refund += c.refundAmount;
    }
    QCOMPARE(sales, s.sales);
    QCOMPARE(refund, s.refund);
}

// The names of ways 3 to 6 are trimmed, and a blank or NULL name falls back to PayWay and the
// number. The cashier without sales and the manager's row of code 100 are listed too.
void TstReportLogic::cashierSummary()
{
    const CashierReport r = CashierReportOf(FixtureRange());
    QCOMPARE(r.payWayNames, QStringList({"Euro", "PayWay4", "Yen", "PayWay6"}));
    QCOMPARE(r.rows.size(), 4);
    QCOMPARE(r.names, QStringList({"Ann", "Bob", "Cid", GetMessage(111631)}));
    const CashierSummary& ann = r.rows[0];
    QCOMPARE(ann.cashier, 1);
    // Ann has bills 11, 12 and 14; bill 13 belongs to Bob. A bill counts once however many lines
    // it has.
    QCOMPARE(ann.bills, 3);
    QCOMPARE(ann.salesAmount, 38.5);
    QCOMPARE(ann.refundAmount, 0.0);
    QCOMPARE(ann.total, 38.5);
    QCOMPARE(ann.line[0], -1.5);
    QCOMPARE(ann.payWay[2], 9.5);
    // A cashier who only refunded shows the refunds; 2.5 rounds to 2.
    const CashierSummary& bob = r.rows[1];
    QCOMPARE(bob.bills, 1);
    QCOMPARE(bob.salesAmount, 0.0);
    QCOMPARE(bob.refundAmount, -16.0);
    QCOMPARE(bob.refundCount, 2);
    QCOMPARE(bob.total, -16.0);
    QCOMPARE(bob.payWay[0], -16.0);
    for (int i : {2, 3}) {
        QCOMPARE(r.rows[i].bills, 0);
        QCOMPARE(r.rows[i].total, 0.0);
    }
    QCOMPARE(r.rows[3].cashier, 100);

    // Ways 3 to 6 converted; a way without a usable rate gives 0 and a log entry.
    const ListingReport out = CashierReportOutput(r, FixtureRange());
    QCOMPARE(out.columns.size(), 17);
    QCOMPARE(out.columns[13].header, QString("Euro"));
    // Way 3 is converted by native over foreign currency: 9.5 * 7 / 1 = 66.5. Way 4 took 11 but
    // has a foreign value of 0, so it shows 0 instead of being divided. Ways 1 and 2, in columns
    // 11 and 12, are shown as stored.
    QCOMPARE(texts(out.rows[0]), QStringList({"1", "Ann", "3", "38.5", "0", "0", "38.5", "-1.5", "2", "1", "-0.5", "8",
                                              "10", "66.5", "0", "0", "0"}));
    QCOMPARE(texts(out.rows[1]).mid(0, 7), QStringList({"2", "Bob", "1", "0", "2", "-16", "-16"}));
    const QString log = mEnv->log();
    QVERIFY(log.contains("Payment way 4"));
    QVERIFY(log.contains("Payment way 6"));
    QVERIFY(!log.contains("Payment way 3"));
    // A usable rate must not be logged even when nothing was paid that way: way 5 has the rate 1 /
    // 2 and no payment.
    QVERIFY(!log.contains("Payment way 5"));

    // One cashier alone, as the per-cashier function gives it.
    const CashierSummary one = GetCashierSummary(FixtureRange(), 2);
    QCOMPARE(one.refundAmount, -16.0);
    QCOMPARE(one.bills, 1);
}

void TstReportLogic::cashierNumbered100()
{
    // Code 100 is the manager's: a cashier stored with that number keeps
    // its row among the cashiers, named as the manager like the row of code
    // 100 that still follows them, and both show code 100's figures.
    db::Exec("INSERT INTO cashier (id, name) VALUES (100, 'Dan')");
    // Bill 18 lies inside the range and is the only one of code 100, so its 7.5 and one bill can
    // be told from all other cashiers' figures.
    AddJournalLine(18, "2026-03-10 09:00:00", "101", "Cola", 2.5, 7.5, 3, 0, 1, "Drinks", 10, 100);
    const CashierReport r = CashierReportOf(FixtureRange());
    QCOMPARE(r.names, QStringList({"Ann", "Bob", "Cid", GetMessage(111631), GetMessage(111631)}));
    QCOMPARE(r.rows.size(), 5);
    for (int i : {3, 4}) {
        QCOMPARE(r.rows[i].cashier, 100);
        QCOMPARE(r.rows[i].bills, 1);
        QCOMPARE(r.rows[i].salesAmount, 7.5);
    }
    const ListingReport out = CashierReportOutput(r, FixtureRange());
    QCOMPARE(out.rows.size(), 5);
    QCOMPARE(texts(out.rows[3]).mid(0, 4), QStringList({"100", GetMessage(111631), "1", "7.5"}));
    QCOMPARE(texts(out.rows[4]).mid(0, 4), QStringList({"100", GetMessage(111631), "1", "7.5"}));
}

// Without cashiers the journal still holds lines of cashiers 1 and 2, yet they get no row: the
// report goes by the cashier table and adds code 100.
void TstReportLogic::cashierSummaryWorkbook()
{
    db::Exec("DELETE FROM cashier");
    const SheetData sheet = readBack(CashierReportOutput(CashierReportOf(FixtureRange()), FixtureRange()));
    QCOMPARE(sheet.text(0, 0), GetMessage(MSG_REPORT_CASHIER_SUMMARY));
    QCOMPARE(sheet.text(2, 13), QString("Euro"));
    QCOMPARE(sheet.text(2, 14), QString("PayWay4"));
    // An empty cashier table leaves the row of code 100 alone.
    QCOMPARE(sheet.rowCount(), 4);
    QCOMPARE(sheet.cell(3, 0).number, 100.0);
    QCOMPARE(sheet.text(3, 1), GetMessage(111631));
    QCOMPARE(sheet.cell(3, 6).number, 0.0);
}

// Lines are grouped by department number and recorded name together, so department 1 has two rows,
// Beverages and Drinks. Refunds and money lines are not part of it.
void TstReportLogic::departmentReport()
{
    const DepartReport r = DepartmentReport(FixtureRange());
    QCOMPARE(r.rows.size(), 5);
    QCOMPARE(r.quantity, 12.0);
    QCOMPARE(r.amount, 37.5);
    const ListingReport out = DepartmentReportOutput(r, FixtureRange());
    // One unit price shows only where every line sold at it.
    QCOMPARE(texts(out.rows[0]), QStringList({"0", "", "", "2", "17"}));
    QCOMPARE(texts(out.rows[1]), QStringList({"1", "Beverages", "1", "3", "3"}));
    QCOMPARE(texts(out.rows[2]), QStringList({"1", "Drinks", "2.5", "3", "7.5"}));
    QCOMPARE(texts(out.rows[3]), QStringList({"2", "Food", "", "3", "8"}));
    QCOMPARE(texts(out.rows[4]), QStringList({"5", "", "2", "1", "2"}));
    QCOMPARE(out.totals[0].value.shown, QString("12.00"));
    QCOMPARE(out.totals[1].value.shown, QString("37.50"));

    const SheetData sheet = readBack(out);
    QCOMPARE(sheet.text(0, 0), GetMessage(MSG_REPORT_DEPARTMENT));
    QCOMPARE(sheet.cell(4, 0).number, 1.0);
    QCOMPARE(sheet.cell(4, 2).kind, SheetCell::Text);
    QCOMPARE(sheet.cell(5, 4).number, 7.5);
    QCOMPARE(sheet.text(8, 3), GetMessage(111395));
    QCOMPARE(sheet.cell(8, 4).number, 12.0);
    QCOMPARE(sheet.cell(9, 4).number, 37.5);
}

// Groups by number alone, unlike the department report, and shows refunds in their own columns
// beside the sales.
void TstReportLogic::departmentSummary()
{
    const DepartSummary r = DepartmentSummary(FixtureRange());
    QCOMPARE(r.rows.size(), 4);
    QCOMPARE(r.sales, 37.5);
    QCOMPARE(r.refund, -16.0);
    const ListingReport out = DepartmentSummaryOutput(r, FixtureRange());
    QCOMPARE(texts(out.rows[0]), QStringList({"0", GetMessage(111629), "17", "2", "-12", "1", "1.09"}));
    // One row a department, named by its first group; refunds add no tax.
    QCOMPARE(texts(out.rows[1]), QStringList({"1", "Beverages", "10.5", "6", "-4", "2.5", "0.95"}));
    QCOMPARE(texts(out.rows[2]), QStringList({"2", "Food", "8", "3", "0", "0", "0.00"}));
    QCOMPARE(texts(out.rows[3]), QStringList({"5", "", "2", "1", "0", "0", "0.00"}));

    const SheetData sheet = readBack(out);
    QCOMPARE(sheet.cell(3, 0).kind, SheetCell::Text);
    QCOMPARE(sheet.text(3, 0), QString("0"));
    QCOMPARE(sheet.cell(4, 6).kind, SheetCell::Number);
    QCOMPARE(sheet.text(7, 5), GetMessage(111181));
    QCOMPARE(sheet.text(7, 6), QString("37.50"));
    QCOMPARE(sheet.text(8, 6), QString("-16.00"));
}

// Gross profit is sales plus refunds, less the net quantity at the item's average price. For 101
// that is 7.5 - 2.5 - (3 - 1) * 1.0 = 3, and for 103 it is 3 - 1.5 - (3 - 1.5) * 0.5 = 0.75.
void TstReportLogic::pluSummary()
{
    const PluSummary r = PluSummaryOf(FixtureRange());
    QCOMPARE(r.rows.size(), 3);  // the code the item table lacks and bundles stay out
    QCOMPARE(r.grossProfit, 4.75);
    const ListingReport out = PluSummaryOutput(r, FixtureRange());
    QCOMPARE(texts(out.rows[0]), QStringList({"101", "Cola", "7.5", "3", "-2.5", "1", "0.68", "3"}));
    QCOMPARE(texts(out.rows[1]), QStringList({"102", "Bread", "3", "1", "0", "0", "0.00", "1"}));
    // The name is the one on the sale line in the journal; the item table calls 103 Tea.
    QCOMPARE(texts(out.rows[2]), QStringList({"103", "Green tea", "3", "3", "-1.5", "1.5", "0.27", "0.75"}));
    QCOMPARE(out.totals[0].value.shown, QString("4.75"));

    const SheetData sheet = readBack(out);
    QCOMPARE(sheet.text(5, 1), QString("Green tea"));
    QCOMPARE(sheet.cell(5, 7).number, 0.75);
    QCOMPARE(sheet.text(6, 0), GetMessage(111571));
    QCOMPARE(sheet.cell(6, 1).number, 4.75);
}

// Ranks items by quantity sold, not reduced by refunds: 101 and 103 sold 3 each and 102 sold 1.
// The rows are also kept in rpt_top25plu, so both the result and the table are checked.
void TstReportLogic::top25()
{
    const QVector<SummaryRow> rows = BuildTop25(FixtureRange());
    QCOMPARE(rows.size(), 3);
    QStringList codes;
    for (const SummaryRow& r : rows)
        codes << r.code;
    QCOMPARE(codes, QStringList({"101", "103", "102"}));
    QCOMPARE(rows[0].salesAmount, 7.5);
    QCOMPARE(rows[0].refundQuantity, 1.0);
    QCOMPARE(rows[0].grossProfit, 3.0);
    QCOMPARE(rows[1].name, QString("Green tea"));
    QCOMPARE(rows[1].grossProfit, 0.75);
    QCOMPARE(Sql("SELECT COUNT(*) FROM rpt_top25plu").toInt(), 3);

    // A second build replaces the rows.
    BuildTop25(reversedRange());
    QCOMPARE(Sql("SELECT COUNT(*) FROM rpt_top25plu").toInt(), 0);

    // Only 25 items, the largest quantities, even when more sold.
    {
        db::Transaction tx;
        // The thirty extra items sell 0 to 29 pieces. With the fixture's three items, which sell
        // at most 3, the best 25 run from code 2029 with 29 down to code 2005 with 5.
        for (int i = 0; i < 30; ++i) {
            const QString code = QString::number(2000 + i);
            db::Exec("INSERT INTO plu (id, name, AveragePrice) VALUES (?, ?, 0)", {code, "Item " + code});
            AddJournalLine(20, "2026-03-10 10:00:00", code, "Item " + code, 1, i, i, 0, 1, "Drinks", 0, 1);
        }
        // Without the commit the added items and lines would not stay for the build that follows.
        tx.commit();
    }
    const QVector<SummaryRow> top = BuildTop25(FixtureRange());
    QCOMPARE(top.size(), 25);
    QCOMPARE(top.first().code, QString("2029"));
    QCOMPARE(top.last().salesQuantity, 5.0);
    const SheetData sheet = readBack(Top25Output(top, FixtureRange()));
    QCOMPARE(sheet.text(3, 0), QString("2029"));
    QCOMPARE(sheet.cell(3, 3).number, 29.0);
    QCOMPARE(sheet.rowCount(), 28);
}

// The score filter is strict: Ann has exactly 100 and is left out, Bob has 100.5 and stays. Text
// that is no number counts as 0, which all three members exceed, while 400 nines are more than any
// score and select nobody.
void TstReportLogic::memberList_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("all members") << true << "100" << QStringList({"0005", "0012", "0100"});
    QTest::newRow("above 100, not at it") << false << "100" << QStringList({"0005"});
    QTest::newRow("an empty box is 0") << false << "" << QStringList({"0005", "0012", "0100"});
    QTest::newRow("a number out of any range") << false << QString(400, '9') << QStringList();
    QTest::newRow("no number at all") << false << "abc" << QStringList({"0005", "0012", "0100"});
}

void TstReportLogic::memberList()
{
    QFETCH(bool, all);
    QFETCH(QString, score);
    QFETCH(QStringList, ids);
    const MemberFilter filter{all, score};
    const QVector<MemberRow> rows = MemberList(filter);
    QStringList got;
    for (const MemberRow& m : rows)
        got << m.id;
    QCOMPARE(got, ids);
    const QString line = MemberFilterLine(filter);
    // The line repeats the score as typed, even when it was read as 0, so the printed filter
    // matches what stood in the box.
    QCOMPARE(line, GetMessage(111296) + ":   " + (all ? GetMessage(111294) : GetMessage(111295) + "  " + score));

    const ListingReport out = MemberListOutput(rows, filter);
    QVERIFY(out.sheetRangeLeft);
    const SheetData sheet = readBack(out);
    QCOMPARE(sheet.text(1, 0), line);
    for (int i = 0; i < rows.size(); ++i) {
        // Codes and telephone numbers stay as stored.
        QCOMPARE(sheet.cell(3 + i, 0).kind, SheetCell::Text);
        QCOMPARE(sheet.text(3 + i, 0), rows[i].id);
        QCOMPARE(sheet.text(3 + i, 4), rows[i].tel);
    }
    if (all) {
        QCOMPARE(texts(out.rows[0]), QStringList({"0005", "Bob", "100.5", "", "00861234567890123"}));
        QCOMPARE(sheet.text(3, 4), QString("00861234567890123"));
        QVERIFY(sheet.cell(3, 3).isEmpty());
    }
}

void TstReportLogic::emptyRange_data()
{
    QTest::addColumn<int>("report");
    // The count must match the cases of the switch in emptyRange. The member list is not among
    // them because it takes no range.
    for (int i = 0; i < 8; ++i)
        QTest::newRow(qPrintable(QString("report %1").arg(i))) << i;
}

void TstReportLogic::emptyRange()
{
    QFETCH(int, report);
    const ReportRange range = reversedRange();
    ListingReport out;
    switch (report) {
    case 0: out = RefundRecordsOutput(RefundRecords(range), range); break;
    case 1: out = AllRecordsOutput(AllRecords(range), range); break;
    case 2: out = SalesSummaryOutput(SalesSummaryOf(range), range); break;
    case 3: out = CashierReportOutput(CashierReportOf(range), range); break;
    case 4: out = DepartmentReportOutput(DepartmentReport(range), range); break;
    case 5: out = DepartmentSummaryOutput(DepartmentSummary(range), range); break;
    case 6: out = PluSummaryOutput(PluSummaryOf(range), range); break;
    case 7: out = Top25Output(BuildTop25(range), range); break;
    }
    // Summaries of fixed rows keep them; the others list nothing and total 0.
    if (report == 2) {
        QCOMPARE(out.rows.size(), 16);
        QCOMPARE(out.rows[1][1].shown, QString("0"));
        QCOMPARE(out.rows[15][1].shown, QString("0.00"));
    } else if (report == 3) {
        QCOMPARE(out.rows.size(), 4);
        // Of the 17 columns the number and the name are skipped, which leaves 15. The cashier rows
        // come from the cashier table, so they stay without any journal line.
        QCOMPARE(texts(out.rows[1]).mid(2), QStringList(15, "0"));
    } else {
        QVERIFY(out.rows.isEmpty());
        for (const ListingTotal& t : out.totals)
            QVERIFY2(t.value.shown == "0" || t.value.shown == "0.00", qPrintable(t.value.shown));
    }
    const SheetData sheet = readBack(out);
    // Title, range line and header row are there even when nothing was sold, so an empty listing
    // still gives three rows plus its totals.
    QCOMPARE(sheet.rowCount(), 3 + out.rows.size() + out.totals.size());
}

void TstReportLogic::sheetNameFromAnyTitle()
{
    // A title a spreadsheet program would refuse as a sheet name.
    db::Exec("UPDATE msglist SET English = ? WHERE msgid = ?",
             {"Sales/summary: [today]? 'all' of it, and a very long tail", MSG_REPORT_SALES_SUMMARY});
    // The title holds a slash, a colon, brackets, a question mark and apostrophes and is longer
    // than the 31 characters Excel allows for a sheet name. The name has to be adapted for that,
    // but the title cell keeps the full text.
    const ListingReport out = SalesSummaryOutput(SalesSummaryOf(FixtureRange()), FixtureRange());
    const SheetData sheet = readBack(out);
    QCOMPARE(sheet.text(0, 0), out.title);
}

void TstReportLogic::olderFileGetsTheQueries()
{
    // A file of version 2 with the stored queries it shipped with: the
    // cashier sums only over sales, no report indexes.
    const QString path = mEnv->copyDatabase("old.db");
    {
        // The inner block ends the life of the query and the database handle before removeDatabase
        // is called; Qt warns and leaves the connection's queries unusable when one is still in
        // use.
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "old");
        old.setDatabaseName(path);
        QVERIFY(old.open());
        QSqlQuery q(old);
        for (const char* sql :
             {"DROP VIEW rpt_cashier_summary1", "DROP VIEW q_plurecord", "DROP VIEW q_plurecord_cashier",
              "DROP VIEW rpt_cashier_summary2", "DROP VIEW q_plu25_plurecord_top25", "DROP INDEX plurecord_bill",
              "DROP INDEX IF EXISTS plurecord_cashier", "DROP INDEX IF EXISTS plurecord_plu", "DROP INDEX plurecord_time",
              "CREATE VIEW rpt_cashier_summary1 AS SELECT r.cashier AS cashier, SUM(r.price) AS pricetotal, "
              "SUM(r.quantity) AS quantitytotal FROM plurecord r, rpt_time t WHERE r.operation IN (0, 1, 2, 6) "
              "AND r.time >= t.starttime AND r.time <= t.endtime GROUP BY r.cashier",
              "UPDATE catalogue_stamp SET stamp = 'old'", "PRAGMA user_version = 2"})
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        old.close();
    }
    QSqlDatabase::removeDatabase("old");
    // Opening the file must bring it up to date before anything reads it; all checks below run on
    // the upgraded copy.
    SwitchDatabase(path);
    QCOMPARE(db::SchemaVersion(db::Connection()), db::CurrentSchemaVersion());
    // The bill index serves the sales journal's bill lines; the cashier and
    // item indexes of older files are gone, since every report reads by time.
    QCOMPARE(Sql("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'plurecord_bill'").toInt(), 1);
    QCOMPARE(Sql("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                 "('plurecord_cashier', 'plurecord_plu')")
                 .toInt(),
             0);
    // The reports read the journal by its time index, which every file gets.
    QCOMPARE(Sql("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'plurecord_time'").toInt(), 1);
    // The journal is filled again because the copy has none of these lines. If it already had
    // them, Bob's refund would be -32 instead of -16.
    FillJournalFixture();
    // The cashier who only refunded has a row in both summaries.
    const CashierSummary bob = GetCashierSummary(FixtureRange(), 2);
    QCOMPARE(bob.refundAmount, -16.0);
    QCOMPARE(SalesSummaryOf(FixtureRange()).bills, 4);
    QCOMPARE(BuildTop25(FixtureRange()).size(), 3);
}

// A report that scans the whole journal gives the right figures and only becomes slow as the
// journal grows, so the other tests cannot notice it. This one looks at how the statements read.
void TstReportLogic::reportsReadTheRangeByTime()
{
    // Every statement over the journal, the stored queries' included, reads
    // it by a search of its time index: never the whole journal.
    int statements = 0;
    const QStringList whole = WholeJournalReads(
        [] {
            const ReportRange r = FixtureRange();
            SalesSummaryOf(r);
            CashierReportOf(r);
            GetCashierSummary(r, 2);
            DepartmentReport(r);
            DepartmentSummary(r);
            PluSummaryOf(r);
            BuildTop25(r);
            RefundRecords(r);
            AllRecords(r);
            // The stored queries are read directly as well, after the reports have run, so a view
            // is covered even if no report above goes through it.
            for (const char* view : {"q_plurecord", "q_plurecord_cashier", "rpt_cashier_summary1",
                                     "rpt_cashier_summary2", "q_plu25_plurecord_top25"}) {
                QSqlQuery q = db::Query(QString("SELECT * FROM ") + view);
                while (q.next()) {
                }
            }
        },
        &statements);
    // The fixed count makes sure the empty list below means that statements were watched and found
    // good, not that none were seen. A new report or view added above changes it.
    QCOMPARE(statements, 14);
    QVERIFY2(whole.isEmpty(), qPrintable(whole.join('\n')));
}

// The guiless main creates only a core application, so nothing these tests call may open a window
// or create a widget.
QTEST_GUILESS_MAIN(TstReportLogic)
#include "tst_reportlogic.moc"
