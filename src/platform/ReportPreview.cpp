/*
 * Shows one page of a laid-out report as a sheet of paper inside a scroll area. The canvas reads
 * pages, page number and zoom from its owner and keeps no state of its own. A new zoom or new
 * pages resize the canvas, while a page change just repaints it.
 */
#include "platform/ReportPreview.h"

#include <QPainter>
#include <QScrollBar>

// The sheet of paper with a grey surround.
class ReportPreview::Canvas : public QWidget {
public:
    explicit Canvas(ReportPreview* owner)
        : QWidget(owner)
        , mOwner(owner)
    {
        // paintEvent fills the whole widget, so Qt need not erase it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QSize sheetSize() const
    {
        if (!mOwner->mPages)
            return QSize(0, 0);
        const QSizeF twips = mOwner->mPages->pageSizeTwips();
        // Twips to inches times the zoom: A4, about 11906 twips wide, takes 794 pixels at 100
        // percent and 96 dpi.
        const double scale = mOwner->mZoom / 100.0 / 1440.0;
        return QSize(qRound(twips.width() * scale * logicalDpiX()), qRound(twips.height() * scale * logicalDpiY()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const QSize sheet = sheetSize();
        if (sheet.isEmpty() || mOwner->mPage < 1)
            return;
        const QRect paper(QPoint(qMax(kGap, (width() - sheet.width()) / 2), kGap), sheet);
        p.fillRect(paper.translated(3, 3), QColor(0x60, 0x60, 0x60));
        p.fillRect(paper, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        // Keeps whatever runs over the page off the grey surround.
        p.setClipRect(paper);
        mOwner->mPages->paintPage(p, mOwner->mPage, paper);
    }

public:
    static constexpr int kGap = 12;

private:
    ReportPreview* mOwner;
};

ReportPreview::ReportPreview(QWidget* parent)
    : QScrollArea(parent)
{
    mCanvas = new Canvas(this);
    setWidget(mCanvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
}

void ReportPreview::setPages(std::shared_ptr<const ReportPages> pages)
{
    mPages = std::move(pages);
    // Page 0 stands for having nothing to show.
    mPage = pageCount() > 0 ? 1 : 0;
    updateCanvas();
    emit pageChanged(mPage, pageCount());
}

void ReportPreview::setCurrentPage(int page)
{
    const int count = pageCount();
    // Of 5 pages, a request for 9 shows page 5 and one for 0 shows page 1.
    const int wanted = count == 0 ? 0 : qBound(1, page, count);
    if (wanted == mPage)
        return;
    mPage = wanted;
    verticalScrollBar()->setValue(0);
    mCanvas->update();
    emit pageChanged(mPage, count);
}

void ReportPreview::setZoom(double percent)
{
    const double z = qBound(10.0, percent, 400.0);
    if (qFuzzyCompare(z, mZoom))
        return;
    mZoom = z;
    updateCanvas();
}

void ReportPreview::updateCanvas()
{
    const QSize sheet = mCanvas->sheetSize();
    // The scroll area does not resize its widget, so the scroll range follows from the size given
    // here.
    mCanvas->resize(sheet.width() + 2 * Canvas::kGap, sheet.height() + 2 * Canvas::kGap);
    mCanvas->update();
}
