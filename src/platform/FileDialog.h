#pragma once
#include <QString>
#include <functional>

class QWidget;

// Every file dialog goes through here, so tests can answer them.
struct FileDialogRequest {
    enum Kind { Open, Save } kind = Open;
    QString title;
    QString filter;  // Qt filter text, e.g. "Database (*.db)"
};

namespace FileDialog {

// The chosen path, or an empty text when the user cancels.
QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter);

using Responder = std::function<QString(const FileDialogRequest&)>;
void SetResponder(Responder responder);

} // namespace FileDialog
