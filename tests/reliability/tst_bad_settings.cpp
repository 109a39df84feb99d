// The settings file in bad shape, met by start-up (language) and the window (sampling
// options), then written back when the window closes. Each case has one clear outcome:
// what the program runs with, and what is left of the file. Nothing the operator had in
// the file may be lost: keys the program does not own survive its save, and a file it
// cannot read or write stays as it was.
//
// Run as root, the test drops the capabilities that let root ignore file permissions,
// so read-only and unreadable files and folders behave as they do for an operator.

#include "OptionKeys.h"
#include "Startup.h"
#include "TemplateWindow.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool dropPermissionOverrides()
{
    if (geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const quint32 overrides =
        (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    data[0].effective &= ~overrides;
    return syscall(SYS_capset, &header, data) == 0;
}

// Intervals of the window's own timers: the sampling timer runs when an interval is set.
QList<int> timerIntervals(QObject *object)
{
    QList<int> intervals;
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(object);
    for (const auto &timer : timers)
        intervals << timer.interval;
    return intervals;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray usual = "[General]\nLanguage=en_US\nSampleInterval=250\n";
const char garbage[] = "\x00\xff\xfe[Gen\x00ral]\n\x01\x02=\x03\nSampleInterval\xff=9\n";

} // namespace

class TestBadSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void settingsFile_data();
    void settingsFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
};

void TestBadSettings::initTestCase()
{
    QVERIFY(dropPermissionOverrides());
    m_oldDir = QDir::currentPath();
}

void TestBadSettings::init()
{
    // A fresh folder each time, so no cached copy of an earlier file is read.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestBadSettings::cleanup()
{
    QDir::setCurrent(m_oldDir);
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(m_dir->filePath(QString::fromLatin1(OptionKeys::FileName)),
                          QFile::ReadOwner | QFile::WriteOwner);
    m_dir.reset();
}

void TestBadSettings::settingsFile_data()
{
    QTest::addColumn<QByteArray>("file");    // null: no file
    QTest::addColumn<int>("fileMode");       // permission bits, -1: as created
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<QString>("language");   // as start-up reads it
    QTest::addColumn<QList<int>>("timers");  // the window's sampling timer
    QTest::addColumn<bool>("unchanged");     // the file is left byte for byte
    QTest::addColumn<QByteArrayList>("kept"); // lines the file holds after the save

    const QList<int> none;
    const QList<int> sampling{250};
    QTest::newRow("binary garbage gives the defaults and a clean file")
        << QByteArray(garbage, sizeof garbage - 1) << -1
        << false << QString() << none << false
        << QByteArrayList{"[General]", "SampleInterval=0", "SamplePoints=-1"};
    QTest::newRow("file cut in the middle of a line keeps what came before")
        << QByteArray("[General]\nSampleInterval=250\nLanguage=en_") << -1 << false << "en_"
        << sampling << false << QByteArrayList{"SampleInterval=250"};
    QTest::newRow("keys of others survive the save")
        << QByteArray("[General]\nSampleInterval=250\nOperator=Ann\n[Export]\nFolder=/data/ir\n")
        << -1 << false << QString() << sampling << false
        << QByteArrayList{"SampleInterval=250", "Operator=Ann", "[Export]", "Folder=/data/ir"};
    // Over 1 MB nothing is parsed: the defaults apply and the file is never rewritten.
    QTest::newRow("a file over 1 MB is not read and left alone")
        << QByteArray("[Noise]\n") + QByteArray("k=vvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\n").repeated(100000)
               + usual
        << -1 << false << QString() << none << true << QByteArrayList();
    QTest::newRow("a file just under 1 MB is read to its end")
        << QByteArray("[Noise]\n") + QByteArray("k=vvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\n").repeated(31000)
               + usual
        << -1 << false << "en_US" << sampling << false << QByteArrayList{"SampleInterval=250"};
    QTest::newRow("read-only file is used and left alone")
        << usual << 0444 << false << "en_US" << sampling << true << QByteArrayList();
    QTest::newRow("unreadable file gives the defaults and is left alone")
        << usual << 0 << false << QString() << none << true << QByteArrayList();
    QTest::newRow("read-only folder without a file: defaults, nothing written")
        << QByteArray() << -1 << true << QString() << none << true << QByteArrayList();
    QTest::newRow("read-only folder: the file is used and left alone")
        << usual << -1 << true << "en_US" << sampling << true << QByteArrayList();
}

void TestBadSettings::settingsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, fileMode);
    QFETCH(bool, readOnlyFolder);
    QFETCH(QString, language);
    QFETCH(QList<int>, timers);
    QFETCH(bool, unchanged);
    QFETCH(QByteArrayList, kept);

    const QString path = QString::fromLatin1(OptionKeys::FileName);
    if (!file.isNull()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    if (fileMode >= 0)
        QVERIFY(QFile::setPermissions(path, QFile::Permissions(
            ((fileMode & 0400) ? QFile::ReadOwner : QFile::Permissions()) |
            ((fileMode & 0200) ? QFile::WriteOwner : QFile::Permissions()))));
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    {
        QFile probe(QStringLiteral("probe"));
        if (readOnlyFolder && probe.open(QIODevice::WriteOnly))
            QSKIP("this user writes into read-only folders");
    }

    if (file.size() > OptionKeys::MaxFileBytes) {
        QTest::ignoreMessage(QtWarningMsg,
                             "options.ini is larger than 1048576 bytes: not read; the default "
                             "settings apply and the file is left as it is");
    }
    QCOMPARE(getLanguage(), language);
    QTranslator own;
    QTranslator framework;
    applyLanguage(getLanguage(), &own, &framework); // no catalogue here: stays English
    {
        TemplateWindow window;
        QCOMPARE(timerIntervals(&window), timers);
        window.close();
    }

    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray after = readAll(path);
    if (unchanged)
        QCOMPARE(after, file);
    for (const QByteArray &line : kept)
        QVERIFY2(after.split('\n').contains(line), line.constData());
}

QTEST_MAIN(TestBadSettings)
#include "tst_bad_settings.moc"
