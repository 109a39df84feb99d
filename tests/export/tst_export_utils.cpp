/*
 * Exercises the Utils helpers for CSV export, timed waiting, child-object lookup and column
 * lettering. Most slots come in pairs: the _data slot fills a table, and its partner runs once per
 * row and fetches the columns by name. The export tests hand a TableFixture to exportToCSV, then
 * read the raw bytes back or check what is left on disk. The failure cases demand that the export
 * returns false and leaves an earlier file or device as it was. The waiting tests run delayMs on a
 * counted fake clock and in real time.
 */
#include "FileSizeLimit.h"
#include "TableFixture.h"
#include "Utils.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Wraps the cells in a single QVariant, so that a row enters the outer list as one element;
// appending a bare QVariantList would splice in its cells one by one.
QVariant row(const QVariantList &cells)
{
    return QVariant(cells);
}

QByteArray readAll(const QString &fileName)
{
    // Opened without the Text flag, so line ends arrive untranslated. The marker keeps a file that
    // cannot be opened apart from one that is empty.
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A model whose file is large enough to run into a small file-size limit.
TableFixture *bigModel(QObject *owner)
{
    // With a number of one to four digits a CSV line takes 32 to 35 bytes, so the whole export
    // comes to about 174000 bytes.
    QVariantList rows;
    for (int i = 0; i < 5000; ++i)
        rows << row({i + 1, QStringLiteral("2024-05-06 07:08:09"), QStringLiteral("1.25 GOhm")});
    auto *model = new TableFixture({"No.", "Date/Time", "RES"}, rows);
    // The owner deletes the model, also when a failed check or a skip leaves the test early.
    model->setParent(owner);
    return model;
}

// Q_OBJECT gives the class a meta-object of its own. Without it the object would report QTimer as
// its class name and turn up in the timer rows of childObjects.
class ProbeTimer : public QTimer
{
    Q_OBJECT
public:
    using QTimer::QTimer;
};

} // namespace

class TestExportUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void csvBytes_data();
    void csvBytes();
    void csvCutsLongerFile();
    void csvUnwritable_data();
    void csvUnwritable();
    void csvDiskFullKeepsOldFile();
    void csvDeviceIsWrittenNotReplaced();
    void delayMsFakeClock_data();
    void delayMsFakeClock();
    void delayMsRealClock();
    void childObjects_data();
    void childObjects();
    void columnLetters_data();
    void columnLetters();

private:
    // Used by csvCutsLongerFile and csvUnwritable under different file names. Slots that list a
    // folder make their own, because files left here would upset the listing.
    QTemporaryDir m_dir;
};

