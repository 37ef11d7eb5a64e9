#pragma once
#include <functional>

class frmLogin;
class frmMain;

// Start-up: opens qev.db beside the program, reads the settings, logs the
// user in (or takes the OEM start) and shows the main window. Returns the
// main window, or nullptr when the program should end. `runLogin` shows the
// login modally; tests pass their own.
frmMain* Main(const std::function<void(frmLogin&)>& runLogin = {});

// Makes interface language `lang` (gLang already set to it) the program's:
// Qt's own dialog texts and the layout direction. The register's code page
// stays: it belongs to the register.
void ApplyLanguage(int lang);
