#pragma once

class QCPAxis;

// Lowest and highest value of one chart series, kept up to date point by point so that
// fitting the value axis after a new reading does not rescan the whole series. Values
// that are not finite are left out: the chart shows them as gaps.
class PlotValueRange
{
public:
    void reset();
    void add(double value);

    // False until a finite value was added.
    bool hasRange() const { return m_found; }
    double lower() const { return m_lower; }
    double upper() const { return m_upper; }

    // Fits axis to the values: when they span more than one value, to their range
    // widened by 1.1 about its centre; when all are equal, centred on that value with
    // the axis's present width; with no values, the axis is left alone. The outcome is
    // that of the library's rescaleValueAxis(false, false) + scaleRange(1.1), and of
    // QCPAxis::rescale(false), for an axis that carries only this series.
    void fitAxis(QCPAxis *axis) const;

private:
    bool m_found = false;
    double m_lower = 0.0;
    double m_upper = 0.0;
};
