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

// Runs the command-line program as a child process, first to record a scenario into an SQLite
// database and then to report on it, and checks the exit code, the JSON and the text drawn from
// the PDF. A Run carries the outcome of one process back to the test; cli() fills it, and
// recordBuiltin() builds on cli() to supply a database. The tests share one temporary folder. The
// trend test records two sessions into one database and depends on the order of its reports, since
// each report leaves figures behind for later ones.
struct Run
{
    // Stays at -2 when the process could not start or did not finish in time. cli() uses -1 for a
    // crash, so neither is confused with the exit codes 0, 1 and 2 that the tests expect.
    int code = -2;
    QByteArray out;
    QByteArray err;
};

// A NaN in want means the figure must be present as JSON null; a missing key is undefined, not
// null, and fails either way. Other figures are compared relatively: for 2e9 the slack is 2 ohms.
bool near(const QJsonValue &got, double want)
{
    // NaN has to be handled first, because a comparison with it is false and the last line could
    // then never accept a null.
    if (std::isnan(want))
        return got.isNull();
    return !got.isNull() && qAbs(got.toDouble() - want) <= 1e-9 * qAbs(want);
}

} // namespace

class TestCliReport : public QObject
{
    Q_OBJECT

private:
    // Holds the databases, scenario copies and PDFs of all tests and is removed with the object.
    QTemporaryDir m_dir;
    // Filled by the first row of refusals() and reused by the later ones. It may hold the error
    // text of a failed recording, which each row then reports without recording again.
    QString m_darDb;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Passes the arguments as a list without a shell, so spaces in file names and asset names need
    // no quoting.
    Run cli(const QStringList &args) const
    {
        QProcess p;
        p.start(QStringLiteral(ORVANTA_CLI_PROGRAM), args);
        Run r;
        // Also reached when the program cannot be started. The second wait lets the killed child
        // end before its QProcess is destroyed.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // The exit code means nothing after a crash, so the exit status is asked first.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // A shipped real-time scenario at 2 ms a reading, recorded into its own store.
    QString recordBuiltin(const QString &name, int records, const QString &into = QString())
    {
        // A file that cannot be opened gives an empty string and a failed recording gives its
        // error text, so callers must check that they got a database path.
        QFile in(QStringLiteral(ORVANTA_SCENARIO_DIR "/") + name);
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        QString text = QString::fromUtf8(in.readAll());
        // At 2 ms a reading, 602 readings take about 1.2 s instead of ten minutes.
        text.replace(QStringLiteral("interval 1000"), QStringLiteral("interval 2"));
        QFile out(path(name));
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        out.write(text.toUtf8());
        // Closing flushes the buffered text, which the child process must find complete.
        out.close();
        // By default the database is named after the scenario, so the DAR row of
        // jsonOfRecordedSession() and refusals() record into the same file. Passing a path lets
        // the trend test put two sessions together.
        const QString db = into.isEmpty() ? path(name + QStringLiteral(".sqlite")) : into;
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
        // Marks a figure the report must give as null; near() understands it.
        const double none = std::nan("");
        // The four resistances belong to the keys 15, 30, 60 and 600, in that order. With 602
        // records a session reaches past the 600 key, with 62 only past 60, in line with the null
        // in the DAR row.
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
        // On failure db holds the error text instead of a path, so it doubles as the message.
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
        // 40 °C is the reference temperature, so the correction factor is 1 and the corrected
        // 60-second value further down equals the measured one, r[2]. The trend test covers a
        // factor other than 1.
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
        // Reports the same session again, now as a PDF and with an asset name that must appear in
        // it.
        QCOMPARE(cli({QStringLiteral("--database"), db, QStringLiteral("report"), QStringLiteral("last"),
                      QStringLiteral("--output"), pdf, QStringLiteral("--temperature"), QStringLiteral("40"),
                      QStringLiteral("--asset"), QStringLiteral("Pump motor M3")}).code, 0);
        QProcess text;
        // The dash makes pdftotext write to standard output. If the tool is not installed, the
        // wait below fails and so does the test.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        // Line breaks and runs of spaces become single spaces, so a phrase is found even where the
        // layout splits it.
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY(words.contains(QStringLiteral("Pump motor M3")));
        // The 60-second value is 2 GΩ in every row, while the 600-second value is looked for only
        // where the row has one.
        QVERIFY(words.contains(QStringLiteral("2.00 GΩ")));
        if (!std::isnan(r[3]))
            QVERIFY(words.contains(QStringLiteral("5.00 GΩ")));
    }

    // Code 2 is for arguments that are wrong in themselves, code 1 for well-formed requests that
    // fail on the data or the file system. Test 0 is therefore a 2, as tests count from 1, but
    // test 5 is a 1, as only the session shows that it has a single test.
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
        // A refused report must leave standard output empty, so that a program reading the JSON
        // never gets part of one; the reason goes to standard error.
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }

