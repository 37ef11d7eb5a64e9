#pragma once
class QObject;
class QWidget;

// Controls laid out in .ui files carry the number of their text in the
// catalogue as a dynamic int property "msg" (and "tipMsg" for a tooltip).
constexpr const char* kMsgProperty = "msg";
constexpr const char* kTipMsgProperty = "tipMsg";

// Applies the catalogue texts of the current language to the window and
// every control in it (captions, labels, buttons, group titles, tab titles
// of pages that carry the property, actions and menus), the window fonts,
// and the data-entry behaviour of its entry boxes (Enter moves on, focus
// selects all). Called once after setupUi and again on a language change.
void ApplyForm(QWidget* window);
// Only the texts, for controls made after ApplyForm.
void ApplyTexts(QObject* root);
