// orvanta-sim-check: plays a scenario on the virtual instrument through the real HID
// transport and instrument link, and prints one line per record received.

#include "MyDMM.h"
#include "VirtualInstrument.h"

#include <HIDDevice.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

namespace {

// One buffered stream for the whole program, created on first use. What goes through it appears on
// stdout at a flush or at exit, which is why the callbacks flush when a line should show at once.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// An over-range value gets ">" in front, as the true value lies beyond the number shown.
QString reading(ValueBox box, bool over = false)
{
    return (over ? QStringLiteral(">") : QString()) + box.toString().trimmed();
}

// 0 means no verdict and 2 a pass; any other value, such as 1, reads as FAIL.
QString verdict(quint8 result)
{
    return result == 0 ? QStringLiteral("no verdict") : result == 2 ? QStringLiteral("PASS") : QStringLiteral("FAIL");
}

// The main reading as the panel shows it, and what goes with it.
QString describe(const QSharedPointer<DMMData> &data)
{
    // The mode alone decides the cast, and nothing checks the object's real type, so a record's
    // mode and class must agree. There is no default branch, which lets a compiler warn about a
    // mode added to the enum but not handled here.
    switch (data->mode) {
    case DMMData::dmIR: {
        auto *r = static_cast<DMMDataIR *>(data.data());
        return reading(r->res, r->resOver) + QStringLiteral("  at %1  %2")
                                                 .arg(r->vout.toString(), TimeBox::convertString(r->irTime));
    }
    case DMMData::dmTime: {
        auto *r = static_cast<DMMDataTime *>(data.data());
        return reading(r->res, r->resOver)
            + QStringLiteral("  %1 of %2").arg(TimeBox::convertString(r->testTime), TimeBox::convertString(r->timeSet));
    }
    case DMMData::dmPI: {
        auto *r = static_cast<DMMDataPI *>(data.data());
        return reading(r->res, r->resOver) + QStringLiteral("  RES2 %1  PI %2")
                                                 .arg(reading(r->res2, r->res2Over), r->piValue.text.trimmed());
    }
    case DMMData::dmDAR: {
        auto *r = static_cast<DMMDataDAR *>(data.data());
        return reading(r->res, r->resOver) + QStringLiteral("  RES2 %1  DAR %2")
                                                 .arg(reading(r->res2, r->res2Over), r->darValue.text.trimmed());
    }
    case DMMData::dmCOMP: {
        auto *r = static_cast<DMMDataCOMP *>(data.data());
        return reading(r->res, r->resOver)
            + QStringLiteral("  limit %1  %2").arg(r->resComp.toString(), verdict(r->result));
    }
    case DMMData::dmCAP: {
        auto *r = static_cast<DMMDataCAP *>(data.data());
        return reading(r->cap, r->over) + QStringLiteral("  at %1").arg(r->vset.toString());
    }
    case DMMData::dmVOLT: {
        auto *r = static_cast<DMMDataVOLT *>(data.data());
        return reading(r->volt) + QLatin1Char(' ') + r->acdc;
    }
    case DMMData::dmRES: {
        auto *r = static_cast<DMMDataRES *>(data.data());
        return reading(r->res, r->over);
    }
    }
    // Reached for a mode with no case above; its line is still printed, with an empty reading.
    return QString();
}

} // namespace

