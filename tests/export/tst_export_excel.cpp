/*
 * Exports small table models to .xlsx files and reads them back through their XML parts to check
 * cell kinds, texts, formats and column widths. A test builds a TableFixture, passes it to
 * Utils::exportToExcel() and loads the result into a fresh WorkbookReader, which calls the
 * external unzip program. Comparing the full set of cell references catches cells that are missing
 * as well as cells too many. The failure tests check instead that false is returned and that
 * nothing new stays on disk.
 */
#include "FileSizeLimit.h"
#include "TableFixture.h"
#include "Utils.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

namespace {

// Wraps the cells into a single QVariant. Streaming a QVariantList directly into another one would
// append its cells one by one instead of adding a row.
QVariant row(const QVariantList &cells)
{
    return QVariant(cells);
}

// What the reader knows of one cell once shared strings and style numbers have been resolved.
struct SheetCell
{
    QString kind;   // "s" shared text, "n" number, "b" boolean, "" formatted blank
    QString text;   // the text, or the number as written
    QString format; // number format code, "General" when none
};

// One sheet of an .xlsx file as its XML parts say, keyed by cell reference.
class WorkbookReader
{
public:
    // Meant for one call per object: strings and styles are appended, so a second file would find
    // its indexes shifted. Returns false when unzip or the first sheet is missing; a workbook
    // without shared strings still loads.
    bool load(const QString &fileName)
    {
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        if (unzip.isEmpty())
            return false;
        // Option -p writes one member of the archive to standard output. A failure gives an empty
        // array.
        const auto part = [&](const char *name) {
            QProcess process;
            process.start(unzip, {QStringLiteral("-p"), fileName, QLatin1String(name)});
            process.waitForFinished(30000);
            return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
        };
        const QByteArray sheet = part("xl/worksheets/sheet1.xml");
        if (sheet.isEmpty())
            return false;
        // Strings and styles come before the sheet, because its cells refer to both by index.
        readStrings(part("xl/sharedStrings.xml"));
        readStyles(part("xl/styles.xml"));
        readSheet(sheet);
        return true;
    }

    // Holds just the cells present in the sheet, including formatted ones without a value.
    QHash<QString, SheetCell> cells;
    QHash<int, double> widths; // column (from 1) to width

private:
    // Collects the shared strings in file order, so that an item's position in the list is the
    // index the cells use.
    void readStrings(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        QString current;
        bool inItem = false;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (reader.isStartElement() && reader.name() == QLatin1String("t") && inItem) {
                // One item may be split into several runs of formatted text, each with its own t
                // element, so the pieces are joined.
                current += reader.readElementText();
            } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
                // Empty items are added as well, otherwise all later indexes would be off by one.
                m_strings << current;
                inItem = false;
            }
        }
    }

    // Builds the list of format codes by cell style: a cell names a style, the style names a
    // number format id, and the id leads to the code.
    void readStyles(const QByteArray &xml)
    {
        // These two ids are built into the format and are not spelled out in the file, so they are
        // seeded here. Custom formats are added as they are read, and they come before the cell
        // styles that use them.
        QHash<int, QString> codes{{0, QStringLiteral("General")}, {49, QStringLiteral("@")}};
        QXmlStreamReader reader(xml);
        // The xf element also occurs in cellStyleXfs, but cells index only those in cellXfs.
        // Counting both would shift every style.
        bool inCellXfs = false;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("numFmt")) {
                codes.insert(reader.attributes().value("numFmtId").toInt(),
                             reader.attributes().value("formatCode").toString());
            } else if (reader.isStartElement() && reader.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            } else if (inCellXfs && reader.isStartElement() &&
                       reader.name() == QLatin1String("xf")) {
                const int id = reader.attributes().value("numFmtId").toInt();
                // An id without a known code becomes a readable text such as "builtin 14", which
                // shows in a failed comparison.
                m_styles << codes.value(id, QStringLiteral("builtin %1").arg(id));
            }
        }
    }

    void readSheet(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        QString ref;
        SheetCell cell;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("col")) {
                const auto a = reader.attributes();
                // One col element can cover several columns: min 2 and max 3 set the width of both
                // B and C.
                for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                    widths.insert(c, a.value("width").toDouble());
            } else if (reader.isStartElement() && reader.name() == QLatin1String("c")) {
                const auto a = reader.attributes();
                ref = a.value("r").toString();
                cell = SheetCell();
                // Left empty when the attribute is absent. Such a cell becomes "n" only once a
                // value is found, which tells a number from a formatted blank.
                cell.kind = a.hasAttribute("t") ? a.value("t").toString() : QString();
                // A cell without a style attribute uses style 0.
                const int style = a.hasAttribute("s") ? a.value("s").toInt() : 0;
                cell.format = m_styles.value(style, QStringLiteral("General"));
            } else if (reader.isStartElement() && reader.name() == QLatin1String("v")) {
                const QString v = reader.readElementText();
                // For a shared text the value is an index into the string list, otherwise it is
                // the content itself.
                if (cell.kind == QLatin1String("s"))
                    cell.text = m_strings.value(v.toInt());
                else
                    cell.text = v;
                if (cell.kind.isEmpty())
                    cell.kind = QStringLiteral("n");
            } else if (reader.isEndElement() && reader.name() == QLatin1String("c")) {
                // Stored at the end tag and not at the value, so that cells without a value are
                // kept too.
                cells.insert(ref, cell);
            }
        }
    }

    QStringList m_strings;
    QStringList m_styles;
};

