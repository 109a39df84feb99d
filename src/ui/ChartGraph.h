#pragma once

#include <qcustomplot.h>

// A line graph that also shows the readings a line cannot: a point with a gap (or the end
// of the data) on both sides draws no line, so a lone reading between "----" and ">OL", or
// the only reading of a mode, would leave the chart empty. Those get a dot in the line's
// pen; everything the line draws is unchanged.
class ChartGraph : public QCPGraph
{
public:
    ChartGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // Indices of the points of lines (pixel positions, a gap as NaN) with no neighbour to
    // draw a line to.
    static QVector<int> lonePoints(const QVector<QPointF> &lines);

protected:
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;
};
