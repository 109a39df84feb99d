// Table models whose rows are kept in the session store: the cells read back from the
// store are those the live records showed, a failing store loses no row, and a long
// session scrolls through a small cache.

#include "FrameDecoder.h"
#include "FrameEncoder.h"
#include "ModelFixtures.h"
#include "SessionReplayer.h"
#include "SessionStore.h"
#include "StoreRecordSource.h"
#include "StoreWriter.h"

#include <QLocale>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using VirtualInstrument::FrameEncoder;
using namespace fixtures;

namespace {

QByteArray frame(FrameEncoder::FrameType type, const QString &mode, const QString &fields)
{
    QString error;
    const QByteArray bytes =
        FrameEncoder::encode(type, mode, fields.split(QLatin1Char(' '), Qt::SkipEmptyParts), &error);
    if (bytes.isEmpty())
        qFatal("bad test frame: %s", qPrintable(error));
    return bytes;
}

// Every mode, live and stored, with over-range, words and signs among them.
QVector<QByteArray> everyMode(int variant)
{
    const auto L = FrameEncoder::Live;
    const auto S = FrameEncoder::Stored;
    const QString v = QString::number(100 + variant);
    return {
        frame(L, "IR", "vset=500 vout=498 res=25.0G lc=20.0n dar=1.45 pi=2.31 irTime=10:00 testing=1"),
        frame(L, "IR", QStringLiteral("vset=%1 vout=%1 res=%1M lc=1.5u irTime=00:%2").arg(v).arg(10 + variant)),
        frame(L, "Time", "vset=1000 vout=1000 res=2.60G lc=385n testTime=00:30 timeSet=01:00 testing=1"),
        frame(L, "PI", "vset=2500 vout=2500 res=2.72G res2=9.20G piValue=3.38 testTime=10:00 timeSet=01:00 timeSet2=10:00"),
        frame(L, "DAR", "vset=1000 vout=1000 res=1.04G res2=1.44G darValue=1.38 res2Over=1"),
        frame(L, "COMP", "vset=500 vout=490 resComp=100M res=35.2M lc=14.2u result=fail"),
        frame(L, "CAP", "vset=500 cap=0.25uF testing=1"),
        frame(L, "VOLT", "volt=-12 acdc=DC"),
        frame(L, "RES", "res=0 status=---- testing=1"),
        frame(S, "IR", "vset=1000 vout=999 res=10.0T resOver=1 lc=0.10n irTime=00:30"),
        frame(S, "Time", "vset=1000 vout=1000 res=2.60G lc=385n testTime=01:00"),
        frame(S, "PI", "vset=2500 vout=2500 res=2.72G res2=9.20G piValue=3.38 testTime=10:00"),
        frame(S, "DAR", "vset=1000 vout=1000 res=1.04G res2=1.44G darValue=1.38"),
        frame(S, "COMP", "vset=500 vout=500 resComp=100M res=2.50G lc=200n result=pass"),
        frame(S, "CAP", "vset=500 cap=0 low=1"),
        frame(S, "VOLT", "volt=0 acdc=DC overload=1"),
        frame(S, "RES", "res=0.52 testing=1"),
    };
}

// The record as the link decodes it on reception.
QSharedPointer<DMMData> received(const QByteArray &bytes, qint64 ms)
{
    return FrameDecoder::decode(bytes, QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
}

// A live and a stored model of every mode, kept in memory or read back from a source.
struct Tables
{
    explicit Tables(RecordSource *source = nullptr)
    {
        for (DMMData::DataMode mode : kModes) {
            live.emplace_back(std::make_unique<ModeModel>(mode, false));
            stored.emplace_back(std::make_unique<ModeModel>(mode, true));
            live.back()->model->setRecordSource(source);
            stored.back()->model->setRecordSource(source);
        }
    }
    DataModel *of(const DMMData &record, bool isStored)
    {
        return (isStored ? stored : live).at(size_t(record.mode))->model.get();
    }
    std::vector<DataModel *> all() const
    {
        std::vector<DataModel *> list;
        for (const auto &m : live)
            list.push_back(m->model.get());
        for (const auto &m : stored)
            list.push_back(m->model.get());
        return list;
    }
    qint64 held() const
    {
        qint64 n = 0;
        for (DataModel *m : all())
            n += m->heldRecords();
        return n;
    }
    std::vector<std::unique_ptr<ModeModel>> live;
    std::vector<std::unique_ptr<ModeModel>> stored;
};

QStringList cellsOf(const DataModel &model)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.data(model.index(row, column)).toString();
        cells << model.getMainValue(row).toString();
    }
    return cells;
}

} // namespace

class TestStoreRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sameCellsFromTheStore();
    void failingStoreKeepsUnwrittenRows();
    void replayedSessionHoldsOnlyKeys();
    void scrollThroughALongSession();
    void deletedSessionStaysOnShow();
    void framesLetGoStayInTheTable();

private:
    QString newPath() { return m_dir.filePath(QStringLiteral("s%1.sqlite").arg(++m_files)); }
    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestStoreRows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QLocale::setDefault(QLocale::c());
}

void TestStoreRows::sameCellsFromTheStore()
{
    SessionStore store;
    QVERIFY2(store.open(newPath()), qPrintable(store.errorString()));
    QVERIFY(store.beginSession(QStringLiteral("p"), QString()) > 0);
    StoreRecordSource source(&store);
    Tables memory;
    Tables kept(&source);
    // Milliseconds that a second-only clock would round differently.
    qint64 ms = QDateTime(QDate(2026, 12, 18), QTime(3, 4, 5, 999)).toMSecsSinceEpoch();
    for (int round = 0; round < 3; ++round) {
        for (const QByteArray &bytes : everyMode(round)) {
            ms += 337;
            const QSharedPointer<DMMData> record = received(bytes, ms);
            QVERIFY(record);
            const bool isStored = FrameDecoder::frameType(bytes) == FrameDecoder::StoredFrame;
            const qint64 seq = store.appendFrame(bytes, ms);
            memory.of(*record, isStored)->addData(record);
            kept.of(*record, isStored)->addData(record, StoreRecordSource::keyOf(store.currentSession(), seq));
        }
    }
    QVERIFY(kept.held() > 0); // not written yet: read from memory
    QVERIFY(store.flush());
    QTRY_COMPARE(kept.held(), qint64(0));
    const std::vector<DataModel *> a = memory.all();
    const std::vector<DataModel *> b = kept.all();
    for (size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i]->rowCount(), a[i]->rowCount());
        QCOMPARE(cellsOf(*b[i]), cellsOf(*a[i]));
        for (int row = 0; row < a[i]->rowCount(); ++row)
            QCOMPARE(b[i]->recordAtRow(row)->dateTime, a[i]->recordAtRow(row)->dateTime);
    }
}

void TestStoreRows::failingStoreKeepsUnwrittenRows()
{
    const QString path = newPath();
    SessionStore store;
    QVERIFY(store.open(path));
    QVERIFY(store.beginSession(QStringLiteral("p"), QString()) > 0);
    StoreRecordSource source(&store);
    ModeModel memory(DMMData::dmIR);
    ModeModel kept(DMMData::dmIR);
    kept.model->setRecordSource(&source);
    auto add = [&](int i) {
        const QByteArray bytes = frame(FrameEncoder::Live, QStringLiteral("IR"),
                                       QStringLiteral("vset=500 vout=%1 res=%1M lc=1u").arg(i));
        const qint64 ms = 1700000000000 + i;
        const qint64 seq = store.appendFrame(bytes, ms);
        memory.model->addData(received(bytes, ms));
        kept.model->addData(received(bytes, ms), StoreRecordSource::keyOf(store.currentSession(), seq));
    };
    for (int i = 0; i < 100; ++i)
        add(i);
    QVERIFY(store.flush());
    QTRY_COMPARE(kept.model->heldRecords(), qint64(0));

    // Another program holds the file: nothing more can be written.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
    other.setDatabaseName(path);
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    for (int i = 100; i < 400; ++i)
        add(i);
    QVERIFY(!store.flush());
    QTRY_VERIFY(store.isFailing());
    QCOMPARE(kept.model->heldRecords(), qint64(300));
    QCOMPARE(cellsOf(*kept.model), cellsOf(*memory.model));

    QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    QVERIFY(store.flush());
    QTRY_COMPARE(kept.model->heldRecords(), qint64(0));
    QCOMPARE(cellsOf(*kept.model), cellsOf(*memory.model));
}

