/*
 * Exports generated tables and records in several formats into temporary directories and checks
 * the files that result. table() and records() derive the rows from their index, so a lost or
 * misplaced row shows. runWriter() puts the different writers behind one call, which lets the stop
 * and progress tests run the same steps over them. Workbook unpacks a spreadsheet with the unzip
 * program and turns its XML into maps of cells that can be compared. Stops and failures are
 * brought about through the progress object and the function that hands out the rows.
 */
#include "CsvTableWriter.h"
#include "ExportProgress.h"
#include "RecordExport.h"
#include "TableFixture.h"
#include "XlsxTableWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One part of an .xlsx file; empty when it is not there.
QByteArray part(const QString &fileName, const QString &name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), fileName, name});
    unzip.waitForFinished(30000);
    // With -p unzip writes the part itself to standard output, and it exits with an error when no
    // such part exists. The XML readers below then get empty input and find no elements.
    return unzip.exitCode() == 0 ? unzip.readAllStandardOutput() : QByteArray();
}

// The sheets of a workbook as their XML says: per sheet, cell reference to "text|format",
// texts shared or kept in the cell alike.
class Workbook
{
public:
    // The shared strings and styles have to be loaded before the sheets, because readSheet()
    // resolves the indexes in the cells through them. Sheet files are taken by position: the
    // second name in the workbook goes with sheet2.xml.
    explicit Workbook(const QString &fileName)
    {
        QXmlStreamReader names(part(fileName, QStringLiteral("xl/workbook.xml")));
        while (!names.atEnd()) {
            if (names.readNext() == QXmlStreamReader::StartElement && names.name() == QLatin1String("sheet"))
                sheetNames << names.attributes().value(QLatin1String("name")).toString();
        }
        readStrings(part(fileName, QStringLiteral("xl/sharedStrings.xml")));
        readStyles(part(fileName, QStringLiteral("xl/styles.xml")));
        for (int i = 1; i <= sheetNames.size(); ++i)
            sheets << readSheet(part(fileName, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i)));
    }

    QStringList sheetNames;
    QVector<QMap<QString, QString>> sheets;

private:
    // Cells refer to shared strings by position, so each si element adds exactly one entry, even
    // when its text is empty. Skipping one would shift all the later texts.
    void readStrings(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("si"))
                m_strings << readText(reader, QStringLiteral("si"));
        }
    }
    // Joins the t elements up to the closing tag named by end, so a text split into several
    // formatted runs comes back as one string. The reader is left on that closing tag, from where
    // the caller's loop goes on.
    static QString readText(QXmlStreamReader &reader, const QString &end)
    {
        QString text;
        while (!reader.atEnd() && !(reader.readNext() == QXmlStreamReader::EndElement && reader.name() == end)) {
            if (reader.isStartElement() && reader.name() == QLatin1String("t"))
                text += reader.readElementText();
        }
        return text;
    }
    // Builds the list that a cell's s attribute indexes: one format code for each xf inside
    // cellXfs, in file order.
    void readStyles(const QByteArray &xml)
    {
        // Built-in formats are used by id without a numFmt element of their own, so the two that
        // the tests expect are entered beforehand. Any other id without a numFmt gives an empty
        // code.
        QHash<int, QString> codes{{0, QStringLiteral("General")}, {49, QStringLiteral("@")}};
        QXmlStreamReader reader(xml);
        bool inCellXfs = false;
        while (!reader.atEnd()) {
            reader.readNext();
            const auto a = reader.attributes();
            if (reader.isStartElement() && reader.name() == QLatin1String("numFmt"))
                codes.insert(a.value("numFmtId").toInt(), a.value("formatCode").toString());
            else if (reader.name() == QLatin1String("cellXfs"))
                inCellXfs = reader.isStartElement();
            else if (inCellXfs && reader.isStartElement() && reader.name() == QLatin1String("xf"))
                m_styles << codes.value(a.value("numFmtId").toInt());
        }
    }
    // Maps each cell reference to its text and format. A cell that is formatted but blank stays in
    // the map as "|@", which sets it apart from a cell that is not in the file.
    QMap<QString, QString> readSheet(const QByteArray &xml)
    {
        QMap<QString, QString> cells;
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("c"))
                continue;
            const auto a = reader.attributes();
            const QString ref = a.value("r").toString();
            const QString type = a.value("t").toString();
            // A cell without an s attribute converts to 0 and so takes the first style. "General"
            // is the fallback when the index lies outside the list.
            const QString format = m_styles.value(a.value("s").toInt(), QStringLiteral("General"));
            QString text;
            while (!reader.atEnd() && !(reader.readNext() == QXmlStreamReader::EndElement && reader.name() == QLatin1String("c"))) {
                // Numbers and shared-string indexes stand in v, while a text kept in the cell
                // stands in t. Either way this loop ends on the cell's closing tag, ready for the
                // next cell.
                if (reader.isStartElement() && reader.name() == QLatin1String("v"))
                    text = reader.readElementText();
                else if (reader.isStartElement() && reader.name() == QLatin1String("t"))
                    text = reader.readElementText();
            }
            // Type "s" means that the number just read is an index: a value of 2 stands for the
            // third shared string.
            if (type == QLatin1String("s"))
                text = m_strings.value(text.toInt());
            cells.insert(ref, text + QLatin1Char('|') + format);
        }
        return cells;
    }

    QStringList m_strings;
    QStringList m_styles;
};

