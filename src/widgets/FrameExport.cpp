// The spreadsheet export shared by the windows with a progress frame.
#include "widgets/FrameExport.h"

#include "core/Messages.h"
#include "widgets/ProgressFrame.h"
#include "widgets/WidgetHelpers.h"

#include <QLabel>
#include <QProgressBar>

void ExportOnFrame(QWidget* window, ProgressFrame* frame, const char* location,
                   const std::function<QString(const std::function<void(int done, int total)>&)>& write)
{
    QLabel* caption = frame->progressLabel();
    QProgressBar* bar = frame->progressBar();
    frame->show();
    frame->raise();
    window->setEnabled(false);
    caption->setText(GetMessage(MSG_EXPORTING_EXCEL));
    // The bar is on loan here: its range is kept now and put back once the export has ended,
    // whether or not it succeeded.
    const int oldMin = bar->minimum();
    const int oldMax = bar->maximum();
    QString path;
    const bool written = Guarded(window, location, [&] {
        path = write([bar](int done, int total) {
            // A range of 0 to 0 would turn the bar into Qt's endless busy display, so a total of 0
            // gives 0 to 1 instead.
            bar->setRange(0, total > 0 ? total : 1);
            bar->setValue(done);
        });
    });
    // The message comes before the clean-up, so the frame still covers the disabled window while
    // it is read.
    if (written)
        ShowExportDone(window, path, GetMessage(MSG_BOX_TITLE));
    caption->clear();
    bar->setRange(oldMin, oldMax);
    frame->hide();
    window->setEnabled(true);
}
