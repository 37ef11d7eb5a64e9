#pragma once

// Behaviour every window of the program shares, installed once on the
// application: Enter presses the focused push button (as Space does), and
// dialogs have no maximise or help button and are at least as wide as
// their title.
void InstallWindowBehaviour();
// A dialog with this property set true keeps its minimise and maximise
// buttons.
constexpr const char* kSizableWindow = "sizableWindow";
