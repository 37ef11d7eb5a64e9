/*
 * Lets the user pick a bitmap, previews it and sends it to the register as a logo. The file dialog
 * and the text box both feed the path, and the send reads the box, so a typed path works without a
 * preview. SendLogo fills a result that is shown once the busy guard is gone. Closing is refused
 * while the serial port is open.
 */
#include "items/frmDownLoad.h"

#include "core/Messages.h"
#include "link/Comm.h"
#include "link/Logo.h"
#include "link/PagedTransfer.h"
#include "platform/FileDialog.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "platform/PathBox.h"
#include "platform/WrappedText.h"
#include "widgets/BusyGuard.h"
#include "widgets/TransferOutcome.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSerialPort>

namespace {

QPushButton* button(QWidget* parent, const char* name, int msg)
{
    auto* b = new QPushButton(GetMessage(msg), parent);
    b->setObjectName(name);
    // Enter in the file box must not start a transfer.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, int msg, bool wraps)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    if (wraps)
        SetWrappingText(l, GetMessage(msg));
    else
        l->setText(GetMessage(msg));
    return l;
}

} // namespace

frmDownLoad::frmDownLoad(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmDownLoad");
    setWindowTitle(GetMessage(MSG_LOGO_DOWNLOAD));

    // Qt's tab order follows the order in which widgets are created, so moving these lines changes
    // how the keyboard walks through the form.
    auto* label2 = label(this, "Label2", 111041, false);
    txtFileName = new PathBox(this);
    txtFileName->setObjectName("txtFileName");
    auto* open = button(this, "cmdOpenFile", MSG_CHOOSE_FILE);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(384, 200);
    auto* label3 = label(this, "Label3", 111040, true);
    auto* label1 = label(this, "Label1", 111043, true);
    auto* download = button(this, "cmdDownload", MSG_UPDATE_TO_REGISTER);
    auto* exit = button(this, "cmdExit", MSG_EXIT);

    connect(open, &QPushButton::clicked, this, &frmDownLoad::cmdOpenFile_Click);
    connect(download, &QPushButton::clicked, this, &frmDownLoad::cmdDownload_Click);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label2, 0, 0);
    grid->addWidget(txtFileName, 0, 1);
    grid->addWidget(open, 0, 2);
    grid->addWidget(Image1, 1, 0, 1, 3);
    grid->addWidget(label3, 2, 0, 1, 3);
    grid->addWidget(label1, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(download);
    buttons->addWidget(exit);
    grid->addLayout(buttons, 4, 0, 1, 3);
    SetFormFont(this);
}

void frmDownLoad::cmdOpenFile_Click()
{
    QString filter = GetMessage(111129);
    // Qt takes the pattern from the parentheses of a filter. A text such as "Bitmap" becomes
    // "Bitmap (*.bmp)", while one that already names *.bmp is left alone.
    if (!filter.contains("*.bmp"))
        filter += " (*.bmp)";
    const QString chosen = FileDialog::GetOpenFileName(this, GetMessage(MSG_CHOOSE_FILE), filter);
    // A cancelled dialog keeps the file it chose before.
    if (!chosen.isEmpty())
        mDialogFile = chosen;
    txtFileName->setPath(mDialogFile);
    // False for a folder as well as for a missing file.
    if (QFileInfo(mDialogFile).isFile()) {
        showPreview(mDialogFile);
    } else {
        MsgBox::Critical(this, GetMessage(MSG_FILE_NOT_FOUND), GetMessage(MSG_BOX_TITLE));
    }
}

void frmDownLoad::showPreview(const QString& path)
{
    QPixmap picture;
    // A file that cannot be read as a picture clears the label, so the preview of an earlier file
    // does not linger beside the new path.
    if (picture.load(path))
        Image1->setPixmap(picture);
    else
        Image1->clear();
}

void frmDownLoad::cmdDownload_Click()
{
    const QString name = txtFileName->path();
    if (name.isEmpty())
        return;
    // Checked again here because the path may have been typed, or the file removed since it was
    // chosen.
    if (!QFileInfo(name).isFile()) {
        MsgBox::Critical(this, GetMessage(MSG_FILE_NOT_FOUND), GetMessage(MSG_BOX_TITLE));
        return;
    }
    // Declared outside the block so that it outlives the guard: the guard ends with the inner
    // braces, before the outcome is shown.
    TransferResult run;
    {
        // A second click during the send must not start a second one.
        BusyGuard busy(this);
        SendLogo(name, &run);
    }
    ShowTransferOutcome(this, run, {111128});
}

// The exit button, Escape and the window's close button all reach this through reject(). Returning
// without calling the base method keeps the dialog open, so the user can try again once the port
// is closed.
void frmDownLoad::done(int result)
{
    if (MSComm1().isOpen()) {
        MsgBox::Info(this, GetMessage(MSG_PORT_STILL_OPEN), GetMessage(MSG_CANNOT_CLOSE_TITLE));
        return;
    }
    QDialog::done(result);
}