// Gives the spreadsheet's date number: whole days since 1899-12-30 plus the time as a fraction of
// a day. 2024-05-06 07:08:09 is day 45418 plus 25689 s of 86400 s, about 45418.2973.
double serial(const QDateTime &dateTime)
{
    const double days = QDate(1899, 12, 30).daysTo(dateTime.date());
    return days + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

// Lists the references of a full block from A1, for comparison with sortedKeys().
QStringList refs(int columns, int rows)
{
    QStringList list;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c)
            list << Utils::columnLetters(c) + QString::number(r);
    }
    // This is text order, where A10 comes before A2. That does no harm as long as sortedKeys()
    // sorts the same way.
    list.sort();
    return list;
}

// A QHash has no defined order, so the keys are sorted before they are compared.
QStringList sortedKeys(const QHash<QString, SheetCell> &cells)
{
    QStringList keys = cells.keys();
    keys.sort();
    return keys;
}

} // namespace

class TestExportExcel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void threeColumnsTenRows();
    void headerOnly();
    void moreThanTwentySixColumns();
    void textsSurviveTheFile();
    void saveFailures_data();
    void saveFailures();
    void overwritesExistingFile();
    void diskFullKeepsOldFile();
    void typedCells_data();
    void typedCells();
    void narrowTable();

private:
    // Shared by the tests, which use different file names in it; typedCells() writes its file anew
    // for each row.
    QTemporaryDir m_dir;
};

void TestExportExcel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // When this fails, Qt Test runs none of the other tests, so the cause is reported once.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(),
             "unzip reads the workbooks back");
}

