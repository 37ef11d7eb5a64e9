#pragma once
#include "keyboards/KeySheets.h"

#include <QList>
#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

// The key grid of one keyboard sheet (ucKey39, ucKey48, ucKey59, ucKey93):
// every key at its design place and colour, showing its default legend in
// the interface language and over it the user's definition from hotkey.
// A click on a key opens the sheet's key editor for it.
class ucKey : public QWidget {
    Q_OBJECT
public:
    ucKey(KeySheetId sheet, QWidget* parent = nullptr);
    const KeySheet& sheet() const { return mSheet; }

    // Font names for the interface language (all but Simplified Chinese
    // show "MS Sans Serif"; sizes and weights stay).
    void SetFont();
    // Every key anew: its default legend, over it the definitions of
    // hotkey (a key without one keeps no tooltip), its font.
    void FillButtonText();
    // The default legend of a key code on this sheet, "" without one.
    QString GetButtonText(qint64 keyCode) const;
    // The first fill and the hint.
    void Initialize();
    // Opens the key editor for `button`, modally.
    void CallEditForm(QPushButton* button);

    QPushButton* GetButtonByTag(int tag) const;
    static int TagOf(const QPushButton* button);
    const QList<QPushButton*>& keys() const { return mKeys; }
    QLabel* hintLabel() const { return mLabel; }

private:
    const KeySheet& mSheet;
    QGroupBox* mFrame;
    QLabel* mLabel;
    QList<QPushButton*> mKeys;
};
