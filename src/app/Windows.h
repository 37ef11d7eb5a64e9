#pragma once

// Registers every window the program has with the window registry, so the
// main window's menus can open them by name.
void RegisterAllWindows();
