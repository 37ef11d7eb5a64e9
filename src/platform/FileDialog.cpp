#include "platform/FileDialog.h"

#include <QFileDialog>

namespace FileDialog {
namespace {
Responder& responder()
{
    static Responder r;
    return r;
}
} // namespace

QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter)
{
    if (responder())
        return responder()({FileDialogRequest::Open, title, filter});
    return QFileDialog::getOpenFileName(parent, title, QString(), filter, nullptr, QFileDialog::ReadOnly);
}

QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter)
{
    if (responder())
        return responder()({FileDialogRequest::Save, title, filter});
    // The dialog asks before it overwrites an existing file.
    return QFileDialog::getSaveFileName(parent, title, QString(), filter);
}

void SetResponder(Responder r)
{
    responder() = std::move(r);
}

} // namespace FileDialog
