// Exports a live IR model (ten columns, the widest live table) to CSV and times
// Utils::exportToCSV alone: walking the model cell by cell, formatting, encoding,
// writing the temporary file and putting it in place. The file goes to a
// temporary folder under the system's temporary directory. For comparison it
// first reads every display cell once without writing, the model's own share.
//
//   bench_csv_export [rows] [runs]    (defaults 1000000 and 3; prints each run and the best)

#include "DataModel.h"
#include "DataModelIR.h"
#include "IrRecords.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    if (rows <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: bench_csv_export [rows > 0] [runs > 0]\n");
        return 2;
    }

    const QList<Column *> columns = DataModel::createColumns(DMMData::dmIR);
    DataModelIR model(columns);
    const QDateTime start = QDateTime::currentDateTime();
    for (int i = 0; i < rows; ++i)
        model.addData(bench::makeIrRecord(i, start));

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString fileName = dir.filePath(QStringLiteral("live.csv"));

    QTextStream out(stdout);
    out << "rows " << rows << ", model DataModelIR, " << columns.size() << " columns, file in "
        << dir.path() << "\n";
    // The model's own share: every header and display cell read once, as the export does.
    {
        QElapsedTimer timer;
        timer.start();
        qint64 chars = 0;
        for (int c = 0; c < model.columnCount(); ++c)
            chars += model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().size();
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                chars += model.data(model.index(r, c), Qt::DisplayRole).toString().size();
        }
        out << "model read alone: " << QString::number(timer.nsecsElapsed() / 1e9, 'f', 3) << " s ("
            << chars << " characters)\n";
    }
    QList<double> seconds;
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = Utils::exportToCSV(&model, fileName);
        const double s = timer.nsecsElapsed() / 1e9;
        if (!ok) {
            out << "run " << run << ": export failed\n";
            return 1;
        }
        seconds << s;
        out << "run " << run << ": " << QString::number(s, 'f', 3) << " s, "
            << QFileInfo(fileName).size() << " bytes, " << QString::number(rows / s / 1e6, 'f', 2)
            << " M rows/s\n";
        out.flush();
    }
    const double best = *std::min_element(seconds.cbegin(), seconds.cend());
    out << "best " << QString::number(best, 'f', 3) << " s (goal for 1000000 rows: under 2 s)"
        << (rows == 1000000 ? (best < 2.0 ? ": met" : ": MISSED") : "") << "\n";
    qDeleteAll(columns);
    return 0;
}