void TestExportExcel::threeColumnsTenRows()
{
    const QDateTime first(QDate(2024, 5, 6), QTime(7, 8, 9));
    QVariantList rows;
    for (int r = 0; r < 10; ++r) {
        // Column A gets a real integer, B a date-time as text and C digits padded to four places,
        // "0012" up to "0021".
        rows << row({r + 1, first.addSecs(r).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     // would turn into the number 12 without the text format
                     QStringLiteral("%1").arg(r + 12, 4, 10, QLatin1Char('0'))});
    }
    TableFixture model({"No.", "Date/Time", "RES"}, rows);
    const QString fileName = m_dir.filePath(QStringLiteral("ten.xlsx"));
    QVERIFY(Utils::exportToExcel(&model, fileName));

    WorkbookReader book;
    QVERIFY(book.load(fileName));
    // Header in row 1, data in A2:C11, formats on B2:B11 and C2:C11: nothing beyond.
    QCOMPARE(sortedKeys(book.cells), refs(3, 11));

    const QStringList header{"No.", "Date/Time", "RES"};
    for (int c = 0; c < 3; ++c) {
        const SheetCell cell = book.cells.value(Utils::columnLetters(c + 1) + "1");
        QCOMPARE(cell.kind, QStringLiteral("s"));
        QCOMPARE(cell.text, header.at(c));
        QCOMPARE(cell.format, QStringLiteral("General"));
    }
    for (int r = 0; r < 10; ++r) {
        // Data starts in sheet row 2, below the header.
        const QString n = QString::number(r + 2);
        const SheetCell number = book.cells.value("A" + n);
        QCOMPARE(number.kind, QStringLiteral("n"));
        QCOMPARE(number.text.toDouble(), double(r + 1));
        QCOMPARE(number.format, QStringLiteral("General"));

        const SheetCell stamp = book.cells.value("B" + n);
        QCOMPARE(stamp.kind, QStringLiteral("n"));
        // The tolerance is about 0.09 s, while a time wrong by one second differs by about 1.2e-5
        // days and fails.
        QVERIFY(qAbs(stamp.text.toDouble() - serial(first.addSecs(r))) < 1e-6);
        QCOMPARE(stamp.format, QStringLiteral("yyyy-MM-dd hh:mm:ss"));

        const SheetCell text = book.cells.value("C" + n);
        QCOMPARE(text.kind, QStringLiteral("s"));
        QCOMPARE(text.text, QStringLiteral("%1").arg(r + 12, 4, 10, QLatin1Char('0')));
        QCOMPARE(text.format, QStringLiteral("@"));
    }
    // The date column is fitted to its 19 characters, the narrow ones less.
    QVERIFY(book.widths.value(2) >= 19);
    // Rules out one fixed width for all columns.
    QVERIFY(book.widths.value(1) < book.widths.value(2));
}

// A table without rows still gives a valid workbook. B1 stays General, as the date format applies
// to data rows only.
void TestExportExcel::headerOnly()
{
    TableFixture model({"No.", "Date/Time", "RES"}, {});
    const QString fileName = m_dir.filePath(QStringLiteral("header.xlsx"));
    QVERIFY(Utils::exportToExcel(&model, fileName));
    WorkbookReader book;
    QVERIFY(book.load(fileName));
    QCOMPARE(sortedKeys(book.cells), refs(3, 1));
    QCOMPARE(book.cells.value("B1").text, QStringLiteral("Date/Time"));
    QCOMPARE(book.cells.value("B1").format, QStringLiteral("General"));
}

// Columns after Z need two letters: the 27th is AA and the 28th AB, which holds header H27 and
// value v27. The text format must reach that last column as well.
void TestExportExcel::moreThanTwentySixColumns()
{
    QStringList header;
    QVariantList cells;
    for (int c = 0; c < 28; ++c) {
        header << QStringLiteral("H%1").arg(c);
        cells << QStringLiteral("v%1").arg(c);
    }
    TableFixture model(header, {row(cells), row(cells)});
    const QString fileName = m_dir.filePath(QStringLiteral("wide.xlsx"));
    QVERIFY(Utils::exportToExcel(&model, fileName));
    WorkbookReader book;
    QVERIFY(book.load(fileName));
    QCOMPARE(sortedKeys(book.cells), refs(28, 3));
    QCOMPARE(book.cells.value("AB1").text, QStringLiteral("H27"));
    QCOMPARE(book.cells.value("AB3").text, QStringLiteral("v27"));
    QCOMPARE(book.cells.value("AB3").format, QStringLiteral("@"));
}

void TestExportExcel::textsSurviveTheFile()
{
    // Angle brackets, ampersand and quotes have to be escaped in the XML, and characters outside
    // Latin-1 must come back unchanged.
    const QString unit = QString::fromUtf8("RES (MΩ) <&> \"q\"");
    const QString cjk = QString::fromUtf8("用户手册");
    TableFixture model({unit, "Date/Time", "C"},
                       {row({cjk, "not a date", QString::fromUtf8("1.2 μF")})});
    const QString fileName = m_dir.filePath(QStringLiteral("texts.xlsx"));
    QVERIFY(Utils::exportToExcel(&model, fileName));
    WorkbookReader book;
    QVERIFY(book.load(fileName));
    QCOMPARE(book.cells.value("A1").text, unit);
    QCOMPARE(book.cells.value("A2").text, cjk);
    // Text in the date column that does not parse as a date stays text and is not dropped.
    QCOMPARE(book.cells.value("B2").kind, QStringLiteral("s"));
    QCOMPARE(book.cells.value("B2").text, QStringLiteral("not a date"));
    QCOMPARE(book.cells.value("C2").text, QString::fromUtf8("1.2 μF"));
}

