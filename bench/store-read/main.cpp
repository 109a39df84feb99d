// The stages of an export from the store, each timed alone over a whole session of live IR
// rows: the ranged read (SessionStore::frames, a chunk at a time), the decoding of each
// frame to its record (SessionReplayer::decode), the table's cell texts (DataModel::data of
// every cell) and the CSV lines (CsvTableWriter to /dev/null, the cells counted again).
// The session is written first into a temporary file; rows-per-ms > 1 gives several rows
// the same reception time, as at the link's top rate (a report every ms packs about two).
//
//   bench_store_read [rows] [chunk] [rows-per-ms]   (defaults 1000000, 10000, 1)

#include "CsvTableWriter.h"
#include "DataModel.h"
#include "DataModelIR.h"
#include "FrameBuilder.h"
#include "LocalZone.h"
#include "SessionReplayer.h"
#include "SessionStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A live IR frame whose readings change with i, so every formatting branch is taken.
QByteArray irFrame(int i)
{
    const float res = float((i * 7919) % 100000) / 97.0f;
    return FrameBuilder(FrameBuilder::Live, 0, 37)
        .f32(6, float(i % 1000) / 10.0f).u8(10, quint8(i % 3))
        .i16(11, 500).i16(13, qint16(495 + i % 7))
        .f32(15, res).u8(19, quint8(i % 3)).u8(22, 1).u8(23, quint8(i % 97 == 0))
        .f32(24, i % 5 ? 0.0f : 1.3f).f32(28, i % 7 ? 0.0f : 2.1f)
        .u16(33, quint16(((i / 60) % 60) << 8 | (i % 60)))
        .bytes();
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // As both programs do: one look at the zone file, not two per record.
    const bool pinned = LocalZone::pinSystemZone();
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int chunk = argc > 2 ? QByteArray(argv[2]).toInt() : 10000;
    const int perMs = argc > 3 ? QByteArray(argv[3]).toInt() : 1;
    if (rows <= 0 || chunk <= 0 || perMs <= 0) {
        std::fprintf(stderr, "usage: bench_store_read [rows > 0] [chunk > 0] [rows-per-ms > 0]\n");
        return 2;
    }

    QTemporaryDir dir;
    SessionStore store;
    if (!dir.isValid() || !store.open(dir.filePath(QStringLiteral("read.sqlite")))) {
        std::fprintf(stderr, "no store: %s\n", qPrintable(store.errorString()));
        return 1;
    }
    const qint64 session = store.beginSession(QStringLiteral("/dev/hidraw0"), QStringLiteral("BENCH"));
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer fill;
    fill.start();
    for (int i = 0; i < rows; ++i) {
        store.markRow(store.appendFrame(irFrame(i), t0 + i / perMs));
        if (i % 100000 == 99999)
            store.flush(); // the writer keeps at most 500,000 waiting
    }
    store.flush();
    std::printf("rows %d, chunks of %d, %d row(s) per ms; written in %.2f s; TZ %s\n", rows, chunk, perMs,
                seconds(fill), pinned ? "pinned to the zone file" : qgetenv("TZ").isNull() ? "unset" : "set");

    const QList<Column *> columns = DataModel::createColumns(DMMData::dmIR);
    SessionReplayer replayer;
    double readS = 0, decodeS = 0, appendS = 0, cellsS = 0, csvS = 0;
    qint64 frames = 0, records = 0, chars = 0;
    for (qint64 first = 1; first <= rows; first += chunk) {
        QElapsedTimer t;
        t.start();
        const QVector<StoredFrame> list = store.frames(session, first, first + chunk - 1, chunk);
        readS += seconds(t);
        frames += list.size();

        t.restart();
        QVector<QSharedPointer<DMMData>> decoded;
        decoded.reserve(list.size());
        for (const StoredFrame &f : list) {
            if (QSharedPointer<DMMData> r = replayer.decode(f))
                decoded.append(std::move(r));
        }
        decodeS += seconds(t);
        records += decoded.size();

        t.restart();
        DataModelIR model(columns);
        for (const QSharedPointer<DMMData> &r : decoded)
            model.addData(r);
        appendS += seconds(t);

        t.restart();
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                chars += model.data(model.index(r, c)).toString().size();
        }
        cellsS += seconds(t);

        t.restart();
        if (!CsvTableWriter::write(&model, QStringLiteral("/dev/null"))) {
            std::fprintf(stderr, "CSV writing failed\n");
            return 1;
        }
        csvS += seconds(t);
    }
    // The writer read every cell again: its own share is what it took beyond that.
    csvS = qMax(0.0, csvS - cellsS);
    qDeleteAll(columns);

    auto rate = [](qint64 n, double s) { return s > 0 ? double(n) / s : 0.0; };
    std::printf("read:   %lld frames in %.3f s, %.0f frames/s\n", frames, readS, rate(frames, readS));
    std::printf("decode: %lld records in %.3f s, %.0f records/s\n", records, decodeS, rate(records, decodeS));
    std::printf("model:  %.3f s appending the rows\n", appendS);
    std::printf("cells:  %lld rows in %.3f s, %.0f rows/s (%lld characters)\n", records, cellsS,
                rate(records, cellsS), chars);
    std::printf("csv:    %.3f s beyond the cells, %.0f rows/s\n", csvS, rate(records, csvS));
    const double total = readS + decodeS + appendS + cellsS + csvS;
    std::printf("store read: %.0f frames/s read, %.0f records/s decoded, %.0f rows/s of cell texts; "
                "%d rows from the store to CSV in %.2f s\n",
                rate(frames, readS), rate(records, decodeS), rate(records, cellsS), rows, total);
    return frames == rows && records == rows ? 0 : 1;
}
