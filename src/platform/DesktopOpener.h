#pragma once

// Makes OpenDocument hand files to the desktop's default application.
void InstallDesktopOpener();