void TestStoreRows::replayedSessionHoldsOnlyKeys()
{
    const QString path = newPath();
    qint64 id = -1;
    {
        SessionStore store;
        QVERIFY(store.open(path));
        id = store.beginSession(QStringLiteral("p"), QString());
        qint64 ms = 1700000000000;
        for (int round = 0; round < 2; ++round) {
            for (const QByteArray &bytes : everyMode(round))
                store.markRow(store.appendFrame(bytes, ms += 250));
        }
        store.appendFrame(everyMode(0).first(), ms + 1); // not a row
    }
    SessionStore store;
    QVERIFY(store.open(path));
    StoreRecordSource source(&store);
    Tables memory;
    Tables kept(&source);
    SessionReplayer replayer;
    connect(&replayer, &SessionReplayer::updateLiveData, this, [&](QSharedPointer<DMMData> d) {
        memory.of(*d, false)->addData(d);
    });
    connect(&replayer, &SessionReplayer::updateStoreData, this, [&](QSharedPointer<DMMData> d) {
        memory.of(*d, true)->addData(d);
    });
    connect(&replayer, &SessionReplayer::liveRow, this, [&](QSharedPointer<DMMData> d, quint64 key) {
        kept.of(*d, false)->addData(d, key);
    });
    connect(&replayer, &SessionReplayer::storedRow, this, [&](QSharedPointer<DMMData> d, quint64 key) {
        kept.of(*d, true)->addData(d, key);
    });
    replayer.replay(store.frames(id), true);
    replayer.replayRows(&store, id);
    QCOMPARE(kept.held(), qint64(0));
    const std::vector<DataModel *> a = memory.all();
    const std::vector<DataModel *> b = kept.all();
    for (size_t i = 0; i < a.size(); ++i)
        QCOMPARE(cellsOf(*b[i]), cellsOf(*a[i]));
    QCOMPARE(kept.live.at(DMMData::dmIR)->model->rowCount(), 4);
}

void TestStoreRows::scrollThroughALongSession()
{
    SessionStore store;
    QVERIFY(store.open(newPath()));
    QVERIFY(store.beginSession(QStringLiteral("p"), QString()) > 0);
    StoreRecordSource source(&store);
    ModeModel kept(DMMData::dmIR);
    kept.model->setRecordSource(&source);
    // IR rows with a RES reading now and then between them, as a mode change leaves them.
    constexpr int Rows = 100000;
    QVector<QByteArray> frames;
    for (int i = 0; i < 1000; ++i)
        frames << frame(FrameEncoder::Live, QStringLiteral("IR"), QStringLiteral("vset=500 vout=%1 res=%2M").arg(i % 1000).arg(i));
    const QByteArray res = frame(FrameEncoder::Live, QStringLiteral("RES"), QStringLiteral("res=1"));
    const qint64 start = 1700000000000;
    for (int i = 0; i < Rows; ++i) {
        if (i % 97 == 0)
            store.appendFrame(res, start + i);
        const qint64 seq = store.appendFrame(frames.at(i % 1000), start + i);
        kept.model->addData(QSharedPointer<DMMData>(), StoreRecordSource::keyOf(store.currentSession(), seq));
        if (i % 20000 == 0)
            QVERIFY(store.flush());
    }
    QVERIFY(store.flush());
    QTRY_COMPARE(kept.model->heldRecords(), qint64(0));

    const int bound = DataModel::PageRows * DataModel::CachePages;
    ModeModel reference(DMMData::dmIR);
    for (int top = 0; top < Rows; top += 40) {
        for (const int row : {top, top + 39}) {
            reference.model->clear();
            reference.model->addData(received(frames.at(row % 1000), start + row));
            for (int column = 1; column < reference.model->columnCount(); ++column) {
                if (kept.cell(row, column) != reference.cell(0, column))
                    QFAIL(qPrintable(QStringLiteral("row %1 column %2: %3 instead of %4")
                                         .arg(row).arg(column).arg(kept.cell(row, column), reference.cell(0, column))));
            }
        }
        QVERIFY(kept.model->cachedRecords() <= bound);
    }
    QCOMPARE(kept.cell(Rows - 1, 0), QString::number(Rows));
}

