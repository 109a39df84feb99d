#include "ChartPaintBuffer.h"

#include <utility>

ChartPaintBuffer::ChartPaintBuffer(const QSize &size, double devicePixelRatio,
                                   std::function<QColor()> fill)
    : QCPPaintBufferPixmap(size, devicePixelRatio), m_fill(std::move(fill))
{
}

void ChartPaintBuffer::clear(const QColor &color)
{
    const QColor fill = m_fill ? m_fill() : QColor();
    // Only a request for a transparent buffer is ours to change.
    m_opaque = color.alpha() == 0 && fill.isValid() && fill.alpha() == 255;
    // An opaque fill keeps the pixmap in a format without alpha, which is copied, not blended.
    QCPPaintBufferPixmap::clear(m_opaque ? fill : color);
}
