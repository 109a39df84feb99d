// Scenario files with errors, given to the program built against the virtual instrument
// and to orvanta-sim-check. Each must stop the program before any window, with exit code 2
// and one message that names the file, the line and what is wrong. Then sim-check's own
// options and a scenario that cannot play to its end: a usage or scenario error, never a
// success.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestBadScenario : public QObject
{
    Q_OBJECT
private slots:
    void scenarioFile_data();
    void scenarioFile();
    void simCheck_data();
    void simCheck();
};

namespace {

// A valid scenario padded with comment lines to at least `bytes`.
QByteArray paddedScenario(qint64 bytes)
{
    QByteArray text("live VOLT volt=5\n");
    const QByteArray line("# padding padding padding padding padding padding padding padding\n");
    text.reserve(int(bytes + line.size()));
    while (text.size() < bytes)
        text += line;
    return text;
}

QString run(const QString &program, const QStringList &arguments, const QString &folder, int *exitCode)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // A file that was not refused starts the window and never ends by itself.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        *exitCode = -1;
        return QStringLiteral("did not end by itself");
    }
    *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardError());
}

} // namespace

void TestBadScenario::scenarioFile_data()
{
    QTest::addColumn<QString>("name");     // the file given to --scenario
    QTest::addColumn<QByteArray>("text");  // null: the file is not created
    QTest::addColumn<QByteArray>("part");  // part.scn next to it; null: not created
    QTest::addColumn<QString>("message");  // expected on standard error
    const QByteArray none;

    QTest::newRow("unknown step, third line")
        << "a.scn" << QByteArray("interval 10\nlive IR res=1G\nwobble 3\n") << none << "a.scn:3: unknown step";
    QTest::newRow("field of another layout")
        << "b.scn" << QByteArray("stored CAP testing=1\n") << none << "b.scn:1: \"testing\" is not a field";
    QTest::newRow("repeat without end")
        << "c.scn" << QByteArray("live IR\nrepeat 3\nlive RES\n") << none << "c.scn:2: repeat without end";
    QTest::newRow("include of a missing file")
        << "d.scn" << QByteArray("include gone.scn\n") << none << "d.scn:1: cannot read";
    QTest::newRow("error inside an included file")
        << "e.scn" << QByteArray("include inner.scn\n") << none << "inner.scn:2: raw needs bytes in hex";
    QTest::newRow("repeats nested too deep")
        << "l.scn" << QByteArray("repeat 1\n").repeated(101) + QByteArray("end\n").repeated(101) << none
        << "l.scn:101: repeats nest deeper than 100";
    QTest::newRow("no such file") << "missing.scn" << QByteArray() << none << "missing.scn";

    // Not a scenario at all: refused before it is read whole.
    QTest::newRow("a folder") << "." << QByteArray() << none << "is a folder";
    QTest::newRow("a device") << "/dev/zero" << QByteArray() << none << "/dev/zero: is not a regular file";
    QTest::newRow("binary bytes")
        << "f.scn" << QByteArray("\x01\xff\xfe\x00live", 8) << none << "f.scn: binary content";
    QTest::newRow("a zero byte in a comment")
        << "g.scn" << QByteArray("live VOLT volt=5 # \0\n", 21) << none << "g.scn: binary content";
    QTest::newRow("not UTF-8 in a comment")
        << "h.scn" << QByteArray("live VOLT volt=5 # Widerstand \xe4\n") << none << "h.scn: not UTF-8";
    QTest::newRow("over 16 MiB of valid text")
        << "i.scn" << paddedScenario(16 * 1024 * 1024 + 1) << none << "i.scn: larger than 16 MiB";
    QTest::newRow("include of a device")
        << "j.scn" << QByteArray("include /dev/zero\n") << none << "j.scn:1: cannot read /dev/zero: is not a regular file";
    QTest::newRow("includes over 16 MiB together")
        << "k.scn" << QByteArray("include part.scn\ninclude part.scn\n") << paddedScenario(9 * 1024 * 1024)
        << "part.scn: larger than 16 MiB";
}

void TestBadScenario::scenarioFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, part);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto write = [&](const QString &fileName, const QByteArray &bytes) {
        QFile file(dir.filePath(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    };
    if (!text.isNull()) {
        write(name, text);
        write(QStringLiteral("inner.scn"), "live VOLT volt=5\nraw 0G\n");
    }
    if (!part.isNull())
        write(QStringLiteral("part.scn"), part);
    const QString path = QDir::isAbsolutePath(name) ? name : dir.filePath(name);

    // Both programs load scenario files the same way.
    const QList<QPair<QString, QStringList>> programs = {
        {QStringLiteral(ORVANTA_VIRTUAL_PROGRAM), {QStringLiteral("--scenario"), path}},
        {QStringLiteral(ORVANTA_SIM_CHECK_PROGRAM), {QStringLiteral("--check"), path}},
    };
    for (const auto &program : programs) {
        int exitCode = 0;
        const QString errors = run(program.first, program.second, dir.path(), &exitCode);
        QVERIFY2(exitCode == 2, qPrintable(QStringLiteral("%1: exit code %2, %3").arg(program.first).arg(exitCode).arg(errors)));
        QVERIFY2(errors.contains(message), qPrintable(program.first + QStringLiteral(": ") + errors));
    }
}

void TestBadScenario::simCheck_data()
{
    QTest::addColumn<QStringList>("arguments"); // the scenario file goes last when there is one
    QTest::addColumn<QByteArray>("text");       // null: no scenario file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");       // expected on standard error, or the summary on success
    const QByteArray none;
    const QByteArray twoReadings("live VOLT volt=3\nlive VOLT volt=5\n");

    QTest::newRow("seconds not a number") << QStringList{"--seconds", "abc"} << twoReadings << 2 << "--seconds";
    QTest::newRow("negative seconds") << QStringList{"--seconds", "-1"} << twoReadings << 2 << "--seconds";
    QTest::newRow("instruments not a number") << QStringList{"--instruments", "many"} << none << 2 << "--instruments";
    QTest::newRow("device beyond the instruments")
        << QStringList{"--instruments", "2", "--device", "3"} << none << 2 << "--device";
    QTest::newRow("unknown option") << QStringList{"--colour"} << none << 2 << "Unknown option";
    QTest::newRow("two scenario files") << QStringList{"a.scn"} << twoReadings << 2 << "one scenario file";

    // Settings only, two million times over: the player gives up, and must say so rather
    // than pass it off as the end with the last reading never sent.
    QTest::newRow("loop bound reached")
        << QStringList() << QByteArray("live VOLT volt=3\nrepeat 2000000\ninterval 5\nend\nlive VOLT volt=5\n") << 2
        << "1000000 steps in a row sent nothing";

    QTest::newRow("plays to the end") << QStringList() << twoReadings << 0 << "2 live and 0 stored records";
    QTest::newRow("stops at the time limit")
        << QStringList{"--seconds", "0.3"} << QByteArray("repeat forever\nlive VOLT volt=3\npause 100\nend\n") << 0
        << "live and 0 stored records";
}

void TestBadScenario::simCheck()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, text);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!text.isNull()) {
        QFile file(dir.filePath(QStringLiteral("s.scn")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        arguments << file.fileName();
    }
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(ORVANTA_SIM_CHECK_PROGRAM), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    QVERIFY2(process.exitCode() == exitCode, qPrintable(output));
    QVERIFY2(output.contains(message), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestBadScenario)
#include "tst_bad_scenario.moc"
