#pragma once

#include "DMMData.h"
#include "PlotValueRange.h"

#include <QList>
#include <QObject>
#include <QString>

class ChartSeries;
class DataModel;
class QCPAxis;
class QCPGraph;
class QCPItemText;
class QCPItemTracer;
class QCPTextElement;
class QCustomPlot;

// The time chart: its set-up, the series it shows (graph 0), the fitting of its axes and
// the tracer with its read-out. The window hands it the series of the table on show,
// forwards the chart's mouse signals and paces its fits and redraws (DisplayPacer).
class TimeChart : public QObject
{
    Q_OBJECT
public:
    explicit TimeChart(QCustomPlot *plot, QObject *parent = nullptr);

    QCustomPlot *plot() const { return m_plot; }
    // The graph the window's records go to.
    QCPGraph *graph() const;
    QCPTextElement *title() const;

    // Title element, legend, axes, date-time ticker, one graph and the interactions.
    void setUp();
    void setVisiblePoints(double count) { m_visiblePoints = count; }

    // Graph 0 shows this series (null: an empty one) under the mode's name; the value
    // axis is labelled with the main column's title. The caller fits when it shows.
    void showSeries(ChartSeries *series, const QString &name, const QString &valueLabel,
                    bool resistance = false);

    // The value axis is logarithmic for resistance series while this is on; resistance
    // spans six decades, which a linear axis flattens into a line at zero.
    void setLogScale(bool on);
    bool logScale() const { return m_logScale; }
    bool valueAxisIsLog() const { return m_logScale && m_resistance; }

    // Modes whose chart value is a resistance.
    static bool isResistanceMode(DMMData::DataMode mode);
    // The main column's title with the unit the chart's numbers are in: "RES (MΩ)".
    static QString valueAxisLabel(DMMData::DataMode mode, const QString &title);
    ChartSeries *series() const { return m_series; }
    // Empties the chart until the next showSeries; the series keeps its points. The
    // caller fits when it shows.
    void clear();

    // Value axes to the points (a margin of 1.1), time axis to the newest points, then a
    // queued redraw.
    void fit();

    // The axes a drag or a zoom acts on: the selected one alone, or all of them.
    void usefulAxes(Qt::Orientations &orientations, QList<QCPAxis *> &axes) const;
    void narrowDrag();
    void narrowZoom();

    // After the operator changed a selection: whole axes, legend and scatter marks, and a
    // new tracer with its read-out while a graph is selected.
    void selectionChanged();
    QCPGraph *selectedGraph() const { return m_selectedGraph; }
    QCPItemTracer *tracer() const { return m_tracer; }
    QCPItemText *tracerText() const { return m_tracerText; }
    // Moves the tracer to the point nearest to the pixel column x; the read-out names the
    // value that `model` (the table on show) gives for the marked point's row.
    void moveTracer(int x, const DataModel *model);

private:
    // Graph 0 gets the series' points to draw for the time axis's range: all of them
    // while they are few, else a few per pixel column. Cheap when nothing changed.
    void drawSeries();
    QString readOut(const DataModel *model, int row) const;
    void applyScale();
    // The resistance graph of a PI or DAR series, or none.
    void showResistance(ChartSeries *series);

    QCustomPlot *m_plot;
    ChartSeries *m_series = nullptr;
    // What graph 0 was last given, to skip a redundant refill at every replot.
    struct Drawn
    {
        const ChartSeries *series = nullptr;
        qint64 count = -1;
        // A series emptied and refilled to the same count differs in these.
        double firstKey = 0;
        double lastKey = 0;
        double lower = 0;
        double upper = 0;
        int pixels = 0;
        bool operator==(const Drawn &o) const
        {
            return series == o.series && count == o.count && firstKey == o.firstKey &&
                   lastKey == o.lastKey && lower == o.lower && upper == o.upper &&
                   pixels == o.pixels;
        }
    } m_drawn;
    double m_visiblePoints = 100.0;
    bool m_logScale = false;
    QCPGraph *m_overGraph = nullptr;
    QCPGraph *m_resistanceGraph = nullptr;
    bool m_resistance = false;
    QCPGraph *m_selectedGraph = nullptr;
    QCPItemTracer *m_tracer = nullptr;
    QCPItemText *m_tracerText = nullptr;
};
