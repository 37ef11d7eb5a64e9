#pragma once
class QLineEdit;
class QWidget;

// Moves the focus on to the next control, as a Tab key would.
void SendTab();
// Data-entry behaviour: Enter moves to the next field and the whole text is
// selected when the box takes the focus.
void SetupEntryBox(QLineEdit* box);
void SetupEntryBoxes(QWidget* window);
