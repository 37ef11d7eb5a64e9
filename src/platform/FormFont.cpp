/*
 * Sets interface fonts in two stages: substitution lists and an application-wide default first,
 * then a family for each window chosen by gLang. SetFormFont reaches only widgets that already
 * exist, so call it after the window's children are built.
 */
#include "platform/FormFont.h"

#include "core/Globals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QWidget>

void RegisterFontSubstitutions()
{
    // Fontconfig falls back per glyph as well; these lists pick fonts that
    // cover the seven interface languages well.
    const QStringList sans{"Noto Sans", "DejaVu Sans", "Liberation Sans", "Noto Sans CJK SC",
                           "Noto Sans Thai", "Noto Naskh Arabic", "Noto Sans Arabic"};
    QFont::insertSubstitutions(QStringLiteral("宋体"), QStringList{"Noto Sans CJK SC", "Noto Serif CJK SC"} + sans);
    // The Traditional fonts come first because the shared list's SC font would draw common
    // characters in their Simplified Chinese shapes.
    QFont::insertSubstitutions(QStringLiteral("新細明體"), QStringList{"Noto Sans CJK TC", "Noto Serif CJK TC"} + sans);
    QFont::insertSubstitutions("MS Sans Serif", sans);
    QFont::insertSubstitutions("Arial", QStringList{"Liberation Sans", "Arimo"} + sans);
}

void ApplyDesignFont(QApplication& app)
{
    QFont f(QStringLiteral("宋体"), 9);
    app.setFont(f);
}

void SetFormFont(QWidget* window)
{
    // Leaves the fonts as they are, so a window already given another family is not switched back.
    if (!window || gLang == LANG_SIMPLIFIED)
        return;
    const QString family = gLang == LANG_TRADITIONAL ? QStringLiteral("新細明體") : QStringLiteral("MS Sans Serif");
    QFont wf = window->font();
    wf.setFamily(family);
    window->setFont(wf);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QFont f = w->font();
        f.setFamily(family);
        if (qobject_cast<QPushButton*>(w))
            f.setPointSize(10);
        w->setFont(f);
    }
}
