#pragma once
#include "platform/ReportRenderer.h"

#include <QScrollArea>
#include <memory>

// The preview control: shows one page of a report at a time, at a zoom in
// percent of the paper's real size.
class ReportPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);

    void setPages(std::shared_ptr<const ReportPages> pages);
    std::shared_ptr<const ReportPages> pages() const { return mPages; }
    int pageCount() const { return mPages ? mPages->pageCount() : 0; }
    int currentPage() const { return mPage; }
    // Shows page `page`, kept within the document.
    void setCurrentPage(int page);
    double zoom() const { return mZoom; }
    void setZoom(double percent);

signals:
    void pageChanged(int page, int count);

private:
    class Canvas;
    void updateCanvas();

    std::shared_ptr<const ReportPages> mPages;
    Canvas* mCanvas = nullptr;
    int mPage = 0;
    double mZoom = 100;
};
