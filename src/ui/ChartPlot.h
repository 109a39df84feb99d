#pragma once

#include <qcustomplot.h>

// The window's chart widget: QCustomPlot drawing its bottom layers into an opaque buffer
// when its background is an opaque colour (white, as the library sets it). A redraw then
// copies that buffer onto the window instead of filling the widget and blending a
// transparent buffer over it. What is drawn, saved and printed is unchanged.
class ChartPlot : public QCustomPlot
{
    Q_OBJECT
public:
    explicit ChartPlot(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The background when it covers the whole widget with one opaque colour, else invalid.
    QColor opaqueFill() const;
};
