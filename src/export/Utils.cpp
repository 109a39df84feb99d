/*
 * Passes each call's arguments on to the class that does the work and returns what it reports,
 * keeping no state, so edge cases are decided there.
 */
#include "Utils.h"

#include "ChildObjectFinder.h"
#include "CsvTableWriter.h"
#include "EventLoopDelay.h"
#include "FrameChecksum.h"
#include "XlsxTableWriter.h"

// No instance is needed to call the static functions; one that is created is deleted with its
// parent.
Utils::Utils(QObject *parent) : QObject(parent) {}

int Utils::getCheckSum(char *data, int len)
{
    return FrameChecksum::sum(data, len);
}

bool Utils::exportToCSV(QAbstractTableModel *model, const QString &fileName)
{
    return CsvTableWriter::write(model, fileName);
}

void Utils::delayMs(unsigned int msec, unsigned int maxTime)
{
    EventLoopDelay::wait(msec, maxTime);
}

// Lets the caller supply the clock; the shorter overload leaves that to EventLoopDelay.
void Utils::delayMs(unsigned int msec, unsigned int maxTime,
                    const std::function<qint64()> &clockMs)
{
    EventLoopDelay::wait(msec, maxTime, clockMs);
}

QList<QObject *> Utils::getChildObject(QObject *parent, const QStringList &classNames,
                                       bool recursive)
{
    return ChildObjectFinder::find(parent, classNames, recursive);
}

bool Utils::exportToExcel(QAbstractTableModel *model, const QString &fileName)
{
    return XlsxTableWriter::write(model, fileName);
}

QString Utils::columnLetters(int count)
{
    return XlsxTableWriter::columnLetters(count);
}
