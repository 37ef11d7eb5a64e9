// qev_shots <seed qev.db> <output folder>: fills a copy of the database with
// a small shop, then writes each listing report as PDF and each window as PNG
// in Simplified Chinese, English, Thai and Farsi, under the offscreen platform.
#include "SetupWindows.h"
#include "app/frmCommSet.h"
#include "link/CodePage.h"
#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "items/frmCashierStruct.h"
#include "items/frmDepart.h"
#include "items/frmPLU.h"
#include "offers/frmBundle.h"
#include "offers/frmMember.h"
#include "offers/frmPromotion.h"
#include "platform/AppStyle.h"
#include "platform/FormFont.h"
#include "platform/Language.h"
#include "items/frmCashierStruct.h"
#include "items/frmImport.h"
#include "keyboards/frmDefineKey.h"
#include "offers/frmBundle.h"
#include "widgets/WindowBehaviour.h"
#include "platform/ListingReport.h"
#include "platform/ReportRenderer.h"
#include "reports/JournalListings.h"
#include "reports/MemberListing.h"
#include "reports/SummaryReports.h"
#include "reports/frmFiscal.h"
#include "reports/frmMemberRpt.h"
#include "reports/frmReports.h"
#include "sales/DepartmentPluRecords.h"
#include "sales/PluListings.h"
#include "sales/frmListReports.h"
#include "sales/frmSaleData.h"
#include "widgets/ProgressFrame.h"
#include "widgets/frmPrint.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Fills a temporary copy of the database with sample rows, then saves the reports and windows as
// files in four languages. Two fill functions write the rows, dated today so that the reports'
// one-day range finds them. For each language, main sets the language global first and then builds
// reports and windows from scratch, passing them to small helpers that write a PDF with a picture
// of its first page, or a picture of a window. The setup windows come last and run through their
// own languages.
void fill()
{
    // Several scripts in one list, plus a name containing a bar and a semicolon, so fonts and
    // separator characters are both put to the test.
    const QStringList names = {"Jasmine tea 茉莉花茶", "ข้าวผัดกุ้ง", "Café au lait", "Tea | Milk; hot",
                               "乌龙茶 500ml", "น้ำมะพร้าว", "Sandwich", "牛肉面"};
    db::Transaction t;
    // Ids run 1, 8, 15 up to 624; the promotion and the PLU editor below refer to 8 and 15. Every
    // third item has a stock of 4.5, under its safestock of 10, and the rest have 12.125.
    for (int i = 0; i < 90; ++i) {
        db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
                 {QString::number(i * 7 + 1), names.at(i % names.size()), i % 5 + 1, 2.5 + i, 2 + i, 1.25 + i,
                  10, (i % 3 == 0) ? 4.5 : 12.125, i});
    }
    // Three lines to a bill, from number 100. Ids repeat every 4 lines and names every 8, so each
    // id appears under two names.
    for (int i = 0; i < 70; ++i) {
        const int op = i % 9 == 4 ? 8 : 0;
        db::Exec("INSERT INTO plurecord (billnumber, pluid, pluname, unitprice, price, quantity, time, operation, "
                 "depart, departname, taxvalue, cashier, opentable, sid) "
                 "VALUES (?, ?, ?, 0, ?, ?, ?, ?, 2, ?, 7, 1, 0, ?)",
                 {100 + i / 3, QString::number(i % 4 * 7 + 1), names.at(i % names.size()),
                  op ? -3.5 : 3.5 + i, op ? -1 : 1 + i % 3,
                  QDate::currentDate().toString("yyyy-MM-dd") + QString(" %1:%2:00").arg(8 + i / 10, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')),
                  op, "Drinks 饮料 เครื่องดื่ม", i});
    }
    t.commit();
}

