#pragma once

#include <qcustomplot.h>

#include <functional>

// The chart's bottom paint buffer. The library clears every buffer to transparent and blends
// it over the widget, which it has filled with the background first: two passes over every
// pixel at each redraw. Where the background is an opaque colour this buffer is cleared to
// that colour instead, and the widget copies it as it is.
class ChartPaintBuffer : public QCPPaintBufferPixmap
{
public:
    // `fill` names the opaque colour to clear to, or an invalid colour for a clear buffer.
    ChartPaintBuffer(const QSize &size, double devicePixelRatio, std::function<QColor()> fill);

    void clear(const QColor &color) override;
    // Whether the last clear left no pixel see-through.
    bool isOpaque() const { return m_opaque; }

private:
    std::function<QColor()> m_fill;
    bool m_opaque = false;
};
