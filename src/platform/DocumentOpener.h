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

// A new, empty file of its own in the user's temporary folder, named after
// `baseName` (e.g. "PLU" gives /tmp/PLU_Ab12Cd.xlsx). Throws QevError when
// no file can be made there.
QString UniqueExportPath(const QString& baseName, const QString& suffix);

// The folder exports are written to: the user's documents folder, or the
// one a test set. Created when missing.
QString ExportFolder();
void SetExportFolder(const QString& folder);  // empty: the documents folder again
// A new, empty file in the export folder named after `baseName` and the
// time ("Bundles_20091017_142501.xlsx", then "_2" and on when taken); an
// existing file is never replaced. Throws QevError when none can be made.
QString NewExportPath(const QString& baseName, const QString& suffix);
