/*
 * Lays a report out in twips and paints the finished pages to a painter, a PDF or a printer. The
 * constructor copies the document, settles page size, margins and direction, and runs layout(),
 * which measures the tables, then the paragraphs, and then cuts the blocks into slices, page by
 * page. paintPage() scales those slices to its target without moving a page break, so the pages
 * divide alike on different devices. The geometry is stored left to right; a right-to-left page is
 * mirrored when it is painted or asked for its columns.
 */
#include "platform/ReportRenderer.h"

#include "core/Regional.h"

#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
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
#include <tuple>
#include <utility>

namespace {

// All lengths of the layout are in twips: the side padding of 60 is 3 points, and the grid pen of
// 10 is half a point.
constexpr double kTwipsPerPoint = 20;
constexpr double kCellPadX = 60;
constexpr double kCellPadY = 40;
constexpr double kGridPen = 10;

// Fonts are sized in pixels of one twip, so that the layout does not depend
// on the resolution of the screen, the printer or the PDF.
QFont reportFont(const QString& family, double pointSize, bool bold)
{
    QFont f(family);
    // 11 points become 220 pixels. The lower bound is there because a font refuses a pixel size of
    // zero or less.
    f.setPixelSize(qMax(1, int(std::lround(pointSize * kTwipsPerPoint))));
    f.setBold(bold);
    // Hinting would fit the letters to the pixels of a device, and the widths measured here would
    // no longer hold when the page is scaled.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QTextOption wrapOption(Qt::Alignment align)
{
    QTextOption o(align);
    // Breaks between words where it can, and inside a word that is wider than the line, so long
    // codes still fit a narrow column.
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

// A text reads in the direction of its first letter; one without letters
// (a number, a date) left to right.
Qt::LayoutDirection directionOf(const QString& text)
{
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

// A line break in a text is a line break on paper.
QString withLineBreaks(QString text)
{
    // QTextLayout does not break a line at '\n' but does at the Unicode line separator.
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
    // An empty text still takes one line, which is what makes an empty paragraph an empty line. An
    // advance of -1 means the caller has not measured the text yet.
    if (text.isEmpty() || (oneLine(text) && (advance >= 0 ? advance : fm.horizontalAdvance(text)) <= width))
        return line;
    QTextLayout layout(withLineBreaks(text), font);
    QTextOption option = wrapOption(Qt::AlignLeft);
    // The alignment has no effect on the height, so left serves here. Font, wrap mode and
    // direction must match those in drawText, or a text would need more lines than the layout
    // reserved.
    option.setTextDirection(directionOf(text));
    layout.setTextOption(option);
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
    p.setLayoutDirection(directionOf(text));
    const double width = box.width();
    if (oneLine(text)) {
        const double adv = advance >= 0 ? advance : fm.horizontalAdvance(text);
        if (adv <= width) {
            double x = box.left();
            if (align & Qt::AlignRight)
                x = box.right() - adv;
            else if (align & Qt::AlignHCenter)
                x = box.left() + (width - adv) / 2;
            // Drawing at a point takes the baseline, not the top of the letters, hence the ascent.
            // This quick way needs no QTextLayout, which matters in tables with many short cells.
            p.drawText(QPointF(x, box.top() + fm.ascent()), text);
            return;
        }
    }
    // Reached by texts with line breaks and by those wider than the box. The lines are placed as
    // textHeight places them, so they fill the height that was reserved.
    QTextLayout layout(withLineBreaks(text), font);
    QTextOption option = wrapOption(align);
    option.setTextDirection(directionOf(text));
    layout.setTextOption(option);
    double h = 0;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        l.setPosition(QPointF(0, h));
        h += l.height();
    }
    layout.endLayout();
    p.save();
    // Letters may reach into the side padding, but nothing is drawn above or below the box, so a
    // text cannot run into the next row. IntersectClip keeps a clip the caller has set.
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
        // The boundary comes after the space, so "Total amount" splits into "Total " and "amount".
        // Trimming leaves out the space, which needs no room at the end of a line.
        widest = qMax(widest, fm.horizontalAdvance(text.mid(start, end - start).trimmed()));
        start = end;
    }
    return widest;
}

// Left and right swapped, for a page laid out right to left.
Qt::Alignment mirrored(Qt::Alignment align)
{
    // The vertical flags are kept. An alignment without a horizontal flag counts as left and so
    // becomes right.
    Qt::Alignment out = align & ~Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignRight)
        out |= Qt::AlignLeft;
    else if (align & Qt::AlignHCenter)
        out |= Qt::AlignHCenter;
    else
        out |= Qt::AlignRight;
    return out;
}

// Numbers, dates and codes keep their order inside right-to-left text.
void isolateRuns(ReportDocument& doc)
{
    // Works on the pages' own copy of the document; the caller's report stays as it was.
    for (int i = 0; i < doc.paragraphs().size(); ++i)
        doc.paragraph(i).text = IsolateLeftToRightRuns(doc.paragraph(i).text);
    for (int t = 0; t < doc.tables().size(); ++t) {
        ReportTable& table = doc.table(t);
        for (ReportColumn& c : table.columns)
            c.header = IsolateLeftToRightRuns(c.header);
        for (QStringList& row : table.rows) {
            for (QString& cell : row)
                cell = IsolateLeftToRightRuns(cell);
        }
    }
    ReportFooter f = doc.footer();
    f.left = IsolateLeftToRightRuns(f.left);
    f.centre = IsolateLeftToRightRuns(f.centre);
    f.right = IsolateLeftToRightRuns(f.right);
    doc.setFooter(f);
}

QString cellText(const QStringList& row, int column)
{
    // A row may be shorter than the column list; the missing cells then measure and paint as empty
    // ones.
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
        // Bounds the memory for a very long report. Past the limit new texts are still measured,
        // just not remembered.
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
    // Landscape swaps the sides of the same sheet, so the rest of the layout needs no case of its
    // own for it.
    mPageSize = mDoc.landscape() ? QSizeF(a4.height(), a4.width()) : a4;
    // A margin takes at most a third of the shorter side, so at least a third remains for the body
    // even when the document asks for more. A negative margin counts as 0.
    const double m = qBound(0, mDoc.marginTwips(), int(qMin(mPageSize.width(), mPageSize.height()) / 3));
    mBody = QRectF(m, m, mPageSize.width() - 2 * m, mPageSize.height() - 2 * m);
    const Qt::LayoutDirection direction = mDoc.layoutDirection() == Qt::LayoutDirectionAuto
                                              ? QGuiApplication::layoutDirection()
                                              : mDoc.layoutDirection();
    mRightToLeft = direction == Qt::RightToLeft;
    // Must come before layout(): the marks put into the texts become part of what is measured and
    // later drawn.
    if (mRightToLeft)
        isolateRuns(mDoc);
    layout();
}

void ReportPages::layout()
{
    const QString family = mDoc.fontFamily();
    // The tables go first because a paragraph beside a table takes its width, and so its height,
    // from that table's column edges.
    mTables.resize(mDoc.tables().size());
    for (int t = 0; t < mDoc.tables().size(); ++t) {
        const ReportTable& table = mDoc.tables().at(t);
        TableGeometry& g = mTables[t];
        // A table wider than the page is narrowed in proportion; a narrower
        // one is centred.
        double total = 0;
        // A width of zero or less counts as one twip, which keeps the sums used as divisors above
        // zero.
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
        // One flat array, with row r and column c at r * n + c. The product is taken in qsizetype
        // so that a long table does not overflow an int.
        g.advance.resize(qsizetype(table.rowCount()) * n);
        for (int r = 0; r < table.rowCount(); ++r) {
            const QStringList& row = table.rows.at(r);
            Advances& adv = table.boldRows.contains(r) ? advBold : advPlain;
            for (int c = 0; c < n; ++c)
                g.advance[qsizetype(r) * n + c] = float(adv(cellText(row, c)));
        }

        // The table spans the page, its columns sized to their texts: each
        // as wide as its widest line where the page has room for that, else
        // at least as wide as its longest word, with what is left shared in
        // proportion to the widths asked for.
        {
            const double pad = 2 * kCellPadX;
            // Both start at the padding, so a column of empty texts keeps its 120 twips and
            // neither sum can be zero while there are columns.
            QVector<double> least(n, pad), most(n, pad);
            auto measure = [&](const QString& text, double advance, const QFontMetricsF& fm, int c) {
                if (text.isEmpty())
                    return;
                double line = advance;
                // The advance of the whole text says nothing once it has line breaks; its widest
                // single line counts instead.
                if (!oneLine(text)) {
                    line = 0;
                    for (const QString& part : withLineBreaks(text).split(QChar::LineSeparator))
                        line = qMax(line, fm.horizontalAdvance(part));
                }
                most[c] = qMax(most[c], line + pad);
                // A word is never wider than its line.
                if (line + pad > least[c])
                    least[c] = qMax(least[c], longestWord(text, fm) + pad);
            };
            for (int c = 0; c < n; ++c) {
                if (table.showHeader)
                    measure(table.columns.at(c).header, g.headerAdvance[c], fmBold, c);
            }
            for (int r = 0; r < table.rowCount(); ++r) {
                const QStringList& row = table.rows.at(r);
                const QFontMetricsF& fm = table.boldRows.contains(r) ? fmBold : fmPlain;
                for (int c = 0; c < n; ++c)
                    measure(cellText(row, c), g.advance[qsizetype(r) * n + c], fm, c);
            }
            // From here the asked widths are no more than weights: whichever of the three cases
            // below applies sets the columns anew.
            double sumLeast = 0, sumMost = 0, sumAsked = 0;
            for (int c = 0; c < n; ++c) {
                sumLeast += least[c];
                sumMost += most[c];
                sumAsked += widths[c];
            }
            const double body = mBody.width();
            // Everything fits on single lines and the spare room is shared by the asked widths.
            // With a body of 9000, needs of 2000 and 4000 and asked widths of 1000 and 2000, the
            // spare 3000 gives columns of 3000 and 6000.
            if (n > 0 && sumMost <= body) {
                for (int c = 0; c < n; ++c)
                    widths[c] = most[c] + (body - sumMost) * (sumAsked > 0 ? widths[c] / sumAsked : 1.0 / n);
            } else if (n > 0 && sumLeast <= body) {
                // Above zero here, since sumMost exceeds the body and sumLeast does not. With a
                // body of 9000, least widths 1000 and 2000 and most widths 3000 and 10000, 6000
                // are left to share by gaps of 2000 and 8000, giving 2200 and 6800.
                const double wraps = sumMost - sumLeast;
                for (int c = 0; c < n; ++c)
                    widths[c] = least[c] + (body - sumLeast) * (most[c] - least[c]) / wraps;
            } else if (n > 0) {
                // Even the longest words do not fit side by side, so the columns shrink in
                // proportion and words break inside: least widths of 6000 and 12000 in a body of
                // 9000 become 3000 and 6000.
                for (int c = 0; c < n; ++c)
                    widths[c] = least[c] * body / sumLeast;
            }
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
        // The closing edge: n columns have n + 1 edges, and column c lies between entries c and c
        // + 1. A table without columns has just this one, which is why users of columnX test its
        // size.
        g.columnX.append(x);
        auto rowHeight = [&](const QStringList& cells, const float* advances, bool isBold) {
            const QFont& f = isBold ? bold : plain;
            const QFontMetricsF& fm = isBold ? fmBold : fmPlain;
            double h = fm.height();
            for (int c = 0; c < n; ++c) {
                const double w = g.columnX[c + 1] - g.columnX[c] - 2 * kCellPadX;
                // A column squeezed below its own padding would give a negative line width; one
                // twip is the least passed on.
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

    // Paragraphs span the body, or the table before them when they ask to.
    mParagraphHeights.resize(mDoc.paragraphs().size());
    mParagraphSpans.resize(mDoc.paragraphs().size());
    // The blocks are walked in document order, so this is the nearest table above a paragraph.
    // With none above it, a paragraph marked besideTable spans the whole body.
    int lastTable = -1;
    for (const ReportDocument::Block& b : mDoc.blocks()) {
        if (b.kind == ReportDocument::BlockKind::Table) {
            lastTable = b.index;
            continue;
        }
        const ReportParagraph& para = mDoc.paragraphs().at(b.index);
        QPair<double, double> span(mBody.left(), mBody.right());
        if (para.besideTable && lastTable >= 0 && mTables[lastTable].columnX.size() > 1)
            span = {mTables[lastTable].columnX.first(), mTables[lastTable].columnX.last()};
        mParagraphSpans[b.index] = span;
        const QFont f = reportFont(family, para.pointSize, para.bold);
        mParagraphHeights[b.index] = textHeight(para.text, f, QFontMetricsF(f), span.second - span.first);
    }

    mPages.clear();
    // The first page exists before any block is placed, so an empty document still has one page.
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
            // A paragraph is never split. One taller than the page would not fit a fresh page
            // either, so it stays on an empty one instead of leaving a blank page behind.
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
        // Runs once even for a table without rows, so that its header still appears.
        do {
            // The header and at least one row go on a page together.
            const double first = rows > row ? g.rowHeights[row] : 0;
            if (y + g.headerHeight + first > bottom && !pageEmpty())
                newPage();
            Slice s{b.kind, b.index, y, row, row};
            y += g.headerHeight;
            // The first row of a slice is taken without a test; otherwise a row taller than the
            // page would never be placed and the loop would not end. With 1000 twips left, a
            // header of 300 and rows of 300, two rows fit, as a third would reach 1200.
            while (row < rows && (s.lastRow == s.firstRow || y + g.rowHeights[row] <= bottom)) {
                y += g.rowHeights[row];
                ++row;
                s.lastRow = row;
            }
            mPages.last().append(s);
            // The next slice starts at the top of the new page and reserves room for the header
            // again.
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
        // The last row is exclusive: a slice of 0 to 12 holds rows 0 to 11.
        if (s.kind == ReportDocument::BlockKind::Table)
            spans.append({s.index, s.firstRow, s.lastRow});
    }
    return spans;
}

double ReportPages::mirrorX(double x) const
{
    // Reflects a position about the middle of the body: with a body from 1440 to 10466, 2440
    // becomes 9466.
    return mBody.left() + mBody.right() - x;
}

QPair<double, double> ReportPages::columnSpan(int table, int column) const
{
    if (table < 0 || table >= mTables.size() || column < 0 || column + 1 >= mTables.at(table).columnX.size())
        return {0, 0};
    const QVector<double>& x = mTables.at(table).columnX;
    // Mirroring reverses the order of the two edges, so they are swapped to keep the smaller one
    // first.
    if (mRightToLeft)
        return {mirrorX(x.at(column + 1)), mirrorX(x.at(column))};
    return {x.at(column), x.at(column + 1)};
}

int ReportPages::pageOfParagraph(int paragraph) const
{
    // A paragraph lies whole on one page, so the first match is the answer. Pages count from 1,
    // which leaves 0 for a paragraph that was not found.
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
    // After this one painter unit is one twip. The move to the corner comes first, as it is given
    // in units of the target.
    painter.scale(target.width() / mPageSize.width(), target.height() / mPageSize.height());
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    for (const Slice& s : mPages.at(page - 1)) {
        if (s.kind == ReportDocument::BlockKind::Paragraph)
            paintParagraph(painter, s.index, s.y);
        else
            paintTable(painter, s);
    }
    paintFooter(painter, page);
    painter.restore();
}

void ReportPages::paintParagraph(QPainter& p, int index, double y) const
{
    const ReportParagraph& para = mDoc.paragraphs().at(index);
    const QFont f = reportFont(mDoc.fontFamily(), para.pointSize, para.bold);
    const QFontMetricsF fm(f);
    auto [left, right] = mParagraphSpans.at(index);
    Qt::Alignment align = para.align;
    if (mRightToLeft) {
        // Both new values are computed before either is assigned; one after the other, the second
        // would use an edge already changed.
        std::tie(left, right) = std::make_pair(mirrorX(right), mirrorX(left));
        align = mirrored(align);
    }
    drawText(p, para.text, f, fm, QRectF(left, y, right - left, mBody.bottom() - y), align);
}

void ReportPages::paintTable(QPainter& p, const Slice& s) const
{
    const ReportTable& table = mDoc.tables().at(s.index);
    const TableGeometry& g = mTables.at(s.index);
    const QFont plain = reportFont(mDoc.fontFamily(), table.pointSize, false);
    const QFont bold = reportFont(mDoc.fontFamily(), table.pointSize, true);
    const QFontMetricsF fmPlain(plain), fmBold(bold);
    const double left = mRightToLeft ? mirrorX(g.columnX.last()) : g.columnX.first();
    const double right = mRightToLeft ? mirrorX(g.columnX.first()) : g.columnX.last();
    const QPen grid(Qt::black, kGridPen);

    const int n = table.columnCount();
    auto paintRow = [&](const QStringList& cells, const float* advances, double y, double h, bool isBold,
                        bool header) {
        // Filled before the text and the lines, which it would otherwise cover.
        if (header)
            p.fillRect(QRectF(left, y, right - left, h), QColor(0xe8, 0xe8, 0xe8));
        for (int c = 0; c < table.columnCount(); ++c) {
            const auto [cellLeft, cellRight] = columnSpan(s.index, c);
            const QRectF box(cellLeft + kCellPadX, y + kCellPadY, cellRight - cellLeft - 2 * kCellPadX,
                             h - 2 * kCellPadY);
            // Headers are centred whatever the column's own alignment, and mirroring leaves
            // centred text as it is.
            Qt::Alignment align = header ? Qt::AlignHCenter : table.columns.at(c).align;
            if (mRightToLeft)
                align = mirrored(align);
            drawText(p, cellText(cells, c), isBold ? bold : plain, isBold ? fmBold : fmPlain, box, align, advances[c]);
        }
        p.setPen(grid);
        p.drawLine(QPointF(left, y + h), QPointF(right, y + h));
    };

    // Adds up the same stored heights as layout() did, so the rows end where the page break was
    // reckoned.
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
    // The vertical lines come last because y has reached the bottom of the slice's last row only
    // now.
    for (double x : g.columnX) {
        const double at = mRightToLeft ? mirrorX(x) : x;
        p.drawLine(QPointF(at, s.y), QPointF(at, y));
    }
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
    // A third of the margin's free height goes above the line. If the text is taller than the
    // margin, it starts right at the end of the body.
    const QRectF box(mBody.left(), mBody.bottom() + qMax(0.0, (margin - fm.height()) / 3), mBody.width(), fm.height());
    // The footer's left part is its leading one: at the right of a page laid
    // out right to left.
    const Qt::Alignment start = mRightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment end = mRightToLeft ? Qt::AlignLeft : Qt::AlignRight;
    drawText(p, f.text(f.left, page), font, fm, box, start);
    drawText(p, f.text(f.centre, page), font, fm, box, Qt::AlignHCenter);
    drawText(p, f.text(f.right, page), font, fm, box, end);
}

bool WriteReportPdf(const ReportPages& pages, const QString& path, QString* error)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("qev"));
    writer.setTitle(pages.document().title());
    const bool landscape = pages.document().landscape();
    // No margins on the writer, since the page to be painted already contains the report's own.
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
        // Beginning to paint opens the first page; asking for one before page 1 would leave a
        // blank sheet in front.
        if (n > 1)
            writer.newPage();
        pages.paintPage(painter, n, QRectF(0, 0, full.width(), full.height()));
    }
    // Ending completes the file, so a failure at this point also counts as a failed export and
    // hands back the path.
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
    // No valid page is no error: the printer is left untouched, so no empty job starts.
    if (list.isEmpty())
        return true;
    // Puts the origin at the corner of the paper instead of the printable area, as the report
    // brings its own margins.
    printer.setFullPage(true);
    printer.setPageOrientation(pages.document().landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    // The page keeps its shape on any paper: scaled to fit, centred.
    const QSizeF sheet = pages.pageSizeTwips().scaled(paper.size(), Qt::KeepAspectRatio);
    // An upright page on Letter paper of 5100 by 6600 pixels becomes about 4670 by 6600, with some
    // 215 pixels free at either side.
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
