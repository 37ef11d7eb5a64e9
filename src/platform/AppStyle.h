#pragma once
// The style every window is drawn with: the one in use, except that
// shortcut letters are never underlined.

class QApplication;

// Puts the style over the application's present one; a second call
// changes nothing. Called right after the application object is made.
void InstallAppStyle(QApplication& app);
