/*
 * Shows a report in a window with a page toolbar and sends its pages to a printer or a PDF file.
 * One ReportPages object is built from the document and handed to the preview widget, and printing
 * and PDF saving later take it back from there. Printing first asks for a page range in a second
 * dialog, whose choice is turned into a list of page numbers before anything is rendered. Both
 * dialogs work on the same QPrinter, so a setup made in either one holds for later print jobs of
 * that window.
 */
#include "widgets/frmPrint.h"

#include "core/Messages.h"
#include "core/Regional.h"
#include "platform/FileDialog.h"
#include "platform/MsgBox.h"
#include "platform/ReportPreview.h"
#include "platform/ReportRenderer.h"
#include "widgets/FormHelper.h"
#include "widgets/KeyFilters.h"
#include "widgets/WindowBehaviour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The label gets no text here, only its message number as a property, so it stays blank until a
// later step of the form's construction fills it. The parent owns it.
QLabel* makeLabel(QWidget* parent, const char* name, int msg)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setProperty(kMsgProperty, msg);
    return l;
}

// Lets the user pick the printer, its paper and "print to file".
bool RunPrinterSetup(QWidget* parent, QPrinter* printer)
{
    QPrintDialog dialog(printer, parent);
    // "Print to file" browses through the program's own file dialog: Qt's
    // would read the files it lists, the open database's among them.
    auto* browse = dialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
    // Both children are found by the object names Qt gives them inside its own print dialog. Where
    // the platform's dialog is used instead they may be absent, and then the dialog runs
    // unchanged.
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (browse && fileName) {
        // Drops every receiver of clicked, so it has to come before the new connection, which it
        // would otherwise remove too. Without it Qt's own file browser would open as well.
        browse->disconnect(SIGNAL(clicked()));
        QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, fileName] {
            const QString path =
                FileDialog::GetSaveFileName(&dialog, AppMessage(MSG_SAVE_PDF), QStringLiteral("PDF (*.pdf)"));
            if (!path.isEmpty())
                fileName->setText(QDir::toNativeSeparators(path));
        });
    }
    // Page selection is switched off here because print() takes its pages from frmPrintSet and
    // never looks at a range stored in the printer.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// ---- frmPrintSet ----

