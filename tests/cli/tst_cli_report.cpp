// orvanta-cli report on sessions recorded from the virtual instrument, as a user runs it.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

struct Run
{
    int code = -2;
    QByteArray out;
    QByteArray err;
};

bool near(const QJsonValue &got, double want)
{
    if (std::isnan(want))
        return got.isNull();
    return !got.isNull() && qAbs(got.toDouble() - want) <= 1e-9 * qAbs(want);
}

} // namespace

class TestCliReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_darDb;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    Run cli(const QStringList &args) const
    {
        QProcess p;
        p.start(QStringLiteral(ORVANTA_CLI_PROGRAM), args);
        Run r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // A shipped real-time scenario at 2 ms a reading, recorded into its own store.
    QString recordBuiltin(const QString &name, int records)
    {
        QFile in(QStringLiteral(ORVANTA_SCENARIO_DIR "/") + name);
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        QString text = QString::fromUtf8(in.readAll());
        text.replace(QStringLiteral("interval 1000"), QStringLiteral("interval 2"));
        QFile out(path(name));
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        out.write(text.toUtf8());
        out.close();
        const QString db = path(name + QStringLiteral(".sqlite"));
        const Run r = cli({QStringLiteral("--scenario"), out.fileName(), QStringLiteral("--database"), db,
                           QStringLiteral("record"), QStringLiteral("--samples"), QString::number(records),
                           QStringLiteral("--output"), path(name + QStringLiteral(".jsonl"))});
        return r.code == 0 ? db : QStringLiteral("record failed: ") + QString::fromUtf8(r.err);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void jsonOfRecordedSession_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVector<double>>("r");
        QTest::addColumn<QString>("overall");
        const double none = std::nan("");
        QTest::newRow("ten-minute IR") << "ir-10min.scn" << 602 << "IR"
                                       << QVector<double>{980e6, 1.40e9, 2e9, 5e9} << "pass";
        QTest::newRow("PI") << "pi-test.scn" << 602 << "PI" << QVector<double>{none, none, 2e9, 5e9}
                            << "pass";
        QTest::newRow("DAR") << "dar-test.scn" << 62 << "DAR"
                             << QVector<double>{none, 1.40e9, 2e9, none} << "incomplete";
    }

    void jsonOfRecordedSession()
    {
        QFETCH(QString, scenario);
        QFETCH(int, records);
        QFETCH(QString, mode);
        QFETCH(QVector<double>, r);
        QFETCH(QString, overall);

        const QString db = recordBuiltin(scenario, records);
        QVERIFY2(db.endsWith(QLatin1String(".sqlite")), qPrintable(db));
        const Run run = cli({QStringLiteral("--database"), db, QStringLiteral("report"), QStringLiteral("last"),
                             QStringLiteral("--json"), QStringLiteral("--temperature"), QStringLiteral("40")});
        QCOMPARE(run.code, 0);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, run.out.constData());
        const QJsonArray tests = doc.object().value(QStringLiteral("tests")).toArray();
        QCOMPARE(tests.size(), 1);
        const QJsonObject t = tests.first().toObject();
        QCOMPARE(t.value("index").toInt(), 1);
        QCOMPARE(t.value("mode").toString(), mode);
        QCOMPARE(t.value("vset_v").toInt(), 1000);
        QCOMPARE(t.value("temperature_c").toDouble(), 40.0);
        QCOMPARE(t.value("k_t").toDouble(), 1.0);
        const QJsonObject rOhm = t.value("r_ohm").toObject();
        const char *keys[] = {"15", "30", "60", "600"};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(rOhm.value(keys[i]), r[i]), keys[i]);
        QVERIFY(near(t.value("r60_40c_ohm"), r[2]));
        QCOMPARE(t.value("verdict").toObject().value("overall").toString(), overall);

        // The PDF of the same session shows the same numbers.
        const QString pdf = path(scenario + QStringLiteral(".pdf"));
        QCOMPARE(cli({QStringLiteral("--database"), db, QStringLiteral("report"), QStringLiteral("last"),
                      QStringLiteral("--output"), pdf, QStringLiteral("--temperature"), QStringLiteral("40"),
                      QStringLiteral("--asset"), QStringLiteral("Pump motor M3")}).code, 0);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY(words.contains(QStringLiteral("Pump motor M3")));
        QVERIFY(words.contains(QStringLiteral("2.00 GΩ")));
        if (!std::isnan(r[3]))
            QVERIFY(words.contains(QStringLiteral("5.00 GΩ")));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("neither PDF nor JSON") << QStringList{"report", "last"} << 2;
        QTest::newRow("no session") << QStringList{"report", "--json"} << 2;
        QTest::newRow("class Z") << QStringList{"report", "last", "--json", "--class", "Z"} << 2;
        QTest::newRow("winding") << QStringList{"report", "last", "--json", "--winding", "wound"} << 2;
        QTest::newRow("temperature") << QStringList{"report", "last", "--json", "--temperature", "warm"} << 2;
        QTest::newRow("rated kV") << QStringList{"report", "last", "--json", "--rated-kv", "-3"} << 2;
        QTest::newRow("test 0") << QStringList{"report", "last", "--json", "--test", "0"} << 2;
        QTest::newRow("test 5 of 1") << QStringList{"report", "last", "--json", "--test", "5"} << 1;
        QTest::newRow("unknown session") << QStringList{"report", "99", "--json"} << 1;
        QTest::newRow("unwritable PDF") << QStringList{"report", "last", "--output", "/nonexistent/dir/r.pdf"} << 1;
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        if (m_darDb.isEmpty())
            m_darDb = recordBuiltin(QStringLiteral("dar-test.scn"), 62);
        const QString db = m_darDb;
        QVERIFY2(db.endsWith(QLatin1String(".sqlite")), qPrintable(db));
        const Run run = cli(QStringList{QStringLiteral("--database"), db} + args);
        QCOMPARE(run.code, code);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }

    void sessionWithoutTest()
    {
        QFile f(path(QStringLiteral("cap.scn")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("interval 5\nlive CAP cap=1.5 vset=500 testing=1\nlive CAP cap=1.5 vset=500 testing=1\n");
        f.close();
        const QString db = path(QStringLiteral("cap.sqlite"));
        QCOMPARE(cli({QStringLiteral("--scenario"), f.fileName(), QStringLiteral("--database"), db,
                      QStringLiteral("record"), QStringLiteral("--samples"), QStringLiteral("2"),
                      QStringLiteral("--output"), path(QStringLiteral("cap.jsonl"))}).code, 0);
        const Run run = cli({QStringLiteral("--database"), db, QStringLiteral("report"), QStringLiteral("last"),
                             QStringLiteral("--json")});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains("no IR, Time, PI or DAR test"));
    }
};

QTEST_GUILESS_MAIN(TestCliReport)
#include "tst_cli_report.moc"
