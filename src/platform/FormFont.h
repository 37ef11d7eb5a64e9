#pragma once
class QWidget;
class QApplication;

// The font families the windows have always named, mapped to installed
// fonts, and the designed default font of every window.
void RegisterFontSubstitutions();
void ApplyDesignFont(QApplication& app);

// Sets the fonts of a window for the current language: language 1 keeps
// the designed fonts; 2 uses "新細明體", every other language "MS Sans
// Serif"; buttons then take size 10.
void SetFormFont(QWidget* window);
