// qev_shots <seed qev.db> <output folder>: fills a copy of the database with
// a small shop, then writes each listing report as PDF and each window as PNG
// in Simplified Chinese, English and Thai, under the offscreen platform.
#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "platform/FormFont.h"
#include "platform/ListingReport.h"
#include "platform/ReportRenderer.h"
#include "sales/ListingReports.h"
#include "sales/frmListReports.h"
#include "sales/frmSaleData.h"
#include "widgets/ProgressFrame.h"
#include "widgets/frmPrint.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

void fill()
{
    const QStringList names = {"Jasmine tea 茉莉花茶", "ข้าวผัดกุ้ง", "Café au lait", "Tea | Milk; hot",
                               "乌龙茶 500ml", "น้ำมะพร้าว", "Sandwich", "牛肉面"};
    db::Transaction t;
    for (int i = 0; i < 90; ++i) {
        db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
                 {QString::number(i * 7 + 1), names.at(i % names.size()), i % 5 + 1, 2.5 + i, 2 + i, 1.25 + i,
                  10, (i % 3 == 0) ? 4.5 : 12.125, i});
    }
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

void pdf(const ListingReport& r, const QString& path)
{
    const ReportPages pages(ListingDocument(r));
    WriteReportPdf(pages, path);
}

void grab(QWidget& w, const QString& path)
{
    w.show();
    QApplication::processEvents();
    w.grab().save(path);
    w.hide();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: qev_shots <seed qev.db> <output folder>\n");
        return 2;
    }
    RegisterFontSubstitutions();
    ApplyDesignFont(app);
    QTemporaryDir dir;
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    SetProgramDir(dir.path());
    QFile::copy(QString::fromLocal8Bit(argv[1]), dir.filePath("qev.db"));
    QFile(dir.filePath("qev.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    OpenProgramDatabase("qev.db");
    fill();
    const QString start = QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00";
    const QString end = QDate::currentDate().toString("yyyy-MM-dd") + " 23:59:59";
    for (int lang : {1, 3, 7}) {
        gLang = lang;
        const QString l = QString::number(lang);
        pdf(PluListReport(), out + "/plulist_" + l + ".pdf");
        pdf(OutOfStockReport(), out + "/outofstock_" + l + ".pdf");
        pdf(DepartmentRecordsReport(start, end, 2, "2"), out + "/department_" + l + ".pdf");
        pdf(PluRecordsReport(start, end, "1"), out + "/plurecords_" + l + ".pdf");
        {
            frmSaleData w;
            QTreeWidgetItem* root = w.treeView()->topLevelItem(0);
            if (root->childCount())
                w.treeView()->setCurrentItem(root->child(0));
            grab(w, out + "/frmSaleData_" + l + ".png");
            w.progressFrame()->show();
            grab(w, out + "/frmSaleData_frame_" + l + ".png");
        }
        {
            frmRpt6 w;
            grab(w, out + "/frmRpt6_" + l + ".png");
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
            w.resize(900, 1000);
            grab(w, out + "/frmPrint_" + l + ".png");
            QPrinter printer;
            frmPrintSet d(nullptr, 12, &printer);
            grab(d, out + "/frmPrintSet_" + l + ".png");
        }
    }
    db::Close();
    return 0;
}