void TestExportExcel::saveFailures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("withModel");
    QTest::newRow("empty name") << QString() << true;
    QTest::newRow("no model") << m_dir.filePath(QStringLiteral("none.xlsx")) << false;
    QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("no/such/b.xlsx")) << true;
    // The target exists but is a folder, so it cannot be written as a file.
    QTest::newRow("a folder") << m_dir.path() << true;
}

void TestExportExcel::saveFailures()
{
    QFETCH(QString, fileName);
    QFETCH(bool, withModel);
    TableFixture model({"A"}, {row({1})});
    QVERIFY(!Utils::exportToExcel(withModel ? &model : nullptr, fileName));
    // Asks for a regular file and not for mere existence, because one row names a folder that does
    // exist.
    if (!fileName.isEmpty())
        QVERIFY(!QFileInfo(fileName).isFile());
}

// The old content is not a zip archive, so a successful load with exactly the expected cells shows
// that the export replaced it.
void TestExportExcel::overwritesExistingFile()
{
    const QString fileName = m_dir.filePath(QStringLiteral("again.xlsx"));
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    TableFixture model({"A", "B", "C"}, {row({1, "2024-01-02 03:04:05", "x"})});
    QVERIFY(Utils::exportToExcel(&model, fileName));
    WorkbookReader book;
    QVERIFY(book.load(fileName));
    QCOMPARE(sortedKeys(book.cells), refs(3, 2));
}

void TestExportExcel::diskFullKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("previous.xlsx"));
    const QByteArray previous(100, 'p');
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(previous), qint64(previous.size()));
    }
    QVariantList rows;
    // Enough rows to push the workbook past the 4096 bytes allowed below, even when compressed.
    for (int r = 0; r < 2000; ++r)
        rows << row({r + 1, QStringLiteral("2024-05-06 07:08:09"), QStringLiteral("1.25 GOhm")});
    TableFixture model({"No.", "Date/Time", "RES"}, rows);

    // The limit ends with the inner block, so the checks afterwards run under normal conditions.
    bool exported = true;
    {
        FileSizeLimit limit(4096);
        if (!limit.active())
            QSKIP("cannot lower the file-size limit");
        exported = Utils::exportToExcel(&model, fileName);
    }
    QVERIFY(!exported);
    QFile old(fileName);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), previous);
    // The old file must be the only one, so no temporary file of the failed export may remain, not
    // even a hidden one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("previous.xlsx")});
}

