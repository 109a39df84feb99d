#include "PlotValueRange.h"

#include <qcustomplot.h>

#include <cmath>

void PlotValueRange::reset()
{
    m_found = false;
    m_lower = 0.0;
    m_upper = 0.0;
}

void PlotValueRange::add(double value)
{
    // Infinities too: one of them would hold the range open for good.
    if (!std::isfinite(value))
        return;
    if (!m_found) {
        m_lower = m_upper = value;
        m_found = true;
        return;
    }
    if (value < m_lower)
        m_lower = value;
    if (value > m_upper)
        m_upper = value;
}

void PlotValueRange::fitAxis(QCPAxis *axis) const
{
    if (!m_found)
        return;
    QCPRange range(m_lower, m_upper);
    if (!QCPRange::validRange(range)) {
        // Equal values (a zero-height range): keep the axis's width, centred on them.
        const double centre = (range.lower + range.upper) * 0.5;
        const double half = axis->range().size() / 2.0;
        range.lower = centre - half;
        range.upper = centre + half;
    }
    axis->setRange(range);
    if (m_upper > m_lower)
        axis->scaleRange(1.1);
}
