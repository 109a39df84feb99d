/*
 * Draws a test's resistance and leakage charts with the caller's QPainter. Both take the same
 * path: the plot area is sized from the font, the frame is drawn, the plottable samples are
 * collected, whole-decade limits are settled, then grid and labels follow, with the curve on top
 * of them. A local map() turns values into page points and must use the same limits as the tick
 * loops, or the curve no longer fits its labels. Painter state is saved on entry and restored
 * before each return, so pen, brush and clip do not leak to the caller.
 */
#include "ReportChartPainter.h"


#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor curveColour(0x1f, 0x4e, 0x9c);
const QColor markColour(0xc0, 0x39, 0x2b);
const QColor gridColour(0xd0, 0xd0, 0xd0);

// Labels 10^exponent: whole groups of three pick the unit, the remainder gives the zeros. Exponent
// 8 is group 2 with 2 zeros, "100 MΩ". The clamp keeps the index inside the table, so 18 stays in
// the last unit as "1000 PΩ".
QString decadeOhms(int exponent)
{
    static const char *units[] = {"Ω", "kΩ", "MΩ", "GΩ", "TΩ", "PΩ"};
    const int group = std::clamp(exponent / 3, 0, 5);
    const int zeros = exponent - group * 3;
    return QString::number(std::pow(10.0, zeros), 'f', 0) + QLatin1Char(' ')
        + QString::fromUtf8(units[group]);
}

// As decadeOhms(), with the exponent shifted by 12 because the table starts at pA: -7 becomes 5,
// which is group 1 with 2 zeros, "100 nA".
QString decadeAmperes(int exponent)
{
    static const char *units[] = {"pA", "nA", "µA", "mA", "A"};
    const int group = std::clamp((exponent + 12) / 3, 0, 4);
    const int zeros = exponent + 12 - group * 3;
    return QString::number(std::pow(10.0, zeros), 'f', 0) + QLatin1Char(' ')
        + QString::fromUtf8(units[group]);
}

// The area inside the axes, leaving room for the tick labels.
QRectF plotArea(const QRectF &rect, const QFontMetricsF &fm)
{
    // A long tick label sets the left margin, so the margin grows with the font.
    const double left = fm.horizontalAdvance(QStringLiteral("100 MΩ ")) + fm.height() * 0.5;
    return rect.adjusted(left, fm.height() * 1.6, -fm.height(), -fm.height() * 2.6);
}

void frame(QPainter &p, const QRectF &area, const QString &title, const QString &xLabel)
{
    const QFontMetricsF fm(p.font());
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    QFont bold = p.font();
    bold.setBold(true);
    // Only the title is bold; after the restore the axis label is back in the normal font.
    p.save();
    p.setFont(bold);
    p.drawText(QRectF(area.left(), area.top() - fm.height() * 1.5, area.width(), fm.height() * 1.2),
               Qt::AlignLeft | Qt::AlignVCenter, title);
    p.restore();
    p.drawText(QRectF(area.left(), area.bottom() + fm.height() * 1.3, area.width(), fm.height() * 1.2),
               Qt::AlignHCenter | Qt::AlignVCenter, xLabel);
}

void gridLine(QPainter &p, const QPointF &a, const QPointF &b)
{
    // This pen stays set afterwards, so callers set their own before drawing the curve.
    p.setPen(QPen(gridColour, 1.5));
    p.drawLine(a, b);
}

void tickLabel(QPainter &p, const QRectF &box, int align, const QString &text)
{
    p.setPen(Qt::black);
    p.drawText(box, align, text);
}

void noData(QPainter &p, const QRectF &area)
{
    p.setPen(Qt::darkGray);
    p.drawText(area, Qt::AlignCenter, ReportChartPainter::tr("no readings"));
}

} // namespace

