// Cutting the byte stream into frames: chunking, resynchronisation after noise, bad
// checksums and corrupted lengths, partial frames given up, and the bound on what the
// receive buffer keeps.

#include "FrameBuilder.h"
#include "FrameChecksum.h"
#include "FrameDecoder.h"
#include "FrameReassembler.h"

#include <QtTest>

namespace {

using FB = FrameBuilder;

// Frames told apart by their reading: live L<n>, stored S<n>.
QByteArray live(int n)
{
    return FB(FB::Live, DMMData::dmRES, 18).f32(6, float(n)).bytes();
}

QByteArray stored(int n)
{
    return FB(FB::Stored, DMMData::dmRES, 15).f32(6, float(n)).bytes();
}

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

QByteArray corrupt(QByteArray frame, int at)
{
    frame[at] = char(frame[at] ^ 0xFF);
    return frame;
}

// Noise that holds no 0xAB.
QByteArray noise(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 37 + 11) % 0xAB);
    return b;
}

// A frame of `length` bytes with a RES reading at the front and zeros after it.
QByteArray padded(int n, int length)
{
    return FB(FB::Live, DMMData::dmRES, length).f32(6, float(n)).bytes();
}

// An ignored frame (type 9) whose payload carries the live frame L1 at offset 8,
// between padding bytes.
QByteArray wrapper()
{
    const QByteArray inner = live(1);
    const int length = 8 + inner.size() + 1 + 2;
    return FB(9, 0, length).u8(6, 0x11).u8(7, 0x22).raw(8, inner).u8(length - 3, 0x33).bytes();
}

// The link's reception without the link: frames cut out, then decoded; a record is
// told apart by its reading, live L<n>, stored S<n>, live ones listed first.
class Reception
{
public:
    QString feed(const QByteArray &chunk)
    {
        frames.append(chunk.constData(), chunk.size());
        return drain();
    }
    QString drain()
    {
        QStringList live;
        QStringList stored;
        QByteArray frame;
        while (frames.takeFrame(frame)) {
            const auto record = FrameDecoder::decode(frame, QDateTime::currentDateTime());
            if (!record)
                continue;
            const QString reading =
                QString::number(record.staticCast<DMMDataRES>()->res.value);
            if (FrameDecoder::frameType(frame) == FB::Live)
                live << QLatin1Char('L') + reading;
            else
                stored << QLatin1Char('S') + reading;
        }
        return (live + stored).join(QLatin1Char(' '));
    }

    FrameReassembler frames;
};

} // namespace

class TestFrameReassembly : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chunks_data();
    void chunks();
    void checksumCoverage_data();
    void checksumCoverage();
    void byteByByte();
    void partialFrameGivenUp_data();
    void partialFrameGivenUp();
    void checksum_data();
    void checksum();
};