    // Each report keeps its asset's figures with the session; a later session's report of the
    // same asset lists them, another asset's does not.
    void trendOfEarlierSessions_data()
    {
        QTest::addColumn<QString>("firstAsset");
        QTest::addColumn<QString>("secondAsset");
        QTest::addColumn<bool>("listed");
        QTest::newRow("same asset") << "Pump motor M3" << "Pump motor M3" << true;
        // Asset names must match apart from the spaces around them.
        QTest::newRow("spaces around the name") << "Pump motor M3" << " Pump motor M3 " << true;
        QTest::newRow("other asset") << "Pump motor M3" << "Fan motor F1" << false;
        QTest::newRow("first without asset") << "" << "Pump motor M3" << false;
    }

    void trendOfEarlierSessions()
    {
        QFETCH(QString, firstAsset);
        QFETCH(QString, secondAsset);
        QFETCH(bool, listed);

        // The row's tag gives each row a fresh database, so its two sessions are numbered 1 and 2.
        const QString db = path(QStringLiteral("trend-%1.sqlite").arg(QTest::currentDataTag()));
        // recordBuiltin() returns the given path on success, so a mismatch prints the error text.
        // The second call adds session 2 to the same database.
        QCOMPARE(recordBuiltin(QStringLiteral("dar-test.scn"), 62, db), db);
        QCOMPARE(recordBuiltin(QStringLiteral("dar-test.scn"), 62, db), db);
        // The first at 30 °C, the second at 40 °C: the trend's 1 GΩ is the first's own.
        const auto report = [&](const QString &session, const QString &asset, const QStringList &more) {
            return cli(QStringList{QStringLiteral("--database"), db, QStringLiteral("report"), session,
                                   QStringLiteral("--temperature"),
                                   session == QLatin1String("1") ? QStringLiteral("30") : QStringLiteral("40"),
                                   QStringLiteral("--asset"), asset} + more);
        };
        // Has to come before the report on session 2: this run stores the figures that the later
        // trend lists.
        QCOMPARE(report(QStringLiteral("1"), firstAsset, {QStringLiteral("--json")}).code, 0);

        const Run run = report(QStringLiteral("2"), secondAsset, {QStringLiteral("--json")});
        QCOMPARE(run.code, 0);
        const QJsonArray trend = QJsonDocument::fromJson(run.out).object().value(QStringLiteral("trend")).toArray();
        QCOMPARE(trend.size(), listed ? 1 : 0);
        if (listed) {
            const QJsonObject e = trend.first().toObject();
            // 2 GΩ at 30 °C is 1 GΩ at 40 °C; a DAR test has no PI.
            QVERIFY(near(e.value("r60_40c_ohm"), 1e9));
            // The key must be there with a null; if it were missing, the value would be undefined
            // and this check would fail.
            QVERIFY(e.value("pi").isNull());
            QVERIFY(QDateTime::fromString(e.value("date").toString(), Qt::ISODate).isValid());
        }

        const QString pdf = path(QStringLiteral("trend-%1.pdf").arg(QTest::currentDataTag()));
        QCOMPARE(report(QStringLiteral("2"), secondAsset, {QStringLiteral("--output"), pdf}).code, 0);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QCOMPARE(words.contains(QStringLiteral("Earlier tests of this asset")), listed);
        // Session 2 is reported at 40 °C, where its own 60-second value stays 2.00 GΩ, so 1.00 GΩ
        // marks the corrected figure of session 1.
        QCOMPARE(words.contains(QStringLiteral("1.00 GΩ")), listed);

        // The first session never lists the second, which came after it.
        const Run first = report(QStringLiteral("1"), secondAsset, {QStringLiteral("--json")});
        // By now session 2 has been reported under this same asset, so only the order of the
        // sessions keeps it out of the list.
        QCOMPARE(first.code, 0);
        QCOMPARE(QJsonDocument::fromJson(first.out).object().value(QStringLiteral("trend")).toArray().size(), 0);
    }

    // A session with capacitance readings alone can be recorded, but a report on it must fail with
    // code 1 and say which tests it looked for.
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

// QProcess can wait without a window system, so a core application is enough. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCliReport)
#include "tst_cli_report.moc"
