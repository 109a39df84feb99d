#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractTableModel;

// The program's static toolbox; never instantiated by the program itself.
class Utils : public QObject
{
    Q_OBJECT
public:
    explicit Utils(QObject *parent = nullptr);

    // Sum of the bytes (unsigned) modulo 65536; 0 for len <= 0.
    static int getCheckSum(char *data, int len);

    // Writes the header and every row of the model as comma-separated lines
    // (line feed only, local 8-bit encoding). The file is replaced only once
    // everything was written; false when it cannot be written completely, in
    // which case a previous file of that name is left as it was.
    static bool exportToCSV(QAbstractTableModel *model, const QString &fileName);

    // Returns after msec milliseconds, processing events in slices of at most
    // maxTime milliseconds meanwhile.
    static void delayMs(unsigned int msec, unsigned int maxTime);
    // The same, measured on the given clock (milliseconds that never go
    // backwards); the overload above uses the system's monotonic clock.
    static void delayMs(unsigned int msec, unsigned int maxTime,
                        const std::function<qint64()> &clockMs);

    // Children of parent whose class name is one of classNames (all children
    // when the list is empty), depth-first when recursive.
    static QList<QObject *> getChildObject(QObject *parent, const QStringList &classNames,
                                           bool recursive);

    // Writes the model into a new spreadsheet workbook saved as fileName;
    // the answer of the workbook's save call.
    static bool exportToExcel(QAbstractTableModel *model, const QString &fileName);

    // Spreadsheet name of the column count-th column: "A" for 1, "Z" for 26,
    // "AA" for 27; empty for count < 1.
    static QString columnLetters(int count);
};