void TestExportUtils::csvBytes_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QVariantList>("rows");
    // With -1 the output is as wide as the header list; 2 with a single header gives a second
    // column that has no title.
    QTest::addColumn<int>("columns");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("three columns, two rows")
        << QStringList{"No.", "Date/Time", "RES"}
        << QVariantList{row({1, "2024-05-06 07:08:09", "1.25 GOhm"}),
                        row({2, "2024-05-06 07:08:10", ">10.0 TOhm"})}
        << -1
        << QByteArray("No.,Date/Time,RES\n1,2024-05-06 07:08:09,1.25 GOhm\n"
                      "2,2024-05-06 07:08:10,>10.0 TOhm\n");
    QTest::newRow("header only") << QStringList{"No.", "Mode"} << QVariantList{} << -1
                                 << QByteArray("No.,Mode\n");
    // Three line feeds: one for the header line and one for each row, although none of them has a
    // field.
    QTest::newRow("no columns, two rows")
        << QStringList{} << QVariantList{row({}), row({})} << 0 << QByteArray("\n\n\n");
    QTest::newRow("empty model") << QStringList{} << QVariantList{} << 0 << QByteArray("\n");
    QTest::newRow("invalid cell and header give empty fields")
        << QStringList{"A"} << QVariantList{row({QVariant(), "x"})} << 2 << QByteArray("A,\n,x\n");
    QTest::newRow("empty last field keeps its comma")
        << QStringList{"A", "B"} << QVariantList{row({"a", ""})} << -1 << QByteArray("A,B\na,\n");
    QTest::newRow("spaces and single quotes stay as they are")
        << QStringList{"A", "B"} << QVariantList{row({" x ", "it's"})} << -1
        << QByteArray("A,B\n x ,it's\n");
    QTest::newRow("comma is quoted") << QStringList{"A", "B"} << QVariantList{row({"1,5", "z"})}
                                     << -1 << QByteArray("A,B\n\"1,5\",z\n");
    // The 8 characters become 12 bytes: two enclosing quotes, and each of the two inner quotes
    // written twice.
    QTest::newRow("quote is doubled") << QStringList{"A"} << QVariantList{row({"say \"hi\""})} << -1
                                      << QByteArray("A\n\"say \"\"hi\"\"\"\n");
    QTest::newRow("line feed is quoted")
        << QStringList{"A", "B"} << QVariantList{row({"l1\nl2", "z"})} << -1
        << QByteArray("A,B\n\"l1\nl2\",z\n");
    QTest::newRow("carriage return is quoted")
        << QStringList{"A"} << QVariantList{row({"l1\rl2"})} << -1 << QByteArray("A\n\"l1\rl2\"\n");
    QTest::newRow("header with comma is quoted")
        << QStringList{"AC,DC", "V"} << QVariantList{} << -1 << QByteArray("\"AC,DC\",V\n");

    // The expected bytes are made with the locale's codec at run time, so the row follows the
    // machine's encoding instead of assuming UTF-8.
    const QString unit = QString::fromUtf8("RES (MΩ)");
    QTest::newRow("local 8-bit encoding")
        << QStringList{unit} << QVariantList{row({QString::fromUtf8("1.2 μF")})} << -1
        << QTextCodec::codecForLocale()->fromUnicode(unit + "\n" + QString::fromUtf8("1.2 μF\n"));
}

void TestExportUtils::csvBytes()
{
    QFETCH(QStringList, headers);
    QFETCH(QVariantList, rows);
    QFETCH(int, columns);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TableFixture model(headers, rows, columns);
    const QString fileName = dir.filePath(QStringLiteral("bytes.csv"));
    QVERIFY(Utils::exportToCSV(&model, fileName));
    QCOMPARE(readAll(fileName), expected);
    // Nothing else is left behind beside the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("bytes.csv")});
}

void TestExportUtils::csvCutsLongerFile()
{
    const QString fileName = m_dir.filePath(QStringLiteral("longer.csv"));
    // 4096 old bytes against an export of 8: if the file were overwritten without being cut, the
    // rest of the x's would follow the second line.
    QVERIFY(writeFile(fileName, QByteArray(4096, 'x')));
    TableFixture model({"A", "B"}, {row({1, 2})});
    QVERIFY(Utils::exportToCSV(&model, fileName));
    QCOMPARE(readAll(fileName), QByteArray("A,B\n1,2\n"));
}

void TestExportUtils::csvUnwritable_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("no/such/folder/a.csv"));
    QTest::newRow("a folder") << m_dir.path();
    QTest::newRow("empty name") << QString();
}

void TestExportUtils::csvUnwritable()
{
    QFETCH(QString, fileName);
    TableFixture model({"A"}, {row({1})});
    QVERIFY(!Utils::exportToCSV(&model, fileName));
    // The name itself is writable, so only the null model can be the cause of the refusal, and no
    // empty file may appear.
    QVERIFY(!Utils::exportToCSV(nullptr, m_dir.filePath(QStringLiteral("null.csv"))));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("null.csv"))));
    // Asks for isFile() rather than exists(), because in the "a folder" row the name does exist,
    // as a directory.
    if (!fileName.isEmpty())
        QVERIFY(!QFileInfo(fileName).isFile());
}

