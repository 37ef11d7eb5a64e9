#include "platform/MsgBox.h"

#include "platform/WrappedText.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>

namespace MsgBox {
namespace {
Responder& responder()
{
    static Responder r;
    return r;
}

// A box with no window under it is centred on the screen once it has its
// size, before it is mapped: Qt centres it by a size it does not have yet,
// and a box left to the window manager lands where new windows go (a
// corner).
class PlacedBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QWidget* under = parentWidget() ? parentWidget()->window() : nullptr;
        if (under && under->isVisible())
            return;
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
    }
};
} // namespace

QMessageBox::StandardButton Show(QWidget* parent, const MsgBoxRequest& request)
{
    if (responder())
        return responder()(request);
    PlacedBox box(request.icon, request.title, QString(), request.buttons, parent);
    // Long texts wrap; whether the style lets the text be selected or not,
    // no line may lose a letter, and no text is taken for markup. Every
    // paragraph runs as the box does: one that begins with a path would
    // otherwise run left to right in a right-to-left language.
    box.setTextFormat(Qt::RichText);
    box.setText(WrappingHtml(request.text, box.layoutDirection()));
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    // A message box sizes itself to its text alone: a spacer keeps it as wide
    // as its title, which the window frame would otherwise cut.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width = QFontMetrics(QApplication::font()).horizontalAdvance(request.title) + 160;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Info(QWidget* parent, const QString& text, const QString& title)
{
    Show(parent, {text, title, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok});
}

void Warning(QWidget* parent, const QString& text, const QString& title)
{
    Show(parent, {text, title, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok});
}

void Critical(QWidget* parent, const QString& text, const QString& title)
{
    Show(parent, {text, title, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
}

bool Ask(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon,
         QMessageBox::StandardButton defaultButton)
{
    return Show(parent, {text, title, icon, QMessageBox::Yes | QMessageBox::No, defaultButton}) == QMessageBox::Yes;
}

void SetResponder(Responder r)
{
    responder() = std::move(r);
}

} // namespace MsgBox

#include "core/Notify.h"

void InstallNotifyHandler()
{
    Notify::SetHandler([](Notify::Icon icon, const QString& text, const QString& title) {
        QMessageBox::Icon i = QMessageBox::NoIcon;
        switch (icon) {
        case Notify::Icon::Information: i = QMessageBox::Information; break;
        case Notify::Icon::Warning: i = QMessageBox::Warning; break;
        case Notify::Icon::Critical: i = QMessageBox::Critical; break;
        case Notify::Icon::None: break;
        }
        MsgBox::Show(nullptr, {text, title, i, QMessageBox::Ok, QMessageBox::Ok});
    });
}
