#include "platform/MsgBox.h"

namespace MsgBox {
namespace {
Responder& responder()
{
    static Responder r;
    return r;
}
} // namespace

QMessageBox::StandardButton Show(QWidget* parent, const MsgBoxRequest& request)
{
    if (responder())
        return responder()(request);
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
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
