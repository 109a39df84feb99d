// CSV exports and what they cost.
//
// 1. The live IR table (ten columns, the widest live table) exported as shown by
//    CsvTableWriter, as the window's Export does: walking the model row by row,
//    formatting, encoding, writing the temporary file and putting it in place, with the
//    progress reported. For comparison it first reads every display cell once without
//    writing, the model's own share.
// 2. Kept sessions of live IR frames, each measured in a process of its own so its peak
//    resident memory is the export's alone:
//    - the table CSV of a store-backed live IR table (every row a key, its record read
//      back from the store by the export pipeline's workers), as the window exports it;
//    - the session exported as `orvanta-cli export --format csv` does (SessionExport
//      through the same pipeline: ranges of frames read, decoded and formatted by the
//      workers, CSV for analysis).
//    The workers are ExportPipeline::defaultWorkers() (the processor's threads, at most 8).
//
//   bench_csv_export [rows] [runs] [session frames ...]
//       defaults 1000000, 3, and sessions of 1000000 and 10000000 frames; 0 frames: none
// 3. A spreadsheet of 1,048,577 table rows, one more than a sheet holds with its header:
//    it goes on over a second sheet, streamed, in flat memory (own process too).
//
//   bench_csv_export --xlsx ROWS FILE                        (the spreadsheet alone)
//   bench_csv_export --fill STORE FRAMES                     (keeps a session, prints its number)
//   bench_csv_export --session-export STORE SESSION FILE     (one export, used by the above)
//   bench_csv_export --table-export STORE SESSION FILE       (likewise)

#include "DataModel.h"
#include "DataModelIR.h"
#include "ExportProgress.h"
#include "CsvTableWriter.h"
#include "FrameEncoder.h"
#include "IrRecords.h"
#include "LocalZone.h"
#include "RecordFileWriter.h"
#include "SessionExport.h"
#include "SessionReplayer.h"
#include "SessionStore.h"
#include "StoreRecordSource.h"
#include "XlsxTableWriter.h"

#include <QAbstractTableModel>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using VirtualInstrument::FrameEncoder;

namespace {

// Peak resident memory of this process so far, MiB.
double peakRssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

QString seconds(double s)
{
    return QString::number(s, 'f', 3);
}

// Progress as the operator would see it: a line every tenth.
ExportProgress tenths(QTextStream &out, int *reports)
{
    return ExportProgress(
        [&out, reports](qint64 done, qint64 total) {
            ++*reports;
            if (total > 0 && done % qMax<qint64>(1, total / 10) < 4096 && done > 0) {
                out << "  progress " << done * 100 / total << "% (" << done << " of " << total << ")\n";
                out.flush();
            }
            return true;
        },
        4096);
}

int liveTable(QTextStream &out, int rows, int runs)
{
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
        out << "model read alone: " << seconds(timer.nsecsElapsed() / 1e9) << " s (" << chars
            << " characters)\n";
    }
    QList<double> times;
    for (int run = 1; run <= runs; ++run) {
        int reports = 0;
        // The progress lines of the first run only.
        QString discard;
        QTextStream quiet(&discard);
        ExportProgress progress = tenths(run == 1 ? out : quiet, &reports);
        QElapsedTimer timer;
        timer.start();
        const bool ok = CsvTableWriter::write(&model, fileName, progress).ok();
        const double s = timer.nsecsElapsed() / 1e9;
        if (!ok) {
            out << "run " << run << ": export failed\n";
            return 1;
        }
        times << s;
        out << "run " << run << ": " << seconds(s) << " s, " << QFileInfo(fileName).size()
            << " bytes, " << QString::number(rows / s / 1e6, 'f', 2) << " M rows/s, " << reports
            << " progress reports\n";
        out.flush();
    }
    const double best = *std::min_element(times.cbegin(), times.cend());
    out << "best " << seconds(best) << " s (goal for 1000000 rows: under 2 s)"
        << (rows == 1000000 ? (best < 2.0 ? ": met" : ": MISSED") : "") << "\n";
    out << "live table peak RSS (table included): " << QString::number(peakRssMiB(), 'f', 1) << " MiB\n";
    qDeleteAll(columns);
    return 0;
}