// A table whose rows tell where they belong: No. as a number, a date-time, a text.
TableFixture table(int rows)
{
    QVariantList list;
    const QDateTime first(QDate(2026, 12, 18), QTime(4, 0));
    for (int r = 0; r < rows; ++r) {
        // Index 4 gives 5, "2026-12-18 04:00:04" and "04 MΩ". The row is wrapped in a QVariant
        // because appending a bare QVariantList would add its three values one by one instead of
        // one nested row.
        list << QVariant(QVariantList{r + 1, first.addSecs(r).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                      QStringLiteral("0%1 MΩ").arg(r)});
    }
    return TableFixture({QStringLiteral("No."), QStringLiteral("Date/Time"), QStringLiteral("RES")}, list);
}

// IR records, live and stored by turns.
QVector<RecordExport::Entry> records(int count)
{
    QVector<RecordExport::Entry> list;
    const QDateTime start(QDate(2026, 12, 18), QTime(4, 0));
    // The resistance runs from 1.00 to 90.00 and starts again, so index 95 has 6.00. Times are 100
    // ms apart, and the multiplication is done in 64 bits.
    for (int i = 0; i < count; ++i) {
        auto r = QSharedPointer<DMMDataIR>::create();
        r->mode = DMMData::dmIR;
        r->dateTime = start.addMSecs(qint64(i) * 100);
        r->res = {QString::number(1.0 + i % 90, 'f', 2), 1.0 + i % 90, QStringLiteral("MΩ")};
        r->vset = {QStringLiteral("500"), 500, QStringLiteral("V")};
        list.append({r, i % 2 == 1});
    }
    return list;
}

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    // The marker keeps a missing file from passing for an empty one when contents are compared.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Long exports: written as they are read, stopped without a trace, tables longer than
// a sheet continued on further sheets.
class TestExportStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void stoppedExportKeepsOldFile_data();
    void stoppedExportKeepsOldFile();
    void longTableContinuesOnFurtherSheets_data();
    void longTableContinuesOnFurtherSheets();
    void streamedWorkbookHoldsTheSameCells();
    void recordsContinueOnFurtherSheets();
    void progressReachesTheEnd();
    void rowsGoneFailTheExport();
};

void TestExportStream::initTestCase()
{
    // A failure in initTestCase() makes QtTest skip the test functions, so a machine without unzip
    // gives this one message instead of many failed comparisons.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(),
             "unzip reads the workbooks back");
}

// Q_DECLARE_METATYPE lets the enum travel through QTest::addColumn and QFETCH. It has to stand
// outside any namespace, so the enum is not in the anonymous one.
enum Writer { TableCsv, TableXlsx, TableXlsxStreamed, AnalysisCsv, RecordsXlsx, JsonLines };
Q_DECLARE_METATYPE(Writer)

