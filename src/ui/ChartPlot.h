#pragma once

#include <qcustomplot.h>

// The window's chart widget: QCustomPlot drawing its bottom layers into an opaque buffer
// when its background is an opaque colour (white, as the library sets it). A redraw then
// copies that buffer onto the window instead of filling the widget and blending a
// transparent buffer over it. What is drawn, saved and printed is unchanged.
//
// No Q_OBJECT of its own: to the meta-object system (class name, style sheets, casts) it
// stays the QCustomPlot the window's form names.
class ChartPlot : public QCustomPlot
{
public:
    explicit ChartPlot(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The background when it covers the whole widget with one opaque colour, else invalid.
    QColor opaqueFill() const;
};
