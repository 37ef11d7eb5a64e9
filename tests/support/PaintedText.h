#pragma once
// What a widget's paint event draws as text, and where: the widget is
// rendered onto a device that records each text item instead of drawing
// it, at the widget's own resolution, so the text is laid out as on the
// screen and nothing is clipped away before it can be looked at.
#include "core/Globals.h"
#include "core/Regional.h"
#include "platform/AppStyle.h"
#include "platform/FormFont.h"
#include "platform/Language.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <QTransform>
#include <QVector>
#include <QWidget>
#include <QtTest>
#include <algorithm>

struct PaintedRun {
    QRectF box;    // the run's advance, from ascent to descent, in widget coordinates
    QString text;
};

class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(const QWidget* widget) : mWidget(widget) {}
    QPaintEngine* paintEngine() const override { return &mEngine; }
    const QVector<PaintedRun>& runs() const { return mEngine.runs; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return mWidget->width();
        case PdmHeight: return mWidget->height();
        case PdmWidthMM: return mWidget->widthMM();
        case PdmHeightMM: return mWidget->heightMM();
        case PdmDpiX:
        case PdmPhysicalDpiX: return mWidget->logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY: return mWidget->logicalDpiY();
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            runs.append({transform.mapRect(box), item.text()});
        }
        QTransform transform;
        QVector<PaintedRun> runs;
    };
    const QWidget* mWidget;
    mutable Engine mEngine;
};

// The text runs `widget` paints as it stands (its size and font).
inline QVector<PaintedRun> PaintedText(QWidget* widget)
{
    TextRecorder recorder(widget);
    widget->render(&recorder);
    return recorder.runs();
}

// Each line of painted text as a reader going from left to right meets
// it: the runs in the order they stand across, each as written, without
// the marks that only order them.
inline QStringList ReadLeftToRight(const QVector<PaintedRun>& painted)
{
    struct Line {
        qreal top, bottom;
        QVector<PaintedRun> runs;
    };
    QVector<Line> lines;
    for (const PaintedRun& run : painted) {
        const qreal middle = run.box.center().y();
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [middle](const Line& l) { return middle >= l.top && middle <= l.bottom; });
        if (line == lines.end())
            lines.append({run.box.top(), run.box.bottom(), {run}});
        else
            line->runs.append(run);
    }
    QStringList read;
    for (Line& line : lines) {
        std::sort(line.runs.begin(), line.runs.end(),
                  [](const PaintedRun& a, const PaintedRun& b) { return a.box.left() < b.box.left(); });
        QString text;
        for (const PaintedRun& run : line.runs)
            text += run.text;
        read << PathOfShown(text);
    }
    return read;
}

// Every letter of a text, in order of code, whatever order it was painted in.
inline QString Letters(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if (!c.isSpace())
            kept += c;
    std::sort(kept.begin(), kept.end());
    return kept;
}

// How `label` at its present size loses a letter of `text`: a run painted
// outside it, or a letter not painted at all. Empty when it keeps them all.
inline QString LetterLoss(QLabel* label, const QString& text)
{
    const QRectF inside = QRectF(label->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
    QString painted;
    for (const PaintedRun& run : PaintedText(label)) {
        if (!inside.contains(run.box))
            return QString("\"%1\" painted at %2..%3 in a label %4 wide")
                .arg(run.text).arg(run.box.left()).arg(run.box.right()).arg(label->width());
        painted += run.text;
    }
    return Letters(painted) == Letters(text) ? QString() : QString("letters left out: \"%1\"").arg(painted);
}

// Widens `sized` (the window, or the label itself where its width is not
// the window's to give) one pixel at a time from its narrowest until
// `label` has room for the longest line of `text`, and tells the first
// width at which the label loses a letter. Empty when none does. A window
// takes the height its width needs; a label alone keeps the height of its
// narrowest, which leaves its lines where they are across. A window the
// screen keeps narrower is tried up to its widest.
inline QString FirstLetterLoss(QWidget* sized, QLabel* label, const QString& text)
{
    qreal widest = 0;
    const QFontMetricsF metrics(label->font());
    for (const QString& line : text.split('\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const QSize smallest = sized->minimumSizeHint();
    const int tallest = qMax(sized->heightForWidth(smallest.width()), smallest.height());
    for (int width = smallest.width(); width < smallest.width() + 4000; ++width) {
        sized->resize(width, sized == label ? tallest : qMax(sized->heightForWidth(width), smallest.height()));
        // A window the screen keeps from widening further is as wide as it
        // gets: what it shows there was tried one width before.
        if (sized->width() < width)
            return {};
        if (sized->layout())
            sized->layout()->activate();
        if (label->width() > widest + 10)
            return {};
        const QString loss = LetterLoss(label, text);
        if (!loss.isEmpty())
            return QString("%1 wide: %2").arg(width).arg(loss);
    }
    return QString("%1 never widens the label past %2").arg(sized->objectName()).arg(label->width());
}

// One row a language, all seven.
inline void AddLanguageRows()
{
    QTest::addColumn<int>("lang");
    QTest::newRow("Simplified Chinese") << int(LANG_SIMPLIFIED);
    QTest::newRow("Traditional Chinese") << int(LANG_TRADITIONAL);
    QTest::newRow("English") << int(LANG_ENGLISH);
    QTest::newRow("Vietnamese") << int(LANG_VIETNAM);
    QTest::newRow("Farsi") << int(LANG_FARSI);
    QTest::newRow("French") << int(LANG_FRENCH);
    QTest::newRow("Thai") << int(LANG_THAILAND);
}

// Windows made while it lives show the language with the program's fonts,
// style and the language's direction; English and the font before again
// afterwards, also when a check failed on the way.
class InLanguage {
public:
    explicit InLanguage(int lang) : mFont(QApplication::font())
    {
        InstallAppStyle(*qApp);
        RegisterFontSubstitutions();
        ApplyDesignFont(*qApp);
        gLang = lang;
        InstallQtTranslations(lang);
    }
    ~InLanguage()
    {
        InstallQtTranslations(LANG_ENGLISH);
        QApplication::setFont(mFont);
    }
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;

private:
    QFont mFont;
};
