#include "Utils.h"

#include "AxObject.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QVariant>
#include <climits>
#include <memory>

namespace {

bool needsQuotes(const QString &field)
{
    for (const QChar c : field) {
        const ushort u = c.unicode();
        if (u == ',' || u == '"' || u == '\n' || u == '\r')
            return true;
    }
    return false;
}

// Ordinary fields go out untouched; only a field that would break the line
// structure is quoted, with its quotes doubled.
void appendField(QString &line, const QString &field)
{
    if (!needsQuotes(field)) {
        line += field;
        return;
    }
    line += QLatin1Char('"');
    for (const QChar c : field) {
        if (c == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}

bool writeCsv(QAbstractTableModel *model, QIODevice *device)
{
    QTextStream stream(device);
    // One buffer for every line; resize(0) keeps its capacity, clear() would not.
    QString line;
    line.reserve(256);

    for (int column = 0; column < model->columnCount(QModelIndex()); ++column) {
        appendField(line, model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        line += QLatin1Char(',');
    }
    line.chop(1);
    stream << line << '\n';

    for (int row = 0; row < model->rowCount(QModelIndex()); ++row) {
        line.resize(0);
        for (int column = 0; column < model->columnCount(QModelIndex()); ++column) {
            appendField(line, model->data(model->index(row, column), Qt::DisplayRole).toString());
            line += QLatin1Char(',');
        }
        line.chop(1);
        stream << line << '\n';
    }
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

} // namespace

Utils::Utils(QObject *parent) : QObject(parent) {}

int Utils::getCheckSum(char *data, int len)
{
    quint32 sum = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    for (int i = 0; i < len; ++i)
        sum += bytes[i];
    return int(sum & 0xFFFF);
}

bool Utils::exportToCSV(QAbstractTableModel *model, const QString &fileName)
{
    if (!model || fileName.isEmpty())
        return false;

    // A device or pipe has no previous content to keep and must not be
    // replaced by a regular file, so it is written directly.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const bool written = writeCsv(model, &file) && file.flush();
        file.close();
        return written && file.error() == QFileDevice::NoError;
    }

    QSaveFile file(fileName);
    // A file that may be written in a folder where no new file may be created
    // is still written, in place, as it always could be.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!writeCsv(model, &file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void Utils::delayMs(unsigned int msec, unsigned int maxTime)
{
    QElapsedTimer timer;
    timer.start();
    delayMs(msec, maxTime, [&timer] { return timer.elapsed(); });
}

void Utils::delayMs(unsigned int msec, unsigned int maxTime, const std::function<qint64()> &clockMs)
{
    const int slice = maxTime > unsigned(INT_MAX) ? INT_MAX : int(maxTime);
    const qint64 end = clockMs() + qint64(msec);
    while (clockMs() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, slice);
}

QList<QObject *> Utils::getChildObject(QObject *parent, const QStringList &classNames,
                                       bool recursive)
{
    QList<QObject *> result;
    if (!parent)
        return result;
    for (QObject *child : parent->children()) {
        if (classNames.isEmpty()) {
            result.append(child);
        } else {
            const QLatin1String className(child->metaObject()->className());
            for (const QString &name : classNames) {
                if (name == className) {
                    result.append(child);
                    break;
                }
            }
        }
        if (recursive)
            result.append(getChildObject(child, classNames, true));
    }
    return result;
}

QString Utils::columnLetters(int count)
{
    QString letters;
    for (int n = count; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

bool Utils::exportToExcel(QAbstractTableModel *model, const QString &fileName)
{
    if (fileName.isEmpty() || !model)
        return false;

    // A call on an object that the server did not hand out is skipped, as the
    // automation layer itself would ignore it.
    const auto call = [](AxObject *object, const char *function, const QVariant &a1 = QVariant(),
                         const QVariant &a2 = QVariant(), const QVariant &a3 = QVariant(),
                         const QVariant &a4 = QVariant(), const QVariant &a5 = QVariant(),
                         const QVariant &a6 = QVariant()) {
        return object ? object->dynamicCall(function, a1, a2, a3, a4, a5, a6) : QVariant();
    };
    const auto sub = [](AxObject *object, const char *name, const QVariant &a1 = QVariant(),
                        const QVariant &a2 = QVariant()) -> AxObject * {
        return object ? object->querySubObject(name, a1, a2) : nullptr;
    };

    // Sub-objects belong to the object they were queried from, so freeing the
    // application frees the workbook collection, the workbook and its sheets.
    std::unique_ptr<AxObject> excel(new AxObject());
    excel->setControl(QStringLiteral("Excel.Application"));
    excel->dynamicCall("SetVisible(bool)", false);
    excel->setProperty("DisplayAlerts", false);

    AxObject *workbooks = sub(excel.get(), "Workbooks");
    call(workbooks, "Add");
    AxObject *workbook = sub(excel.get(), "ActiveWorkBook");
    AxObject *sheets = sub(workbook, "Sheets");
    AxObject *worksheet = sub(sheets, "Item(int)", 1);

    const int columns = model->columnCount(QModelIndex());
    const int rows = model->rowCount(QModelIndex());
    const QString last = columnLetters(columns);

    for (int c = 0; c < columns; ++c) {
        AxObject *cell = sub(worksheet, "Cells(int,int)", 1, c + 1);
        call(cell, "Value", model->headerData(c, Qt::Horizontal, Qt::DisplayRole));
    }

    // Without data rows the ranges from row 2 to row rows + 1 would run
    // backwards into the header row.
    if (rows > 0) {
        AxObject *dateRange = sub(worksheet, "Range(const QString&)",
                                  QStringLiteral("B2:%1%2").arg(QStringLiteral("B")).arg(rows + 1));
        call(dateRange, "SetNumberFormat(const QString&)", QStringLiteral("yyyy-MM-dd hh:mm:ss"));

        AxObject *textRange = sub(worksheet, "Range(const QString&)",
                                  QStringLiteral("C2:%1%2").arg(last).arg(rows + 1));
        call(textRange, "SetNumberFormat(const QString&)", QStringLiteral("@"));

        QVariantList data;
        data.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QVariantList row;
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = model->index(r, c);
                if (index.isValid())
                    row.append(model->data(index, Qt::DisplayRole));
            }
            data.append(QVariant(row));
        }
        AxObject *dataRange = sub(worksheet, "Range(const QString&)",
                                  QStringLiteral("A2:%1%2").arg(last).arg(rows + 1));
        if (dataRange)
            dataRange->setProperty("Value", data);
    }

    AxObject *usedRange = sub(worksheet, "UsedRange");
    call(sub(usedRange, "Columns"), "AutoFit");

    if (sheets && sheets->property("Count").toInt() > 3) {
        for (int i = 0; i < 3; ++i) {
            const int count = sheets->property("Count").toInt();
            call(sub(sheets, "Item(int)", count), "delete");
        }
    }

    const bool saved =
        call(workbook, "SaveAs(const QString &,int,QString,QString,bool,bool)",
             QDir::toNativeSeparators(fileName), -4143, QString(), QString(), false, false)
            .toBool();

    call(workbook, "Close(Boolean)", false);
    excel->dynamicCall("Quit(void)");
    return saved;
}