void TestFrameReassembly::chunks_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    // Per chunk: what that chunk produced, live records then stored ones.
    QTest::addColumn<QStringList>("produced");
    QTest::addColumn<int>("pending"); // bytes left unconsumed at the end

    const QByteArray a = live(1), b = live(2), c = live(3);
    const QByteArray s = stored(7);

    QTest::newRow("one frame") << QByteArrayList{a} << QStringList{"L1"} << 0;
    QTest::newRow("split over three chunks")
        << QByteArrayList{a.left(5), a.mid(5, 7), a.mid(12)} << QStringList{"", "", "L1"} << 0;
    QTest::newRow("two frames in one chunk, in order")
        << QByteArrayList{a + b} << QStringList{"L1 L2"} << 0;
    QTest::newRow("live and stored in one chunk")
        << QByteArrayList{a + s + b} << QStringList{"L1 L2 S7"} << 0;
    QTest::newRow("a frame and the start of the next")
        << QByteArrayList{a + b.left(10), b.mid(10)} << QStringList{"L1", "L2"} << 0;
    QTest::newRow("header split across chunks")
        << QByteArrayList{a.left(1), a.mid(1)} << QStringList{"", "L1"} << 0;
    QTest::newRow("length split across chunks")
        << QByteArrayList{a.left(3), a.mid(3)} << QStringList{"", "L1"} << 0;
    QTest::newRow("noise before a frame")
        << QByteArrayList{noise(50) + a} << QStringList{"L1"} << 0;
    QTest::newRow("stray header bytes before a frame")
        << QByteArrayList{bytes({0xAB, 0x00, 0xCD, 0xAB, 0xAB}) + a} << QStringList{"L1"} << 0;
    QTest::newRow("noise, then a header split across chunks")
        << QByteArrayList{noise(20) + a.left(1), a.mid(1)} << QStringList{"", "L1"} << 0;
    QTest::newRow("noise between frames")
        << QByteArrayList{a + noise(7) + b} << QStringList{"L1 L2"} << 0;
    QTest::newRow("incomplete frame waits")
        << QByteArrayList{a + b.left(17)} << QStringList{"L1"} << 17;

    // The receive buffer keeps no noise, only a 0xAB that may start a header.
    QTest::newRow("noise alone is not kept") << QByteArrayList{noise(5000)} << QStringList{""} << 0;
    QTest::newRow("short noise is not kept") << QByteArrayList{noise(3)} << QStringList{""} << 0;
    QTest::newRow("noise ending in 0xAB keeps that byte")
        << QByteArrayList{noise(5000) + bytes({0xAB})} << QStringList{""} << 1;
    QTest::newRow("noise in many chunks")
        << QByteArrayList{noise(64), noise(64), noise(64) + bytes({0xAB}), noise(1)}
        << QStringList{"", "", "", ""} << 0;

    // A bad frame costs only itself: the good frame behind it comes out at once.
    QTest::newRow("bad checksum, then a good frame in the same chunk")
        << QByteArrayList{corrupt(a, 8) + b} << QStringList{"L2"} << 0;
    QTest::newRow("bad checksum, then a good frame split")
        << QByteArrayList{corrupt(a, 17) + b.left(6), b.mid(6)} << QStringList{"", "L2"} << 0;
    QTest::newRow("frame that lost bytes does not swallow the next ones")
        << QByteArrayList{a.left(12) + b + c} << QStringList{"L2 L3"} << 0;
    QTest::newRow("frame that lost bytes, rest arriving later")
        << QByteArrayList{a.left(12) + b.left(4), b.mid(4), c} << QStringList{"", "L2", "L3"}
        << 0;

    // Lengths: 0 is a complete, empty frame; lengths beyond any frame resynchronise.
    QTest::newRow("length 0 is consumed and ignored")
        << QByteArrayList{bytes({0xAB, 0xCD, 0x00, 0x00}) + a} << QStringList{"L1"} << 0;
    QTest::newRow("frame with a type byte only is ignored")
        << QByteArrayList{bytes({0xAB, 0xCD, 0x00, 0x03, 0x02, 0x00, 0x02}) + a}
        << QStringList{"L1"} << 0;
    QTest::newRow("unknown frame type is ignored")
        << QByteArrayList{FB(4, 7, 18).bytes() + FB(0, 7, 18).bytes() + a}
        << QStringList{"L1"} << 0;
    for (int len : {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF, 0x0401, 0x03F0, 0x003D}) {
        QTest::newRow(qPrintable(QStringLiteral("length 0x%1 does not stall").arg(len, 0, 16)))
            << QByteArrayList{bytes({0xAB, 0xCD, len >> 8, len & 0xFF}) + a, b}
            << QStringList{"L1", "L2"} << 0;
    }
    QTest::newRow("longest frame is accepted")
        << QByteArrayList{padded(5, FrameReassembler::MaxFrameLength)} << QStringList{"L5"} << 0;
    QTest::newRow("longest frame in 64-byte chunks")
        << [] {
               const QByteArray f = padded(5, FrameReassembler::MaxFrameLength);
               QByteArrayList parts;
               for (int i = 0; i < f.size(); i += 64)
                   parts << f.mid(i, 64);
               return parts;
           }()
        << [] {
               QStringList p;
               for (int i = 0; i < FrameReassembler::MaxFrameLength / 64 - 1; ++i)
                   p << "";
               return p << "L5";
           }()
        << 0;
    QTest::newRow("one byte longer is not")
        << QByteArrayList{padded(5, FrameReassembler::MaxFrameLength + 1) + a} << QStringList{"L1"} << 0;
    const QByteArray damaged = bytes({0xAB, 0xCD, 0x03, 0xF0}); // 1,012 bytes claimed
    QTest::newRow("damaged length before four good frames: all four at once")
        << QByteArrayList{damaged + a + b + c + live(4)} << QStringList{"L1 L2 L3 L4"} << 0;
    QTest::newRow("damaged length, good frames arriving in reports")
        << QByteArrayList{damaged + a.left(7), a.mid(7) + b, c}
        << QStringList{"", "L1 L2", "L3"} << 0;
}

void TestFrameReassembly::chunks()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, produced);
    QFETCH(int, pending);
    QCOMPARE(chunks.size(), produced.size());

    Reception reception;
    for (int i = 0; i < chunks.size(); ++i) {
        const QString got = reception.feed(chunks.at(i));
        QVERIFY2(got == produced.at(i),
                 qPrintable(QStringLiteral("chunk %1: got '%2', expected '%3'")
                                .arg(i)
                                .arg(got, produced.at(i))));
    }
    QCOMPARE(reception.frames.pendingByteCount(), pending);
}

