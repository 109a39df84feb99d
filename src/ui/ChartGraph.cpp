/*
 * Lets QCustomPlot draw the line, then puts a dot on each point that lonePoints finds without a
 * drawable neighbour.
 */
#include "ChartGraph.h"

#include <algorithm>
#include <cmath>

namespace {

bool drawable(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace

ChartGraph::ChartGraph(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPGraph(keyAxis, valueAxis)
{
}

// Either end of the list counts as a gap. With points 5, NaN, 7, 8, NaN the result is index 0
// alone, since 7 and 8 have each other.
QVector<int> ChartGraph::lonePoints(const QVector<QPointF> &lines)
{
    QVector<int> lone;
    for (int i = 0; i < lines.size(); ++i) {
        if (drawable(lines[i]) && (i == 0 || !drawable(lines[i - 1]))
            && (i + 1 == lines.size() || !drawable(lines[i + 1])))
            lone.append(i);
    }
    return lone;
}

void ChartGraph::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const
{
    QCPGraph::drawLinePlot(painter, lines);
    if (lineStyle() != lsLine || painter->pen().style() == Qt::NoPen
        || painter->pen().color().alpha() == 0)
        return;
    const QVector<int> lone = lonePoints(lines);
    if (lone.isEmpty())
        return;
    // Big enough to find at a glance, small beside the over-range triangles.
    const double radius = std::max(2.5, painter->pen().widthF() * 1.5);
    // Keeps the caller's pen and brush.
    painter->save();
    // The brush takes the colour first, because setting NoPen replaces the pen that holds it.
    painter->setBrush(painter->pen().color());
    painter->setPen(Qt::NoPen);
    applyDefaultAntialiasingHint(painter);
    for (int i : lone)
        painter->drawEllipse(lines[i], radius, radius);
    painter->restore();
}
