#pragma once

#include <QString>

class QCustomPlot;

// Saves a chart at its on-screen size: PNG, JPG, BMP and the other raster
// formats by the file name's suffix, at 96 dots per inch; PDF as a vector page.
class ChartImage
{
public:
    static bool save(QCustomPlot *plot, const QString &fileName);
};
