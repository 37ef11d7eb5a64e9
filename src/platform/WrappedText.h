#pragma once
// Word-wrapped texts that keep every letter. A plain word-wrapped label
// places a wrapped right-to-left line by a width that counts the line's
// trailing blank, so at some widths the line's last letter falls outside
// the label (Farsi); as rich text one document layout both breaks and
// paints the lines.
#include <QString>
#include <Qt>

class QLabel;

// Rich text that shows `text` as it is: markup characters, blanks and line
// breaks included. Its paragraphs are laid out in `direction`; by default
// each in that of its first letter.
QString WrappingHtml(const QString& text, Qt::LayoutDirection direction = Qt::LayoutDirectionAuto);

// Gives `label` the plain `text`, wrapped at word boundaries.
void SetWrappingText(QLabel* label, const QString& text);
