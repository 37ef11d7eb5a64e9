#pragma once
class QLineEdit;

// What an entry box lets through from the keyboard; every other printable
// key is dropped. Editing and moving keys (Backspace, arrows, Tab, Enter)
// pass.
enum class KeyFilter {
    Digits,        // 0-9
    DigitsSpace,   // 0-9 and the space (PLU codes)
    Decimal,       // 0-9 and one point
    DigitsPoints,  // 0-9 and any number of points (exchange rates)
};
void SetKeyFilter(QLineEdit* box, KeyFilter filter);
