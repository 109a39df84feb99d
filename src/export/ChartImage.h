#pragma once

#include <QString>

class QCustomPlot;

// Saves a chart at its on-screen size: PNG, JPG, BMP and the other raster
// formats by the file name's suffix, at 96 dots per inch; PDF as a vector page.
// The file is put in place only once it was written completely; when saving
// fails a previous file of that name stays as it was.
class ChartImage
{
public:
    static bool save(QCustomPlot *plot, const QString &fileName);
};
