/*
 * Registers a handler that passes each path to QDesktopServices as a file URL.
 */
#include "platform/DesktopOpener.h"

#include "platform/DocumentOpener.h"

#include <QDesktopServices>
#include <QUrl>

void InstallDesktopOpener()
{
    DocumentOpener::SetHandler([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}
