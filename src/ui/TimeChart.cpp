#include "TimeChart.h"

#include "ChartGraph.h"
#include "ChartSeries.h"
#include "DataModel.h"
#include "PointSeries.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {

// As the library's addGraph, with the dots for lone readings.
QCPGraph *addLineGraph(QCustomPlot *plot, QCPAxis *valueAxis)
{
    auto *graph = new ChartGraph(plot->xAxis, valueAxis);
    graph->setName(QLatin1String("Graph ") + QString::number(plot->graphCount()));
    return graph;
}

} // namespace

TimeChart::TimeChart(QCustomPlot *plot, QObject *parent) : QObject(parent), m_plot(plot) {}

QCPGraph *TimeChart::graph() const
{
    return m_plot->graphCount() > 0 ? m_plot->graph(0) : nullptr;
}

QCPTextElement *TimeChart::title() const
{
    return qobject_cast<QCPTextElement *>(m_plot->plotLayout()->element(0, 0));
}

void TimeChart::setUp()
{
    QCustomPlot *plot = m_plot;

    plot->plotLayout()->insertRow(0);
    auto *title = new QCPTextElement(plot, QString());
    title->setMargins(QMargins(0, 20, 0, 10));
    plot->plotLayout()->addElement(0, 0, title);

    plot->legend->setVisible(true);
    plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    plot->legend->setSelectableParts(QCPLegend::spNone);

    // The top axis only frames the plot; the right one is not used.
    plot->xAxis2->setVisible(true);
    plot->xAxis2->setTickLabels(false);
    plot->xAxis2->setSubTicks(false);
    plot->xAxis2->setTicks(false);
    plot->xAxis2->setSelectableParts(QCPAxis::spNone);
    plot->yAxis2->setVisible(false);

    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("yyyy.MM.dd\nHH:mm:s.z"));
    ticker->setTickStepStrategy(QCPAxisTicker::tssMeetTickCount);
    // Two-line date-and-time labels are wide: with more ticks they run into each other
    // at the window's initial size.
    ticker->setTickCount(3);
    plot->xAxis->setTicker(ticker);
    plot->xAxis2->setTicker(ticker);
    connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), plot->xAxis2,
            qOverload<const QCPRange &>(&QCPAxis::setRange));

    plot->xAxis->setLabel(QCoreApplication::translate("TemplateWindow", "Date/Time"));
    plot->xAxis->setPadding(20);
    plot->xAxis->setLabelPadding(20);
    plot->yAxis->setLabel(QString());
    plot->yAxis->setPadding(20);

    // One paint buffer instead of two: each is cleared and blended over the whole plot
    // at every redraw, and the tracer on the overlay is redrawn with everything anyway.
    plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

    addLineGraph(plot, plot->yAxis);
    // Laid out, about to be drawn: the range and the width are final for this frame,
    // whether a new reading, a drag or a zoom caused it.
    connect(plot, &QCustomPlot::afterLayout, this, &TimeChart::drawSeries);

    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables
                          | QCP::iSelectAxes);
    QCPAxisRect *rect = plot->axisRect();
    rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    rect->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    rect->setRangeDragAxes(rect->axes());
    rect->setRangeZoomAxes(rect->axes());

    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone, 6));
        graph->setSelectable(QCP::stSingleData);
    }
    // Readings above the range sit at the range's limit: an open triangle says so.
    m_overGraph = plot->addGraph(plot->xAxis, plot->yAxis);
    m_overGraph->setLineStyle(QCPGraph::lsNone);
    m_overGraph->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssTriangle, QPen(QColor(0xc0, 0x39, 0x2b), 1.5), Qt::NoBrush, 9));
    m_overGraph->setSelectable(QCP::stNone);
    m_overGraph->removeFromLegend();

    // PI and DAR: the resistance on an axis of its own at the right.
    m_resistanceGraph = addLineGraph(plot, plot->yAxis2);
    m_resistanceGraph->setPen(QPen(QColor(0x1e, 0x84, 0x49)));
    m_resistanceGraph->setSelectable(QCP::stNone);
    m_resistanceGraph->setName(tr("Resistance"));
    m_resistanceGraph->removeFromLegend();
    plot->yAxis2->setLabel(QStringLiteral("RES (MΩ)"));
}

