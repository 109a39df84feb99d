// Reading a session back a range at a time: the ranges, frames still waiting to be written,
// and the kept statement never holding the file open past close.

#include "FrameBuilder.h"
#include "SessionStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kFrames = 25;

// Frame i: live or stored, a mode byte cycling through the eight and one outside them,
// a length that differs, a row every third frame, two frames per millisecond.
QByteArray frameAt(int i)
{
    FrameBuilder b(i % 4 == 0 ? FrameBuilder::Stored : FrameBuilder::Live, quint8(i % 9), 20 + i % 23);
    return b.u16(6, quint16(i)).bytes();
}

qint64 receivedAt(int i)
{
    return 1700000000000LL + i / 2;
}

} // namespace

class TestStoreReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;
    qint64 m_session = -1;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("ranges.sqlite"));
        SessionStore store;
        QVERIFY2(store.open(m_path), qPrintable(store.errorString()));
        m_session = store.beginSession(QStringLiteral("/dev/hidraw0"), QStringLiteral("R"));
        for (int i = 1; i <= kFrames; ++i) {
            const qint64 seq = store.appendFrame(frameAt(i), receivedAt(i));
            if (i % 3 == 0)
                store.markRow(seq);
        }
    }

    void ranges_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to"); // expected seqs from..to; to < from: none

        QTest::newRow("all") << qint64(1) << std::numeric_limits<qint64>::max() << -1 << 1 << kFrames;
        QTest::newRow("middle") << qint64(5) << qint64(9) << -1 << 5 << 9;
        QTest::newRow("one") << qint64(7) << qint64(7) << -1 << 7 << 7;
        QTest::newRow("cut by the limit") << qint64(5) << qint64(25) << 3 << 5 << 7;
        QTest::newRow("limit beyond the range") << qint64(20) << qint64(22) << 100 << 20 << 22;
        QTest::newRow("from before the first") << qint64(-5) << qint64(3) << -1 << 1 << 3;
        QTest::newRow("past the end") << qint64(26) << qint64(40) << -1 << 1 << 0;
        QTest::newRow("reversed") << qint64(9) << qint64(5) << -1 << 1 << 0;
        QTest::newRow("limit 0") << qint64(1) << qint64(25) << 0 << 1 << 0;
    }

    void ranges()
    {
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(int, limit);
        QFETCH(int, from);
        QFETCH(int, to);

        SessionStore store;
        QVERIFY(store.open(m_path));
        const QVector<StoredFrame> got = store.frames(m_session, first, last, limit);
        QCOMPARE(got.size(), qMax(0, to - from + 1));
        for (int k = 0; k < got.size(); ++k) {
            const int i = from + k;
            const StoredFrame &f = got.at(k);
            QCOMPARE(f.seq, qint64(i));
            QCOMPARE(f.bytes, frameAt(i));
            QCOMPARE(f.receivedMs, receivedAt(i));
            QCOMPARE(f.type, StoredFrame::typeOf(f.bytes));
            QCOMPARE(f.mode, StoredFrame::modeOf(f.bytes));
            QCOMPARE(f.row, i % 3 == 0);
        }
    }

    void listedSeqs_data()
    {
        QTest::addColumn<QVector<qint64>>("asked");
        QTest::addColumn<QVector<qint64>>("expected");
        QTest::newRow("in order") << QVector<qint64>{2, 3, 9} << QVector<qint64>{2, 3, 9};
        QTest::newRow("out of order, twice") << QVector<qint64>{9, 2, 9, 3, 2} << QVector<qint64>{2, 3, 9};
        QTest::newRow("absent ones left out") << QVector<qint64>{0, -4, 25, 26, 1000} << QVector<qint64>{25};
        QTest::newRow("none") << QVector<qint64>{} << QVector<qint64>{};
    }

    void listedSeqs()
    {
        QFETCH(QVector<qint64>, asked);
        QFETCH(QVector<qint64>, expected);

        SessionStore store;
        QVERIFY(store.open(m_path));
        const QVector<StoredFrame> got = store.writtenFrames(m_session, asked);
        QVector<qint64> seqs;
        for (const StoredFrame &f : got) {
            seqs << f.seq;
            QCOMPARE(f.bytes, frameAt(int(f.seq)));
            QCOMPARE(f.receivedMs, receivedAt(int(f.seq)));
            QCOMPARE(f.row, f.seq % 3 == 0);
        }
        QCOMPARE(seqs, expected);
        // Another session's numbers are its own.
        QVERIFY(store.writtenFrames(m_session + 1, asked).isEmpty());
    }

    // Chunk after chunk while frames keep coming: each read sees what was handed over
    // before it, and the last chunk ends where the session does.
    void chunksWhileRecording()
    {
        SessionStore store;
        QVERIFY(store.open(m_dir.filePath(QStringLiteral("chunks.sqlite"))));
        const qint64 id = store.beginSession(QStringLiteral("/dev/hidraw1"), QString());
        QVector<StoredFrame> all;
        int appended = 0;
        for (int round = 0; round < 5; ++round) {
            for (int k = 0; k < 7; ++k, ++appended)
                store.appendFrame(frameAt(appended + 1), receivedAt(appended + 1));
            const qint64 next = all.isEmpty() ? 1 : all.constLast().seq + 1;
            all += store.frames(id, next, std::numeric_limits<qint64>::max(), 4);
            all += store.frames(id, next + 4, std::numeric_limits<qint64>::max(), -1);
        }
        QCOMPARE(all.size(), appended);
        for (int k = 0; k < all.size(); ++k) {
            QCOMPARE(all.at(k).seq, qint64(k + 1));
            QCOMPARE(all.at(k).bytes, frameAt(k + 1));
        }
        // Another session's range is its own.
        QVERIFY(store.frames(id + 1, 1, 100).isEmpty());
    }

    // The statement kept between chunks must not keep the connection from closing: the
    // write-ahead log is folded back and removed only when the last connection closes.
    void closingAfterReadingLetsTheFileGo()
    {
        const QString path = m_dir.filePath(QStringLiteral("close.sqlite"));
        {
            SessionStore store;
            QVERIFY(store.open(path));
            const qint64 id = store.beginSession(QStringLiteral("/dev/hidraw2"), QString());
            for (int i = 1; i <= 10; ++i)
                store.appendFrame(frameAt(i), receivedAt(i));
            QCOMPARE(store.frames(id, 1, 5, 3).size(), 3);
            store.close();
            QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));

            // Opened again, the same object reads with a fresh statement.
            QVERIFY(store.open(path));
            QCOMPARE(store.frames(id, 6, 10).size(), 5);
            QVERIFY(store.checkIntegrity());
        }
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }
};

QTEST_GUILESS_MAIN(TestStoreReader)
#include "tst_storereader.moc"
