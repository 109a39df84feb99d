// Appends records to a live IR model (the widest table: ten columns) and reads every
// display cell once. Prints time per appended row for each tenth of the run, so a growing
// cost shows, the whole read time, and peak RSS per row; then the model's own append cost
// with a single shared record.
//
//   bench_model_append [rows]      (default 1000000)

#include "DataModel.h"
#include "DataModelIR.h"
#include "IrRecords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSharedPointer>
#include <QTextStream>

#include <cstdio>

namespace {

long peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    if (rows <= 0) {
        std::fprintf(stderr, "usage: bench_model_append [rows > 0]\n");
        return 2;
    }
    const int slices = rows >= 10 ? 10 : 1;
    const int perSlice = rows / slices;

    const QList<Column *> columns = DataModel::createColumns(DMMData::dmIR);
    DataModelIR model(columns);
    const QDateTime start = QDateTime::currentDateTime();
    const long rssBefore = peakRssKiB();

    QTextStream out(stdout);
    out << "rows " << rows << ", model DataModelIR, " << columns.size() << " columns\n";
    qint64 appendNs = 0;
    for (int s = 0; s < slices; ++s) {
        const int first = s * perSlice;
        const int last = s == slices - 1 ? rows : first + perSlice;
        QList<QSharedPointer<DMMData>> batch;
        batch.reserve(last - first);
        for (int i = first; i < last; ++i)
            batch.append(bench::makeIrRecord(i, start));
        QElapsedTimer t;
        t.start();
        for (const QSharedPointer<DMMData> &r : qAsConst(batch))
            model.addData(r);
        const qint64 ns = t.nsecsElapsed();
        appendNs += ns;
        out << QStringLiteral("append rows %1-%2: %3 ns/row\n")
                   .arg(first, 8)
                   .arg(last - 1, 8)
                   .arg(double(ns) / (last - first), 0, 'f', 1);
    }

    QElapsedTimer t;
    t.start();
    qint64 chars = 0;
    const int cols = model.columnCount();
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < cols; ++c)
            chars += model.data(model.index(r, c), Qt::DisplayRole).toString().size();
    }
    const qint64 readNs = t.nsecsElapsed();
    const long rssPeak = peakRssKiB();

    out << QStringLiteral("append total: %1 ms, %2 ns/row\n")
               .arg(appendNs / 1e6, 0, 'f', 1)
               .arg(double(appendNs) / rows, 0, 'f', 1);
    out << QStringLiteral("read every display cell: %1 ms total, %2 ns/row (%3 chars)\n")
               .arg(readNs / 1e6, 0, 'f', 1)
               .arg(double(readNs) / rows, 0, 'f', 1)
               .arg(chars);
    out << QStringLiteral("peak RSS: %1 MiB, %2 bytes/row (%3 bytes/row above start-up)\n")
               .arg(rssPeak / 1024.0, 0, 'f', 1)
               .arg(rssPeak * 1024.0 / rows, 0, 'f', 0)
               .arg((rssPeak - rssBefore) * 1024.0 / rows, 0, 'f', 0);
    out.flush();

    model.clear();

    // The model's own share: the same record over and over, so no record memory is touched.
    {
        DataModelIR bare(columns);
        const QSharedPointer<DMMData> one = bench::makeIrRecord(0, start);
        out << "model only (one shared record):";
        for (int s = 0; s < slices; ++s) {
            QElapsedTimer st;
            st.start();
            for (int i = 0; i < perSlice; ++i)
                bare.addData(one);
            out << ' ' << QString::number(double(st.nsecsElapsed()) / perSlice, 'f', 1);
        }
        out << " ns/row per tenth\n";
    }
    qDeleteAll(columns);
    return 0;
}
