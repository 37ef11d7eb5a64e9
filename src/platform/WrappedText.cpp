/*
 * Escapes the text and wraps it in one div whose pre-wrap style keeps blanks and line breaks; with
 * no fixed direction the dir attribute is left out.
 */
#include "platform/WrappedText.h"

#include <QLabel>

QString WrappingHtml(const QString& text, Qt::LayoutDirection direction)
{
    QString dir;
    if (direction == Qt::RightToLeft)
        dir = " dir=\"rtl\"";
    else if (direction == Qt::LeftToRight)
        dir = " dir=\"ltr\"";
    return "<div" + dir + " style=\"white-space:pre-wrap\">" + text.toHtmlEscaped() + "</div>";
}

void SetWrappingText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::RichText);
    label->setText(WrappingHtml(text));
    label->setWordWrap(true);
}