void ReportChartPainter::drawResistance(QPainter &p, const QRectF &rect,
                                        const InsulationTest &test, const TestFigures &figures)
{
    p.save();
    const QFontMetricsF fm(p.font());
    const QRectF area = plotArea(rect, fm);
    frame(p, area, tr("Insulation resistance R(t)"), tr("Test time (s), logarithmic"));
    p.save();
    p.setPen(markColour);
    // Shares the strip above the plot with the title from frame(): the title is aligned left, this
    // legend right.
    p.drawText(QRectF(area.left(), area.top() - fm.height() * 1.5, area.width(), fm.height() * 1.2),
               Qt::AlignRight | Qt::AlignVCenter,
               tr("● R(15 s, 30 s, 1 min, 10 min)    △ above range"));
    p.restore();

    QVector<const TestSample *> usable;
    // Both axes are logarithmic, so a time or resistance of zero has no place on them; NaN marks
    // an unusable reading. The list points into test.samples, which must not change while it is in
    // use.
    for (const TestSample &s : test.samples) {
        if (s.t_s > 0.0 && std::isfinite(s.ohm) && s.ohm > 0.0)
            usable.append(&s);
    }
    if (usable.isEmpty()) {
        noData(p, area);
        p.restore();
        return;
    }
    double rMin = usable.first()->ohm;
    double rMax = rMin;
    // Starting at 10 s gives even a very short test one full decade of time.
    double tMax = 10.0;
    for (const TestSample *s : usable) {
        rMin = std::min(rMin, s->ohm);
        rMax = std::max(rMax, s->ohm);
        tMax = std::max(tMax, s->t_s);
    }
    // Limits are whole decades: 200 MΩ to 30 GΩ gives 8 to 11. If all readings are exactly 100 MΩ,
    // floor and ceil are both 8, and the forced extra decade prevents a division by zero in map().
    const int yLo = int(std::floor(std::log10(rMin)));
    const int yHi = std::max(yLo + 1, int(std::ceil(std::log10(rMax))));
    // The small subtraction keeps rounding from adding an empty decade when tMax is an exact power
    // of ten. A test of 600 s gives 3, an axis from 1 to 1000 s.
    const int xHi = std::max(1, int(std::ceil(std::log10(tMax) - 1e-9)));
    // The time axis begins at 1 s, where log10 is 0; earlier samples land left of it and are left
    // to the clip. Page y grows downwards, hence the subtraction from the bottom.
    auto map = [&](double t, double ohm) {
        const double x = std::log10(t) / xHi;
        const double y = (std::log10(ohm) - yLo) / (yHi - yLo);
        return QPointF(area.left() + x * area.width(), area.bottom() - y * area.height());
    };

    // Grid lines are drawn only at inner decades, since the frame already marks the outer ones.
    for (int e = 0; e <= xHi; ++e) {
        const double x = area.left() + area.width() * e / xHi;
        if (e > 0 && e < xHi)
            gridLine(p, {x, area.top()}, {x, area.bottom()});
        tickLabel(p, QRectF(x - 200, area.bottom() + 4, 400, fm.height()),
                  Qt::AlignHCenter | Qt::AlignTop, QString::number(std::pow(10.0, e), 'f', 0));
    }
    for (int e = yLo; e <= yHi; ++e) {
        const double y = area.bottom() - area.height() * (e - yLo) / (yHi - yLo);
        if (e > yLo && e < yHi)
            gridLine(p, {area.left(), y}, {area.right(), y});
        tickLabel(p, QRectF(rect.left(), y - fm.height() / 2, area.left() - rect.left() - 8,
                            fm.height()),
                  Qt::AlignRight | Qt::AlignVCenter, decadeOhms(e));
    }

    // Set after the tick labels, which lie outside this area and would be cut off. The 12-unit
    // margin leaves room for thick lines and markers on the frame.
    p.setClipRect(area.adjusted(-12, -12, 12, 12));
    QPainterPath path;
    path.moveTo(map(usable.first()->t_s, usable.first()->ohm));
    for (const TestSample *s : usable)
        path.lineTo(map(s->t_s, s->ohm));
    p.setPen(QPen(curveColour, 4));
    p.drawPath(path);

    const double m = fm.height() * 0.35;
    p.setPen(QPen(markColour, 3));
    p.setBrush(Qt::NoBrush);
    for (const TestSample *s : usable) {
        if (!s->aboveRange)
            continue;
        const QPointF c = map(s->t_s, s->ohm);
        const QPointF tri[3] = {{c.x(), c.y() - m}, {c.x() - m, c.y() + m * 0.7},
                                {c.x() + m, c.y() + m * 0.7}};
        p.drawPolygon(tri, 3);
    }
    p.setBrush(markColour);
    p.setPen(Qt::NoPen);
    // The dots come from the computed figures, not from the samples, so one may sit at an
    // interpolated point between two readings.
    for (size_t i = 0; i < TestFigures::points.size(); ++i) {
        if (figures.r[i].known())
            p.drawEllipse(map(TestFigures::points[i], figures.r[i].ohm), m * 0.6, m * 0.6);
    }
    p.restore();
}

