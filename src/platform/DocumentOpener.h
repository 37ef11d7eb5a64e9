#pragma once
#include <QDateTime>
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

// The n-th name (n from 1) of an export made at `at`, named after the
// report and the time: "PLU" gives PLU_20261217_093015.xlsx, then
// PLU_20261217_093015_2.xlsx. Only characters safe in a file name on every
// desktop.
QString ExportFileName(const QString& baseName, const QString& suffix, const QDateTime& at, int n);

// A new file in the export folder. `write` makes it at the path it is
// given, in a private folder of the program's own there (PrivateFolder),
// reached by its descriptor; the finished file then takes the first free
// name of ExportFileName, replacing nothing. Returns its path. Nothing
// another account puts in the folder is written through or into, and the
// file keeps the permission bits `write` gave it. Throws QevError, with
// nothing left behind, when `write` throws, there is no such folder, no
// /proc (NoDescriptorPath), or the first 1000 names are all taken.
QString WriteExportFile(const QString& baseName, const QString& suffix,
                        const std::function<void(const QString& path)>& write);

// The folder exports go to: the user's documents folder, made when missing
// (the home folder where the desktop names none); empty when there is no
// absolute home folder. Tests set their own; an empty text goes back to the
// documents folder.
QString ExportFolder();
void SetExportFolder(const QString& folder);
