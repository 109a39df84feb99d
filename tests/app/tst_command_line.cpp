// Both executables' command lines, run as a user would. Help, version and the scenario
// listing must answer without a display: the display variables are removed for them.

#include <QProcess>
#include <QtTest>

// Each row of run_data() is one command line; run() starts it as a child process and checks its
// exit code and one of its output streams.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
};

void TestCommandLine::run_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");   // false: no DISPLAY, no QT_QPA_PLATFORM
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // expected in standard output, or in standard error when the exit code is not 0

    const QString real = QStringLiteral(ORVANTA_PROGRAM);
    const QString virt = QStringLiteral(ORVANTA_VIRTUAL_PROGRAM);
    QTest::newRow("help") << real << QStringList{"--help"} << false << 0 << "--version";
    QTest::newRow("short help") << real << QStringList{"-h"} << false << 0 << "Usage:";
    QTest::newRow("version") << real << QStringList{"--version"} << false << 0 << "orvanta 1.00";
    QTest::newRow("help beside a window-system option")
        << real << QStringList{"-platform", "offscreen", "--help"} << false << 0 << "--help";
    QTest::newRow("unknown option") << real << QStringList{"--frobnicate"} << true << 2 << "Unknown option 'frobnicate'";
    QTest::newRow("stray argument") << real << QStringList{"stray"} << true << 2 << "Unexpected argument: stray";
    QTest::newRow("virtual help names its options")
        << virt << QStringList{"--help"} << false << 0 << "--list-scenarios";
    QTest::newRow("virtual version") << virt << QStringList{"--version"} << false << 0 << "orvanta-virtual 1.00";
    // The newline in the expected text requires the name to end its line.
    QTest::newRow("scenario listing") << virt << QStringList{"--list-scenarios"} << false << 0 << "demo.scn\n";
    // 40 does parse as a number, yet the row expects a refusal with exit code 2.
    QTest::newRow("bad instrument count")
        << virt << QStringList{"--instruments", "40"} << true << 2 << "--instruments takes a number";
}

void TestCommandLine::run()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed for every row, so a child never opens a window on the user's screen; rows that need
    // a display get Qt's offscreen platform instead.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QDir::tempPath());
    process.start(program, arguments);
    // Fails when the program could not be started as well as when it is still running after 60
    // seconds.
    QVERIFY(process.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Both streams go into the message, because a wrong exit code alone would not tell why the
    // program stopped.
    QVERIFY2(process.exitCode() == exitCode, qPrintable(out + err));
    QVERIFY2((exitCode == 0 ? out : err).contains(output), qPrintable(out + err));
}

// Creates only a QCoreApplication, so the test itself runs without a display too.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
