#pragma once
#include "platform/ReportDocument.h"

#include <QRectF>
#include <QSizeF>
#include <QPair>
#include <QString>
#include <QVector>

class QPainter;
class QPrinter;

// The pages of a report document, laid out once in twips. The preview, the
// printing of page ranges and the PDF all paint through paintPage, so every
// target shows the same pages with the same numbers.
class ReportPages {
public:
    explicit ReportPages(const ReportDocument& document);

    const ReportDocument& document() const { return mDoc; }
    int pageCount() const { return mPages.size(); }
    // The sheet in twips (A4, turned in landscape).
    QSizeF pageSizeTwips() const { return mPageSize; }
    // Paints page `page` (counting from 1) scaled into `target`, in the
    // painter's coordinates; a page outside the document paints nothing.
    void paintPage(QPainter& painter, int page, const QRectF& target) const;

    // Layout details, for tests: the rows of table `table` that page `page`
    // holds, as [first, last) pairs.
    struct RowSpan {
        int table = 0;
        int first = 0;
        int last = 0;
    };
    QVector<RowSpan> rowsOnPage(int page) const;
    // The page that holds paragraph `paragraph`, counting from 1.
    int pageOfParagraph(int paragraph) const;
    // Left and right edge of a column as painted, in twips from the sheet's
    // left edge (the first column is the rightmost on a page laid out right
    // to left).
    QPair<double, double> columnSpan(int table, int column) const;
    // The area inside the margins, in twips.
    QRectF body() const { return mBody; }

private:
    struct Slice {
        ReportDocument::BlockKind kind;
        int index = 0;    // paragraph or table
        double y = 0;     // top in twips
        int firstRow = 0; // tables: rows [firstRow, lastRow) below the header
        int lastRow = 0;
    };
    struct TableGeometry {
        QVector<double> columnX;  // left of each column, and the right edge last
        QVector<double> rowHeights;
        double headerHeight = 0;
        QVector<float> advance;        // one-line width of each cell, row by row
        QVector<float> headerAdvance;
    };

    void layout();
    double mirrorX(double x) const;
    void paintParagraph(QPainter& p, int index, double y) const;
    void paintTable(QPainter& p, const Slice& s) const;
    void paintFooter(QPainter& p, int page) const;

    ReportDocument mDoc;
    QSizeF mPageSize;
    QRectF mBody;  // the area inside the margins
    bool mRightToLeft = false;
    QVector<QVector<Slice>> mPages;
    QVector<double> mParagraphHeights;
    QVector<QPair<double, double>> mParagraphSpans;  // left and right in twips
    QVector<TableGeometry> mTables;
};

// Writes every page into a new PDF file at `path`; false with `error` set
// when the file cannot be written.
bool WriteReportPdf(const ReportPages& pages, const QString& path, QString* error = nullptr);

// Prints the listed pages (counting from 1) in one job on `printer`, each
// page scaled to the printer's paper. False when the printer could not start.
bool PrintReportPages(const ReportPages& pages, QPrinter& printer, const QVector<int>& pageList);
