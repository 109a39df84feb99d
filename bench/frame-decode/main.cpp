// Reassembly plus decoding throughput: a mixed stream of live and stored frames of every
// mode, fed to the reassembler in 64-byte chunks as the HID transport delivers them, each
// frame decoded and stamped as the link does it. Prints frames per second on one core
// (best of several rounds).
//
//   bench_frame_decode [frames-per-round] [rounds]

#include "FrameBuilder.h"
#include "FrameDecoder.h"
#include "FrameReassembler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

using FB = FrameBuilder;

// One frame of each layout, with readings that vary with `i` so that every formatting
// branch (precisions, units, replacement words) is taken.
QByteArrayList framesFor(int i)
{
    const float reading = float((i * 7919) % 100000) / 97.0f;
    const quint8 unit = quint8(i % 3);
    const quint8 status = quint8(i % 4);
    const qint16 volts = qint16(250 * (1 + i % 20));
    return {
        FB(FB::Live, 0, 37).f32(6, reading).u8(10, unit).i16(11, volts).i16(13, volts - 2)
            .f32(15, reading * 3).u8(19, unit).u8(22, 1).f32(24, 1.3f).f32(28, 2.1f)
            .u16(33, quint16(i)).bytes(),
        FB(FB::Live, 1, 30).f32(6, reading).u8(10, unit).i16(11, volts).f32(15, reading)
            .u8(19, unit).u16(20, quint16(i)).u8(24, 1).u16(26, 0x0A00).bytes(),
        FB(FB::Live, 2, 42).f32(6, reading).f32(15, reading).f32(20, reading * 2)
            .f32(25, 2.5f).u8(33, 1).bytes(),
        FB(FB::Live, 3, 42).f32(6, reading).f32(15, reading).f32(20, reading * 2)
            .f32(25, 1.4f).u8(33, 1).bytes(),
        FB(FB::Live, 4, 32).f32(6, reading).i32(15, 100).u8(19, 1).f32(20, reading)
            .u8(25, quint8(i % 3)).u8(28, 1).bytes(),
        FB(FB::Live, 5, 18).f32(6, reading / 100).i16(10, volts).u8(14, 1).u8(15, status).bytes(),
        FB(FB::Live, 6, 15).i16(6, volts).u8(8, quint8(i & 1)).u8(9, 1).u8(12, status).bytes(),
        FB(FB::Live, 7, 18).f32(6, reading).u8(12, status).bytes(),
        FB(FB::Stored, 0, 34).f32(6, reading).f32(15, reading).f32(21, 1.3f).f32(25, 2.1f)
            .bytes(),
        FB(FB::Stored, 1, 25).f32(6, reading).f32(15, reading).u16(20, quint16(i)).bytes(),
        FB(FB::Stored, 2, 39).f32(6, reading).f32(15, reading).f32(20, reading).bytes(),
        FB(FB::Stored, 3, 39).f32(6, reading).f32(15, reading).f32(20, reading).bytes(),
        FB(FB::Stored, 4, 29).f32(6, reading).i32(15, 50).f32(20, reading).u8(25, 2).bytes(),
        FB(FB::Stored, 5, 17).i16(6, volts).f32(10, reading / 100).u8(14, status).bytes(),
        FB(FB::Stored, 6, 13).i16(6, volts).u8(8, 1).u8(10, status).bytes(),
        FB(FB::Stored, 7, 15).f32(6, reading).u8(11, 1).u8(12, status).bytes(),
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(16, atoi(argv[1])) : 400000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QByteArray stream;
    int built = 0;
    for (int i = 0; built < frames; ++i) {
        for (const QByteArray &f : framesFor(i))
            stream += f;
        built += 16;
    }

    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        FrameReassembler reassembler;
        QByteArray frame;
        qint64 records = 0;
        qint64 characters = 0; // consumes the records so nothing is optimised away
        qint64 stampMSecs = -1;
        QDateTime stamp;

        QElapsedTimer timer;
        timer.start();
        for (int at = 0; at < stream.size(); at += 64) {
            reassembler.append(stream.constData() + at, std::min(64, stream.size() - at));
            while (reassembler.takeFrame(frame)) {
                // The link's stamp: local time, converted once per millisecond.
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                if (now != stampMSecs) {
                    stamp = QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime);
                    stampMSecs = now;
                }
                const QSharedPointer<DMMData> d = FrameDecoder::decode(frame, stamp);
                if (d) {
                    ++records;
                    characters += d->dateTime.isValid();
                }
            }
        }
        const qint64 ns = timer.nsecsElapsed();

        if (records != built || characters != built) {
            std::fprintf(stderr, "decoded %lld records of %d frames\n",
                         static_cast<long long>(records), built);
            return 1;
        }
        const double rate = built / (ns / 1e9);
        best = std::max(best, rate);
        std::printf("round %d: %d frames (%d bytes) in %.1f ms: %.0f frames/s\n", round + 1,
                    built, int(stream.size()), ns / 1e6, rate);
    }
    std::printf("best: %.0f frames/s (goal 500000)\n", best);
    return 0;
}