void TestStoreRows::deletedSessionStaysOnShow()
{
    // Rows of an earlier session still on show when that session is deleted.
    SessionStore store;
    QVERIFY(store.open(newPath()));
    StoreRecordSource source(&store);
    ModeModel memory(DMMData::dmIR);
    ModeModel kept(DMMData::dmIR);
    kept.model->setRecordSource(&source);
    const qint64 first = store.beginSession(QStringLiteral("p"), QString());
    for (int session = 0; session < 2; ++session) {
        for (int i = 0; i < 150; ++i) {
            const QByteArray bytes = frame(FrameEncoder::Live, QStringLiteral("IR"),
                                           QStringLiteral("vset=500 vout=%1 res=%2M").arg(i).arg(session));
            const qint64 ms = 1700000000000 + session * 1000 + i;
            memory.model->addData(received(bytes, ms));
            kept.model->addData(received(bytes, ms),
                                StoreRecordSource::keyOf(store.currentSession(), store.appendFrame(bytes, ms)));
        }
        QVERIFY(store.flush());
        if (session == 0)
            QVERIFY(store.beginSession(QStringLiteral("p"), QString()) > first);
    }
    QTRY_COMPARE(kept.model->heldRecords(), qint64(0));
    QVERIFY(store.deleteSession(first));
    QCOMPARE(store.frames(first).size(), 0);
    QCOMPARE(kept.model->heldRecords(), qint64(150));
    QCOMPARE(cellsOf(*kept.model), cellsOf(*memory.model));
}

void TestStoreRows::framesLetGoStayInTheTable()
{
    // A store locked for long lets its oldest waiting frames go; their rows must stay.
    const QString path = newPath();
    SessionStore store;
    QVERIFY(store.open(path));
    QVERIFY(store.beginSession(QStringLiteral("p"), QString()) > 0);
    StoreRecordSource source(&store);
    ModeModel kept(DMMData::dmIR);
    kept.model->setRecordSource(&source);
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker2"));
    other.setDatabaseName(path);
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    const QByteArray bytes = frame(FrameEncoder::Live, QStringLiteral("IR"), QStringLiteral("vset=500 res=7M"));
    const QSharedPointer<DMMData> record = received(bytes, 1700000000000);
    const int rows = StoreWriter::MaxQueued + StoreWriter::MaxQueued / 10;
    for (int i = 0; i < rows; ++i)
        kept.model->addData(record, StoreRecordSource::keyOf(store.currentSession(), store.appendFrame(bytes, 1700000000000)));
    // Let go at the next failed write.
    QTRY_COMPARE(store.droppedFrames(), qint64(StoreWriter::MaxQueued / 10));

    QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("locker2"));
    QVERIFY(store.flush());
    QTRY_COMPARE(kept.model->heldRecords(), qint64(StoreWriter::MaxQueued / 10));
    QCOMPARE(source.state(StoreRecordSource::keyOf(store.currentSession(), 1)), RecordSource::KeyState::Lost);
    ModeModel reference(DMMData::dmIR);
    reference.model->addData(record);
    const int main = kept.model->modeColumns().mainColumn();
    // A row let go (from memory) and a written one (from the store).
    for (const int row : {0, StoreWriter::MaxQueued / 10 - 1, StoreWriter::MaxQueued / 10, rows - 1})
        QCOMPARE(kept.cell(row, main), reference.cell(0, main));
    QCOMPARE(kept.model->recordAtRow(rows - 2)->dateTime, record->dateTime);
}

QTEST_GUILESS_MAIN(TestStoreRows)
#include "tst_storerows.moc"
