// Closing the link once the instrument has gone quiet (a scenario played to its end, a
// meter left idle): how long close() blocks until closed() has been emitted.
//
//   bench_link_close [rounds]   (default 20)
//
// The last line is the summary: median and longest close over the rounds.

#include "MyDMM.h"
#include "VirtualInstrument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 20;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    if (!VirtualInstrument::useScenarioText(
            QStringLiteral("interval 10\nlive VOLT volt=1 acdc=DC\nlive VOLT volt=2 acdc=DC\n")))
        return 1;

    std::vector<double> closeMs;
    for (int round = 0; round < rounds; ++round) {
        MyDMM dmm;
        int records = 0;
        bool closed = false;
        QObject::connect(&dmm, &MyDMM::updateLiveData, [&](QSharedPointer<DMMData>) { ++records; });
        QObject::connect(&dmm, &MyDMM::closed, [&] { closed = true; });
        if (!dmm.open(VirtualInstrument::instrumentPath(0)))
            return 1;
        QElapsedTimer wait;
        wait.start();
        while (records < 2 && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (records < 2)
            return 1;
        // Quiet for a while, so the read loop is in the middle of a wait.
        QThread::msleep(150);
        QElapsedTimer clock;
        clock.start();
        dmm.close();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!closed)
            return 1;
        closeMs.push_back(ms);
        std::printf("round %d: close %.1f ms\n", round + 1, ms);
    }
    std::sort(closeMs.begin(), closeMs.end());
    std::printf("close after the scenario's end: median %.1f ms, longest %.1f ms over %d rounds\n",
                closeMs[closeMs.size() / 2], closeMs.back(), rounds);
    return 0;
}
