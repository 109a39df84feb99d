#pragma once

#include "InsulationTest.h"
#include "TestFigures.h"

#include <QCoreApplication>
#include <QRectF>

class QPainter;

// The report's two charts drawn straight onto a page, so a PDF needs no widget.
class ReportChartPainter
{
    Q_DECLARE_TR_FUNCTIONS(ReportChartPainter)
public:
    // R(t) on log-log axes; readings above range as open triangles, R(15/30/60/600) as dots.
    static void drawResistance(QPainter &painter, const QRectF &rect, const InsulationTest &test,
                               const TestFigures &figures);
    // Leakage current over the test time, linear axes.
    static void drawLeakage(QPainter &painter, const QRectF &rect, const InsulationTest &test);
};