void TestFrameReassembly::checksumCoverage_data()
{
    // An accepted frame is consumed whole, so a frame hidden in its payload stays hidden;
    // a rejected one is skipped a byte at a time and the hidden frame surfaces.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("produced");

    const QByteArray w = wrapper();
    const int n = w.size();
    QTest::newRow("intact: checksum excludes header and length") << w << "";
    QTest::newRow("type byte is covered") << corrupt(w, 4) << "L1";
    QTest::newRow("mode byte is covered") << corrupt(w, 5) << "L1";
    QTest::newRow("first payload byte is covered") << corrupt(w, 6) << "L1";
    QTest::newRow("payload byte is covered") << corrupt(w, 7) << "L1";
    QTest::newRow("last payload byte is covered") << corrupt(w, n - 3) << "L1";
    QTest::newRow("checksum high byte is compared") << corrupt(w, n - 2) << "L1";
    QTest::newRow("checksum low byte is compared") << corrupt(w, n - 1) << "L1";

}

void TestFrameReassembly::checksumCoverage()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, produced);

    Reception reception;
    QCOMPARE(reception.feed(frame), produced);
    QCOMPARE(reception.frames.pendingByteCount(), 0);
}

// Every way of splitting a mixed stream into chunks of one size gives the same records.
void TestFrameReassembly::byteByByte()
{
    const QByteArray stream = live(1) + stored(2) + noise(9) + live(3) +
                              corrupt(live(4), 6) + bytes({0xAB}) + stored(5) + live(6);
    for (int size = 1; size <= 65; ++size) {
        Reception reception;
        QStringList live;
        QStringList stored;
        for (int i = 0; i < stream.size(); i += size) {
            for (const QString &r : reception.feed(stream.mid(i, size)).split(' ', Qt::SkipEmptyParts))
                (r.startsWith('L') ? live : stored) << r;
        }
        QCOMPARE(live.join(' '), QStringLiteral("L1 L3 L6"));
        QCOMPARE(stored.join(' '), QStringLiteral("S2 S5"));
        QCOMPARE(reception.frames.pendingByteCount(), 0);
    }
}

void TestFrameReassembly::partialFrameGivenUp_data()
{
    // What is pending when the owner gives up on it, and what that brings out.
    QTest::addColumn<QByteArray>("pending");
    QTest::addColumn<QString>("produced");
    QTest::addColumn<int>("left"); // bytes still pending afterwards

    const QByteArray a = live(1), b = live(2);
    QTest::newRow("damaged length within the limit, last frame behind it")
        << bytes({0xAB, 0xCD, 0x00, 0x30}) + a << "L1" << 0;
    QTest::newRow("damaged length, two frames and the start of a third")
        << bytes({0xAB, 0xCD, 0x00, 0x3C}) + a + b + live(3).left(9) << "L1 L2" << 9;
    QTest::newRow("a frame that stopped short is dropped") << a.left(10) << "" << 0;
    QTest::newRow("a lone first header byte") << bytes({0xAB}) << "" << 0;
    QTest::newRow("nothing pending") << QByteArray() << "" << 0;
}

void TestFrameReassembly::partialFrameGivenUp()
{
    QFETCH(QByteArray, pending);
    QFETCH(QString, produced);
    QFETCH(int, left);

    Reception reception;
    QCOMPARE(reception.feed(pending), QString());
    QCOMPARE(reception.frames.pendingByteCount(), pending.size());
    const qint64 consumed = reception.frames.consumedByteCount();
    QCOMPARE(reception.frames.dropPartialFrame(), !pending.isEmpty());
    QCOMPARE(reception.drain(), produced);
    QCOMPARE(reception.frames.pendingByteCount(), left);
    // The front moved, so the owner times whatever waits now as a new partial frame.
    QCOMPARE(reception.frames.consumedByteCount(), consumed + pending.size() - left);
}

void TestFrameReassembly::checksum_data()
{
    QTest::addColumn<QByteArray>("covered");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("sum");
    QTest::newRow("type 2, payload 06") << bytes({0x02, 0x06}) << 2 << 0x0008;
    QTest::newRow("bytes are unsigned") << bytes({0x80, 0xFF}) << 2 << 0x017F;
    QTest::newRow("wraps at 16 bits") << QByteArray(600, char(0xFF)) << 600 << (600 * 255) % 65536;
    QTest::newRow("257 bytes of FF: the largest sum") << QByteArray(257, char(0xFF)) << 257 << 0xFFFF;
    QTest::newRow("count limits the bytes") << bytes({0x01, 0x02, 0x40}) << 2 << 0x0003;
    QTest::newRow("empty") << bytes({0x55}) << 0 << 0;
    QTest::newRow("negative count, as a length field of 0 gives") << bytes({0x55}) << -2 << 0;
}

void TestFrameReassembly::checksum()
{
    QFETCH(QByteArray, covered);
    QFETCH(int, count);
    QFETCH(int, sum);
    // The sum reads through a const pointer: the receive buffer is never written to,
    // not even to detach it, while a reader holds its bytes.
    const QByteArray &readOnly = covered;
    QCOMPARE(int(FrameChecksum::sum(readOnly.constData(), count)), sum);
}

QTEST_GUILESS_MAIN(TestFrameReassembly)
#include "tst_framereassembly.moc"
