// Exports a live IR model (ten columns, the widest live table) to CSV and times
// Utils::exportToCSV alone: walking the model cell by cell, formatting, encoding,
// writing the temporary file and putting it in place. The file goes to a
// temporary folder under the system's temporary directory. For comparison it
// first reads every display cell once without writing, the model's own share.
//
//   bench_csv_export [rows] [runs]    (defaults 1000000 and 3; prints each run and the best)

#include "DataModel.h"
#include "DataModelIR.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// A record as the live decoder builds it: texts formatted once, units from the tables.
QSharedPointer<DMMData> makeRecord(int i, const QDateTime &start)
{
    static const QString ohm = QString::fromUtf8("GΩ");
    auto r = QSharedPointer<DMMDataIR>::create();
    r->mode = DMMData::dmIR;
    r->dateTime = start.addMSecs(qint64(i) * 100);
    const double res = 1.0 + (i % 9000) / 100.0;
    r->res = {QString::number(res, 'f', 2), res, ohm};
    r->lc = {QString::number(0.5 + (i % 100) / 100.0, 'f', 3), 0.5, QStringLiteral("uA")};
    r->vset = {QStringLiteral("500"), 500, QStringLiteral("V")};
    r->vout = {QString::number(495 + i % 10), 495 + i % 10, QStringLiteral("V")};
    r->dar = {QStringLiteral("----"), 0.0, QString()};
    r->pi = {QStringLiteral("----"), 0.0, QString()};
    r->irTime = quint16(((i / 60) % 256) << 8 | (i % 60));
    r->resOver = (i % 97) == 0;
    return r;
}

} // namespace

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
        model.addData(makeRecord(i, start));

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
