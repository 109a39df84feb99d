#include "AxObject.h"
#include "SpreadsheetDispatch.h"
#include "TableFixture.h"
#include "Utils.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

namespace {

QVariant row(const QVariantList &cells)
{
    return QVariant(cells);
}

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
    bool load(const QString &fileName)
    {
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        if (unzip.isEmpty())
            return false;
        const auto part = [&](const char *name) {
            QProcess process;
            process.start(unzip, {QStringLiteral("-p"), fileName, QLatin1String(name)});
            process.waitForFinished(30000);
            return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
        };
        const QByteArray sheet = part("xl/worksheets/sheet1.xml");
        if (sheet.isEmpty())
            return false;
        readStrings(part("xl/sharedStrings.xml"));
        readStyles(part("xl/styles.xml"));
        readSheet(sheet);
        return true;
    }

    QHash<QString, SheetCell> cells;
    QHash<int, double> widths; // column (from 1) to width

private:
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
                current += reader.readElementText();
            } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
                m_strings << current;
                inItem = false;
            }
        }
    }

    void readStyles(const QByteArray &xml)
    {
        QHash<int, QString> codes{{0, QStringLiteral("General")}, {49, QStringLiteral("@")}};
        QXmlStreamReader reader(xml);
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
                for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                    widths.insert(c, a.value("width").toDouble());
            } else if (reader.isStartElement() && reader.name() == QLatin1String("c")) {
                const auto a = reader.attributes();
                ref = a.value("r").toString();
                cell = SheetCell();
                cell.kind = a.hasAttribute("t") ? a.value("t").toString() : QString();
                const int style = a.hasAttribute("s") ? a.value("s").toInt() : 0;
                cell.format = m_styles.value(style, QStringLiteral("General"));
            } else if (reader.isStartElement() && reader.name() == QLatin1String("v")) {
                const QString v = reader.readElementText();
                if (cell.kind == QLatin1String("s"))
                    cell.text = m_strings.value(v.toInt());
                else
                    cell.text = v;
                if (cell.kind.isEmpty())
                    cell.kind = QStringLiteral("n");
            } else if (reader.isEndElement() && reader.name() == QLatin1String("c")) {
                cells.insert(ref, cell);
            }
        }
    }

    QStringList m_strings;
    QStringList m_styles;
};

double serial(const QDateTime &dateTime)
{
    const double days = QDate(1899, 12, 30).daysTo(dateTime.date());
    return days + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

QStringList refs(int columns, int rows)
{
    QStringList list;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c)
            list << Utils::columnLetters(c) + QString::number(r);
    }
    list.sort();
    return list;
}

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
    void parseRange_data();
    void parseRange();
    void typedInput_data();
    void typedInput();
    void objectModel();
    void unknownControl();

private:
    QTemporaryDir m_dir;
};

void TestExportExcel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(),
             "unzip reads the workbooks back");
}

void TestExportExcel::threeColumnsTenRows()
{
    const QDateTime first(QDate(2024, 5, 6), QTime(7, 8, 9));
    QVariantList rows;
    for (int r = 0; r < 10; ++r) {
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
        const QString n = QString::number(r + 2);
        const SheetCell number = book.cells.value("A" + n);
        QCOMPARE(number.kind, QStringLiteral("n"));
        QCOMPARE(number.text.toDouble(), double(r + 1));
        QCOMPARE(number.format, QStringLiteral("General"));

        const SheetCell stamp = book.cells.value("B" + n);
        QCOMPARE(stamp.kind, QStringLiteral("n"));
        QVERIFY(qAbs(stamp.text.toDouble() - serial(first.addSecs(r))) < 1e-6);
        QCOMPARE(stamp.format, QStringLiteral("yyyy-MM-dd hh:mm:ss"));

        const SheetCell text = book.cells.value("C" + n);
        QCOMPARE(text.kind, QStringLiteral("s"));
        QCOMPARE(text.text, QStringLiteral("%1").arg(r + 12, 4, 10, QLatin1Char('0')));
        QCOMPARE(text.format, QStringLiteral("@"));
    }
    // The date column is fitted to its 19 characters, the narrow ones less.
    QVERIFY(book.widths.value(2) >= 19);
    QVERIFY(book.widths.value(1) < book.widths.value(2));
}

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
    QTest::newRow("a folder") << m_dir.path() << true;
}

