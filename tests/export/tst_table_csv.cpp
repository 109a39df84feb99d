// A table of readings is written a chunk of records at a time: the file must be the one the
// table's own cells give, cell by cell, whatever the rows hold.

#include "CellByCell.h"
#include "CsvTableWriter.h"
#include "DataModelIR.h"
#include "DataModelStoredIR.h"
#include "DataModelRES.h"
#include "ExportProgress.h"
#include "RecordSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A record of another mode, in a table of IR readings: its cells stay empty.
constexpr quint64 OtherMode = 0x7fffffff;

QSharedPointer<DMMData> reading(quint64 n)
{
    if (n == OtherMode)
        return QSharedPointer<DMMDataRES>::create();
    auto r = QSharedPointer<DMMDataIR>::create();
    r->mode = DMMData::dmIR;
    r->dateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).addSecs(qint64(n));
    // Every seventh value needs quoting; every eleventh is not a number.
    const QString text = n % 7 == 0 ? QStringLiteral("1,%1").arg(n) : QString::number(n);
    const double value = n % 11 == 0 ? std::nan("") : double(n);
    r->res = {text, value, QString::fromUtf8("GΩ")};
    r->lc = {QStringLiteral("1.50"), 1.5, QStringLiteral("uA")};
    r->vset = {QStringLiteral("500"), 7, QStringLiteral("V")};
    r->vout = {QStringLiteral("498"), 8, QStringLiteral("V")};
    r->irTime = 0x0130;
    return r;
}

// Records made from their key when asked; keys divisible by `lostEvery` cannot be read.
class ReadingSource : public RecordSource
{
public:
    explicit ReadingSource(quint64 lostEvery) : m_lostEvery(lostEvery) {}
    KeyState state(quint64) const override { return KeyState::Kept; }
    QVector<QSharedPointer<DMMData>> fetch(const QVector<quint64> &keys) override
    {
        ++fetches;
        QVector<QSharedPointer<DMMData>> out;
        for (const quint64 key : keys)
            out.append(m_lostEvery && key % m_lostEvery == 0 ? nullptr : reading(key));
        return out;
    }
    int fetches = 0;

private:
    quint64 m_lostEvery;
};

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestTableCsv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsTheCells_data();
    void sameAsTheCells();
    void stoppedOrEmptied_data();
    void stoppedOrEmptied();
};

void TestTableCsv::sameAsTheCells_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lostEvery"); // 0: every key readable

    QTest::newRow("empty table") << false << false << 0 << 0;
    QTest::newRow("rows held in memory") << false << false << 50 << 0;
    QTest::newRow("stored rows show dashes") << true << false << 50 << 0;
    QTest::newRow("keyed rows over several chunks") << false << true << 9000 << 0;
    QTest::newRow("keyed rows, a chunk and one") << false << true << 4097 << 0;
    QTest::newRow("keyed stored rows") << true << true << 5000 << 0;
    QTest::newRow("keyed rows the source lost") << false << true << 5000 << 13;
}

// The file is byte for byte the one the per-cell path writes for the same table ; a chunk is one read of the source.
void TestTableCsv::sameAsTheCells()
{
    QFETCH(bool, stored);
    QFETCH(bool, keyed);
    QFETCH(int, rows);
    QFETCH(int, lostEvery);

    const QList<Column *> columns = DataModel::createColumns(DMMData::dmIR);
    std::unique_ptr<DataModel> model(stored ? static_cast<DataModel *>(new DataModelStoredIR(columns))
                                            : new DataModelIR(columns));
    ReadingSource source{quint64(lostEvery)};
    if (keyed)
        model->setRecordSource(&source);
    for (int row = 0; row < rows; ++row) {
        const quint64 key = row == rows / 2 ? OtherMode : quint64(row + 1);
        model->addData(reading(key), keyed ? key : 0);
    }

    QTemporaryDir dir;
    const QString chunked = dir.filePath(QStringLiteral("chunked.csv"));
    const QString perCell = dir.filePath(QStringLiteral("cells.csv"));
    QVERIFY(CsvTableWriter::write(model.get(), chunked));
    if (keyed) {
        // The newest row is held in memory, so the last chunk may need no read at all.
        QVERIFY2(source.fetches <= (rows + 4095) / 4096, qPrintable(QString::number(source.fetches)));
        QCOMPARE(model->cachedRecords(), 0);
    }
    CellByCell cells(*model);
    QVERIFY(CsvTableWriter::write(&cells, perCell));

    const QByteArray written = readAll(chunked);
    QCOMPARE(written.count('\n'), rows + 1);
    QCOMPARE(written, readAll(perCell));
    if (stored && rows > 0)
        QVERIFY(written.contains(",-,"));
    qDeleteAll(columns);
}

void TestTableCsv::stoppedOrEmptied_data()
{
    QTest::addColumn<bool>("emptied"); // the table cleared under the export, not cancelled
    QTest::addColumn<int>("outcome");

    QTest::newRow("cancelled") << false << int(ExportStatus::Cancelled);
    QTest::newRow("table emptied") << true << int(ExportStatus::Failed);
}

// Either way the earlier file stays as it was.
void TestTableCsv::stoppedOrEmptied()
{
    QFETCH(bool, emptied);
    QFETCH(int, outcome);

    const QList<Column *> columns = DataModel::createColumns(DMMData::dmIR);
    DataModelIR model(columns);
    ReadingSource source(0);
    model.setRecordSource(&source);
    const int rows = 10000;
    for (int row = 0; row < rows; ++row)
        model.addData(reading(quint64(row + 1)), quint64(row + 1));

    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("old.csv"));
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    qint64 lastReport = -1;
    ExportProgress progress(
        [&](qint64 done, qint64 total) {
            lastReport = done;
            if (done < total / 2)
                return true;
            if (emptied && model.rowCount() > 0)
                model.clear();
            return emptied;
        },
        1000);
    const ExportStatus status = CsvTableWriter::write(&model, fileName, progress);
    QCOMPARE(int(status.outcome), outcome);
    QVERIFY2(lastReport >= rows / 2 && lastReport < rows, qPrintable(QString::number(lastReport)));
    QCOMPARE(readAll(fileName), QByteArray("old"));
    qDeleteAll(columns);
}

QTEST_GUILESS_MAIN(TestTableCsv)
#include "tst_table_csv.moc"
