#pragma once
// Word-wrapped texts that keep every letter. A plain word-wrapped label
// places a wrapped right-to-left line by a width that counts the line's
// trailing blank, so at some widths the line's last letter falls outside
// the label (Farsi); as rich text one document layout both breaks and
// paints the lines.
#include <QString>

class QLabel;

// Rich text that shows `text` as it is: markup characters, blanks and line
// breaks included.
QString WrappingHtml(const QString& text);

// Gives `label` the plain `text`, wrapped at word boundaries.
void SetWrappingText(QLabel* label, const QString& text);