// Settles the options first, then loads the scenario, and touches the device last, so --list and
// --check finish without opening an instrument.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanta-sim-check"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays a scenario on the virtual instrument through the HID transport and the instrument "
        "link, printing one line per record: time, kind, mode, main reading."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("scenario"), QStringLiteral("scenario file (default: the built-in demo)"),
                                 QStringLiteral("[scenario]"));
    const QCommandLineOption builtin(QStringLiteral("builtin"), QStringLiteral("play a built-in scenario"),
                                     QStringLiteral("name"));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("list the built-in scenarios"));
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("only check that the scenario parses"));
    const QCommandLineOption instruments(QStringLiteral("instruments"),
                                         QStringLiteral("number of instruments attached (default 1)"),
                                         QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption device(QStringLiteral("device"), QStringLiteral("instrument to open, from 1 (default 1)"),
                                    QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("stop after this long (default: when the scenario has ended)"),
                                     QStringLiteral("s"));
    parser.addOptions({builtin, list, check, instruments, device, seconds});

    // Exit codes: 0 played (or checked) to the end, 1 the instrument could not be opened,
    // 2 a usage or scenario error.
    QTextStream err(stderr);
    const auto usage = [&](const QString &message) {
        err << "orvanta-sim-check: " << message << '\n';
        return 2;
    };
    // parse() leaves errors and help to this function, whereas process() would end the program
    // itself with its own exit code. That is why --help is handled by hand below.
    if (!parser.parse(app.arguments()))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        out() << parser.helpText();
        return 0;
    }
    if (parser.positionalArguments().size() > 1)
        return usage(QStringLiteral("one scenario file at most"));
    bool countOk = false;
    const int count = parser.value(instruments).toInt(&countOk);
    if (!countOk || count < 1 || count > VirtualInstrument::maxInstruments)
        return usage(QStringLiteral("--instruments takes a number from 1 to %1").arg(VirtualInstrument::maxInstruments));
    bool deviceOk = false;
    // Counted from 1 on the command line and from 0 inside: --device 2 gives index 1. Text that is
    // no number converts to 0 and so gives -1, out of range as well.
    const int index = parser.value(device).toInt(&deviceOk) - 1;
    if (!deviceOk || index < 0 || index >= count)
        return usage(QStringLiteral("--device takes a number from 1 to %1").arg(count));
    // -1 stands for no limit. A given limit is kept in milliseconds, so --seconds 1.5 becomes
    // 1500.
    qint64 limitMs = -1;
    if (parser.isSet(seconds)) {
        bool ok = false;
        const double s = parser.value(seconds).toDouble(&ok);
        // A day at most; also keeps nan and inf out.
        if (!ok || !(s >= 0 && s <= 86400))
            return usage(QStringLiteral("--seconds takes a number of seconds from 0 to 86400"));
        limitMs = qint64(s * 1000);
    }

    // Comes after the checks above, so a bad --seconds ends with code 2 even together with --list.
    if (parser.isSet(list)) {
        for (const QString &name : VirtualInstrument::builtinScenarios())
            out() << name << '\n';
        return 0;
    }

    QString error;
    bool loaded = true;
    // A scenario file takes precedence: with both a file and --builtin, the file is played and the
    // option has no effect.
    if (!parser.positionalArguments().isEmpty())
        loaded = VirtualInstrument::useScenarioFile(parser.positionalArguments().first(), &error);
    else if (parser.isSet(builtin))
        loaded = VirtualInstrument::useBuiltinScenario(parser.value(builtin), &error);
    else
        VirtualInstrument::useBuiltinDemo();
    if (!loaded) {
        err << error << '\n';
        return 2;
    }
    if (parser.isSet(check)) {
        out() << "scenario ok\n";
        return 0;
    }

    VirtualInstrument::setInstrumentCount(count);
    // Asks by vendor and product id, so the virtual keyboard that is also attached does not shift
    // the index.
    const QList<HIDDevInfo> found = HIDDevice::enumerate(VirtualInstrument::instrumentVendorId,
                                                         VirtualInstrument::instrumentProductId);
    if (index < 0 || index >= found.size()) {
        err << "no instrument " << index + 1 << " (" << found.size() << " attached)\n";
        return 1;
    }

    MyDMM dmm;
    QElapsedTimer clock;
    // Time since the last sign of life: a record, a loss or a return restarts it. A communication
    // time-out does not, so a silent link can still bring the run to its end.
    QElapsedTimer sinceLast;
    int liveCount = 0;
    int storedCount = 0;
    const auto print = [&](const char *kind, const QSharedPointer<DMMData> &data) {
        sinceLast.restart();
        // The description goes in last, because arg() also replaces markers in text inserted
        // earlier; a percent sign and digit in it would otherwise be taken for a placeholder.
        out() << QStringLiteral("%1 ms  %2  %3  %4")
                     .arg(clock.elapsed(), 7)
                     .arg(QLatin1String(kind), -6)
                     .arg(DMMData::modeText(data->mode), -4)
                     .arg(describe(data))
              << (data->testing ? "  testing" : "") << '\n';
        out().flush();
    };
    // Connected before open(), so records that arrive straight after opening are counted too.
    QObject::connect(&dmm, &MyDMM::updateLiveData, [&](QSharedPointer<DMMData> d) {
        ++liveCount;
        print("live", d);
    });
    QObject::connect(&dmm, &MyDMM::updateStoreData, [&](QSharedPointer<DMMData> d) {
        ++storedCount;
        print("stored", d);
    });
    QObject::connect(&dmm, &MyDMM::communicationTimeout, [] { out() << "communication time-out\n"; });
    QObject::connect(&dmm, &MyDMM::instrumentLost, [&] {
        sinceLast.restart();
        out() << QStringLiteral("%1 ms  instrument lost, waiting for it\n").arg(clock.elapsed(), 7);
        out().flush();
    });
    QObject::connect(&dmm, &MyDMM::instrumentReturned, [&] {
        sinceLast.restart();
        // The path is asked for anew, as an instrument can come back under another one than it was
        // opened with.
        out() << QStringLiteral("%1 ms  instrument back at %2\n").arg(clock.elapsed(), 7).arg(dmm.device()->deviceInfo().path);
    });

    const HIDDevInfo &info = found.at(index);
    out() << "opening " << info.path << " (" << info.product << ", " << info.serialNumber << ")\n";
    // Both clocks start before open(), so the printed times include the opening, and the first
    // quiet period is measured from here.
    clock.start();
    sinceLast.start();
    if (!dmm.open(info.path)) {
        err << "Failed to open device.\n";
        return 1;
    }

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const VirtualInstrument::InstrumentStats stats = VirtualInstrument::stats(index);
        // Played to the end and nothing more on the way; or a pulled cable that has
        // stayed silent; or out of time.
        const bool ended = stats.finished && sinceLast.elapsed() > 300;
        // A pulled cable gets 3 seconds, not 300 ms, since it may be plugged in again. Gone for 2
        // seconds, it returns in time, and the return restarts the count.
        const bool dead = stats.errors > 0 && sinceLast.elapsed() > 3000;
        // A scenario failure ends the run whatever the options. Otherwise a given limit alone
        // decides: with --seconds 10 a script finished after 2 seconds keeps the link open for the
        // other 8. A limit of 0 ends at the first tick, after about 50 ms.
        if (!stats.failure.isEmpty())
            app.quit();
        else if ((limitMs < 0 && (ended || dead)) || (limitMs >= 0 && clock.elapsed() >= limitMs))
            app.quit();
    });
    poll.start(50);
    app.exec();

    QElapsedTimer closing;
    closing.start();
    dmm.close();
    // The total is read after close(), so it includes the closing time printed behind it.
    out() << liveCount << " live and " << storedCount << " stored records in " << clock.elapsed()
          << " ms; the link closed in " << closing.elapsed() << " ms\n";
    out().flush();
    // Read again after closing, so a failure noted since the last tick still gives exit code 2.
    const QString failure = VirtualInstrument::stats(index).failure;
    if (!failure.isEmpty()) {
        err << "orvanta-sim-check: " << failure << '\n';
        return 2;
    }
    return 0;
}
