#include "ChartImage.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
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

// The chart library's own PDF export prints into a named file and reports no
// failed write, so the page is painted here into the temporary file instead,
// as that export lays it out: one page of the chart's size, no margins.
bool savePdf(QCustomPlot *plot, const QString &fileName)
{
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true); // as for the CSV export
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QRect viewport(0, 0, plot->width(), plot->height());
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(kDotsPerInch);
        writer.setPageLayout(QPageLayout(
            QPageSize(viewport.size(), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QCPPainter painter;
        if (painter.begin(&writer)) {
            painter.setMode(QCPPainter::pmVectorized);
            painter.setWindow(viewport);
            plot->toPainter(&painter, viewport.width(), viewport.height());
            painted = painter.end();
        }
    }
    if (!painted || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
