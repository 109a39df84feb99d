#include "CaptureScenarioCommand.h"

#include "CliContext.h"
#include "SessionStore.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QSaveFile>

QString CaptureScenarioCommand::summary() const
{
    return tr("Writes the frames of a session with their timing as a scenario for the virtual instrument.");
}

int CaptureScenarioCommand::run(CliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(summary());
    addSessionArgument(parser);
    const QCommandLineOption output(QStringLiteral("output"), tr("The scenario file to write."),
                                    QStringLiteral("FILE"));
    parser.addOption(output);
    int code = Done;
    if (!parse(context, parser, arguments, &code))
        return code;
    if (parser.positionalArguments().size() != 1) {
        context.fail(tr("capture-scenario needs one session: a number or last."));
        return Usage;
    }
    if (!parser.isSet(output) || parser.value(output).isEmpty()) {
        context.fail(tr("capture-scenario needs --output FILE."));
        return Usage;
    }
    SessionStore store;
    const qint64 id = openSession(context, parser, store);
    if (id < 0)
        return Failed;
    const SessionInfo info = store.session(id);

    QSaveFile file(parser.value(output));
    if (!file.open(QIODevice::WriteOnly)) {
        context.fail(tr("%1 cannot be written: %2").arg(file.fileName(), file.errorString()));
        return Failed;
    }
    QByteArray text;
    text += QStringLiteral("# Session %1 of the store, %2 (%3), started %4: %5 frames as received.\n")
                .arg(info.id)
                .arg(info.devicePath, info.serial.isEmpty() ? QStringLiteral("no serial number") : info.serial)
                .arg(QDateTime::fromMSecsSinceEpoch(info.startedMs).toString(Qt::ISODate))
                .arg(info.frameCount)
                .toUtf8();
    // Each frame in a report of its own, spaced as it arrived.
    text += "packing frame\ninterval 0\n";
    // Written a chunk at a time: a long session is never held. Only the frames there when
    // the capture began count, as its first line says.
    constexpr int Chunk = 8192;
    qint64 previous = -1;
    for (qint64 next = 1; next <= info.frameCount;) {
        const QVector<StoredFrame> frames = store.frames(id, next, info.frameCount, Chunk);
        if (frames.isEmpty()) {
            // The session said it had these frames: a capture without them would be a lie.
            file.cancelWriting();
            context.failRead(store, id);
            return Failed;
        }
        for (const StoredFrame &f : frames) {
            if (previous >= 0 && f.receivedMs > previous)
                text += "pause " + QByteArray::number(f.receivedMs - previous) + '\n';
            previous = f.receivedMs;
            text += "raw " + f.bytes.toHex() + '\n';
        }
        next = frames.constLast().seq + 1;
        if (file.write(text) != text.size())
            break; // commit() below says why
        text.clear();
    }
    if (!file.commit()) {
        context.fail(tr("%1 cannot be written: %2").arg(file.fileName(), file.errorString()));
        return Failed;
    }
    return Done;
}
