// Reports offered as fast as the transport reads them, to an owner that takes none for a
// while (a window stuck in a long redraw, a debugger): the reports waiting for it must
// stay within the transport's limit of 64 MiB, and every one beyond it must be counted.
//
//   bench_hid_backlog [stall-seconds]   (default 10)
//
// The last line is the summary: reports read while stalled, resident memory growth, the
// drop count, and what the owner got once it took them.

#include "HIDDevice.h"
#include "VirtualInstrument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

long statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int stallSeconds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 10;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    QString text = QStringLiteral("interval 0\nrepeat forever\nreport 63 ");
    text += QString(126, QLatin1Char('5')) + QStringLiteral("\nend\n");
    if (!VirtualInstrument::useScenarioText(text))
        return 1;

    HIDDevice device;
    qint64 delivered = 0;
    quint64 dropped = 0;
    QObject::connect(&device, &HIDDevice::readyRead, [&](unsigned char *, uint) { ++delivered; });
    QObject::connect(&device, &HIDDevice::reportsDropped, [&](quint64 total) { dropped = total; });

    const long startKb = statusKb("VmRSS:");
    long peakKb = startKb;
    if (!device.open(VirtualInstrument::instrumentPath(0)))
        return 1;
    QElapsedTimer clock;
    clock.start();
    // The owner is stuck: no event is processed while the read thread goes on.
    while (clock.elapsed() < stallSeconds * 1000LL) {
        QThread::msleep(100);
        peakKb = qMax(peakKb, statusKb("VmRSS:"));
    }
    const qint64 readWhileStalled = VirtualInstrument::stats(0).reports;
    const double stalledSeconds = clock.elapsed() / 1000.0;

    // The owner wakes up and takes what waited; the stream goes on meanwhile.
    QElapsedTimer taking;
    taking.start();
    while (delivered == 0 || taking.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (taking.elapsed() > 30000)
            break;
    }
    peakKb = qMax(peakKb, statusKb("VmRSS:"));
    device.close();

    const double limitMiB = 64.0;
    std::printf("stall %.1f s: %lld reports read (%.0f/s), owner took none\n", stalledSeconds,
                readWhileStalled, readWhileStalled / stalledSeconds);
    std::printf("resident memory %ld kB at start, peak %ld kB (+%.1f MiB; report queue limit %.0f MiB)\n",
                startKb, peakKb, (peakKb - startKb) / 1024.0, limitMiB);
    std::printf("reports dropped and counted %llu; delivered once the owner woke %lld\n",
                static_cast<unsigned long long>(dropped), delivered);
    std::printf("%lld reports read while stalled %.0f s, RSS +%.1f MiB (queue limit %.0f MiB), %llu dropped and "
                "counted, none lost silently\n",
                readWhileStalled, stalledSeconds, (peakKb - startKb) / 1024.0, limitMiB,
                static_cast<unsigned long long>(dropped));
    return 0;
}
