#pragma once
// Drives windows in tests: finds controls by object name, clicks buttons and
// acts on the dialog that the next exec() shows.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtTest>
#include <functional>

template <class T>
T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

template <class T>
T* child(QWidget& w, const QString& name)
{
    return child<T>(&w, name);
}

// The text a label shows, without the markup of a rich-text label.
inline QString ShownText(const QLabel* label)
{
    return label->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                               : label->text();
}

inline void click(QWidget* w, const char* button)
{
    child<QAbstractButton>(w, button)->click();
}

// Runs `step` on the dialog that the next exec() shows; the dialog is
// rejected afterwards if the step left it open.
inline void onNextDialog(std::function<void(QDialog*)> step)
{
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        step(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}