void TestExportUtils::csvDiskFullKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("previous.csv"));
    const QByteArray previous("No.,RES\n1,2.5 GOhm\n");
    QVERIFY(writeFile(fileName, previous));

    QObject owner;
    TableFixture *model = bigModel(&owner);
    // Starts as true, so that the false checked below can only come from the export.
    bool exported = true;
    {
        // A file-size limit makes the writes fail part-way like a full disk.
        FileSizeLimit limit(8192);
        if (!limit.active())
            QSKIP("cannot lower the file-size limit");
        exported = Utils::exportToCSV(model, fileName);
    }
    // The limit object is already destroyed here, so the checks and the test log run outside its
    // scope.
    QVERIFY(!exported);
    QCOMPARE(readAll(fileName), previous);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("previous.csv")});
}

void TestExportUtils::csvDeviceIsWrittenNotReplaced()
{
    const QString device = QStringLiteral("/dev/full");
    // A variable, not a type definition: the empty braces zero it, and the struct keyword is
    // needed because the function stat hides the type of the same name.
    struct stat before
    {
    };
    // Writes to /dev/full fail with "no space left"; systems without this character device skip
    // the test.
    if (stat("/dev/full", &before) != 0 || !S_ISCHR(before.st_mode))
        QSKIP("no /dev/full here");

    QObject owner;
    QVERIFY(!Utils::exportToCSV(bigModel(&owner), device));

    struct stat after
    {
    };
    QCOMPARE(stat("/dev/full", &after), 0);
    QVERIFY(S_ISCHR(after.st_mode));
    // Still a character device with the same device number, so the export did not put a regular
    // file in its place.
    QCOMPARE(after.st_rdev, before.st_rdev);
}

void TestExportUtils::delayMsFakeClock_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<uint>("msec");
    // Milliseconds the fake clock moves on at each reading; time passes in no other way.
    QTest::addColumn<qint64>("step");

    const qint64 day = 24 * 3600 * 1000;
    // The wait ends at 86400300, past the 86400000 milliseconds of a day, so the clock value must
    // not be treated as a time of day that wraps.
    QTest::newRow("half a second from 23:59:59.800") << day - 200 << 500u << qint64(10);
    QTest::newRow("half a second from noon") << day / 2 << 500u << qint64(10);
    QTest::newRow("from midnight, uneven steps") << qint64(0) << 500u << qint64(7);
    QTest::newRow("zero delay") << day - 1 << 0u << qint64(10);
}

void TestExportUtils::delayMsFakeClock()
{
    QFETCH(qint64, start);
    QFETCH(uint, msec);
    QFETCH(qint64, step);

    qint64 now = start;
    qint64 lastRead = -1;
    int reads = 0;
    const auto clock = [&] {
        ++reads;
        lastRead = now;
        now += step;
        return lastRead;
    };
    bool eventSeen = false;
    // A zero timer fires only when events are processed, so the flag shows that delayMs keeps the
    // event loop going.
    QTimer::singleShot(0, this, [&eventSeen] { eventSeen = true; });

    Utils::delayMs(msec, 10, clock);

    // One reading for the end, then it stops at the first reading at or past
    // the end: not earlier, not later.
    const qint64 loopReads = qMax<qint64>(1, (qint64(msec) + step - 1) / step);
    // With 500 ms and steps of 7, (500 + 6) / 7 gives 72 loop readings, the last at 504; with the
    // first one that makes 73. A zero delay still takes one loop reading, hence the qMax.
    QCOMPARE(qint64(reads), 1 + loopReads);
    QVERIFY2(lastRead >= start + qint64(msec), qPrintable(QString::number(lastRead)));
    if (msec > 0)
        QVERIFY(eventSeen);
    // After a zero delay the timer may still be pending, and its lambda refers to the local
    // eventSeen, so it has to fire before this function returns.
    QCoreApplication::processEvents();
}

void TestExportUtils::delayMsRealClock()
{
    bool eventSeen = false;
    QTimer::singleShot(0, this, [&eventSeen] { eventSeen = true; });
    QElapsedTimer timer;
    timer.start();
    // No clock is passed, so the default one runs and the test really waits.
    Utils::delayMs(30, 10);
    // Both clocks are monotonic and ours started first.
    QVERIFY(timer.elapsed() >= 30);
    QVERIFY(eventSeen);
}

