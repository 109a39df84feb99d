#include "ChartImage.h"

#include <QFileInfo>
#include <qcustomplot.h>

bool ChartImage::save(QCustomPlot *plot, const QString &fileName)
{
    if (!plot || fileName.isEmpty())
        return false;
    const QByteArray format = QFileInfo(fileName).suffix().toUpper().toLatin1();
    // The raster writers know no PDF; the chart library writes it itself.
    if (format == "PDF")
        return plot->savePdf(fileName, 0, 0);
    // Without a suffix there is no format to write.
    if (format.isEmpty())
        return false;
    return plot->saveRastered(fileName, 0, 0, 1.0, format.constData(), -1, 96, QCP::ruDotsPerInch);
}
