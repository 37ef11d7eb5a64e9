#pragma once
#include <QString>
#include <functional>

// Finished exports are handed to the desktop, which opens them with the
// user's default application. The window layer installs the real handler;
// tests install their own and read the file back.
namespace DocumentOpener {

using Handler = std::function<bool(const QString& path)>;
void SetHandler(Handler handler);

} // namespace DocumentOpener

// Opens a finished document; false when no handler is installed or the
// desktop could not open it (the file stays where it is).
bool OpenDocument(const QString& path);

// A new, empty file of its own in the export folder, named after the report
// and the time (e.g. "PLU" gives ~/Documents/PLU_20261217_093015.xlsx, then
// PLU_20261217_093015_2.xlsx; an existing file is never replaced). Throws
// QevError when no file can be made there or there is no such folder.
QString UniqueExportPath(const QString& baseName, const QString& suffix);

// The folder exports go to: the user's documents folder, made when missing
// (the home folder where the desktop names none); empty when there is no
// absolute home folder. Tests set their own; an empty text goes back to the
// documents folder.
QString ExportFolder();
void SetExportFolder(const QString& folder);
