#pragma once

#include <QtGlobal>

class QWidget;

// Behaviour every window of the program shares, installed once on the
// application: Enter presses the focused push button (as Space does);
// dialogs have no maximise or help button and are at least as wide as
// their title; every window stays within the screen's available area when
// it shows and whenever it grows; date and time boxes read left to right in
// the regional format.
void InstallWindowBehaviour();
// Moves (and if need be shrinks) a window into its screen's available area.
void KeepWindowOnScreen(QWidget* window);
// A dialog with this property set true keeps its minimise and maximise
// buttons.
constexpr const char* kSizableWindow = "sizableWindow";