// A session of `frames` live IR readings, each a table row, as the window keeps them.
qint64 fillStore(const QString &path, qint64 frames, QTextStream &out)
{
    QVector<QByteArray> sample;
    QString error;
    for (int i = 0; i < 64; ++i) {
        sample << FrameEncoder::encode(
            FrameEncoder::Live, QStringLiteral("IR"),
            {QStringLiteral("vset=500"), QStringLiteral("vout=%1").arg(495 + i % 7),
             QStringLiteral("res=%1G").arg(1.0 + i * 0.37), QStringLiteral("lc=%1n").arg(20 + i),
             QStringLiteral("testing=1"), QStringLiteral("irTime=00:%1").arg(i % 60)},
            &error);
    }
    SessionStore store;
    if (!store.open(path))
        return -1;
    const qint64 id = store.beginSession(QStringLiteral("/dev/hidraw0"), QStringLiteral("BENCH"));
    QElapsedTimer timer;
    timer.start();
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    for (qint64 i = 0; i < frames; ++i) {
        store.markRow(store.appendFrame(sample.at(int(i % sample.size())), t0 + i));
        if (i % 200000 == 199999 && !store.flush())
            return -1;
    }
    if (!store.flush())
        return -1;
    store.endSession();
    out << "session of " << frames << " frames kept in " << seconds(timer.nsecsElapsed() / 1e9)
        << " s, " << QFileInfo(path).size() << " bytes\n";
    out.flush();
    return id;
}

int sessionExport(const QString &storePath, qint64 id, const QString &fileName)
{
    QTextStream out(stdout);
    SessionStore store;
    if (!store.open(storePath)) {
        out << "store not opened\n";
        return 1;
    }
    int reports = 0;
    ExportProgress progress = tenths(out, &reports);
    RecordFileWriter writer;
    QString error;
    QElapsedTimer timer;
    timer.start();
    const ExportStatus status = SessionExport::write(store, id, true, writer, fileName,
                                                     RecordFileWriter::AnalysisCsv, progress, &error);
    const double s = timer.nsecsElapsed() / 1e9;
    if (!status.ok()) {
        out << "export failed: " << error << "\n";
        return 1;
    }
    out << "store export: " << status.rows << " rows, " << seconds(s) << " s, "
        << QFileInfo(fileName).size() << " bytes, "
        << QString::number(status.rows / s / 1e6, 'f', 2) << " M rows/s, " << reports
        << " progress reports, peak RSS " << QString::number(peakRssMiB(), 'f', 1) << " MiB\n";
    return 0;
}

// The session's frames as the rows of a store-backed live IR table, exported as shown.
int tableExport(const QString &storePath, qint64 id, const QString &fileName)
{
    QTextStream out(stdout);
    SessionStore store;
    if (!store.open(storePath)) {
        out << "store not opened\n";
        return 1;
    }
    const qint64 frames = store.session(id).frameCount;
    StoreRecordSource source(&store);
    const QList<Column *> columns = DataModel::createColumns(DMMData::dmIR);
    DataModelIR model(columns);
    model.setRecordSource(&source);
    // Every frame is written already: a row costs its key, the record is read back. The
    // model keeps the newest record it was handed, so that one is the real last record.
    const QSharedPointer<DMMData> any = bench::makeIrRecord(0, QDateTime::currentDateTime());
    const QVector<StoredFrame> last = store.frames(id, frames, frames);
    SessionReplayer decoder;
    for (qint64 seq = 1; seq <= frames; ++seq) {
        const bool newest = seq == frames && !last.isEmpty();
        model.addData(newest ? decoder.decode(last.constFirst()) : any,
                      StoreRecordSource::keyOf(id, seq));
    }
    out << "store-backed table: " << model.rowCount() << " rows, " << model.heldRecords()
        << " records held, peak RSS so far " << QString::number(peakRssMiB(), 'f', 1) << " MiB\n";
    int reports = 0;
    ExportProgress progress = tenths(out, &reports);
    QElapsedTimer timer;
    timer.start();
    const ExportStatus status = CsvTableWriter::write(&model, fileName, progress);
    const double s = timer.nsecsElapsed() / 1e9;
    qDeleteAll(columns);
    if (!status.ok()) {
        out << "export failed\n";
        return 1;
    }
    out << "table export: " << status.rows << " rows, " << seconds(s) << " s, "
        << QFileInfo(fileName).size() << " bytes, "
        << QString::number(status.rows / s / 1e6, 'f', 2) << " M rows/s, " << reports
        << " progress reports, peak RSS " << QString::number(peakRssMiB(), 'f', 1) << " MiB\n";
    return 0;
}

