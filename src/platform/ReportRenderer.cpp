#include "platform/ReportRenderer.h"

#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace {

constexpr double kTwipsPerPoint = 20;
constexpr double kCellPadX = 60;
constexpr double kCellPadY = 40;
constexpr double kGridPen = 10;

// Fonts are sized in pixels of one twip, so that the layout does not depend
// on the resolution of the screen, the printer or the PDF.
QFont reportFont(const QString& family, double pointSize, bool bold)
{
    QFont f(family);
    f.setPixelSize(qMax(1, int(std::lround(pointSize * kTwipsPerPoint))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QTextOption wrapOption(Qt::Alignment align)
{
    QTextOption o(align);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

// A line break in a text is a line break on paper.
QString withLineBreaks(QString text)
{
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

bool oneLine(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QChar::LineSeparator);
}

// Height of a text wrapped to `width`; a text on one line takes the quick way.
double textHeight(const QString& text, const QFont& font, const QFontMetricsF& fm, double width,
                  double advance = -1)
{
    const double line = fm.height();
    if (text.isEmpty() || (oneLine(text) && (advance >= 0 ? advance : fm.horizontalAdvance(text)) <= width))
        return line;
    QTextLayout layout(withLineBreaks(text), font);
    layout.setTextOption(wrapOption(Qt::AlignLeft));
    layout.setCacheEnabled(true);
    double h = 0;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        l.setPosition(QPointF(0, h));
        h += l.height();
    }
    layout.endLayout();
    return qMax(h, line);
}

// Draws a text wrapped into `box`, aligned as asked; vertically at the top.
void drawText(QPainter& p, const QString& text, const QFont& font, const QFontMetricsF& fm,
              const QRectF& box, Qt::Alignment align, double advance = -1)
{
    if (text.isEmpty())
        return;
    p.setFont(font);
    const double width = box.width();
    if (oneLine(text)) {
        const double adv = advance >= 0 ? advance : fm.horizontalAdvance(text);
        if (adv <= width) {
            double x = box.left();
            if (align & Qt::AlignRight)
                x = box.right() - adv;
            else if (align & Qt::AlignHCenter)
                x = box.left() + (width - adv) / 2;
            p.drawText(QPointF(x, box.top() + fm.ascent()), text);
            return;
        }
    }
    QTextLayout layout(withLineBreaks(text), font);
    layout.setTextOption(wrapOption(align));
    double h = 0;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        l.setPosition(QPointF(0, h));
        h += l.height();
    }
    layout.endLayout();
    p.save();
    p.setClipRect(box.adjusted(-kCellPadX, 0, kCellPadX, 0), Qt::IntersectClip);
    layout.draw(&p, box.topLeft());
    p.restore();
}

// The widest piece of a text between two places where a line may break.
double longestWord(const QString& text, const QFontMetricsF& fm)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    double widest = 0;
    int start = 0;
    while (finder.toNextBoundary() != -1) {
        const int end = finder.position();
        widest = qMax(widest, fm.horizontalAdvance(text.mid(start, end - start).trimmed()));
        start = end;
    }
    return widest;
}

QString cellText(const QStringList& row, int column)
{
    return column < row.size() ? row.at(column) : QString();
}

// Widths of one-line texts; the same numbers and names recur in a report.
class Advances {
public:
    explicit Advances(const QFont& font) : mFm(font) {}
    double operator()(const QString& text)
    {
        if (text.isEmpty())
            return 0;
        auto it = mKnown.constFind(text);
        if (it != mKnown.constEnd())
            return *it;
        const double a = mFm.horizontalAdvance(text);
        if (mKnown.size() < 100000)
            mKnown.insert(text, a);
        return a;
    }

private:
    QFontMetricsF mFm;
    QHash<QString, double> mKnown;
};

} // namespace

ReportPages::ReportPages(const ReportDocument& document)
    : mDoc(document)
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Inch) * 1440;
    mPageSize = mDoc.landscape() ? QSizeF(a4.height(), a4.width()) : a4;
    const double m = qBound(0, mDoc.marginTwips(), int(qMin(mPageSize.width(), mPageSize.height()) / 3));
    mBody = QRectF(m, m, mPageSize.width() - 2 * m, mPageSize.height() - 2 * m);
    layout();
}