namespace {

// Both the table and the records are built whichever writer is chosen. They are locals that live
// until the write returns, which matters because read holds a reference to entries.
ExportStatus runWriter(Writer writer, const QString &fileName, ExportProgress &progress, int rows)
{
    TableFixture model = table(rows);
    const QVector<RecordExport::Entry> entries = records(rows);
    // mid() cuts the block off at the end of the list: of 1000 entries, a request for 300 from 900
    // on gives 100.
    const auto read = [&entries](qint64 first, int count) { return entries.mid(int(first), count); };
    RecordFileWriter records;
    XlsxTableWriter::Limits streamed;
    // A limit of 0 makes a table of a few thousand rows go the streamed way. TableXlsx leaves the
    // limits at their defaults.
    streamed.inMemoryRows = 0;
    switch (writer) {
    case TableCsv:
        return CsvTableWriter::write(&model, fileName, progress);
    case TableXlsx:
        return XlsxTableWriter::write(&model, fileName, progress);
    case TableXlsxStreamed:
        return XlsxTableWriter::write(&model, fileName, progress, streamed);
    case AnalysisCsv:
        return RecordExport::write(records, fileName, RecordFileWriter::AnalysisCsv, rows, read, progress);
    case RecordsXlsx:
        return RecordExport::write(records, fileName, RecordFileWriter::Xlsx, rows, read, progress);
    case JsonLines:
        return RecordExport::write(records, fileName, RecordFileWriter::JsonLines, rows, read, progress);
    }
    return ExportStatus();
}

} // namespace

void TestExportStream::stoppedExportKeepsOldFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("fromOutside"); // the window closing, not the Cancel button

    QTest::newRow("table CSV") << TableCsv << false;
    QTest::newRow("table spreadsheet") << TableXlsx << false;
    QTest::newRow("table spreadsheet, streamed") << TableXlsxStreamed << false;
    QTest::newRow("CSV for analysis") << AnalysisCsv << false;
    QTest::newRow("records spreadsheet") << RecordsXlsx << false;
    QTest::newRow("JSON Lines, window closing") << JsonLines << true;
    QTest::newRow("table CSV, window closing") << TableCsv << true;
}

// Stopped halfway, an export leaves the earlier file byte for byte and nothing beside it.
void TestExportStream::stoppedExportKeepsOldFile()
{
    QFETCH(Writer, writer);
    QFETCH(bool, fromOutside);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("old.out"));
    const QByteArray old = "the earlier export\n" + QByteArray(100000, 'x');
    {
        // The inner scope closes the file, so its contents are flushed and no handle is open when
        // the export starts.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), qint64(old.size()));
    }

    const int rows = 3000;
    qint64 lastReport = -1;
    // The callback needs the progress object that is still being constructed with it, so it goes
    // through this pointer. The pointer must be set before the export starts, since the callback
    // uses it once half the rows are done.
    ExportProgress *self = nullptr;
    ExportProgress progress(
        [&](qint64 done, qint64 total) {
            lastReport = done;
            if (done < total / 2)
                return true;
            // Of 3000 rows, reports below 1500 let the export go on. From there the Cancel case
            // answers false, while the other case calls stop() and still answers true, so that the
            // stop request alone has to end the export.
            if (!fromOutside)
                return false;
            self->stop();
            return true;
        },
        100);
    self = &progress;
    const ExportStatus status = runWriter(writer, fileName, progress, rows);

    QCOMPARE(int(status.outcome), int(ExportStatus::Cancelled));
    // The lower bound shows that the export was really under way when it was stopped, the upper
    // one that it never reported all its rows. An exact number would also forbid a further report
    // after the stop request.
    QVERIFY2(lastReport >= rows / 2 && lastReport < rows, qPrintable(QString::number(lastReport)));
    QCOMPARE(readAll(fileName), old);
    // QDir::Hidden is included so that a leftover temporary file with a leading dot is found too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.out")});
}

void TestExportStream::longTableContinuesOnFurtherSheets_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("streamed");
    QTest::addColumn<int>("sheets");

    // Four rows a sheet: the header and three data rows.
    for (const bool streamed : {false, true}) {
        const char *how = streamed ? ", streamed" : "";
        // The sheet count is the rows divided by three, rounded up, but at least one. No rows
        // still give a sheet with the header, 4 rows are split 3 + 1, and 9 fill three sheets
        // without opening a fourth.
        QTest::addRow("header only%s", how) << 0 << streamed << 1;
        QTest::addRow("exactly one sheet%s", how) << 3 << streamed << 1;
        QTest::addRow("one row over%s", how) << 4 << streamed << 2;
        QTest::addRow("three sheets, the last full%s", how) << 9 << streamed << 3;
    }
}

