#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

// The regional format a report's dates are written in: under C or POSIX
// that of the language its catalogue texts are in.
QLocale ReportDateFormat();

// A printed report as data: paragraphs and tables in the order they are
// written, a running footer and the page set-up. Cells are held one by one,
// so no character in a name can split a cell or a row. Painting, paging,
// printing and PDF are in ReportRenderer.

struct ReportParagraph {
    QString text;             // an empty text is an empty line
    double pointSize = 11;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    // Aligned within the width of the table before it (total lines) rather
    // than the page's.
    bool besideTable = false;
};

struct ReportColumn {
    QString header;
    int widthTwips = 1200;     // 1440 twips to the inch
    Qt::Alignment align = Qt::AlignLeft;
};

struct ReportTable {
    QVector<ReportColumn> columns;
    QVector<QStringList> rows;  // one text per column; missing cells are empty
    bool showHeader = true;     // header row in bold, repeated on every page
    double pointSize = 11;
    // Rows listed here are written in bold (for a total row).
    QVector<int> boldRows;

    int columnCount() const { return columns.size(); }
    int rowCount() const { return rows.size(); }
    void addRow(const QStringList& cells) { rows.append(cells); }
};

// The running line at the foot of every page; "%d" in any part stands for
// the page number.
struct ReportFooter {
    QString left;
    QString centre;
    QString right;
    double pointSize = 9;
    bool isEmpty() const { return left.isEmpty() && centre.isEmpty() && right.isEmpty(); }
    QString text(const QString& part, int page) const;
};

class ReportDocument {
public:
    enum class BlockKind { Paragraph, Table };
    struct Block {
        BlockKind kind;
        int index;  // into paragraphs() or tables()
    };

    ReportDocument();

    // Page set-up: A4 unless set; margins in twips on every side.
    void setLandscape(bool landscape) { mLandscape = landscape; }
    // Turns the page when a table is wider than an upright page's body, so
    // its columns keep their widths.
    void fitWidestTable();
    bool landscape() const { return mLandscape; }
    void setMarginTwips(int twips) { mMargin = twips; }
    int marginTwips() const { return mMargin; }
    // Shown as the PDF's title; WithTitle sets it.
    void setTitle(const QString& title) { mTitle = title; }
    QString title() const { return mTitle; }
    // Right to left: columns run from the right, left and right alignments
    // and the footer's sides are mirrored. Auto (unless set): as the
    // interface is laid out when the pages are made.
    void setLayoutDirection(Qt::LayoutDirection direction) { mDirection = direction; }
    Qt::LayoutDirection layoutDirection() const { return mDirection; }
    // Font family of every text of the document.
    void setFontFamily(const QString& family) { mFamily = family; }
    QString fontFamily() const { return mFamily; }

    void addParagraph(const ReportParagraph& paragraph);
    void addParagraph(const QString& text, double pointSize = 11, bool bold = false,
                      Qt::Alignment align = Qt::AlignLeft);
    // Adds a table and returns it for filling; the reference holds until the
    // next table is added.
    ReportTable& addTable(const QVector<ReportColumn>& columns);
    void setFooter(const ReportFooter& footer) { mFooter = footer; }
    const ReportFooter& footer() const { return mFooter; }

    const QVector<Block>& blocks() const { return mBlocks; }
    const QVector<ReportParagraph>& paragraphs() const { return mParagraphs; }
    ReportParagraph& paragraph(int index) { return mParagraphs[index]; }
    const QVector<ReportTable>& tables() const { return mTables; }
    ReportTable& table(int index) { return mTables[index]; }
    const ReportTable& table(int index) const { return mTables[index]; }

    // The usual frame of a report: its title (21 points, bold, centred), an
    // empty line, and the footer with the date (in the regional format) at
    // the left and "- page -" at the right.
    static ReportDocument WithTitle(const QString& title, const QDate& printed = QDate::currentDate());

private:
    QVector<Block> mBlocks;
    QVector<ReportParagraph> mParagraphs;
    QVector<ReportTable> mTables;
    ReportFooter mFooter;
    QString mTitle;
    QString mFamily;
    int mMargin = 1440;
    bool mLandscape = false;
    Qt::LayoutDirection mDirection = Qt::LayoutDirectionAuto;
};