void ReportPages::layout()
{
    const QString family = mDoc.fontFamily();
    mParagraphHeights.resize(mDoc.paragraphs().size());
    for (int i = 0; i < mDoc.paragraphs().size(); ++i) {
        const ReportParagraph& para = mDoc.paragraphs().at(i);
        const QFont f = reportFont(family, para.pointSize, para.bold);
        mParagraphHeights[i] = textHeight(para.text, f, QFontMetricsF(f), mBody.width());
    }

    mTables.resize(mDoc.tables().size());
    for (int t = 0; t < mDoc.tables().size(); ++t) {
        const ReportTable& table = mDoc.tables().at(t);
        TableGeometry& g = mTables[t];
        // A table wider than the page is narrowed in proportion; a narrower
        // one is centred.
        double total = 0;
        for (const ReportColumn& c : table.columns)
            total += qMax(1, c.widthTwips);
        const double scale = total > mBody.width() ? mBody.width() / total : 1.0;
        QVector<double> widths;
        for (const ReportColumn& c : table.columns)
            widths.append(qMax(1, c.widthTwips) * scale);

        const QFont plain = reportFont(family, table.pointSize, false);
        const QFont bold = reportFont(family, table.pointSize, true);
        const QFontMetricsF fmPlain(plain), fmBold(bold);
        Advances advPlain(plain), advBold(bold);
        const int n = table.columnCount();

        // Each cell is measured once, for the widths, the heights and the
        // painting.
        g.headerAdvance.resize(n);
        for (int c = 0; c < n; ++c)
            g.headerAdvance[c] = table.showHeader ? advBold(table.columns.at(c).header) : 0;
        g.advance.resize(qsizetype(table.rowCount()) * n);
        for (int r = 0; r < table.rowCount(); ++r) {
            const QStringList& row = table.rows.at(r);
            Advances& adv = table.boldRows.contains(r) ? advBold : advPlain;
            for (int c = 0; c < n; ++c)
                g.advance[qsizetype(r) * n + c] = float(adv(cellText(row, c)));
        }

        // Spare width of the page goes to columns whose words would have to
        // be broken (a date and time, a long code), so they wrap only
        // between words.
        const double spare = mBody.width() - total * scale;
        if (spare > 1) {
            QVector<double> deficit(widths.size(), 0.0);
            auto need = [&](const QString& text, double advance, const QFontMetricsF& fm, int c) {
                const double room = widths[c] - 2 * kCellPadX;
                if (text.isEmpty() || (advance <= room && oneLine(text)))
                    return;
                const double word = longestWord(text, fm);
                deficit[c] = qMax(deficit[c], qMin(word - room, 2 * widths[c]));
            };
            for (int c = 0; c < n; ++c) {
                if (table.showHeader)
                    need(table.columns.at(c).header, g.headerAdvance[c], fmBold, c);
            }
            for (int r = 0; r < table.rowCount(); ++r) {
                const QStringList& row = table.rows.at(r);
                for (int c = 0; c < n; ++c)
                    need(cellText(row, c), g.advance[qsizetype(r) * n + c], fmPlain, c);
            }
            double sum = 0;
            for (double d : deficit)
                sum += d;
            const double share = sum > spare ? spare / sum : 1.0;
            for (int c = 0; c < widths.size(); ++c)
                widths[c] += deficit[c] * share;
        }
        double used = 0;
        for (double w : widths)
            used += w;
        double x = mBody.left() + (mBody.width() - used) / 2;
        g.columnX.clear();
        for (double w : widths) {
            g.columnX.append(x);
            x += w;
        }
        g.columnX.append(x);
        auto rowHeight = [&](const QStringList& cells, const float* advances, bool isBold) {
            const QFont& f = isBold ? bold : plain;
            const QFontMetricsF& fm = isBold ? fmBold : fmPlain;
            double h = fm.height();
            for (int c = 0; c < n; ++c) {
                const double w = g.columnX[c + 1] - g.columnX[c] - 2 * kCellPadX;
                h = qMax(h, textHeight(cellText(cells, c), f, fm, qMax(1.0, w), advances[c]));
            }
            return h + 2 * kCellPadY;
        };
        if (table.showHeader) {
            QStringList headers;
            for (const ReportColumn& c : table.columns)
                headers << c.header;
            g.headerHeight = rowHeight(headers, g.headerAdvance.constData(), true);
        } else {
            g.headerHeight = 0;
        }
        g.rowHeights.resize(table.rowCount());
        for (int r = 0; r < table.rowCount(); ++r)
            g.rowHeights[r] = rowHeight(table.rows.at(r), g.advance.constData() + qsizetype(r) * n,
                                        table.boldRows.contains(r));
    }

    mPages.clear();
    mPages.append(QVector<Slice>());
    double y = mBody.top();
    const double bottom = mBody.bottom();
    auto newPage = [&] {
        mPages.append(QVector<Slice>());
        y = mBody.top();
    };
    auto pageEmpty = [&] { return mPages.last().isEmpty(); };

    for (const ReportDocument::Block& b : mDoc.blocks()) {
        if (b.kind == ReportDocument::BlockKind::Paragraph) {
            const double h = mParagraphHeights[b.index];
            if (y + h > bottom && !pageEmpty())
                newPage();
            mPages.last().append({b.kind, b.index, y, 0, 0});
            y += h;
            continue;
        }
        const ReportTable& table = mDoc.tables().at(b.index);
        const TableGeometry& g = mTables[b.index];
        int row = 0;
        const int rows = table.rowCount();
        do {
            // The header and at least one row go on a page together.
            const double first = rows > row ? g.rowHeights[row] : 0;
            if (y + g.headerHeight + first > bottom && !pageEmpty())
                newPage();
            Slice s{b.kind, b.index, y, row, row};
            y += g.headerHeight;
            while (row < rows && (s.lastRow == s.firstRow || y + g.rowHeights[row] <= bottom)) {
                y += g.rowHeights[row];
                ++row;
                s.lastRow = row;
            }
            mPages.last().append(s);
            if (row < rows)
                newPage();
        } while (row < rows);
    }
}