// Every sheet starts with the header row; the rows go on in order from sheet to sheet.
void TestExportStream::longTableContinuesOnFurtherSheets()
{
    QFETCH(int, rows);
    QFETCH(bool, streamed);
    QFETCH(int, sheets);

    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("long.xlsx"));
    TableFixture model = table(rows);
    XlsxTableWriter::Limits limits;
    limits.rowsPerSheet = 4;
    // 1000 is far above the 9 rows of the largest case, so these tables stay in memory.
    limits.inMemoryRows = streamed ? 0 : 1000;
    ExportProgress progress;
    const ExportStatus status = XlsxTableWriter::write(&model, fileName, progress, limits);
    QVERIFY(status.ok());
    QCOMPARE(status.sheets, sheets);
    QCOMPARE(status.rows, qint64(rows));

    const Workbook book(fileName);
    QStringList names;
    for (int i = 1; i <= sheets; ++i)
        names << QStringLiteral("Sheet%1").arg(i);
    QCOMPARE(book.sheetNames, names);
    // It is not reset between sheets, which is what checks that the rows go on without a gap or a
    // repeat.
    int next = 1; // the next table row expected
    for (const QMap<QString, QString> &sheet : book.sheets) {
        QCOMPARE(sheet.value(QStringLiteral("A1")), QStringLiteral("No.|General"));
        QCOMPARE(sheet.value(QStringLiteral("B1")), QStringLiteral("Date/Time|General"));
        QCOMPARE(sheet.value(QStringLiteral("C1")), QStringLiteral("RES|General"));
        // The walk ends at the first row without an A cell. On the second sheet, row 2 is table
        // row 4 and must hold "4|General" and "03 MΩ|@".
        for (int row = 2; sheet.contains(QStringLiteral("A%1").arg(row)); ++row, ++next) {
            QCOMPARE(sheet.value(QStringLiteral("A%1").arg(row)), QStringLiteral("%1|General").arg(next));
            QCOMPARE(sheet.value(QStringLiteral("C%1").arg(row)), QStringLiteral("0%1 MΩ|@").arg(next - 1));
        }
        // The header alone makes three cells, so a sheet without data rows fails here unless the
        // table itself is empty.
        QVERIFY(sheet.size() > 3 || rows == 0);
    }
    // Catches rows missing at the end, which the loop above would pass over: after 9 rows next
    // must be 10.
    QCOMPARE(next, rows + 1);
}

// A table long enough to be streamed gives the cells and formats of one built in
// memory, formatted blanks of a narrow table included.
void TestExportStream::streamedWorkbookHoldsTheSameCells()
{
    QTemporaryDir dir;
    QVariantList rows;
    for (int r = 0; r < 40; ++r) {
        // The number is blank in every third row and the time in every fifth, so blanks fall in
        // different places. Row 0 lacks both, while row 7 holds 7 and "2026-12-18 04:07:00".
        rows << QVariant(QVariantList{r % 3 ? QVariant(r) : QVariant(),
                                      r % 5 ? QVariant(QStringLiteral("2026-12-18 04:%1:00").arg(r % 60, 2, 10, QLatin1Char('0')))
                                            : QVariant()});
    }
    // Two columns: the text area reaches to column C, left blank but formatted.
    TableFixture model({QStringLiteral("No."), QStringLiteral("Date/Time")}, rows);
    XlsxTableWriter::Limits inMemory;
    // Sixteen rows are the header and 15 data rows, so the 40 rows are split 15 + 15 + 10 over
    // three sheets.
    inMemory.rowsPerSheet = 16;
    XlsxTableWriter::Limits streamed = inMemory;
    streamed.inMemoryRows = 0;
    ExportProgress progress;
    QVERIFY(XlsxTableWriter::write(&model, dir.filePath(QStringLiteral("a.xlsx")), progress, inMemory).ok());
    QVERIFY(XlsxTableWriter::write(&model, dir.filePath(QStringLiteral("b.xlsx")), progress, streamed).ok());

    const Workbook a(dir.filePath(QStringLiteral("a.xlsx")));
    const Workbook b(dir.filePath(QStringLiteral("b.xlsx")));
    QCOMPARE(a.sheetNames.size(), 3);
    QCOMPARE(b.sheetNames, a.sheetNames);
    // Comparing the maps covers the references as well as the contents, so a cell found in just
    // one of the workbooks fails the test.
    for (int i = 0; i < a.sheets.size(); ++i)
        QCOMPARE(b.sheets.at(i), a.sheets.at(i));
    // The comparison above would also pass if both ways left the blanks out, so two of them are
    // checked by value. Both cells belong to table row 0, which has no data at all.
    QCOMPARE(a.sheets.at(0).value(QStringLiteral("C2")), QStringLiteral("|@"));
    QCOMPARE(a.sheets.at(0).value(QStringLiteral("B2")), QStringLiteral("|@"));
}