void TestExportExcel::saveFailures()
{
    QFETCH(QString, fileName);
    QFETCH(bool, withModel);
    TableFixture model({"A"}, {row({1})});
    QVERIFY(!Utils::exportToExcel(withModel ? &model : nullptr, fileName));
    if (!fileName.isEmpty())
        QVERIFY(!QFileInfo(fileName).isFile());
}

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

void TestExportExcel::parseRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QRect>("area");
    QTest::newRow("one cell") << "B2" << true << QRect(2, 2, 1, 1);
    QTest::newRow("column") << "B2:B11" << true << QRect(2, 2, 1, 10);
    QTest::newRow("block") << "A2:C11" << true << QRect(1, 2, 3, 10);
    QTest::newRow("reversed corners") << "C11:A2" << true << QRect(1, 2, 3, 10);
    QTest::newRow("backwards rows") << "B2:B1" << true << QRect(2, 1, 1, 2);
    QTest::newRow("lower case, absolute") << "$a$1:$ab$3" << true << QRect(1, 1, 28, 3);
    QTest::newRow("last cell") << "XFD1048576" << true << QRect(16384, 1048576, 1, 1);
    QTest::newRow("column past the last") << "XFE1" << false << QRect();
    QTest::newRow("row past the last") << "A1048577" << false << QRect();
    QTest::newRow("row zero") << "A0" << false << QRect();
    QTest::newRow("no row") << "C2:C" << false << QRect();
    QTest::newRow("past Z as one character") << "C2:[11" << false << QRect();
    QTest::newRow("three corners") << "A1:B2:C3" << false << QRect();
    QTest::newRow("empty") << "" << false << QRect();
}

void TestExportExcel::parseRange()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QRect, area);
    QRect parsed;
    QCOMPARE(SpreadsheetDispatch::parseRange(text, &parsed), ok);
    if (ok)
        QCOMPARE(parsed, area);
}

void TestExportExcel::typedInput_data()
{
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("numberFormat");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("number text") << QVariant("12.5") << "General" << QVariant(12.5);
    QTest::newRow("number text, text cell") << QVariant("12.5") << "@" << QVariant("12.5");
    QTest::newRow("leading zeros") << QVariant("007") << "General" << QVariant(7.0);
    QTest::newRow("reading with unit")
        << QVariant("1.25 GOhm") << "General" << QVariant("1.25 GOhm");
    QTest::newRow("infinity stays text") << QVariant("inf") << "General" << QVariant("inf");
    QTest::newRow("date-time text") << QVariant("2024-05-06 07:08:09") << "yyyy-MM-dd hh:mm:ss"
                                    << QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    QTest::newRow("date-time, text cell")
        << QVariant("2024-05-06 07:08:09") << "@" << QVariant("2024-05-06 07:08:09");
    QTest::newRow("integer") << QVariant(3) << "@" << QVariant(3.0);
    QTest::newRow("boolean") << QVariant(true) << "General" << QVariant(true);
    QTest::newRow("empty text clears") << QVariant("") << "General" << QVariant();
}

void TestExportExcel::typedInput()
{
    QFETCH(QVariant, input);
    QFETCH(QString, numberFormat);
    QFETCH(QVariant, stored);

    AxObject excel(QStringLiteral("Excel.Application"));
    excel.querySubObject("Workbooks")->dynamicCall("Add");
    AxObject *sheet = excel.querySubObject("ActiveWorkBook")
                          ->querySubObject("Sheets")
                          ->querySubObject("Item(int)", 1);
    QVERIFY(sheet);
    AxObject *cell = sheet->querySubObject("Cells(int,int)", 2, 3);
    QVERIFY(cell);
    cell->dynamicCall("Value", QStringLiteral("old"));
    cell->dynamicCall("SetNumberFormat(const QString&)", numberFormat);
    cell->dynamicCall("Value", input);

    const QVariant value = sheet->querySubObject("Range(const QString&)", "C2")->property("Value");
    QCOMPARE(value.userType(), stored.userType());
    QCOMPARE(value, stored);
    QCOMPARE(cell->property("NumberFormat").toString(), numberFormat);
}

