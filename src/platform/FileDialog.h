#pragma once
#include <QString>
#include <functional>

class QAbstractFileIconProvider;
class QWidget;

// Every file dialog goes through here, so tests can answer them.
struct FileDialogRequest {
    enum Kind { Open, Save } kind = Open;
    QString title;
    QString filter;  // Qt filter text, e.g. "Database (*.db)"
    QString folder;  // where the dialog starts
};

namespace FileDialog {

// The chosen path, or an empty text when the user cancels. The dialog starts
// in `folder`, or in the documents folder (imports and exports) when it is
// empty.
QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& folder = QString());
QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& folder = QString());

// The folder import and export dialogs start in: the user's documents folder.
QString DocumentsFolder();

// Icons and type names taken from the file name alone. Qt's own provider
// opens each listed file to guess its type, and closing that descriptor
// drops every lock SQLite holds on the open database.
QAbstractFileIconProvider* NameOnlyIconProvider();

using Responder = std::function<QString(const FileDialogRequest&)>;
void SetResponder(Responder responder);

} // namespace FileDialog
