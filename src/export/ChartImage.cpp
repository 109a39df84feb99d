#include "ChartImage.h"

#include "AtomicReplace.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <qcustomplot.h>

namespace {

constexpr int kDotsPerInch = 96;

// A failed write (a full disk) must not leave a half image in place of the
// old one, so the image goes into a temporary file renamed over it at the end.
bool saveRaster(QCustomPlot *plot, const QString &fileName, const QByteArray &format)
{
    if (!QImageWriter::supportedImageFormats().contains(format.toLower()))
        return false;
    QImage image = plot->toPixmap(0, 0, 1.0).toImage();
    if (image.isNull())
        return false;
    const int dotsPerMeter = int(kDotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);

    QSaveFile file(fileName);
    file.setDirectWriteFallback(true); // as for the CSV export
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // commit() misses a failure of the last buffered write, flush() reports it.
    if (!image.save(&file, format.constData(), -1) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The chart library prints its PDF only into a named file: a scratch one,
// copied over the target when complete.
bool savePdf(QCustomPlot *plot, const QString &fileName)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const QString scratchFile = scratch.filePath(QStringLiteral("chart.pdf"));
    if (!plot->savePdf(scratchFile, 0, 0) || QFileInfo(scratchFile).size() == 0)
        return false;
    return AtomicReplace::fromFile(scratchFile, fileName);
}

} // namespace

bool ChartImage::save(QCustomPlot *plot, const QString &fileName)
{
    if (!plot || fileName.isEmpty())
        return false;
    const QByteArray format = QFileInfo(fileName).suffix().toUpper().toLatin1();
    // The raster writers know no PDF; the chart library writes it itself.
    if (format == "PDF")
        return savePdf(plot, fileName);
    // Without a suffix there is no format to write.
    if (format.isEmpty())
        return false;
    return saveRaster(plot, fileName, format);
}
