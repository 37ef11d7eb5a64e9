/*
 * Shows a fixed-size about box whose whole content is one picture, painted in memory from the
 * program title, version and build date when the dialog is built.
 */
#include "app/frmAbout.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "platform/FormFont.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QPixmap aboutPicture()
{
    // The same 500 by 300 as the dialog's fixed size; with zero layout margins the picture fills
    // the window, so change both together.
    QPixmap pm(500, 300);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 300);
    g.setColorAt(0, QColor(0x2b, 0x4c, 0x7e));
    g.setColorAt(1, QColor(0x56, 0x7e, 0xb9));
    // A new pixmap's content is undefined, so the gradient must cover it before the text is drawn.
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont big("Arial", 28, QFont::Bold);
    p.setFont(big);
    p.drawText(QRect(0, 70, 500, 60), Qt::AlignCenter, GetMessage(MSG_MAIN_TITLE).trimmed());
    QFont small("Arial", 12);
    p.setFont(small);
    p.drawText(QRect(0, 160, 500, 30), Qt::AlignCenter, QString("Version %1 - %2").arg(gVer).arg(gBuildDate));
    return pm;
}
} // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmAbout");
    setWindowTitle(GetMessage(110060));
    auto* picture = new QLabel(this);
    picture->setObjectName("Picture1");
    picture->setPixmap(aboutPicture());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    setFixedSize(500, 300);
    SetFormFont(this);
}