void ReportChartPainter::drawLeakage(QPainter &p, const QRectF &rect, const InsulationTest &test)
{
    p.save();
    const QFontMetricsF fm(p.font());
    const QRectF area = plotArea(rect, fm);
    frame(p, area, tr("Leakage current, logarithmic"), tr("Test time (s)"));

    QVector<const TestSample *> usable;
    double iMax = 0.0;
    double tMax = 0.0;
    // Samples without a positive current stay in for now, so that the time axis still covers them.
    for (const TestSample &s : test.samples) {
        if (!std::isfinite(s.leakageA))
            continue;
        usable.append(&s);
        iMax = std::max(iMax, s.leakageA);
        tMax = std::max(tMax, s.t_s);
    }
    // Without a positive current or time there is no logarithm to scale by. Passing this test also
    // guarantees that a sample survives the removal of non-positive currents below, which
    // usable.first() relies on.
    if (usable.isEmpty() || iMax <= 0.0 || tMax <= 0.0) {
        noData(p, area);
        p.restore();
        return;
    }
    // The charging current of the first seconds is a hundred times the rest: decades show both.
    double iMin = iMax;
    for (const TestSample *s : usable) {
        if (s->leakageA > 0.0)
            iMin = std::min(iMin, s->leakageA);
    }
    const int yLo = int(std::floor(std::log10(iMin)));
    const int yHi = std::max(yLo + 1, int(std::ceil(std::log10(iMax))));
    // Aims at about five steps and rounds the step up to 1, 2, 5 or 10 times a power of ten. For
    // 65 s: raw 13, mag 10, n 1.3, so the step is 20 s and the axis ends at 80 s.
    const double raw = tMax / 5.0;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double n = raw / mag;
    const double tStep = (n <= 1.0 ? 1.0 : n <= 2.0 ? 2.0 : n <= 5.0 ? 5.0 : 10.0) * mag;
    const double tTop = std::ceil(tMax / tStep - 1e-9) * tStep;
    auto map = [&](double t, double a) {
        const double y = (std::log10(std::max(a, 1e-30)) - yLo) / (yHi - yLo);
        return QPointF(area.left() + t / tTop * area.width(), area.bottom() - y * area.height());
    };

    // Counted in steps, not by adding them up: a sum of steps drifts off the last tick.
    const long ticks = std::lround(tTop / tStep);
    for (long i = 0; i <= ticks; ++i) {
        const double t = double(i) * tStep;
        const double x = area.left() + t / tTop * area.width();
        // The half-step margin leaves out the last tick, which lies on the frame, without
        // comparing doubles for equality.
        if (t > 0.0 && t < tTop - tStep / 2)
            gridLine(p, {x, area.top()}, {x, area.bottom()});
        tickLabel(p, QRectF(x - 200, area.bottom() + 4, 400, fm.height()),
                  Qt::AlignHCenter | Qt::AlignTop, QString::number(t, 'g', 6));
    }
    for (int e = yLo; e <= yHi; ++e) {
        const double y = area.bottom() - area.height() * (e - yLo) / (yHi - yLo);
        if (e > yLo && e < yHi)
            gridLine(p, {area.left(), y}, {area.right(), y});
        tickLabel(p, QRectF(rect.left(), y - fm.height() / 2, area.left() - rect.left() - 8,
                            fm.height()),
                  Qt::AlignRight | Qt::AlignVCenter, decadeAmperes(e));
    }
    // Zero and negative currents have no place on a logarithmic axis; the line joins their
    // neighbours directly.
    usable.erase(std::remove_if(usable.begin(), usable.end(),
                                [](const TestSample *s) { return s->leakageA <= 0.0; }),
                 usable.end());
    QPainterPath path;
    path.moveTo(map(usable.first()->t_s, usable.first()->leakageA));
    for (const TestSample *s : usable)
        path.lineTo(map(s->t_s, s->leakageA));
    p.setPen(QPen(curveColour, 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}