void TimeChart::showSeries(ChartSeries *series, const QString &name, const QString &valueLabel,
                           bool resistance)
{
    QCPGraph *graph = this->graph();
    m_series = series;
    m_resistance = resistance;
    applyScale();
    if (m_overGraph)
        m_overGraph->setData(series ? series->overPoints() : QSharedPointer<QCPGraphDataContainer>::create());
    showResistance(series && (series->model()->modeColumns().mode() == DMMData::dmPI
                              || series->model()->modeColumns().mode() == DMMData::dmDAR) ? series : nullptr);
    graph->setName(name);
    m_plot->yAxis->setLabel(valueLabel);
    if (QCPTextElement *element = title())
        element->setText(name);
}

void TimeChart::showResistance(ChartSeries *series)
{
    if (!m_resistanceGraph)
        return;
    m_resistanceGraph->setData(series ? series->resistancePoints()
                                      : QSharedPointer<QCPGraphDataContainer>::create());
    const bool shown = series != nullptr;
    m_resistanceGraph->setVisible(shown);
    if (shown)
        m_resistanceGraph->addToLegend();
    else
        m_resistanceGraph->removeFromLegend();
    m_plot->yAxis2->setVisible(shown);
    m_plot->yAxis2->setScaleType(shown && m_logScale ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (shown && m_logScale)
        m_plot->yAxis2->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
    else
        m_plot->yAxis2->setTicker(QSharedPointer<QCPAxisTicker>::create());
}

void TimeChart::setLogScale(bool on)
{
    m_logScale = on;
    applyScale();
    if (m_resistanceGraph && m_resistanceGraph->visible())
        showResistance(m_series);
    fit();
}

void TimeChart::applyScale()
{
    QCPAxis *axis = m_plot->yAxis;
    const bool log = valueAxisIsLog();
    if ((axis->scaleType() == QCPAxis::stLogarithmic) == log)
        return;
    axis->setScaleType(log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (log) {
        axis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
        axis->setNumberFormat(QStringLiteral("gb"));
    } else {
        axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
        axis->setNumberFormat(QStringLiteral("gbd"));
    }
}

bool TimeChart::isResistanceMode(DMMData::DataMode mode)
{
    return mode == DMMData::dmIR || mode == DMMData::dmTime || mode == DMMData::dmCOMP
        || mode == DMMData::dmRES;
}

QString TimeChart::valueAxisLabel(DMMData::DataMode mode, const QString &title)
{
    switch (mode) {
    case DMMData::dmIR:
    case DMMData::dmTime:
    case DMMData::dmCOMP:
        return title + QStringLiteral(" (MΩ)");
    case DMMData::dmRES:
        return title + QStringLiteral(" (Ω)");
    case DMMData::dmCAP:
        return title + QStringLiteral(" (μF)");
    case DMMData::dmVOLT:
        return title + QStringLiteral(" (V)");
    case DMMData::dmPI:
    case DMMData::dmDAR:
        break;
    }
    return title;
}

void TimeChart::clear()
{
    m_series = nullptr;
    if (m_overGraph)
        m_overGraph->setData(QSharedPointer<QCPGraphDataContainer>::create());
    showResistance(nullptr);
}

void TimeChart::fit()
{
    QCustomPlot *plot = m_plot;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        // The markers share graph 0's axis and points; a hidden graph has no say.
        if (graph == m_overGraph || !graph->visible())
            continue;
        if (i == 0) {
            // The series' range, kept point by point: no scan of a long series.
            // A logarithmic axis is fitted below, to the positive points in view.
            if (m_series && !valueAxisIsLog())
                m_series->range().fitAxis(graph->valueAxis());
            continue;
        }
        // A graph someone else fills: let the library scan it.
        bool found = false;
        const QCPRange values = graph->data()->valueRange(found);
        if (found && values.upper > values.lower) {
            graph->rescaleValueAxis(false, false);
            graph->valueAxis()->scaleRange(1.1);
        } else {
            graph->valueAxis()->rescale(false);
        }
    }

    if (graph()) {
        const qint64 count = m_series ? m_series->points().size() : 0;
        const qint64 visible = qint64(m_visiblePoints);
        if (count > visible) {
            // In time order, as the points are drawn.
            const double lastKey = m_series->points().keyAtRank(count - 1);
            const double firstKey = m_series->points().keyAtRank(count - visible);
            plot->xAxis->setRange(lastKey, lastKey - firstKey, Qt::AlignRight);
            drawSeries();
        } else {
            // Few points: the graph holds all of them, and the library fits to them.
            drawSeries();
            plot->xAxis->rescale(false);
        }
        // Zeros and gaps have no place on it; the library keeps to the positive values.
        if (m_series && valueAxisIsLog()) {
            bool found = false;
            graph()->getValueRange(found, QCP::sdPositive, plot->xAxis->range());
            if (found) {
                graph()->rescaleValueAxis(false, true);
                plot->yAxis->scaleRange(1.5);
            }
        }
    }

    plot->replot(QCustomPlot::rpQueuedReplot);
}

void TimeChart::usefulAxes(Qt::Orientations &orientations, QList<QCPAxis *> &axes) const
{
    const QList<QCPAxis *> all = m_plot->axisRect()->axes();
    for (QCPAxis *axis : all) {
        if (axis->selectedParts().testFlag(QCPAxis::spAxis)) {
            orientations = axis->orientation();
            axes = {axis};
            return;
        }
    }
    orientations = Qt::Horizontal | Qt::Vertical;
    axes = all;
}

void TimeChart::narrowDrag()
{
    Qt::Orientations orientations;
    QList<QCPAxis *> axes;
    usefulAxes(orientations, axes);
    m_plot->axisRect()->setRangeDrag(orientations);
    m_plot->axisRect()->setRangeDragAxes(axes);
}

void TimeChart::narrowZoom()
{
    Qt::Orientations orientations;
    QList<QCPAxis *> axes;
    usefulAxes(orientations, axes);
    m_plot->axisRect()->setRangeZoom(orientations);
    m_plot->axisRect()->setRangeZoomAxes(axes);
}

void TimeChart::selectionChanged()
{
    QCustomPlot *plot = m_plot;

    // An axis is always selected as a whole.
    const QList<QCPAxis *> axes = plot->axisRect()->axes();
    for (QCPAxis *axis : axes) {
        if (axis->selectedParts() != QCPAxis::spNone) {
            axis->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels
                                   | QCPAxis::spAxisLabel);
            break;
        }
    }

    m_selectedGraph = nullptr;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        if (graph == m_overGraph || graph == m_resistanceGraph)
            continue;
        const bool selected = graph->selected();
        if (QCPPlottableLegendItem *item = plot->legend->itemWithPlottable(graph))
            item->setSelected(selected);
        QColor colour = graph->pen().color();
        colour.setAlphaF(0.5);
        graph->setScatterStyle(QCPScatterStyle(
            selected ? QCPScatterStyle::ssDisc : QCPScatterStyle::ssNone, colour, 5));
        if (selected && !m_selectedGraph)
            m_selectedGraph = graph;
    }

    if (m_tracer && plot->hasItem(m_tracer))
        plot->removeItem(m_tracer);
    m_tracer = nullptr;
    if (m_tracerText && plot->hasItem(m_tracerText))
        plot->removeItem(m_tracerText);
    m_tracerText = nullptr;

    if (m_selectedGraph) {
        m_tracer = new QCPItemTracer(plot);
        m_tracer->setLayer(QStringLiteral("overlay"));
        m_tracer->setSize(8);
        m_tracer->setPen(QPen(QColor(QStringLiteral("#ff8a5c"))));
        m_tracer->setStyle(QCPItemTracer::tsPlus);
        m_tracer->setInterpolating(false);

        m_tracerText = new QCPItemText(plot);
        m_tracerText->setLayer(QStringLiteral("overlay"));
        m_tracerText->setText(QString());
        m_tracerText->setColor(m_selectedGraph->pen().color());
        m_tracerText->position->setType(QCPItemPosition::ptAxisRectRatio);
        m_tracerText->position->setAxisRect(plot->axisRect());
        m_tracerText->position->setCoords(0.99, 0.96);
        m_tracerText->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
        m_tracerText->setTextAlignment(Qt::AlignLeft);
        m_tracerText->setPadding(QMargins(5, 5, 5, 5));
    }
}

