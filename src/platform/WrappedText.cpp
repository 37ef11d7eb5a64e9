#include "platform/WrappedText.h"

#include <QLabel>

QString WrappingHtml(const QString& text)
{
    return "<div style=\"white-space:pre-wrap\">" + text.toHtmlEscaped() + "</div>";
}

void SetWrappingText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::RichText);
    label->setText(WrappingHtml(text));
    label->setWordWrap(true);
}