frmPrintSet::frmPrintSet(QWidget* parent, int pageCount, QPrinter* printer)
    : QDialog(parent)
    , mPageCount(pageCount)
    , mPrinter(printer)
{
    setObjectName("frmPrintSet");
    setProperty(kMsgProperty, 111087);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* grid = new QGridLayout;
    // The order is fixed: accept() reads index 0 as a page range, 1 as odd pages and 2 as even
    // pages.
    const int optionMsg[3] = {111088, 111090, 111091};
    for (int i = 0; i < 3; ++i) {
        mOption[i] = new QRadioButton(this);
        mOption[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        mOption[i]->setProperty(kMsgProperty, optionMsg[i]);
    }
    for (int i = 0; i < 2; ++i) {
        mPageNo[i] = new QLineEdit(this);
        mPageNo[i]->setObjectName(QStringLiteral("txtPageNo_%1").arg(i));
        mPageNo[i]->setMinimumWidth(60);
        SetKeyFilter(mPageNo[i], KeyFilter::Digits);
    }
    auto* range = new QHBoxLayout;
    range->addWidget(makeLabel(this, "Label1", 111270));
    range->addWidget(mPageNo[0]);
    range->addWidget(makeLabel(this, "Label2", 111271));
    range->addWidget(mPageNo[1]);
    range->addWidget(makeLabel(this, "Label3", 111272));
    range->addStretch();
    grid->addWidget(mOption[0], 0, 0);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addSpacing(24);
    rangeRow->addLayout(range);
    grid->addLayout(rangeRow, 1, 0);
    grid->addWidget(mOption[1], 2, 0);
    grid->addWidget(mOption[2], 3, 0);

    auto* setup = new QPushButton(this);
    setup->setObjectName("cmdPrinterSetup");
    setup->setProperty(kMsgProperty, 111381);
    auto* ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setObjectName("cmdOK");
    auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName("cmdCancel");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a page box
    // would then click one of them.
    for (QPushButton* b : {setup, ok, cancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(setup);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addSpacing(12);
    top->addLayout(buttons);
    // The dialog follows its layout's size hint, so it grows with longer captions and the user
    // cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Each call links one pair, so the chain has to be kept unbroken: a new control needs a call
    // from its predecessor and one to its successor. Focus starts in the page boxes although the
    // first option stands above them.
    setTabOrder(mPageNo[0], mPageNo[1]);
    setTabOrder(mPageNo[1], mOption[0]);
    setTabOrder(mOption[0], mOption[1]);
    setTabOrder(mOption[1], mOption[2]);
    setTabOrder(mOption[2], ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, setup);

    connect(ok, &QPushButton::clicked, this, &frmPrintSet::accept);
    connect(cancel, &QPushButton::clicked, this, &frmPrintSet::reject);
    connect(setup, &QPushButton::clicked, this, &frmPrintSet::printerSetup);

    // Must come before the widths are taken, since sizeHint() depends on the text and font a
    // button has at that moment. A hint of 80 gives a minimum width of 92.
    ApplyForm(this);
    // Room for marks above and below the last letter (Thai).
    for (QPushButton* b : {setup, ok, cancel})
        b->setMinimumWidth(b->sizeHint().width() + 12);
    // The defaults cover the whole report: with 12 pages the boxes read 1 and 12. The boxes stay
    // editable when odd or even is chosen, but are then ignored.
    mOption[0]->setChecked(true);
    mPageNo[0]->setText(QStringLiteral("1"));
    mPageNo[1]->setText(QString::number(mPageCount));
    mPageNo[0]->setFocus();
    mPageNo[0]->selectAll();
}

// Replaces the plain closing of the dialog: a bad range shows its problem, puts the focus back in
// the first box and returns with the dialog still open and mChoice untouched.
void frmPrintSet::accept()
{
    PrintChoice c;
    c.cancel = false;
    if (mOption[0]->isChecked()) {
        c.mode = PrintChoice::Range;
        c.startPage = PageNumberOf(mPageNo[0]->text());
        c.endPage = PageNumberOf(mPageNo[1]->text());
        const QString problem = CheckPrintRange(c.startPage, c.endPage, mPageCount);
        if (!problem.isEmpty()) {
            MsgBox::Info(this, problem, GetMessage(MSG_BOX_TITLE));
            mPageNo[0]->setFocus();
            mPageNo[0]->selectAll();
            return;
        }
    } else {
        c.mode = mOption[1]->isChecked() ? PrintChoice::Odd : PrintChoice::Even;
    }
    // Stored before closing, so that the caller finds it in choice() once exec() returns.
    // Cancelling never gets here and leaves mChoice as it was constructed.
    mChoice = c;
    QDialog::accept();
}

// Edits the caller's printer directly, so an accepted setup stays in force even if the range
// dialog is then cancelled. With a null printer the button does nothing.
void frmPrintSet::printerSetup()
{
    if (mPrinter)
        RunPrinterSetup(this, mPrinter);
}

// ---- frmPrint ----

void ShowReportPreview(QWidget* parent, const ReportDocument& document)
{
    // The wait cursor covers only the building of the pages. It has to be restored before exec(),
    // or it would stay for as long as the window is open.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto pages = std::make_shared<const ReportPages>(document);
    QApplication::restoreOverrideCursor();
    frmPrint w(parent, pages);
    w.exec();
}

frmPrint::frmPrint(QWidget* parent, const ReportDocument& document)
    : frmPrint(parent, std::make_shared<const ReportPages>(document))
{
}

frmPrint::frmPrint(QWidget* parent, std::shared_ptr<const ReportPages> pages)
    : QDialog(parent)
    , mPrinter(QPrinter::HighResolution)
{
    // The order matters: build() creates mPreview and connects its pageChanged signal, setPages()
    // then fills it, and fitToSheet() reads the sheet width back from those pages.
    build();
    mPreview->setPages(std::move(pages));
    fitToSheet();
}

frmPrint::~frmPrint() = default;

void frmPrint::build()
{
    setObjectName("frmPrint");
    setProperty(kMsgProperty, 111086);
    setProperty(kSizableWindow, true);
    // Replaces the whole set of flags, so each title bar button the window should have is named
    // here.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    mToolbar = new QToolBar(this);
    mToolbar->setObjectName("Toolbar1");
    mToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mToolbar->setIconSize(QSize(16, 16));
    // The key becomes the action's object name, by which the connections further down find it. A
    // msg of 0 marks an action with a fixed text instead of a message number.
    struct Tool {
        const char* key;
        int msg;
        QStyle::StandardPixmap icon;
    };
    const Tool tools[] = {
        {"first", 111081, QStyle::SP_MediaSkipBackward}, {"prev", 111082, QStyle::SP_MediaSeekBackward},
        {"next", 111083, QStyle::SP_MediaSeekForward},   {"last", 111084, QStyle::SP_MediaSkipForward},
        {"print", 111085, QStyle::SP_FileDialogDetailedView}, {"setup", 0, QStyle::SP_FileDialogInfoView},
        {"pdf", MSG_SAVE_PDF, QStyle::SP_DialogSaveButton}, {"exit", MSG_EXIT, QStyle::SP_DialogCloseButton},
    };
    for (const Tool& t : tools) {
        QAction* a = mToolbar->addAction(style()->standardIcon(t.icon), QString());
        a->setObjectName(t.key);
        if (t.msg)
            a->setProperty(kMsgProperty, t.msg);
        else
            a->setText(QStringLiteral("设置"));
        if (QByteArray(t.key) == "last") {
            mToolbar->addSeparator();
        }
    }
    mPageLabel = new QLabel(this);
    mPageLabel->setObjectName("lblPage");
    mPageLabel->setContentsMargins(12, 0, 12, 0);
    mToolbar->addSeparator();
    mToolbar->addWidget(mPageLabel);

    mPreview = new ReportPreview(this);
    mPreview->setObjectName("vp");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mToolbar);
    layout->addWidget(mPreview, 1);

    // Works only after the toolbar loop has run and with a key from its table; for any other name
    // findChild() returns null and nothing is connected.
    auto on = [this](const char* key, auto fn) {
        connect(findChild<QAction*>(key), &QAction::triggered, this, fn);
    };
    on("first", [this] { mPreview->setCurrentPage(1); });
    // Neither step checks its range here; the pageChanged handler below disables the buttons at
    // the first and last page.
    on("prev", [this] { mPreview->setCurrentPage(mPreview->currentPage() - 1); });
    on("next", [this] { mPreview->setCurrentPage(mPreview->currentPage() + 1); });
    on("last", [this] { mPreview->setCurrentPage(mPreview->pageCount()); });
    on("print", [this] { print(); });
    on("setup", [this] { printerSetup(); });
    on("pdf", [this] { savePdf(); });
    on("exit", [this] { reject(); });
    // Keeps label and buttons in step with the page, however it was changed. Page 1 of 3 shows "1
    // / 3" with first and prev disabled; a single page disables all four.
    connect(mPreview, &ReportPreview::pageChanged, this, [this](int page, int count) {
        mPageLabel->setText(QStringLiteral("%1 / %2").arg(page).arg(count));
        findChild<QAction*>("first")->setEnabled(page > 1);
        findChild<QAction*>("prev")->setEnabled(page > 1);
        findChild<QAction*>("next")->setEnabled(page < count);
        findChild<QAction*>("last")->setEnabled(page < count);
    });

    ApplyForm(this);
}

void frmPrint::fitToSheet()
{
    // The whole width of the sheet at its real size, where the screen allows.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                       : QRect(0, 0, 1024, 768);
    const auto pages = mPreview->pages();
    // There are 1440 twips to an inch. A sheet 11906 twips wide is about 8.27 inches, which at 96
    // dpi gives 793 pixels and, with the 60 added, 853. A screen 1920 wide allows 1728, so 853
    // stands; one 800 wide cuts it to 720. Without pages a width of 8.3 inches is assumed.
    const double inches = pages ? pages->pageSizeTwips().width() / 1440.0 : 8.3;
    const int wanted = int(inches * logicalDpiX()) + 60;
    const QSize size = QSize(qMin(screen.width() * 9 / 10, wanted), screen.height() * 9 / 10).expandedTo(minimumSizeHint());
    resize(size);
    // Centred on the screen. Before the window shows, move() asks the window
    // manager to put the frame there, title bar included; Qt's own centring
    // would ask for the client area instead.
    move(screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2);
}

// ActivationChange arrives both on gaining and on losing activation, hence the second test. The
// zoom is set to 100 whenever the user comes back to the window, also from a dialog opened over
// it.
void frmPrint::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        mPreview->setZoom(100);
    QDialog::changeEvent(event);
}

void frmPrint::printerSetup()
{
    RunPrinterSetup(this, &mPrinter);
}

void frmPrint::print()
{
    auto pages = mPreview->pages();
    if (!pages)
        return;
    frmPrintSet dialog(this, pages->pageCount(), &mPrinter);
    // The result of exec() is not needed, because the choice itself carries the cancel flag. An
    // empty page list ends the job below.
    dialog.exec();
    mPreview->setZoom(100);
    const QVector<int> list = PagesToPrint(dialog.choice(), pages->pageCount());
    if (list.isEmpty())
        return;
    // Without a printer the pages go to a PDF file the user names.
    if (mPrinter.outputFormat() == QPrinter::PdfFormat && mPrinter.outputFileName().isEmpty()) {
        // Reached only when no file name is set yet; one entered in the printer setup goes
        // straight to the common path below. The extension is added only if missing: "report"
        // becomes "report.pdf", while "REPORT.PDF" stays.
        QString path = FileDialog::GetSaveFileName(this, AppMessage(MSG_SAVE_PDF), QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QLatin1String(".pdf");
        mPrinter.setOutputFileName(path);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = PrintReportPages(*pages, mPrinter, list);
        QApplication::restoreOverrideCursor();
        // Cleared whether or not the job succeeded, so that its file name is not carried over to
        // the next one.
        mPrinter.setOutputFileName(QString());
        if (!ok)
            MsgBox::Critical(this, AppMessage(MSG_FILE_NOT_WRITTEN).arg(ShownPath(path, CatalogueLanguage())),
                             GetMessage(MSG_BOX_TITLE));
        else
            mLastPrinted = list;
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = PrintReportPages(*pages, mPrinter, list);
    // Restored before any message box, which would otherwise show the wait cursor. mLastPrinted
    // changes only after a successful job, so a failed one leaves the previous list in place.
    QApplication::restoreOverrideCursor();
    if (!ok)
        MsgBox::Critical(this, AppMessage(MSG_PRINT_FAILED), GetMessage(MSG_BOX_TITLE));
    else
        mLastPrinted = list;
}

// Writes the report without asking for a range and without using mPrinter, so the printer setup
// and mLastPrinted play no part.
void frmPrint::savePdf()
{
    auto pages = mPreview->pages();
    if (!pages)
        return;
    QString path = FileDialog::GetSaveFileName(this, AppMessage(MSG_SAVE_PDF), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    // On failure the message shows what was put into error, passed through ShownPath, rather than
    // the path chosen above.
    const bool ok = WriteReportPdf(*pages, path, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        MsgBox::Critical(this, AppMessage(MSG_FILE_NOT_WRITTEN).arg(ShownPath(error, CatalogueLanguage())),
                         GetMessage(MSG_BOX_TITLE));
}
