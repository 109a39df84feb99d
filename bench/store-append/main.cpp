// Feeds the store as the link would at its top rate and measures what it costs the
// process, whether it keeps up, and the size of the file per frame.

#include "FrameEncoder.h"
#include "SessionStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using VirtualInstrument::FrameEncoder;

namespace {

// RUSAGE_SELF adds up the threads of the process, so work the store does away from the calling
// thread is charged too. User and system time are summed, which includes the cost of file writes.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What a full-rate IR test sends: live IR readings with changing numbers.
QVector<QByteArray> frames()
{
    // The frames are encoded once, ahead of the timed loop, so encoding does not count as store
    // cost. Over the 64 frames vout cycles through 495 to 501 and res climbs from 1 to 24.31.
    QVector<QByteArray> list;
    QString error;
    for (int i = 0; i < 64; ++i) {
        list << FrameEncoder::encode(FrameEncoder::Live, QStringLiteral("IR"),
                                     {QStringLiteral("vset=500"), QStringLiteral("vout=%1").arg(495 + i % 7),
                                      QStringLiteral("res=%1G").arg(1.0 + i * 0.37),
                                      QStringLiteral("lc=%1n").arg(20 + i), QStringLiteral("testing=1"),
                                      QStringLiteral("irTime=00:%1").arg(i % 60)},
                                     &error);
    }
    return list;
}

// Times are in seconds. Both waiting counts stay 0 in a run without a store.
struct Result
{
    double wall = 0;
    double cpu = 0;
    qint64 frames = 0;
    qint64 mostWaiting = 0;
    qint64 waitingAtEnd = 0;
};

// The link's delivery: every millisecond the frames due by then, each appended and marked
// as a table row, as the window does.
Result feed(SessionStore *store, double seconds, int perSecond)
{
    // A null store runs the same timer loop without appending, which gives the baseline that is
    // later subtracted.
    const QVector<QByteArray> sample = frames();
    Result r;
    QElapsedTimer clock;
    QTimer tick;
    // The default coarse timer type may drift from the interval asked for, which matters at one
    // millisecond.
    tick.setTimerType(Qt::PreciseTimer);
    const double cpu0 = cpuSeconds();
    clock.start();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The target comes from elapsed time, not from the number of ticks, so a late tick catches
        // up. At 3500 frames per second, 1 ms gives 3 frames due and 2 ms gives 7 in total.
        const qint64 due = qint64(double(clock.nsecsElapsed()) / 1e9 * perSecond);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (; r.frames < due; ++r.frames) {
            if (store) {
                // The append has to come first, because the sequence number it returns is what
                // markRow() needs.
                const qint64 seq = store->appendFrame(sample.at(int(r.frames % sample.size())), now);
                store->markRow(seq);
            }
        }
        // Sampled right after the tick's burst, when this thread has just added to the backlog.
        if (store)
            r.mostWaiting = qMax(r.mostWaiting, store->pendingFrames());
        if (clock.elapsed() >= qint64(seconds * 1000))
            QCoreApplication::quit();
    });
    tick.start(1);
    QCoreApplication::exec();
    // Read before anything flushes, so it shows the backlog the run itself left behind.
    if (store)
        r.waitingAtEnd = store->pendingFrames();
    r.wall = double(clock.nsecsElapsed()) / 1e9;
    r.cpu = cpuSeconds() - cpu0;
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 10.0;
    const int perSecond = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3500;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));

    const Result bare = feed(nullptr, seconds, perSecond);

    SessionStore store;
    if (!store.open(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(store.errorString()));
        return 1;
    }
    store.beginSession(QStringLiteral("/dev/hidraw0"), QStringLiteral("BENCH"));
    // The new file and its session entry are written out before the size is taken, so they are not
    // charged to the frames.
    store.flush();
    // In SQLite's write-ahead mode recent pages sit in the -wal file until a checkpoint, so both
    // files count; a missing one has size 0.
    const qint64 emptySize = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    const Result stored = feed(&store, seconds, perSecond);
    // Fetched while the store is still open, as the reader needs it to ask for this session's
    // frames.
    const qint64 session = store.currentSession();
    QElapsedTimer closing;
    closing.start();
    store.close();
    const qint64 closeMs = closing.elapsed();

    // Reading back, as the sessions dialog and export do: the list, then every frame.
    SessionStore reader;
    reader.open(path);
    QElapsedTimer reading;
    reading.start();
    const int listed = reader.sessions().size();
    // restart() returns the time so far and starts again from zero, so the frame read is timed
    // without the listing.
    const qint64 listMs = reading.restart();
    const qint64 readBack = reader.frames(session).size();
    const qint64 framesMs = reading.elapsed();
    reader.close();
    const qint64 size = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();

    // CPU seconds per wall second: 0.6 s of CPU over 10 s is 0.06 of a core. Subtracting the bare
    // run removes the cost of the timer loop.
    const double bareCores = bare.cpu / bare.wall;
    const double storeCores = stored.cpu / stored.wall;
    std::printf("without the store: %lld frames in %.1f s, %.3f of a core\n", bare.frames, bare.wall, bareCores);
    std::printf("with the store:    %lld frames in %.1f s, %.3f of a core; at most %lld frames waiting "
                "(a tick is %d ms), %lld at the end; close %lld ms\n",
                stored.frames, stored.wall, storeCores, stored.mostWaiting, SessionStore::FlushIntervalMs,
                stored.waitingAtEnd, closeMs);
    std::printf("read back: %d session listed in %lld ms, its %lld frames in %lld ms\n", listed, listMs,
                readBack, framesMs);
    // The size growth is divided by at least 1, so a run that fed no frames does not divide by
    // zero.
    std::printf("store: %d frames/s, %.3f of a core more (goal <= 0.05), at most %lld waiting, "
                "%.1f bytes per frame on disk\n",
                perSecond, storeCores - bareCores, stored.mostWaiting,
                double(size - emptySize) / double(qMax<qint64>(1, stored.frames)));
    return 0;
}