// Cashiers, members, fiscal days and a day of bills with refunds, bundles,
// money lines and payments for the summary reports.
void fillSummaries()
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    db::Transaction t;
    // Ids 1 to 3 match the cashier numbers given to the journal lines below.
    db::Exec("INSERT INTO cashier (id, name) VALUES (1, 'Anna 安娜'), (2, 'สมชาย'), (3, 'Bob')");
    // Number 900 is also the PLU id written on the lines with operations 6 and 14.
    db::Exec("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid) VALUES ('900', '午餐套餐 Lunch', 12, 0, 0)");
    db::Exec("INSERT INTO params (Price3, Price4, Price5, Price6, PayWay3NativeCurrency, PayWay3ForeignCurrency, "
             "PayWay4NativeCurrency, PayWay4ForeignCurrency, PayWay5NativeCurrency, PayWay5ForeignCurrency, "
             "PayWay6NativeCurrency, PayWay6ForeignCurrency) VALUES ('Euro', '日元', 'บาท', '', 7, 1, 1, 20, 1, 1, 1, 1)");
    db::Exec("INSERT INTO member (userid, username, useraddress, tel, score, addr, sid) VALUES "
             "('0005', '王小明', '北京市朝阳区建国路 88 号', '00861012345678', 120.5, 0, 0), "
             "('0012', 'สมศรี ใจดี', 'ถนนสุขุมวิท กรุงเทพฯ', '0812345678', 80, 0, 1), "
             "('0100', 'Jean Dupont', '12 rue de la Paix, Paris', '', 300, 0, 2)");
    // Fifteen operations over 60 lines, so each occurs four times. Those under 16 are item lines;
    // the others carry no PLU id or name.
    const int ops[] = {0, 1, 2, 6, 8, 9, 14, 16, 17, 18, 19, 32, 33, 34, 35};
    for (int i = 0; i < 60; ++i) {
        const int op = ops[i % 15];
        const bool item = op < 16;
        const double sign = (op >= 8 && op <= 14) || op == 16 ? -1 : 1;
        // Bills start at 200 and sids at 1000, clear of the bills 100 to 123 and sids 0 to 69 that
        // fill() wrote. Because 15 is a multiple of 3, a given operation always falls to the same
        // cashier.
        db::Exec("INSERT INTO plurecord (billnumber, pluid, pluname, unitprice, price, quantity, time, operation, "
                 "depart, departname, taxvalue, cashier, opentable, sid) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,0,?)",
                 {200 + i / 5, op == 6 || op == 14 ? QString("900") : item ? QString::number(i % 4 * 7 + 1) : QString(),
                  item ? QString("乌龙茶 ชาอู่หลง %1").arg(i % 4) : QString(), 2.5, sign * (2.5 + i % 7), 1 + i % 3,
                  today + QString(" %1:%2:00").arg(9 + i / 10, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')), op,
                  op == 6 || op == 14 ? 0 : i % 3 + 1, item ? QString("Drinks 饮料 เครื่องดื่ม") : QString(), 7,
                  i % 3 + 1, 1000 + i});
    }
    // Amounts grow in proportion to d, from 1234.5 to 9876 in sales, so a row out of place or a
    // wrong total is easy to spot.
    for (int d = 1; d < 9; ++d)
        db::Exec("INSERT INTO fiscal (fyear, fday, saleprice, refundprice, taxprice, bill, refundnum, mdate) "
                 "VALUES (2026, ?, ?, ?, ?, ?, ?, ?)",
                 {32 + d, 1234.5 * d, -12.25 * d, 80.75 * d, 40 + d, d % 3, QString("2026-02-%1 00:00:00").arg(d, 2, 10, QChar('0'))});
    t.commit();
}

