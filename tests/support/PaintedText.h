#pragma once
// What a widget's paint event draws as text, and where: the widget is
// rendered onto a device that records each text item instead of drawing
// it, at the widget's own resolution, so the text is laid out as on the
// screen and nothing is clipped away before it can be looked at.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QVector>
#include <QWidget>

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
