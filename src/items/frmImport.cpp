/*
 * Asks for a workbook, confirms, and runs ImportPluSheet in the GUI thread while a progress frame
 * shows how far it has come. Choosing a file just fills the path box, and the import takes the
 * path from there. The progress callbacks let the event loop run so that the bar repaints; for
 * that time the dialog is disabled and mImporting refuses closing. Success, too many rows and a
 * caught QevError all pass through endImport, which undoes this state.
 */
#include "items/frmImport.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "items/PluSheet.h"
#include "platform/FileDialog.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "platform/PathBox.h"
#include "platform/Spreadsheet.h"
#include "platform/WrappedText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const kLocation = "frmImport_cmdImport_Click";
}

frmImport::frmImport(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmImport");
    setWindowTitle(GetMessage(111044));

    auto* frame1 = new QGroupBox(GetMessage(111045), this);
    frame1->setObjectName("Frame1");
    QStringList lines{GetMessage(111135), QString()};
    for (int n : {111136, 111137, 111138, 111139, 111456, 111457, 111140, 111141, 111142})
        lines << GetMessage(n);
    lines << QString() << GetMessage(111143) << GetMessage(111144);
    auto* label1 = new QLabel(frame1);
    label1->setObjectName("Label1");
    SetWrappingText(label1, lines.join('\n'));
    auto* frameLayout = new QVBoxLayout(frame1);
    frameLayout->addWidget(label1);

    auto* label2 = new QLabel(GetMessage(111046), this);
    label2->setObjectName("Label2");
    txtFileName = new PathBox(this);
    txtFileName->setObjectName("txtFileName");
    txtFileName->setReadOnly(true);
    txtFileName->setMinimumWidth(320);
    auto* openFile = new QPushButton(GetMessage(MSG_CHOOSE_FILE), this);
    openFile->setObjectName("cmdOpenFile");
    auto* import = new QPushButton(GetMessage(111047), this);
    import->setObjectName("cmdImport");
    auto* exitButton = new QPushButton(GetMessage(MSG_EXIT), this);
    exitButton->setObjectName("cmdExit");
    connect(openFile, &QPushButton::clicked, this, [this] { cmdOpenFile_Click(); });
    connect(import, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { close(); });

    fraProgress = new QFrame(this);
    fraProgress->setObjectName("fraProgress");
    fraProgress->setFrameShape(QFrame::StyledPanel);
    lblProgress = new QLabel(fraProgress);
    lblProgress->setObjectName("lblProgress");
    ProgressBar1 = new QProgressBar(fraProgress);
    ProgressBar1->setObjectName("ProgressBar1");
    auto* progressLayout = new QVBoxLayout(fraProgress);
    progressLayout->addWidget(lblProgress);
    progressLayout->addWidget(ProgressBar1);
    // A hidden frame takes no room in the layout, so the window opens without it.
    fraProgress->hide();

    auto* layout = new QGridLayout(this);
    layout->addWidget(frame1, 0, 0, 1, 3);
    layout->addWidget(label2, 1, 0);
    layout->addWidget(txtFileName, 1, 1);
    layout->addWidget(openFile, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(import);
    buttons->addWidget(exitButton);
    layout->addLayout(buttons, 2, 0, 1, 3);
    layout->addWidget(fraProgress, 3, 0, 1, 3);
    SetFormFont(this);
}

void frmImport::cmdOpenFile_Click()
{
    // The export writes .xlsx; older workbooks are .xls.
    const QString path = FileDialog::GetOpenFileName(this, GetMessage(MSG_CHOOSE_FILE), "EXCEL文件 (*.xls *.xlsx)");
    if (path.isEmpty())
        return;
    txtFileName->setPath(path);
    if (!QFileInfo(path).isFile())
        MsgBox::Critical(this, GetMessage(MSG_FILE_NOT_FOUND), GetMessage(MSG_BOX_TITLE));
}

void frmImport::cmdImport_Click()
{
    // The file as chosen: a name may end in a blank.
    const QString path = txtFileName->path();
    // A box that is empty or holds just blanks ends the click without a message.
    if (path.trimmed().isEmpty())
        return;
    if (!MsgBox::Ask(this, GetMessage(111130), GetMessage(MSG_BOX_TITLE), QMessageBox::Information,
                     QMessageBox::Yes))
        return;

    // Set before the first processEvents: a close request handled there would otherwise reach
    // QDialog::reject and close the dialog in the middle of the import.
    mImporting = true;
    lblProgress->setText(GetMessage(111131));
    // A range of 0 to 0 would make the bar show a busy animation; 0 to 1 at value 0 shows it empty
    // until the row count is known.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    // Taken before the frame appears, because endImport goes back to this size.
    mSizeBeforeImport = size();
    fraProgress->show();
    // The window's minimum height counts each paragraph of the instructions
    // as one line; at this width some take two.
    layout()->activate();
    // The result is -1 when no part of the layout has a height that depends on its width; the
    // window then keeps its height.
    const int needed = heightForWidth(width());
    if (needed > height())
        resize(width(), needed);
    // Stops the clicks that processEvents delivers from starting a second import or changing the
    // path.
    setEnabled(false);
    QCoreApplication::processEvents();

    PluImportProgress progress;
    progress.started = [this](int dataRows) {
        // With 10 data rows the bar runs from 1 to 11.
        ProgressBar1->setRange(1, dataRows + 1);
        ProgressBar1->setValue(1);
        lblProgress->setText(lblProgress->text() + "(" + GetMessage(111132) + QString::number(dataRows) + ")");
        QCoreApplication::processEvents();
    };
    // -1 equals no percentage, so the first row reported repaints. The lambda may hold it by
    // reference because the import ends before this function does.
    int shownPercent = -1;
    progress.row = [this, &shownPercent](int row, int lastRow) {
        ProgressBar1->setValue(row);
        // Repaint when the bar visibly moves, not for every row.
        const int percent = lastRow > 0 ? static_cast<int>(qint64(row) * 100 / lastRow) : 100;
        // With lastRow 2000, rows 20 to 39 all give 1, so of these just row 20 lets events run.
        if (percent != shownPercent) {
            shownPercent = percent;
            QCoreApplication::processEvents();
        }
    };

    PluImportResult result = PluImportResult::Imported;
    try {
        result = ImportPluSheet(path, gLang, progress);
    } catch (const QevError& e) {
        // Comes first so that the message box opens over a window that is enabled and back at its
        // old size.
        endImport();
        LogError(kLocation, e);
        QString text = GetMessage(111134);
        // Say why when it is about the file or its values.
        if (dynamic_cast<const SheetError*>(&e) || dynamic_cast<const PluImportRefused*>(&e))
            text += "\n" + e.description();
        MsgBox::Critical(this, text, GetMessage(111236));
        return;
    }

    if (result == PluImportResult::TooManyRows) {
        MsgBox::Info(this, QString("记录条数太多, 超过%1条! 无法新增!").arg(PLU_IMPORT_MAX_ROWS), "提示");
        endImport();
        return;
    }
    endImport();
    MsgBox::Info(this, GetMessage(111133), GetMessage(MSG_BOX_TITLE));
    // Reached after a completed import alone; after an error or too many rows the dialog stays
    // open with the path still in its box.
    accept();
}

// Needs the size that cmdImport_Click stored, so it may run only after an import has begun.
void frmImport::endImport()
{
    fraProgress->hide();
    // The frame made the window taller; without it the window shrinks back.
    layout()->activate();
    resize(mSizeBeforeImport);
    setEnabled(true);
    mImporting = false;
}

// QDialog's close handling calls this and keeps the window open if it is still visible afterwards,
// so doing nothing is enough to refuse.
void frmImport::reject()
{
    if (!mImporting)
        QDialog::reject();
}