QVector<ReportPages::RowSpan> ReportPages::rowsOnPage(int page) const
{
    QVector<RowSpan> spans;
    if (page < 1 || page > mPages.size())
        return spans;
    for (const Slice& s : mPages.at(page - 1)) {
        if (s.kind == ReportDocument::BlockKind::Table)
            spans.append({s.index, s.firstRow, s.lastRow});
    }
    return spans;
}

int ReportPages::pageOfParagraph(int paragraph) const
{
    for (int p = 0; p < mPages.size(); ++p) {
        for (const Slice& s : mPages.at(p)) {
            if (s.kind == ReportDocument::BlockKind::Paragraph && s.index == paragraph)
                return p + 1;
        }
    }
    return 0;
}

void ReportPages::paintPage(QPainter& painter, int page, const QRectF& target) const
{
    if (page < 1 || page > mPages.size() || target.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / mPageSize.width(), target.height() / mPageSize.height());
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    for (const Slice& s : mPages.at(page - 1)) {
        if (s.kind == ReportDocument::BlockKind::Paragraph)
            paintParagraph(painter, mDoc.paragraphs().at(s.index), s.y);
        else
            paintTable(painter, s);
    }
    paintFooter(painter, page);
    painter.restore();
}

void ReportPages::paintParagraph(QPainter& p, const ReportParagraph& para, double y) const
{
    const QFont f = reportFont(mDoc.fontFamily(), para.pointSize, para.bold);
    const QFontMetricsF fm(f);
    drawText(p, para.text, f, fm, QRectF(mBody.left(), y, mBody.width(), mBody.bottom() - y), para.align);
}