// Rows made up as they are asked for, so the table itself costs no memory.
class MadeUpTable : public QAbstractTableModel
{
public:
    explicit MadeUpTable(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex & = QModelIndex()) const override { return m_rows; }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 4; }
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        static const char *const titles[] = {"No.", "Date/Time", "Mode", "RES"};
        return role == Qt::DisplayRole ? QVariant(QString::fromLatin1(titles[section])) : QVariant();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        switch (index.column()) {
        case 0:
            return index.row() + 1;
        case 1:
            return QStringLiteral("2026-12-18 04:%1:%2")
                .arg(index.row() / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(index.row() % 60, 2, 10, QLatin1Char('0'));
        case 2:
            return QStringLiteral("IR");
        default:
            return QStringLiteral("%1 GΩ").arg(1 + index.row() % 900 / 100.0, 0, 'f', 2);
        }
    }

private:
    int m_rows;
};

int xlsxExport(int rows, const QString &fileName)
{
    QTextStream out(stdout);
    MadeUpTable table(rows);
    int reports = 0;
    ExportProgress progress = tenths(out, &reports);
    QElapsedTimer timer;
    timer.start();
    const ExportStatus status = XlsxTableWriter::write(&table, fileName, progress);
    const double s = timer.nsecsElapsed() / 1e9;
    if (!status.ok()) {
        out << "spreadsheet export failed\n";
        return 1;
    }
    out << "spreadsheet export: " << status.rows << " rows, " << status.sheets << " sheets, "
        << seconds(s) << " s, " << QFileInfo(fileName).size() << " bytes, " << reports
        << " progress reports, peak RSS " << QString::number(peakRssMiB(), 'f', 1) << " MiB\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As both programs do (LocalZone).
    LocalZone::pinSystemZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--session-export") && args.size() == 4)
        return sessionExport(args.at(1), args.at(2).toLongLong(), args.at(3));
    if (args.value(0) == QLatin1String("--table-export") && args.size() == 4)
        return tableExport(args.at(1), args.at(2).toLongLong(), args.at(3));
    if (args.value(0) == QLatin1String("--xlsx") && args.size() == 3)
        return xlsxExport(args.at(1).toInt(), args.at(2));
    if (args.value(0) == QLatin1String("--fill") && args.size() == 3) {
        QTextStream out(stdout);
        const qint64 id = fillStore(args.at(1), args.at(2).toLongLong(), out);
        out << "session " << id << "\n";
        return id < 0 ? 1 : 0;
    }

    const int rows = args.size() > 0 ? args.at(0).toInt() : 1000000;
    const int runs = args.size() > 1 ? args.at(1).toInt() : 3;
    QList<qint64> sessions;
    for (int i = 2; i < args.size(); ++i)
        sessions << args.at(i).toLongLong();
    if (args.size() <= 2)
        sessions = {1000000, 10000000};
    if (rows < 0 || runs <= 0) {
        std::fprintf(stderr, "usage: bench_csv_export [rows >= 0] [runs > 0] [session frames ...]\n");
        return 2;
    }
    QTextStream out(stdout);
    if (rows > 0 && liveTable(out, rows, runs) != 0)
        return 1;

    {
        QTemporaryDir dir;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), {QStringLiteral("--xlsx"), QStringLiteral("1048577"),
                                                dir.filePath(QStringLiteral("long.xlsx"))});
        child.waitForFinished(-1);
        out << "spreadsheet of 1048577 rows:\n" << child.readAllStandardOutput();
        out.flush();
        if (child.exitCode() != 0)
            return 1;
    }
    for (const qint64 frames : qAsConst(sessions)) {
        if (frames <= 0)
            continue;
        QTemporaryDir dir;
        const QString storePath = dir.filePath(QStringLiteral("bench.sqlite"));
        const qint64 id = fillStore(storePath, frames, out);
        if (id < 0) {
            out << "the store could not be filled\n";
            return 1;
        }
        for (const char *how : {"--table-export", "--session-export"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(app.applicationFilePath(),
                        {QLatin1String(how), storePath, QString::number(id),
                         dir.filePath(QStringLiteral("export.csv"))});
            child.waitForFinished(-1);
            out << "session of " << frames << " frames, " << how << ":\n"
                << child.readAllStandardOutput();
            out.flush();
            if (child.exitCode() != 0)
                return 1;
        }
    }
    return 0;
}
