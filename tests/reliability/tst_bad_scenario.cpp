// Scenario files with errors, given to the program built against the virtual instrument.
// Each must stop the program before any window, with exit code 2 and one message that
// names the file, the line and what is wrong.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestBadScenario : public QObject
{
    Q_OBJECT
private slots:
    void scenarioFile_data();
    void scenarioFile();
};

void TestBadScenario::scenarioFile_data()
{
    QTest::addColumn<QString>("name");     // the file given to --scenario
    QTest::addColumn<QByteArray>("text");  // null: the file is not created
    QTest::addColumn<QString>("message");  // expected on standard error; empty: starts

    QTest::newRow("unknown step, third line")
        << "a.scn" << QByteArray("interval 10\nlive IR res=1G\nwobble 3\n") << "a.scn:3: unknown step";
    QTest::newRow("field of another layout")
        << "b.scn" << QByteArray("stored CAP testing=1\n") << "b.scn:1: \"testing\" is not a field";
    QTest::newRow("repeat without end")
        << "c.scn" << QByteArray("live IR\nrepeat 3\nlive RES\n") << "c.scn:2: repeat without end";
    QTest::newRow("include of a missing file")
        << "d.scn" << QByteArray("include gone.scn\n") << "d.scn:1: cannot read";
    QTest::newRow("error inside an included file")
        << "e.scn" << QByteArray("include inner.scn\n") << "inner.scn:2: raw needs bytes in hex";
    QTest::newRow("binary bytes")
        << "f.scn" << QByteArray("\x01\xff\xfe\x00live", 8) << "f.scn:1: unknown step";
    QTest::newRow("no such file") << "missing.scn" << QByteArray() << "missing.scn";
    QTest::newRow("a folder") << "." << QByteArray() << "no built-in scenario or file named";
}

void TestBadScenario::scenarioFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!text.isNull()) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        QFile inner(dir.filePath(QStringLiteral("inner.scn")));
        QVERIFY(inner.open(QIODevice::WriteOnly));
        inner.write("live VOLT volt=5\nraw 0G\n");
    }

    QProcess program;
    program.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ORVANTA_VIRTUAL_PROGRAM),
                  {QStringLiteral("--scenario"), dir.filePath(name)});
    QVERIFY(program.waitForFinished(60000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    QVERIFY2(errors.contains(message), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestBadScenario)
#include "tst_bad_scenario.moc"