// The records' spreadsheet goes on over "Records 2", ... with the header on each.
void TestExportStream::recordsContinueOnFurtherSheets()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("records.xlsx"));
    const QVector<RecordExport::Entry> entries = records(7);
    RecordFileWriter writer;
    // Header included, so the seven records are split 3 + 3 + 1.
    writer.setRowsPerSheet(4);
    ExportProgress progress;
    const ExportStatus status = RecordExport::write(
        writer, fileName, RecordFileWriter::Xlsx, entries.size(),
        [&entries](qint64 first, int count) { return entries.mid(int(first), count); }, progress);
    QVERIFY(status.ok());
    QCOMPARE(status.sheets, 3);
    QCOMPARE(status.rows, qint64(7));

    const Workbook book(fileName);
    QCOMPARE(book.sheetNames, QStringList({QStringLiteral("Records"), QStringLiteral("Records 2"),
                                           QStringLiteral("Records 3")}));
    QStringList seqs;
    for (const QMap<QString, QString> &sheet : book.sheets) {
        QCOMPARE(sheet.value(QStringLiteral("A1")), QStringLiteral("seq|General"));
        QCOMPARE(sheet.value(QStringLiteral("E1")), QStringLiteral("res_ohm|General"));
        // Cuts the format off and gathers the numbers across the sheets: seq must run on from 1 to
        // 7 and not start again on each sheet.
        for (int row = 2; sheet.contains(QStringLiteral("A%1").arg(row)); ++row)
            seqs << sheet.value(QStringLiteral("A%1").arg(row)).section(QLatin1Char('|'), 0, 0);
    }
    QCOMPARE(seqs, QStringList({"1", "2", "3", "4", "5", "6", "7"}));
}

// The operator's bar reaches its end only when every row is written.
void TestExportStream::progressReachesTheEnd()
{
    QTemporaryDir dir;
    for (const Writer writer : {TableCsv, TableXlsx, AnalysisCsv}) {
        QList<qint64> reports;
        ExportProgress progress([&](qint64 done, qint64 total) {
            reports << done << total;
            return true;
        }, 300);
        // The enum value becomes part of the name, so each writer gets a file of its own.
        QVERIFY(runWriter(writer, dir.filePath(QStringLiteral("p%1").arg(writer)), progress, 1000).ok());
        // The list holds pairs of rows done and total: a report at 0, one every 300 rows, and a
        // last one at 1000 although that is no multiple of 300.
        QCOMPARE(reports, QList<qint64>({0, 1000, 300, 1000, 600, 1000, 900, 1000, 1000, 1000}));
    }
}

// Rows that vanish under a running export (the table emptied) fail it; the old file stays.
void TestExportStream::rowsGoneFailTheExport()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("gone.out"));
    QFile old(fileName);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closed before the export so that "old" is on disk and the file is not held open.
    old.close();
    // The reading function below gives full blocks as long as they start before row 5000 and empty
    // ones after that. The empty block is the only sign the writer gets, and it must not take it
    // for the regular end of the rows.
    const QVector<RecordExport::Entry> entries = records(10000);
    RecordFileWriter writer;
    ExportProgress progress;
    // The table holds only half the rows it had when the export began.
    const ExportStatus status = RecordExport::write(
        writer, fileName, RecordFileWriter::AnalysisCsv, entries.size(),
        [&entries](qint64 first, int count) { return entries.mid(int(first), count).mid(0, first < 5000 ? count : 0); },
        progress);
    // Nobody asked for a stop, so the outcome has to be Failed and not Cancelled.
    QCOMPARE(int(status.outcome), int(ExportStatus::Failed));
    QCOMPARE(readAll(fileName), QByteArray("old"));
}

QTEST_GUILESS_MAIN(TestExportStream)
#include "tst_export_stream.moc"
