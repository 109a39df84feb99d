#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractTableModel;

// The program's static toolbox, kept under its old names; each function
// hands its work to the class that owns the concern.
class Utils : public QObject
{
    Q_OBJECT
public:
    explicit Utils(QObject *parent = nullptr);

    // FrameChecksum::sum: the bytes (unsigned) summed modulo 65536; 0 for len <= 0.
    static int getCheckSum(char *data, int len);

    // CsvTableWriter::write.
    static bool exportToCSV(QAbstractTableModel *model, const QString &fileName);

    // EventLoopDelay::wait.
    static void delayMs(unsigned int msec, unsigned int maxTime);
    static void delayMs(unsigned int msec, unsigned int maxTime,
                        const std::function<qint64()> &clockMs);

    // ChildObjectFinder::find.
    static QList<QObject *> getChildObject(QObject *parent, const QStringList &classNames,
                                           bool recursive);

    // XlsxTableWriter::write: true once the workbook is saved as fileName.
    static bool exportToExcel(QAbstractTableModel *model, const QString &fileName);

    // XlsxTableWriter::columnLetters.
    static QString columnLetters(int count);
};