void TimeChart::moveTracer(int x, const DataModel *model)
{
    if (!m_tracer || !m_selectedGraph)
        return;
    const double key = m_plot->xAxis->pixelToCoord(x);
    bool marked = false;
    int row = -1;
    if (m_series && m_selectedGraph == graph()) {
        // The graph may hold only a few points per pixel column: the series names the
        // exact point and the row it came from.
        const PointSeries &points = m_series->points();
        const qint64 index = points.nearest(key);
        m_tracer->setGraph(nullptr);
        m_tracer->position->setType(QCPItemPosition::ptPlotCoords);
        m_tracer->position->setAxes(m_selectedGraph->keyAxis(), m_selectedGraph->valueAxis());
        marked = index >= 0;
        if (marked) {
            m_tracer->position->setCoords(points.key(index), points.value(index));
            row = m_series->model() == model ? m_series->rowAt(index) : int(index);
        }
    } else {
        m_tracer->setGraph(m_selectedGraph);
        m_tracer->setGraphKey(key);
        // An emptied series marks nothing: the tracer would keep a stale position.
        marked = !m_selectedGraph->data()->isEmpty();
        if (marked) {
            m_tracer->updatePosition();
            const QSharedPointer<QCPGraphDataContainer> data = m_selectedGraph->data();
            const double at = m_tracer->position->key();
            const double value = m_tracer->position->value();
            auto it = data->findBegin(at, false);
            // Several readings may share one millisecond: prefer the one the tracer sits on.
            for (auto same = it; same != data->constEnd() && same->key == at; ++same) {
                if (same->value == value || (std::isnan(same->value) && std::isnan(value))) {
                    it = same;
                    break;
                }
            }
            row = int(it - data->constBegin());
        }
    }
    m_plot->replot(QCustomPlot::rpQueuedReplot);
    if (m_tracerText)
        m_tracerText->setText(marked ? readOut(model, row) : QString());
}

