#include "ChartPlot.h"

#include "ChartPaintBuffer.h"

ChartPlot::ChartPlot(QWidget *parent) : QCustomPlot(parent)
{
    // The library makes its buffers on the first redraw and keeps those it finds: the
    // bottom one is ours. Buffers for layers of their own come above it, transparent.
    const QSharedPointer<QCPAbstractPaintBuffer> bottom(
        new ChartPaintBuffer(viewport().size(), bufferDevicePixelRatio(),
                             [this] { return opaqueFill(); }));
    if (mPaintBuffers.isEmpty())
        mPaintBuffers.append(bottom);
    else
        mPaintBuffers[0] = bottom;
}

QColor ChartPlot::opaqueFill() const
{
    if (!mBackgroundPixmap.isNull() || mBackgroundBrush.style() != Qt::SolidPattern ||
        mBackgroundBrush.color().alpha() != 255 || viewport() != rect())
        return QColor();
    return mBackgroundBrush.color();
}

void ChartPlot::paintEvent(QPaintEvent *event)
{
    const auto *bottom = mPaintBuffers.isEmpty()
        ? nullptr
        : dynamic_cast<const ChartPaintBuffer *>(mPaintBuffers.first().data());
    // The library's own way after the pixel ratio changed (it adapts the buffers first), or
    // while a background changed since the last redraw is no longer one opaque colour.
    if (!bottom || !bottom->isOpaque() || !opaqueFill().isValid() ||
        !qFuzzyCompare(bufferDevicePixelRatio(), devicePixelRatioF())) {
        QCustomPlot::paintEvent(event);
        return;
    }
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom buffer holds the background: no fill under it.
    for (const QSharedPointer<QCPAbstractPaintBuffer> &buffer : qAsConst(mPaintBuffers))
        buffer->draw(&painter);
}
