// Qt's own consistency checker watches every model class while rows come and go.

#include "HistoryDataModel.h"
#include "ModelFixtures.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace fixtures;

class TestModelTester : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tableModels_data();
    void tableModels();
    void historyModel();
};

void TestModelTester::tableModels_data()
{
    QTest::addColumn<DMMData::DataMode>("mode");
    QTest::addColumn<bool>("stored");
    for (DMMData::DataMode mode : kModes) {
        QTest::addRow("%s live", qPrintable(DMMData::modeText(mode))) << mode << false;
        QTest::addRow("%s stored", qPrintable(DMMData::modeText(mode))) << mode << true;
    }
}

void TestModelTester::tableModels()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(bool, stored);
    ModeModel m(mode, stored);
    QAbstractItemModelTester tester(m.model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5; ++i) {
            m.add(makeRecord(mode));
            if (QTest::currentTestFailed())
                return;
        }
        m.add(QSharedPointer<DMMData>()); // a blank row must not upset views
        m.model->clear();
        m.model->clear();
        if (QTest::currentTestFailed())
            return;
    }
}

void TestModelTester::historyModel()
{
    const QList<Column *> columns = DataModel::createColumns(DMMData::dmRES);
    {
        HistoryDataModel model(columns, 0);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto record = [] {
            auto *r = new DMMDataRES;
            r->dateTime = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
            return r;
        };
        // Only operations at the end (insertData is covered in its own test): the row-number
        // column shifts under a middle insert
        // or removal, which the tester's identity check reads as a changed item.
        model.addData(record());
        model.addDatas({record(), record(), record(), record()});
        model.addDatas({});
        model.editData(model.index(2, 1), record());
        QVERIFY(model.removeRows({model.index(4, 0), model.index(4, 1)}));
        QList<const DMMData *> handedBack = model.datas().mid(2, 2);
        QVERIFY(model.removeRows(2, 5, QModelIndex()));
        qDeleteAll(handedBack);
        QVERIFY(!model.removeRows(2, 1, QModelIndex()));
        QCOMPARE(model.rowCount(), 2);
        model.clear();
        model.clear();
        model.addData(record());
        const QList<const DMMData *> kept = model.datas();
        model.clearNoFree();
        qDeleteAll(kept);
        model.addData(record()); // freed by the destructor
        QVERIFY(!QTest::currentTestFailed());
    }
    qDeleteAll(columns);
}

QTEST_GUILESS_MAIN(TestModelTester)
#include "tst_modeltester.moc"