void TestExportUtils::childObjects_data()
{
    QTest::addColumn<QStringList>("classNames");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("all direct children")
        << QStringList{} << false << QStringList{"a", "b", "c", "d"};
    QTest::newRow("all, depth-first")
        << QStringList{} << true << QStringList{"a", "a1", "a2", "b", "b1", "b11", "c", "d"};
    QTest::newRow("timers, direct") << QStringList{"QTimer"} << false << QStringList{"a"};
    QTest::newRow("timers, recursive")
        << QStringList{"QTimer"} << true << QStringList{"a", "a2", "b11"};
    QTest::newRow("names are case-sensitive") << QStringList{"qtimer"} << true << QStringList{};
    // The class name must match exactly: d inherits QTimer, yet the timer rows leave it out.
    QTest::newRow("subclass is its own class")
        << QStringList{"ProbeTimer"} << true << QStringList{"d"};
    // The order follows the tree, not the list of names: a, a QTimer, comes before the QBuffer a1.
    QTest::newRow("two classes keep child order")
        << QStringList{"QBuffer", "QTimer"} << true << QStringList{"a", "a1", "a2", "b11", "c"};
    QTest::newRow("listed twice, found once")
        << QStringList{"QTimer", "QTimer"} << true << QStringList{"a", "a2", "b11"};
    QTest::newRow("descendants of a non-match")
        << QStringList{"QBuffer"} << true << QStringList{"a1", "c"};
}

void TestExportUtils::childObjects()
{
    QFETCH(QStringList, classNames);
    QFETCH(bool, recursive);
    QFETCH(QStringList, expected);

    //  root: a QTimer (a1 QBuffer, a2 QTimer), b QObject (b1 QObject (b11 QTimer)),
    //        c QBuffer, d ProbeTimer
    QObject root;
    // Returns the object so that it can serve as a parent in turn. The root owns the whole tree,
    // and the order of creation is the child order the rows expect.
    const auto named = [](QObject *object, const char *name) {
        object->setObjectName(QLatin1String(name));
        return object;
    };
    QObject *a = named(new QTimer(&root), "a");
    named(new QBuffer(a), "a1");
    named(new QTimer(a), "a2");
    QObject *b = named(new QObject(&root), "b");
    QObject *b1 = named(new QObject(b), "b1");
    named(new QTimer(b1), "b11");
    named(new QBuffer(&root), "c");
    named(new ProbeTimer(&root), "d");

    QStringList found;
    for (QObject *object : Utils::getChildObject(&root, classNames, recursive))
        found << object->objectName();
    QCOMPARE(found, expected);
    QVERIFY(Utils::getChildObject(nullptr, classNames, recursive).isEmpty());
}

void TestExportUtils::columnLetters_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("letters");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << "A";
    QTest::newRow("3") << 3 << "C";
    QTest::newRow("26") << 26 << "Z";
    // Letters count from 1 with no zero digit: 27 = 1*26 + 1 gives AA, 52 = 1*26 + 26 gives AZ,
    // and 16384 = 24*676 + 6*26 + 4 gives XFD.
    QTest::newRow("27") << 27 << "AA";
    QTest::newRow("52") << 52 << "AZ";
    QTest::newRow("53") << 53 << "BA";
    QTest::newRow("702") << 702 << "ZZ";
    QTest::newRow("703") << 703 << "AAA";
    QTest::newRow("16384") << 16384 << "XFD";
}

void TestExportUtils::columnLetters()
{
    QFETCH(int, count);
    QFETCH(QString, letters);
    QCOMPARE(Utils::columnLetters(count), letters);
}

// Starts a QCoreApplication without a display. The .moc include is needed because the Q_OBJECT
// classes are defined in this source file.
QTEST_GUILESS_MAIN(TestExportUtils)
#include "tst_export_utils.moc"