void TestExportExcel::objectModel()
{
    AxObject excel;
    QVERIFY(excel.isNull());
    QVERIFY(excel.setControl(QStringLiteral("excel.application")));
    QVERIFY(!excel.isNull());

    excel.dynamicCall("SetVisible(bool)", true);
    QCOMPARE(excel.property("Visible"), QVariant(true));
    QVERIFY(excel.setProperty("DisplayAlerts", false));
    QCOMPARE(excel.dynamicCall("DisplayAlerts"), QVariant(false));
    QVERIFY(!excel.setProperty("NoSuchProperty", 1));

    // No workbook before Add.
    QVERIFY(!excel.querySubObject("ActiveWorkBook"));
    AxObject *workbooks = excel.querySubObject("Workbooks");
    QVERIFY(workbooks);
    QCOMPARE(workbooks->parent(), &excel);
    workbooks->dynamicCall("Add");
    QCOMPARE(workbooks->property("Count"), QVariant(1));
    AxObject *workbook = excel.querySubObject("ActiveWorkbook");
    QVERIFY(workbook);
    AxObject *sheets = workbook->querySubObject("Sheets");
    QCOMPARE(sheets->property("Count"), QVariant(1));
    QVERIFY(!sheets->querySubObject("Item(int)", 0));
    QVERIFY(!sheets->querySubObject("Item(int)", 2));
    AxObject *sheet = sheets->querySubObject("Item(int)", 1);
    QCOMPARE(sheet->property("Name"), QVariant("Sheet1"));
    QVERIFY(!sheet->querySubObject("Cells(int,int)", 0, 1));
    QVERIFY(!sheet->querySubObject("Range(const QString&)", "A1:"));

    // Declared parameters decide how many arguments count.
    AxObject *cell = sheet->querySubObject("Cells(int,int)", 1, 2, 99);
    QVERIFY(cell);
    QCOMPARE(cell->property("Column"), QVariant(2));

    // A block's value reads back row by row.
    AxObject *block = sheet->querySubObject("Range(const QString&)", "A1:B2");
    QVERIFY(block->setProperty("Value", QVariantList{row({"a", "b"}), row({"c"})}));
    const QVariantList back = block->property("Value").toList();
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.at(0).toList(), (QVariantList{"a", "b"}));
    QCOMPARE(back.at(1).toList(), (QVariantList{"c", QVariant()}));

    // The last sheet cannot go.
    sheet->dynamicCall("delete");
    QCOMPARE(sheets->property("Count"), QVariant(1));

    // After Close the workbook is gone; after Quit nothing answers.
    workbook->dynamicCall("Close(Boolean)", false);
    QCOMPARE(workbooks->property("Count"), QVariant(0));
    QVERIFY(
        !workbook->dynamicCall("SaveAs(const QString&)", m_dir.filePath("closed.xlsx")).toBool());
    QVERIFY(!QFileInfo::exists(m_dir.filePath("closed.xlsx")));
    excel.dynamicCall("Quit(void)");
    QVERIFY(!excel.querySubObject("Workbooks"));
    QVERIFY(!excel.property("Visible").isValid());
}

void TestExportExcel::unknownControl()
{
    AxObject object;
    QVERIFY(!object.setControl(QStringLiteral("Word.Application")));
    QVERIFY(object.isNull());
    QVERIFY(!object.dynamicCall("Quit(void)").isValid());
    QVERIFY(!object.querySubObject("Workbooks"));
    QVERIFY(!object.property("Visible").isValid());
}

QTEST_GUILESS_MAIN(TestExportExcel)
#include "tst_export_excel.moc"
