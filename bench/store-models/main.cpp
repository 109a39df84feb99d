// Ten million recorded readings through the store-backed live model and its chart series:
// memory in all and per reading, the append cost in each tenth, a jump of the table to a
// random row (a screenful of cells) and a fit of the chart, at 10^3 and at 10^7 rows.

#include "ChartSeries.h"
#include "DataModelIR.h"
#include "FrameDecoder.h"
#include "FrameEncoder.h"
#include "SessionStore.h"
#include "StoreRecordSource.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using VirtualInstrument::FrameEncoder;

namespace {

// The field name is passed with its colon, as in "VmRSS:". What follows is padding, a number and a
// unit, so the text is trimmed and its first word converted. The result is -1 if the file cannot
// be opened or has no such line.
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// A full-rate IR test: live readings with changing numbers, now and then over the range.
QVector<QByteArray> sampleFrames()
{
    QVector<QByteArray> list;
    QString error;
    for (int i = 0; i < 64; ++i) {
        QStringList fields{QStringLiteral("vset=500"), QStringLiteral("vout=%1").arg(495 + i % 7),
                           QStringLiteral("res=%1G").arg(1.0 + i * 0.37), QStringLiteral("lc=%1n").arg(20 + i),
                           QStringLiteral("testing=1"), QStringLiteral("irTime=00:%1").arg(i % 60)};
        // Taken at i = 0, 31 and 62, so three of the 64 frames are over the range.
        if (i % 31 == 0)
            fields << QStringLiteral("resOver=1");
        list << FrameEncoder::encode(FrameEncoder::Live, QStringLiteral("IR"), fields, &error);
    }
    return list;
}

// The window's road for one reading, minus the window.
struct Recording
{
    // Members are initialised in the order they are declared, so columns must stay declared ahead
    // of model, which is built from it. The source is attached in the body, once both exist, and
    // before the series is created on the model.
    explicit Recording(SessionStore *store)
        : columns(DataModel::createColumns(DMMData::dmIR)), model(new DataModelIR(columns)), source(store)
    {
        model->setRecordSource(&source);
        series = std::make_unique<ChartSeries>(model.get());
    }
    ~Recording()
    {
        // The series was built on the model and the model on the columns, so they go in that
        // order. Left to the implicit member destruction, the model would still exist when its
        // columns are deleted, since members are destroyed after this body.
        series.reset();
        model.reset();
        qDeleteAll(columns);
    }
    // Decodes and adds in one step, for the short recording. The long one calls the other overload
    // with records decoded beforehand, to time the two parts separately.
    void add(SessionStore *store, const QByteArray &bytes, qint64 ms)
    {
        add(store, bytes, ms, decode(bytes, ms));
    }
    static QSharedPointer<DMMData> decode(const QByteArray &bytes, qint64 ms)
    {
        return FrameDecoder::decode(bytes, QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
    }
    void add(SessionStore *store, const QByteArray &bytes, qint64 ms, const QSharedPointer<DMMData> &record)
    {
        // The sequence number returned here is needed twice: with the current session it forms the
        // key the model gets beside the record, and it names the frame to mark as a row. A session
        // must therefore have been begun, and switching sessions changes the keys of later
        // readings.
        const qint64 seq = store->appendFrame(bytes, ms);
        model->addData(record, StoreRecordSource::keyOf(store->currentSession(), seq));
        store->markRow(seq);
    }

    QList<Column *> columns;
    std::unique_ptr<DataModelIR> model;
    StoreRecordSource source;
    std::unique_ptr<ChartSeries> series;
};

// Lets the store's thread catch up when the loop runs far ahead of any instrument.
double waitForWriter(SessionStore *store, qint64 most)
{
    // Blocks until at most `most` frames are pending, with no time limit, and returns the
    // milliseconds spent. Events are processed even when there is no backlog, so whatever is
    // queued for this thread gets delivered between batches.
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    while (store->pendingFrames() > most) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
    return t.nsecsElapsed() / 1e6;
}

// The unit is the caller's: jumps() fills it with milliseconds, fits() with microseconds.
struct Timing
{
    double median = 0;
    double slowest = 0;
};

Timing summarise(std::vector<double> v)
{
    // The list must not be empty. For an even count the upper of the two middle values is taken:
    // index 100 of 200.
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

// A screenful (32 rows, every column) at a random place in the table, as a jump of the
// scroll bar makes the view read it.
Timing jumps(DataModel *model, int count)
{
    // The fixed seed repeats the same random sequence in each call, so runs with equal row counts
    // visit the same rows.
    QRandomGenerator random(7);
    std::vector<double> ms;
    qint64 chars = 0;
    for (int j = 0; j < count; ++j) {
        // The upper bound is exclusive: with 1000 rows, top lies in 0 to 967. A table of 32 rows
        // or fewer gets a bound of 1 and so starts at row 0, and the loop below stops at its last
        // row.
        const int top = int(random.bounded(qMax(1, model->rowCount() - 32)));
        QElapsedTimer t;
        t.start();
        for (int row = top; row < qMin(model->rowCount(), top + 32); ++row) {
            for (int c = 0; c < model->columnCount(); ++c)
                chars += model->data(model->index(row, c)).toString().size();
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    if (chars == 0)
        std::fprintf(stderr, "no cells read\n");
    return summarise(ms);
}

Timing fits(const ChartSeries &series, int count)
{
    std::vector<double> us;
    double sink = 0;
    for (int j = 0; j < count; ++j) {
        QElapsedTimer t;
        t.start();
        const PlotValueRange range = series.range();
        // Summing the bound and testing the sum after the loop keeps the result in use, so the
        // computation cannot be dropped as dead code.
        sink += range.hasRange() ? range.upper() : 0;
        us.push_back(t.nsecsElapsed() / 1e3);
    }
    if (sink < 0)
        std::printf("\n");
    return summarise(us);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 readings = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10000000;
    // Text that is not a number converts to 0 and is refused here as well.
    if (readings < 1000) {
        std::fprintf(stderr, "usage: bench_store_models [readings >= 1000] [folder]\n");
        return 2;
    }
    // QTemporaryDir replaces the XXXXXX with random characters and removes the folder when
    // destroyed. It is declared before the store, so it outlives it.
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/store-models-XXXXXX")
                                : QString());
    if (!temp.isValid())
        return 1;
    const QVector<QByteArray> frames = sampleFrames();
    const long rssStart = statusKiB("VmRSS:");

    SessionStore store;
    if (!store.open(temp.filePath(QStringLiteral("bench.sqlite")))) {
        std::fprintf(stderr, "%s\n", qPrintable(store.errorString()));
        return 1;
    }
    store.beginSession(QStringLiteral("bench"), QString());
    const qint64 start = QDateTime::currentMSecsSinceEpoch();

    // A short recording of 1,000 readings in a session of its own, to compare with.
    auto small = std::make_unique<Recording>(&store);
    for (int i = 0; i < 1000; ++i)
        small->add(&store, frames.at(i % frames.size()), start + i);
    // The first session's frames are drained before the next session begins, so none of that work
    // runs into the long recording's figures.
    store.flush();
    waitForWriter(&store, 0);
    store.beginSession(QStringLiteral("bench"), QString());

    // Read after the short recording is built, so that the growth per reading covers the long one
    // alone.
    const long rssBefore = statusKiB("VmRSS:");
    Recording big(&store);
    std::printf("readings %lld, live IR model with its chart series, store %s\n", readings,
                qPrintable(store.path()));
    const qint64 tenth = readings / 10;
    double waitedMs = 0;
    QElapsedTimer wall;
    wall.start();
    std::vector<double> perTenth;
    for (int s = 0; s < 10; ++s) {
        const qint64 first = s * tenth;
        // The last slice takes the remainder: 1005 readings give slices of 100, and the last runs
        // from 900 to 1004.
        const qint64 last = s == 9 ? readings : first + tenth;
        qint64 spentNs = 0;
        qint64 decodeNs = 0;
        QVector<QSharedPointer<DMMData>> decoded;
        for (qint64 i = first; i < last; i += 5000) {
            const qint64 end = qMin(last, i + 5000);
            // The link's decoding apart: its local time conversion alone costs microseconds.
            QElapsedTimer t;
            t.start();
            decoded.clear();
            // The 2000 ms offset puts these stamps after the short recording's, which end at start
            // + 999.
            for (qint64 k = i; k < end; ++k)
                decoded.append(Recording::decode(frames.at(int(k % frames.size())), start + 2000 + k));
            decodeNs += t.nsecsElapsed();
            t.restart();
            // The same k picks the frame and the stamp as in the decoding loop, so the stored
            // bytes match the record handed to the model.
            for (qint64 k = i; k < end; ++k)
                big.add(&store, frames.at(int(k % frames.size())), start + 2000 + k, decoded.at(int(k - i)));
            spentNs += t.nsecsElapsed();
            // Drops the batch's references before the wait, so these records are not kept alive by
            // this list when resident memory is read.
            decoded.clear();
            // The writer takes a tick's worth at a time; an instrument never sends this fast.
            waitedMs += waitForWriter(&store, 20000);
        }
        perTenth.push_back(double(spentNs) / double(last - first));
        std::printf("append readings %9lld-%9lld: %.0f ns/reading (store, model, chart), decoding %.0f; resident %.1f MiB\n",
                    first, last - 1, perTenth.back(), double(decodeNs) / double(last - first),
                    statusKiB("VmRSS:") / 1024.0);
        std::fflush(stdout);
    }
    const double wallMs = wall.nsecsElapsed() / 1e6;
    store.flush();
    waitedMs += waitForWriter(&store, 0);
    // Gives the model up to about a second (100 rounds of 10 ms) of event processing to let go of
    // its records; the count printed below shows whether any remain.
    for (int i = 0; i < 100 && big.model->heldRecords() > 0; ++i) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    // Read before the table jumps, so records they bring into the model's cache do not count
    // towards the recording.
    const long rssAfter = statusKiB("VmRSS:");
    const long rssPeak = statusKiB("VmHWM:");
    std::printf("append (store, model, chart): %.0f to %.0f ns/reading over the tenths (first %.0f, last %.0f); %.1f s in all, %.1f s of it "
                "waiting for the store's thread\n",
                *std::min_element(perTenth.begin(), perTenth.end()),
                *std::max_element(perTenth.begin(), perTenth.end()), perTenth.front(), perTenth.back(),
                wallMs / 1e3, waitedMs / 1e3);
    std::printf("records held in memory at the end: %lld\n", big.model->heldRecords());
    // The kernel's figures are in KiB, hence the factor 1024: growth of 102400 KiB over ten
    // million readings is about 10.5 bytes each.
    std::printf("resident memory: %.1f MiB in all (%.1f at start), %.1f B/reading for the recording; peak %.1f MiB\n",
                rssAfter / 1024.0, rssStart / 1024.0, (rssAfter - rssBefore) * 1024.0 / double(readings),
                rssPeak / 1024.0);
    std::printf("chart points %lld\n", big.series->points().size());

    const Timing jumpSmall = jumps(small->model.get(), 200);
    const Timing jumpBig = jumps(big.model.get(), 200);
    std::printf("table jump, a screenful of 32 rows at a random row: 10^3 rows %.3f ms median, %.3f slowest; "
                "%lld rows %.3f ms median, %.3f slowest; cache %d records\n",
                jumpSmall.median, jumpSmall.slowest, readings, jumpBig.median, jumpBig.slowest,
                big.model->cachedRecords());
    const Timing fitSmall = fits(*small->series, 1000);
    const Timing fitBig = fits(*big.series, 1000);
    std::printf("fit (the series' value range): 10^3 points %.2f us median, %.2f slowest; %lld points %.2f us median, "
                "%.2f slowest\n",
                fitSmall.median, fitSmall.slowest, big.series->points().size(), fitBig.median, fitBig.slowest);
    QFileInfo file(store.path());
    store.close();
    // The size is read after close() through a fresh QFileInfo, since an existing object may cache
    // it. The divisor includes the 1000 readings of the short recording, which share the file.
    std::printf("store file %.1f MiB, %.1f B/reading\n", QFileInfo(file.filePath()).size() / 1048576.0,
                QFileInfo(file.filePath()).size() / double(readings + 1000));
    return 0;
}