QString TimeChart::readOut(const DataModel *model, int row) const
{
    QString valueText;
    if (model && row >= 0 && row < model->rowCount())
        valueText = model->getMainValue(row).toString();

    return QStringLiteral("[%1] %2:%3")
        .arg(QCPAxisTickerDateTime::keyToDateTime(m_tracer->position->key())
                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             m_selectedGraph->name(), valueText);
}

void TimeChart::drawSeries()
{
    QCPGraph *graph = this->graph();
    if (!graph)
        return;
    // Up to this many the graph holds every point, whatever the range: cheap to draw, and
    // the library's own fitting and selection see them all.
    constexpr qint64 AllPointsUpTo = 4096;

    Drawn now;
    now.series = m_series;
    now.count = m_series ? m_series->points().size() : 0;
    if (now.count > 0) {
        now.firstKey = m_series->points().key(0);
        now.lastKey = m_series->points().key(now.count - 1);
    }
    if (now.count > AllPointsUpTo) {
        const QCPRange range = m_plot->xAxis->range();
        now.lower = range.lower;
        now.upper = range.upper;
        // Device pixels: on a high-density screen a column per logical pixel would show
        // its zigzag.
        now.pixels = std::max(
            1, int(std::ceil(m_plot->axisRect()->width() * m_plot->bufferDevicePixelRatio())));
    }
    if (now == m_drawn)
        return;
    const Drawn before = m_drawn;
    m_drawn = now;

    const PointSeries *series = m_series ? &m_series->points() : nullptr;
    if (series && now.count <= AllPointsUpTo && before.series == now.series &&
        before.count > 0 && before.count < now.count && before.firstKey == now.firstKey &&
        series->key(before.count - 1) == before.lastKey && series->runCount() == 1) {
        // New readings in time order after all the graph holds: appended, not refilled.
        for (qint64 i = before.count; i < now.count; ++i) {
            const double value = series->value(i);
            graph->data()->add(QCPGraphData(
                series->key(i), std::isfinite(value) ? value : std::nan("")));
        }
        return;
    }
    if (now.count == 0) {
        graph->data()->clear();
        return;
    }
    const PointSeries &points = m_series->points();
    QVector<QCPGraphData> drawn;
    if (now.count <= AllPointsUpTo) {
        double lower = 0, upper = 0;
        points.keyRange(lower, upper);
        points.plotPoints(lower, upper, int(now.count), drawn);
    } else {
        points.plotPoints(now.lower, now.upper, now.pixels, drawn);
    }
    graph->data()->set(drawn, true);
}