// The first page as an image beside the PDF, to look at without a PDF viewer.
void firstPage(const ReportPages& pages, const QString& pdfPath)
{
    // A twip is 1/1440 inch, so dividing by 12 gives 120 pixels to the inch; an A4 page 11906
    // twips wide becomes 992 pixels.
    const QSizeF sheet = pages.pageSizeTwips() / 12;
    QImage img(sheet.toSize(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the paper has to be painted before the page.
    img.fill(Qt::white);
    QPainter p(&img);
    pages.paintPage(p, 1, QRectF(QPointF(0, 0), sheet));
    // Ends painting before the image is saved.
    p.end();
    // Replaces every ".pdf" in the path, folders included. The path must contain it once, as the
    // ending; without it the picture would overwrite the PDF.
    img.save(QString(pdfPath).replace(".pdf", ".png"));
}

// Lays the listing out once and uses the same pages for the PDF and the picture. Reports with a
// document form of their own go through the page function in main instead.
void pdf(const ListingReport& r, const QString& path)
{
    const ReportPages pages(ListingDocument(r));
    WriteReportPdf(pages, path);
    firstPage(pages, path);
}

// Shows the window and lets pending events run, so that layout and painting are done before the
// grab. It is hidden again afterwards, and a caller may change it and grab it a second time.
void grab(QWidget& w, const QString& path)
{
    w.show();
    QApplication::processEvents();
    w.grab().save(path);
    w.hide();
}

// The item and offer lists with their editors opened on a stored record.
void shootEditors(const QString& out, const QString& l)
{
    // This runs once per language on the same database, so the rows of the previous pass are
    // removed before they are inserted again.
    db::Exec("DELETE FROM depart WHERE id = 1");
    db::Exec("DELETE FROM promotion WHERE address = 0");
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) "
             "VALUES (1, 'Drinks 饮料 เครื่องดื่ม', 3, 1, -1, 1, 2)");
    db::Exec("INSERT INTO promotion (address, promotionname, pluid, sdate, edate, quantity, "
             "discountprice, PresentPluId, PresentQuantity) VALUES (0, '中秋 ลดราคา', '8', "
             "'2026-09-01 00:00:00', '2026-09-30 00:00:00', 2, 1.5, '15', 1)");
    // Takes the editor as an rvalue reference because callers pass a temporary, which lives until
    // the call ends. If the record cannot be opened, the editor's picture is left out without a
    // message.
    const auto both = [&](PagedListWindow& list, RecordEditor&& editor, const QString& key, const QString& name) {
        grab(list, out + "/" + name + "_" + l + ".png");
        if (editor.open(key))
            grab(editor, out + "/" + name + "_S_" + l + ".png");
    };
    {
        frmDepart w;
        grab(w, out + "/frmDepart_" + l + ".png");
        frmDepart_S e(&w, true);
        if (e.open("1"))
            grab(e, out + "/frmDepart_S_" + l + ".png");
        frmCashierStruct c;
        grab(c, out + "/frmCashierStruct_" + l + ".png");
        // Cashier 1 was stored by fillSummaries, as were member 0005 and bundle 900, opened
        // further down.
        frmCashier_S ce(&c, true);
        if (ce.open("1"))
            grab(ce, out + "/frmCashier_S_" + l + ".png");
    }
    {
        frmPLU w;
        // Selects the first node under the root before the list is pictured.
        w.treeView()->setCurrentItem(w.treeView()->topLevelItem(0)->child(0));
        both(w, frmPLU_S(&w, true), "8", "frmPLU");
        frmPLUSearch s(&w);
        grab(s, out + "/frmPLUSearch_" + l + ".png");
    }
    {
        frmMember w;
        both(w, frmMember_S(&w, true), "0005", "frmMember");
        frmPromotion p;
        both(p, frmPromotion_S(&p, true), "0", "frmPromotion");
        frmBundle b;
        both(b, frmBundle_S(&b, true), "900", "frmBundle");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication is constructed, since that is when the platform is chosen; a
    // platform named in the environment wins.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Checked after the QApplication is constructed, because it takes Qt's own options out of argc
    // and argv.
    if (argc < 3) {
        std::fprintf(stderr, "usage: qev_shots <seed qev.db> <output folder>\n");
        return 2;
    }
    InstallAppStyle(app);
    RegisterFontSubstitutions();
    ApplyDesignFont(app);
    QTemporaryDir dir;
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    SetProgramDir(dir.path());
    // Works on a copy, so the sample rows never reach the seed file. The copy inherits the seed's
    // permissions and is made writable next.
    QFile::copy(QString::fromLocal8Bit(argv[1]), dir.filePath("qev.db"));
    QFile(dir.filePath("qev.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    OpenProgramDatabase("qev.db");
    fill();
    fillSummaries();
    // Covers the whole of today, the date both fill functions put on their journal lines.
    const QString start = QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00";
    const QString end = QDate::currentDate().toString("yyyy-MM-dd") + " 23:59:59";
    InstallWindowBehaviour();
    for (int lang : {1, 3, 7, 5}) {
        // Must precede the windows and reports of this pass, which are all created inside the loop
        // so that they take up the new language.
        gLang = lang;
        InstallQtTranslations(lang);
        const QString l = QString::number(lang);
        pdf(PluListReport(), out + "/plulist_" + l + ".pdf");
        pdf(OutOfStockReport(), out + "/outofstock_" + l + ".pdf");
        pdf(DepartmentRecordsReport(start, end, 2, "2"), out + "/department_" + l + ".pdf");
        pdf(PluRecordsReport(start, end, "1"), out + "/plurecords_" + l + ".pdf");
        {
            frmSaleData w;
            QTreeWidgetItem* root = w.treeView()->topLevelItem(0);
            // Without child nodes the selection is left as the window set it.
            if (root->childCount())
                w.treeView()->setCurrentItem(root->child(0));
            grab(w, out + "/frmSaleData_" + l + ".png");
            // The previous grab hid the window; the frame is made visible now and appears when the
            // next grab shows the window again.
            w.progressFrame()->show();
            grab(w, out + "/frmSaleData_frame_" + l + ".png");
        }
        {
            frmRpt6 w;
            grab(w, out + "/frmRpt6_" + l + ".png");
        }
        {
            const ReportRange range{start, end};
            // Same steps as pdf(), but for a finished document, as the sales summary and the
            // member list supply.
            const auto page = [](const ReportDocument& doc, const QString& path) {
                const ReportPages pages(doc);
                WriteReportPdf(pages, path);
                firstPage(pages, path);
            };
            pdf(RefundRecordsOutput(RefundRecords(range), range), out + "/refunds_" + l + ".pdf");
            pdf(AllRecordsOutput(AllRecords(range), range), out + "/allrecords_" + l + ".pdf");
            page(SalesSummaryDocument(SalesSummaryOutput(SalesSummaryOf(range), range)), out + "/salessummary_" + l + ".pdf");
            pdf(CashierReportOutput(CashierReportOf(range), range), out + "/cashiers_" + l + ".pdf");
            pdf(DepartmentReportOutput(DepartmentReport(range), range), out + "/departreport_" + l + ".pdf");
            pdf(DepartmentSummaryOutput(DepartmentSummary(range), range), out + "/departsummary_" + l + ".pdf");
            pdf(PluSummaryOutput(PluSummaryOf(range), range), out + "/plusummary_" + l + ".pdf");
            pdf(Top25Output(BuildTop25(range), range), out + "/top25_" + l + ".pdf");
            const MemberFilter members{false, "50"};
            page(MemberListDocument(MemberListOutput(MemberList(members), members)), out + "/members_" + l + ".pdf");
            frmRpt1 r1;
            grab(r1, out + "/frmRpt1_" + l + ".png");
            frmRpt9 r9;
            grab(r9, out + "/frmRpt9_" + l + ".png");
            frmMemberRpt m;
            grab(m, out + "/frmMemberRpt_" + l + ".png");
            frmFiscal f;
            // Looked up by object name and used without a null check, so the tree in frmFiscal has
            // to keep the name TreeView1.
            auto* tree = f.findChild<QTreeWidget*>("TreeView1");
            // Selects the second top item; if there is only one, topLevelItem(1) is null and no
            // item is current.
            if (tree->topLevelItemCount())
                tree->setCurrentItem(tree->topLevelItem(1));
            grab(f, out + "/frmFiscal_" + l + ".png");
            f.progressFrame()->show();
            grab(f, out + "/frmFiscal_frame_" + l + ".png");
        }
        {
            // shootEditors writes the cashier and bundle pictures under the same names later in
            // this pass, so its versions are the ones that remain.
            frmCashierStruct c;
            grab(c, out + "/frmCashierStruct_" + l + ".png");
            frmBundle b;
            grab(b, out + "/frmBundle_" + l + ".png");
            frmImport i;
            grab(i, out + "/frmImport_" + l + ".png");
            frmKeyboardType k;
            grab(k, out + "/frmKeyboardType_" + l + ".png");
            frmCommSet cs;
            grab(cs, out + "/frmCommSet_" + l + ".png");
            // The second window is constructed while the code page variable is 1258. The variable
            // is cleared before the picture is taken, so windows built later do not see it.
            UseCodePageVariable("1258");
            frmCommSet ruled;
            UseCodePageVariable(QString());
            grab(ruled, out + "/frmCommSet_QEV_CODEPAGE_" + l + ".png");
        }
        {
            frmRpt2 w;
            grab(w, out + "/frmRpt2_" + l + ".png");
        }
        {
            frmRpt3 w;
            grab(w, out + "/frmRpt3_" + l + ".png");
        }
        {
            frmPrint w(nullptr, ListingDocument(PluListReport()));
            // A fixed size, so the preview picture has the same dimensions in each language.
            w.resize(900, 1000);
            grab(w, out + "/frmPrint_" + l + ".png");
            // Declared before the dialog that receives its address, and so destroyed after it.
            QPrinter printer;
            frmPrintSet d(nullptr, 12, &printer);
            grab(d, out + "/frmPrintSet_" + l + ".png");
        }
        // Comes after this language's reports. The department and promotion rows it stores stay in
        // the database for the following languages.
        shootEditors(out, l);
    }
    // Runs once, after the loop, since it goes through its own languages and replaces the hotkey
    // rows.
    ShootSetupWindows(out);
    // Closes the database before the temporary folder goes away at the end of main.
    db::Close();
    return 0;
}