void TestExportExcel::typedCells_data()
{
    // Column A is General, B holds date-times and C text.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("kind"); // "" when no cell is written
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");

    const QString general = QStringLiteral("General");
    const QString date = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    QTest::newRow("number text") << "A" << QVariant("12.5") << "n" << "12.5" << general;
    QTest::newRow("number text, text column") << "C" << QVariant("12.5") << "s" << "12.5" << "@";
    // The General column turns the text into the number 7 and loses the zeros;
    // threeColumnsTenRows() shows that column C keeps them.
    QTest::newRow("leading zeros") << "A" << QVariant("007") << "n" << "7" << general;
    QTest::newRow("reading with unit")
        << "A" << QVariant("1.25 GOhm") << "s" << "1.25 GOhm" << general;
    // Qt parses "inf" as a number, but a sheet has no number for infinity, so both the text and
    // the real infinite value must be written as text.
    QTest::newRow("infinity stays text") << "A" << QVariant("inf") << "s" << "inf" << general;
    QTest::newRow("infinite number as text")
        << "A" << QVariant(qInf()) << "s" << "inf" << general;
    QTest::newRow("date-time text")
        << "B" << QVariant("2024-05-06 07:08:09") << "n"
        << QString::number(serial(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))), 'g', 15) << date;
    // Outside the date column a date-time is still recognised, here even without seconds, but it
    // gets a format code with a lower-case mm for the month.
    QTest::newRow("date-time text, General column")
        << "A" << QVariant("2024-05-06 07:08") << "n"
        << QString::number(serial(QDateTime(QDate(2024, 5, 6), QTime(7, 8))), 'g', 15)
        << "yyyy-mm-dd hh:mm:ss";
    QTest::newRow("date-time text, text column")
        << "C" << QVariant("2024-05-06 07:08:09") << "s" << "2024-05-06 07:08:09" << "@";
    // The type of the value wins over the column: a real integer stays a number and only its
    // format is text, unlike the text "12.5" above.
    QTest::newRow("integer, text column") << "C" << QVariant(3) << "n" << "3" << "@";
    QTest::newRow("boolean") << "A" << QVariant(true) << "b" << "1" << general;
    // Empty text writes no cell in the General column, while the date column in the next row keeps
    // a formatted blank.
    QTest::newRow("empty text") << "A" << QVariant("") << "" << "" << "";
    QTest::newRow("empty text, date column") << "B" << QVariant("") << "" << "" << date;
}

void TestExportExcel::typedCells()
{
    QFETCH(QString, column);
    QFETCH(QVariant, input);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, format);

    // The other two columns hold ordinary values, so just the cell under test varies.
    QVariantList cells{QStringLiteral("x"), QStringLiteral("2024-01-02 03:04:05"),
                       QStringLiteral("y")};
    // Turns the letter into a list index: A gives 0, B 1 and C 2.
    cells[column.at(0).unicode() - 'A'] = input;
    TableFixture model({"A", "B", "C"}, {row(cells)});
    const QString fileName = m_dir.filePath(QStringLiteral("typed.xlsx"));
    QVERIFY(Utils::exportToExcel(&model, fileName));
    WorkbookReader book;
    QVERIFY(book.load(fileName));

    const QString ref = column + QStringLiteral("2");
    // The empty format, not the empty kind, marks a cell that must be absent; a formatted blank
    // has an empty kind too.
    if (format.isEmpty()) {
        QVERIFY(!book.cells.contains(ref));
        return;
    }
    // A formatted cell without a value stays, as a blank that keeps its format.
    QVERIFY(book.cells.contains(ref));
    const SheetCell cell = book.cells.value(ref);
    QCOMPARE(cell.kind, kind);
    // Numbers are compared by value, since the digits written may differ in the last places.
    if (kind == QLatin1String("n"))
        QVERIFY2(qAbs(cell.text.toDouble() - text.toDouble()) < 1e-6, qPrintable(cell.text));
    else
        QCOMPARE(cell.text, text);
    QCOMPARE(cell.format, format);
}

void TestExportExcel::narrowTable()
{
    // The text columns run from C back to the last column, so a two-column
    // table's B is text and C a formatted blank.
    TableFixture model({"No.", "Date/Time"}, {row({1, "2024-05-06 07:08:09"})});
    const QString fileName = m_dir.filePath(QStringLiteral("narrow.xlsx"));
    QVERIFY(Utils::exportToExcel(&model, fileName));
    WorkbookReader book;
    QVERIFY(book.load(fileName));
    // C1 is not in the list, as the table has no third header; the blank appears in the data row
    // only.
    QCOMPARE(sortedKeys(book.cells), (QStringList{"A1", "A2", "B1", "B2", "C2"}));
    QCOMPARE(book.cells.value("B2").kind, QStringLiteral("s"));
    QCOMPARE(book.cells.value("B2").format, QStringLiteral("@"));
    QCOMPARE(book.cells.value("C2").kind, QString());
    QCOMPARE(book.cells.value("C2").format, QStringLiteral("@"));
}

// The export and its checks need no window system, so this runs on a core application.
QTEST_GUILESS_MAIN(TestExportExcel)
#include "tst_export_excel.moc"