void ReportPages::paintTable(QPainter& p, const Slice& s) const
{
    const ReportTable& table = mDoc.tables().at(s.index);
    const TableGeometry& g = mTables.at(s.index);
    const QFont plain = reportFont(mDoc.fontFamily(), table.pointSize, false);
    const QFont bold = reportFont(mDoc.fontFamily(), table.pointSize, true);
    const QFontMetricsF fmPlain(plain), fmBold(bold);
    const double left = g.columnX.first();
    const double right = g.columnX.last();
    const QPen grid(Qt::black, kGridPen);

    const int n = table.columnCount();
    auto paintRow = [&](const QStringList& cells, const float* advances, double y, double h, bool isBold,
                        bool header) {
        if (header)
            p.fillRect(QRectF(left, y, right - left, h), QColor(0xe8, 0xe8, 0xe8));
        for (int c = 0; c < table.columnCount(); ++c) {
            const QRectF box(g.columnX[c] + kCellPadX, y + kCellPadY,
                             g.columnX[c + 1] - g.columnX[c] - 2 * kCellPadX, h - 2 * kCellPadY);
            const Qt::Alignment align = header ? Qt::AlignHCenter : table.columns.at(c).align;
            drawText(p, cellText(cells, c), isBold ? bold : plain, isBold ? fmBold : fmPlain, box, align, advances[c]);
        }
        p.setPen(grid);
        p.drawLine(QPointF(left, y + h), QPointF(right, y + h));
    };

    double y = s.y;
    p.setPen(grid);
    p.drawLine(QPointF(left, y), QPointF(right, y));
    if (table.showHeader) {
        QStringList headers;
        for (const ReportColumn& c : table.columns)
            headers << c.header;
        paintRow(headers, g.headerAdvance.constData(), y, g.headerHeight, true, true);
        y += g.headerHeight;
    }
    for (int r = s.firstRow; r < s.lastRow; ++r) {
        paintRow(table.rows.at(r), g.advance.constData() + qsizetype(r) * n, y, g.rowHeights[r],
                 table.boldRows.contains(r), false);
        y += g.rowHeights[r];
    }
    p.setPen(grid);
    for (double x : g.columnX)
        p.drawLine(QPointF(x, s.y), QPointF(x, y));
    p.setPen(Qt::black);
}

void ReportPages::paintFooter(QPainter& p, int page) const
{
    const ReportFooter& f = mDoc.footer();
    if (f.isEmpty())
        return;
    const QFont font = reportFont(mDoc.fontFamily(), f.pointSize, false);
    const QFontMetricsF fm(font);
    // In the bottom margin, a little below the body.
    const double margin = mPageSize.height() - mBody.bottom();
    const QRectF box(mBody.left(), mBody.bottom() + qMax(0.0, (margin - fm.height()) / 3), mBody.width(), fm.height());
    drawText(p, f.text(f.left, page), font, fm, box, Qt::AlignLeft);
    drawText(p, f.text(f.centre, page), font, fm, box, Qt::AlignHCenter);
    drawText(p, f.text(f.right, page), font, fm, box, Qt::AlignRight);
}

bool WriteReportPdf(const ReportPages& pages, const QString& path, QString* error)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("qev"));
    writer.setTitle(pages.document().title());
    const bool landscape = pages.document().landscape();
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QFileInfo(path).absoluteFilePath();
        return false;
    }
    const QRectF full = writer.pageLayout().fullRectPixels(writer.resolution());
    for (int n = 1; n <= pages.pageCount(); ++n) {
        if (n > 1)
            writer.newPage();
        pages.paintPage(painter, n, QRectF(0, 0, full.width(), full.height()));
    }
    if (!painter.end()) {
        if (error)
            *error = QFileInfo(path).absoluteFilePath();
        return false;
    }
    return true;
}

bool PrintReportPages(const ReportPages& pages, QPrinter& printer, const QVector<int>& pageList)
{
    QVector<int> list;
    for (int n : pageList) {
        if (n >= 1 && n <= pages.pageCount())
            list.append(n);
    }
    if (list.isEmpty())
        return true;
    printer.setFullPage(true);
    printer.setPageOrientation(pages.document().landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    // The page keeps its shape on any paper: scaled to fit, centred.
    const QSizeF sheet = pages.pageSizeTwips().scaled(paper.size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((paper.width() - sheet.width()) / 2, (paper.height() - sheet.height()) / 2), sheet);
    bool first = true;
    for (int n : list) {
        if (!first && !printer.newPage())
            break;
        first = false;
        pages.paintPage(painter, n, target);
    }
    return painter.end();
}
