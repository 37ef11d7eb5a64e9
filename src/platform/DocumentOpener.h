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
