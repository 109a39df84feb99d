/*
 * Opens an instrument and runs a local event loop in which its signals deliver frames and decoded
 * records. Each accepted frame goes to the store, and each record is written out and marks its
 * frame as a table row. The loop ends on the sample limit, the duration, a stop signal or a lost
 * instrument. The flags stopping and lost, shared by the lambdas, decide whether later records
 * still count and which exit code is returned. Options, instrument and output are checked before a
 * session is begun.
 */
#include "RecordCommand.h"

#include "CliContext.h"
#include "InstrumentIds.h"
#include "MyDMM.h"
#include "RecordOutput.h"
#include "SessionStore.h"

#include <HIDDevice.h>

#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <csignal>

namespace {

// Shared between the signal handler and the polling timer; 0 means no signal has come.
std::atomic<int> g_stopSignal{0};

// Does nothing but store the number, because Qt calls such as QEventLoop::quit() must not be made
// from a signal handler. The poll timer in run() notices the value.
extern "C" void onStopSignal(int signal)
{
    g_stopSignal.store(signal);
}

// SIGINT and SIGTERM end the recording like --samples does; the previous handlers come
// back when it is over.
class StopSignals
{
public:
    StopSignals()
    {
        // Cleared before the handlers are installed, so a value left by an earlier recording
        // cannot stop this one at once.
        g_stopSignal.store(0);
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~StopSignals()
    {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    bool raised() const { return g_stopSignal.load() != 0; }

private:
    struct sigaction m_oldInt = {};
    struct sigaction m_oldTerm = {};
};

} // namespace

QString RecordCommand::summary() const
{
    return tr("Records from an instrument: one line per record as it arrives (live and stored), "
              "kept as a new session in the store.");
}

int RecordCommand::run(CliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(summary());
    const QCommandLineOption device(QStringLiteral("device"), tr("The instrument to open (default: the first)."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption samples(QStringLiteral("samples"), tr("Stop after N records."), QStringLiteral("N"));
    const QCommandLineOption duration(QStringLiteral("duration"), tr("Stop after S seconds."), QStringLiteral("S"));
    const QCommandLineOption format(QStringLiteral("format"), tr("jsonl (default) or csv."), QStringLiteral("FORMAT"),
                                    QStringLiteral("jsonl"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    tr("Write the lines to FILE instead of the standard output."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption noStore(QStringLiteral("no-store"), tr("Keep nothing in the store."));
    const QCommandLineOption waitLost(QStringLiteral("wait-lost"),
                                      tr("How long to wait for a lost instrument to come back before "
                                         "ending with exit code 5 (default 10; 0: end at once)."),
                                      QStringLiteral("S"), QStringLiteral("10"));
    parser.addOptions({device, samples, duration, format, output, noStore, waitLost});
    int code = Done;
    if (!parse(context, parser, arguments, &code))
        return code;
    if (!parser.positionalArguments().isEmpty()) {
        context.fail(tr("record takes no arguments, only options."));
        return Usage;
    }
    // -1 stands for no limit; a given value must be at least 1, so the two cannot be confused.
    qint64 sampleLimit = -1;
    if (parser.isSet(samples)) {
        bool ok = false;
        sampleLimit = parser.value(samples).toLongLong(&ok);
        if (!ok || sampleLimit <= 0) {
            context.fail(tr("--samples needs a whole number from 1."));
            return Usage;
        }
    }
    qint64 durationMs = -1;
    if (parser.isSet(duration)) {
        bool ok = false;
        const double s = parser.value(duration).toDouble(&ok);
        // Written as !(s > 0) rather than s <= 0 so that NaN is refused as well. The upper bound
        // keeps the milliseconds at 1e12 or less, well within qint64.
        if (!ok || !(s > 0) || s > 1e9) {
            context.fail(tr("--duration needs a number of seconds above 0."));
            return Usage;
        }
        // 1.5 seconds becomes 1500 ms. A value below one millisecond becomes 0, which still counts
        // as a limit, since -1 marks its absence, and ends the recording at the first poll.
        durationMs = qint64(s * 1000);
    }
    bool waitOk = false;
    const double waitSeconds = parser.value(waitLost).toDouble(&waitOk);
    if (!waitOk || waitSeconds < 0 || waitSeconds > 1e9) {
        context.fail(tr("--wait-lost needs a number of seconds from 0."));
        return Usage;
    }
    const QString formatName = parser.value(format);
    if (formatName != QLatin1String("jsonl") && formatName != QLatin1String("csv")) {
        context.fail(tr("--format is jsonl or csv."));
        return Usage;
    }

    const QList<HIDDevInfo> found = HIDDevice::enumerate(InstrumentIds::vendorId, InstrumentIds::productId);
    HIDDevInfo chosen;
    if (parser.isSet(device)) {
        // A path given by hand must be among the enumerated instruments. Taking over the matching
        // entry also brings the serial number, which is stored with the session.
        chosen.path = parser.value(device);
        bool listed = false;
        for (const HIDDevInfo &info : found) {
            if (info.path == chosen.path) {
                chosen = info;
                listed = true;
            }
        }
        if (!listed) {
            context.fail(tr("There is no instrument at %1.").arg(chosen.path));
            return NoInstrument;
        }
    } else if (found.isEmpty()) {
        context.fail(tr("No instrument is attached."));
        return NoInstrument;
    } else {
        chosen = found.constFirst();
    }

    // The output first: an unwritable file must not cost a session.
    RecordOutput out(context);
    if (!out.open(formatName, parser.value(output), false))
        return Failed;

    SessionStore store;
    const bool keep = !parser.isSet(noStore);
    if (keep) {
        // A store that fails during the recording only causes a warning; the lines keep going to
        // the output.
        QObject::connect(&store, &SessionStore::failed, [&context](const QString &message) {
            context.warn(SessionStore::tr("The store cannot be written: %1").arg(message));
        });
        if (!store.open(context.database()))
            context.warn(store.errorString());
    }

    MyDMM link;
    QEventLoop loop;
    bool lost = false;
    bool stopping = false;
    qint64 lastSeq = 0;
    // Keeps the sequence number of the latest frame, so take() can mark the frame its record came
    // from. This relies on frameAccepted being emitted before the record signals of the same
    // frame.
    QObject::connect(&link, &MyDMM::frameAccepted, [&](const QByteArray &frame, qint64 receivedMs) {
        lastSeq = store.appendFrame(frame, receivedMs);
    });
    const auto take = [&](const QSharedPointer<DMMData> &record, bool stored) {
        // Records that still arrive between the limit and the end of the loop are dropped, so
        // --samples 3 never writes a fourth.
        if (stopping || !record)
            return;
        store.markRow(lastSeq);
        out.write(record, stored);
        // Compares with the records written, not those received: RecordOutput leaves out records
        // without a mode, and these do not use up the limit.
        if (sampleLimit > 0 && out.count() >= sampleLimit) {
            stopping = true;
            loop.quit();
        }
    };
    QObject::connect(&link, &MyDMM::updateLiveData, [&](const QSharedPointer<DMMData> &d) { take(d, false); });
    QObject::connect(&link, &MyDMM::updateStoreData, [&](const QSharedPointer<DMMData> &d) { take(d, true); });
    QObject::connect(&link, &MyDMM::closed, [&] {
        // A close while the recording is still running means the link was lost. The deliberate
        // close at the end comes after stopping is set and is not counted.
        if (!stopping) {
            lost = true;
            loop.quit();
        }
    });
    // A pulled instrument is waited for; back in time, the session simply goes on.
    QTimer lostTimer;
    lostTimer.setSingleShot(true);
    // The interval is an int, so it is capped at 2e9 ms, just under the largest 32-bit value. The
    // default of 10 gives 10000 ms.
    lostTimer.setInterval(int(qMin(waitSeconds * 1000, 2e9)));
    QObject::connect(&lostTimer, &QTimer::timeout, [&] {
        lost = true;
        stopping = true;
        loop.quit();
    });
    // The loss goes into the store with its time, so the gap belongs to the session. With
    // --wait-lost 0 the timer is still started, but fires on the next pass of the loop, and no
    // waiting message is shown.
    QObject::connect(&link, &MyDMM::instrumentLost, [&] {
        store.recordLinkLost(QDateTime::currentMSecsSinceEpoch());
        if (waitSeconds > 0)
            context.warn(tr("The instrument was lost; waiting %1 s for it to come back.").arg(waitSeconds));
        lostTimer.start();
    });
    QObject::connect(&link, &MyDMM::instrumentReturned, [&] {
        lostTimer.stop();
        store.recordLinkReturned(QDateTime::currentMSecsSinceEpoch());
        context.warn(tr("The instrument is back."));
    });

    // Opened after all signals are connected, so that nothing emitted from here on is missed.
    if (!link.open(chosen.path)) {
        QString why = link.device()->lastOpenErrorText();
        if (why.isEmpty())
            why = tr("it is in use by another program or was just unplugged");
        context.fail(tr("%1 cannot be opened: %2").arg(chosen.path, why));
        out.finish();
        return OpenFailed;
    }
    // The session begins only once the link is open, so a failed open leaves no empty session
    // behind. If the store refuses, the recording goes on with a warning.
    if (keep && store.isOpen() && store.beginSession(chosen.path, chosen.serialNumber) < 0)
        context.warn(store.errorString());

    // Installed only now: until this point Ctrl+C ends the program in the usual way. The
    // destructor restores the old handlers when run() returns.
    StopSignals stopSignals;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Checked every 20 ms, so a signal or the end of the duration takes effect with about that
        // much delay. The duration is counted from here, not from the start of the program, and
        // goes on while a lost instrument is waited for.
        if (stopSignals.raised() || (durationMs >= 0 && clock.elapsed() >= durationMs)) {
            stopping = true;
            loop.quit();
        }
    });
    poll.start(20);
    loop.exec();
    // Must be set before link.close(), or the closed signal would be taken for a lost instrument.
    stopping = true;
    poll.stop();

    // The link is closed first so that no more frames come in while the store and then the output
    // are finished.
    link.close();
    store.close();
    const bool written = out.finish();
    // A lost instrument outranks a failed output in the exit code. The records received until then
    // have already been finished above.
    if (lost) {
        context.fail(tr("The instrument was lost."));
        return InstrumentLost;
    }
    return written ? Done : Failed;
}
