// A record as other programs get it: SI numbers (null when over or under range or not
// sent), the status bits, the cells as the table shows them, and the line formats.

#include "AnalysisCsvWriter.h"
#include "FrameEncoder.h"
#include "JsonLinesWriter.h"
#include "NumberText.h"
#include "FrameDecoder.h"
#include "RecordFileWriter.h"
#include "RecordValues.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using VirtualInstrument::FrameEncoder;

namespace {

// The record the link's decoder makes of a frame built from scenario fields.
QSharedPointer<DMMData> decode(bool stored, const QString &mode, const QString &fields)
{
    QString error;
    // Fields are separated by spaces, so a value cannot contain one; skipped empty parts let an
    // empty text mean no fields.
    const QByteArray frame = FrameEncoder::encode(stored ? FrameEncoder::Stored : FrameEncoder::Live, mode,
                                                  fields.split(QLatin1Char(' '), Qt::SkipEmptyParts), &error);
    // The record is stamped with the present time, so a test that compares the time has to set
    // dateTime itself, as jsonLine does.
    return FrameDecoder::decode(frame, QDateTime::currentDateTime());
}

} // namespace

// Most tests take the same road: scenario fields become a frame, the frame a DMMData,
// RecordValues::view turns that into a RecordView, and the view is checked directly or through a
// writer. The flag stored has to go both to decode and to view, since live and stored records of
// one mode can differ in what they carry.
class TestRecordValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected"); // invalid: null

        const QVariant null;
        // The end of a key names its SI unit (ohm, a, v, s, f), and the prefix is multiplied out:
        // 25.0G becomes 25e9.
        QTest::newRow("IR resistance in GΩ") << false << "IR" << "res=25.0G" << "res_ohm" << QVariant(25e9);
        // The frame does carry a number, 10.0T, but with the over bit set it is only a bound, so
        // the value is null.
        QTest::newRow("IR resistance over range") << false << "IR" << "res=10.0T resOver=1" << "res_ohm" << null;
        QTest::newRow("IR resistance in TΩ, past twelve digits") << false << "IR" << "res=1.50T" << "res_ohm" << QVariant(1.5e12);
        QTest::newRow("IR resistance in MΩ") << false << "IR" << "res=99.9M" << "res_ohm" << QVariant(99.9e6);
        // As a single-precision float 1.13 is 1.12999999..., and cutting it to two decimals leaves
        // 1.12.
        QTest::newRow("IR resistance in GΩ, cut") << false << "IR" << "res=1.13G" << "res_ohm" << QVariant(1.12e9);
        // Without a known unit there is no scale, so the value becomes null instead of a bare 1.
        QTest::newRow("IR resistance, unknown unit") << false << "IR" << "res=1 res.unit=9" << "res_ohm" << null;
        QTest::newRow("IR leakage in nA") << false << "IR" << "lc=385n" << "lc_a" << QVariant(385e-9);
        // 14.2 as a single-precision float is 14.19999...: cut, not rounded, as the table shows it.
        QTest::newRow("IR leakage in uA, cut") << false << "IR" << "lc=14.2u" << "lc_a" << QVariant(14.1e-6);
        QTest::newRow("IR leakage, unknown unit") << false << "IR" << "lc=1 lc.unit=9" << "lc_a" << null;
        QTest::newRow("IR set voltage") << false << "IR" << "vset=2500" << "vset_v" << QVariant(2500.0);
        // Cut to two decimals; rounding would give 2.32.
        QTest::newRow("IR PI as cut") << false << "IR" << "pi=2.318" << "pi" << QVariant(2.31);
        // 10 minutes and 30 seconds: 10 * 60 + 30 = 630.
        QTest::newRow("IR timer in seconds") << false << "IR" << "irTime=10:30" << "test_time_s" << QVariant(630.0);
        QTest::newRow("IR resistance not a number") << false << "IR" << "res=nan" << "res_ohm" << null;
        QTest::newRow("Time set time") << false << "Time" << "timeSet=01:00" << "time_set_s" << QVariant(60.0);
        // The key belongs to the mode, so it is present for stored records too, only null.
        QTest::newRow("stored Time has no set time") << true << "Time" << "testTime=01:00" << "time_set_s" << null;
        QTest::newRow("PI second resistance over") << false << "PI" << "res2=9.2G res2Over=1" << "res2_ohm" << null;
        // 3.38 lies just above its decimal value as a float and survives the cut, whereas 1.38 in
        // the next row lies just below and drops to 1.37.
        QTest::newRow("PI ratio") << false << "PI" << "piValue=3.38" << "pi" << QVariant(3.38);
        QTest::newRow("DAR ratio, cut") << true << "DAR" << "darValue=1.38" << "dar" << QVariant(1.37);
        QTest::newRow("COMP limit") << false << "COMP" << "resComp=100M" << "res_comp_ohm" << QVariant(100e6);
        QTest::newRow("CAP in farads") << false << "CAP" << "cap=0.25uF" << "cap_f" << QVariant(0.25e-6);
        // The 0 in the frame is not a measurement when the low bit is set, so it must not come out
        // as 0 farads.
        QTest::newRow("CAP under range") << true << "CAP" << "cap=0 low=1" << "cap_f" << null;
        QTest::newRow("CAP over range") << false << "CAP" << "cap=9 over=1" << "cap_f" << null;
        QTest::newRow("VOLT negative DC") << false << "VOLT" << "volt=-12 acdc=DC" << "volt_v" << QVariant(-12.0);
        QTest::newRow("VOLT overload") << false << "VOLT" << "volt=0 overload=1" << "volt_v" << null;
        QTest::newRow("VOLT low") << true << "VOLT" << "volt=0 low=1" << "volt_v" << null;
        // The float nearest to 0.52 is 0.51999998, which is cut to 0.51.
        QTest::newRow("RES in ohms") << false << "RES" << "res=0.52" << "res_ohm" << QVariant(0.51);
        // In this and the next two rows the status text alone tells that the 0 is no reading: open
        // leads, LO and OL each give null.
        QTest::newRow("RES open leads") << false << "RES" << "res=0 status=----" << "res_ohm" << null;
        QTest::newRow("RES LO") << true << "RES" << "res=0 status=LO" << "res_ohm" << null;
        QTest::newRow("RES OL") << true << "RES" << "res=0 status=OL over=1" << "res_ohm" << null;
    }

    void values()
    {
        QFETCH(bool, stored);
        QFETCH(QString, mode);
        QFETCH(QString, fields);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        const QSharedPointer<DMMData> record = decode(stored, mode, fields);
        QVERIFY(record);
        RecordValues values;
        const RecordView view = values.view(record, stored);
        // Searches the list itself, so that a row expecting null cannot pass merely because the
        // key is missing.
        bool present = false;
        for (const auto &v : view.values)
            present = present || v.first == key;
        QVERIFY2(present, "every key of the mode is present, null or not");
        const QVariant got = view.value(key);
        if (!expected.isValid()) {
            QVERIFY2(got.isNull(), qPrintable(got.toString()));
        } else {
            QVERIFY(!got.isNull());
            // QCOMPARE on doubles allows a tiny relative difference, which absorbs the rounding of
            // the scaling but not a wrong last digit such as 1.13 for 1.12.
            QCOMPARE(got.toDouble(), expected.toDouble());
        }
    }

    void flags_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("fields");
        // Only the flags named in a row are checked; others in the view may have any value.
        QTest::addColumn<QString>("flags"); // key=value ..., value true/false/null/text

        QTest::newRow("IR testing, over") << false << "IR" << "testing=1 resOver=1" << "testing=true over=true";
        QTest::newRow("COMP pass") << true << "COMP" << "result=pass" << "verdict=pass over=false";
        QTest::newRow("COMP fail") << false << "COMP" << "result=fail" << "verdict=fail";
        // While the test is running there is no verdict, and null keeps that apart from a fail.
        QTest::newRow("COMP no verdict yet") << false << "COMP" << "testing=1" << "verdict=null testing=true";
        QTest::newRow("CAP low") << false << "CAP" << "low=1" << "under=true over=false";
        QTest::newRow("VOLT AC") << false << "VOLT" << "volt=230 acdc=AC" << "dc=false over=false under=false";
        QTest::newRow("RES LO") << false << "RES" << "status=LO" << "under=true over=false";
        // The two resistances have separate bits: the second being over range leaves "over" false.
        QTest::newRow("DAR second over") << false << "DAR" << "res2Over=1" << "res2_over=true over=false";
    }

    void flags()
    {
        QFETCH(bool, stored);
        QFETCH(QString, mode);
        QFETCH(QString, fields);
        QFETCH(QString, flags);
        RecordValues values;
        const RecordView view = values.view(decode(stored, mode, fields), stored);
        for (const QString &item : flags.split(QLatin1Char(' '))) {
            const QString key = item.section(QLatin1Char('='), 0, 0);
            const QString want = item.section(QLatin1Char('='), 1);
            const QVariant got = view.flag(key);
            // Brings the three kinds of flag to one text form: null is asked for first, then a
            // bool is spelled out, and anything else, such as a verdict, is taken as its text.
            const QString text = got.isNull() ? QStringLiteral("null")
                                 : got.userType() == QMetaType::Bool ? (got.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                                     : got.toString();
            QCOMPARE(text, want);
        }
    }

    // The cells are the table's texts, keyed by the English column titles, without "No.".
    void cellsAreTheTablesText()
    {
        RecordValues values;
        const RecordView live = values.view(decode(false, "PI", "res=2.72G res2=9.20G res2Over=1 piValue=3.38 testTime=10:00 timeSet=01:00 timeSet2=10:00 vset=2500 vout=2500"), false);
        QStringList titles;
        for (const auto &c : live.cells)
            titles << c.first;
        // Compares the whole list, so the order of the columns counts as well; the indexes used
        // below rely on it.
        QCOMPARE(titles, (QStringList{"Date/Time", "Mode", "RES1", "RES2", "PI", "Time", "Time-Set1", "Time-Set2", "LC", "V-Set", "V-Out"}));
        // Over range puts ">" before the bound. The float nearest to 9.20 is 9.19999981, so the
        // cut shows 9.19.
        QCOMPARE(live.cells.at(3).second, QStringLiteral(">9.19 G\u03A9"));
        QCOMPARE(live.cells.at(6).second, QStringLiteral("01:00"));
        // A stored record shows "-" for the date and for the first set time, even though the
        // scenario names a timeSet.
        const RecordView stored = values.view(decode(true, "PI", "timeSet=01:00"), true);
        QCOMPARE(stored.cells.at(0).second, QStringLiteral("-"));
        QCOMPARE(stored.cells.at(6).second, QStringLiteral("-"));
        // The VOLT column the table titles "ACDC" is known to exporters by its long name.
        const RecordView volt = values.view(decode(false, "VOLT", "volt=230 acdc=AC"), false);
        QCOMPARE(volt.cells.constLast(), qMakePair(QStringLiteral("AC/DC"), QStringLiteral("AC")));
    }

    void jsonLine()
    {
        RecordValues values;
        QSharedPointer<DMMData> record = decode(false, "IR", "res=10.0T resOver=1 vset=500");
        // Replaces the time of decoding with a fixed one; an offset of 3600 seconds must read
        // +01:00.
        record->dateTime = QDateTime(QDate(2026, 12, 17), QTime(10, 15, 2, 123), Qt::OffsetFromUTC, 3600);
        const QByteArray line = JsonLinesWriter::line(1, values.view(record, false));
        QVERIFY(line.endsWith("}\n"));
        // One line feed, at the end, so that a reader can split the file into records by line.
        QCOMPARE(line.count('\n'), 1);
        // Checked on the raw text because the order of the keys matters here, and a parsed
        // QJsonObject no longer keeps it.
        QVERIFY(line.startsWith(R"({"seq":1,"time":"2026-12-17T10:15:02.123+01:00","kind":"live","mode":"IR","cells":{)"));
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // isNull() is false for a missing key, which would be undefined, so this also proves that
        // res_ohm is written out as null.
        QVERIFY(o.value("values").toObject().value("res_ohm").isNull());
        QCOMPARE(o.value("values").toObject().value("vset_v").toDouble(), 500.0);
        QCOMPARE(o.value("cells").toObject().value("RES").toString(), QStringLiteral(">10.0 T\u03A9"));
        QCOMPARE(o.value("flags").toObject().value("over").toBool(), true);
    }

    void analysisCsv()
    {
        RecordValues values;
        const QByteArray header = AnalysisCsvWriter::header();
        const QByteArray row = AnalysisCsvWriter::line(3, values.view(decode(false, "CAP", "cap=0.25uF vset=500"), false));
        // A row has as many fields as the header whatever its mode; values the mode lacks stay as
        // empty fields.
        QCOMPARE(row.count(','), header.count(','));
        // A plain split is enough as long as no field holds a comma. trimmed() takes off the line
        // feed, and empty fields at the end stay because commas are not white space.
        const QList<QByteArray> names = header.trimmed().split(',');
        const QList<QByteArray> cells = row.trimmed().split(',');
        // 0.25 uF is 0.25e-6 farads, which %.12g prints as 2.5e-07.
        QCOMPARE(cells.at(names.indexOf("cap_f")), QByteArray("2.5e-07"));
        QCOMPARE(cells.at(names.indexOf("vset_v")), QByteArray("500"));
        QCOMPARE(cells.at(names.indexOf("res_ohm")), QByteArray());
        QCOMPARE(cells.at(names.indexOf("mode")), QByteArray("CAP"));
    }

    // Each kind of value as the analysis CSV prints it, numbers as printf's %.12g does.
    void analysisFields_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("unknown") << QVariant() << QByteArray();
        QTest::newRow("null text") << QVariant(QString()) << QByteArray();
        QTest::newRow("true") << QVariant(true) << QByteArray("1");
        QTest::newRow("false") << QVariant(false) << QByteArray("0");
        QTest::newRow("word") << QVariant(QStringLiteral("pass")) << QByteArray("pass");
        QTest::newRow("zero") << QVariant(0.0) << QByteArray("0");
        // The one departure from printf, which would print "-0".
        QTest::newRow("negative zero") << QVariant(-0.0) << QByteArray("0");
        QTest::newRow("whole") << QVariant(500.0) << QByteArray("500");
        QTest::newRow("an int") << QVariant(-7) << QByteArray("-7");
        QTest::newRow("negative") << QVariant(-2.5) << QByteArray("-2.5");
        QTest::newRow("tiny") << QVariant(2e-08) << QByteArray("2e-08");
        QTest::newRow("smallest") << QVariant(5e-324) << QByteArray("4.94065645841e-324");
        // Twelve digits still fit in plain notation. The thirteenth, in the next row, brings the
        // exponent, and the number is rounded to twelve significant digits.
        QTest::newRow("twelve digits") << QVariant(123456789012.0) << QByteArray("123456789012");
        QTest::newRow("thirteen digits") << QVariant(1234567890123.0) << QByteArray("1.23456789012e+12");
        // Rounding to twelve digits carries into a thirteenth, and the choice of notation follows
        // the rounded number: 1e+12, not 1000000000000.
        QTest::newRow("rounds up to a power of ten") << QVariant(999999999999.5) << QByteArray("1e+12");
        QTest::newRow("binary noise") << QVariant(0.1 + 0.2) << QByteArray("0.3");
        QTest::newRow("huge") << QVariant(1e300) << QByteArray("1e+300");
        QTest::newRow("largest") << QVariant(1.7976931348623157e308) << QByteArray("1.79769313486e+308");
        // Plain notation reaches down to an exponent of -4; 0.00001 has -5 and switches to 1e-05.
        QTest::newRow("fixed to 1e-4") << QVariant(0.0001) << QByteArray("0.0001");
        QTest::newRow("exponent below") << QVariant(0.00001) << QByteArray("1e-05");
        QTest::newRow("ohms") << QVariant(2.72e9) << QByteArray("2720000000");
    }

    void analysisFields()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, text);
        // Built by hand instead of through RecordValues, so that values no record would give, such
        // as 1e300, can be put in a column.
        RecordView view;
        // -12600 seconds is three and a half hours west, written -03:30.
        view.time = QDateTime(QDate(2026, 12, 17), QTime(10, 15, 2, 123), Qt::OffsetFromUTC, -12600);
        view.kind = QStringLiteral("live");
        view.mode = QStringLiteral("IR");
        view.values.append(qMakePair(QStringLiteral("dar"), value));
        view.values.append(qMakePair(QStringLiteral("dar"), QVariant(1.0))); // the first counts
        view.flags.append(qMakePair(QStringLiteral("verdict"), value));
        // dar is the eleventh value column, verdict the fifth flag.
        const QByteArray fields = ",,,,,,,,,,,%1,,,,,,,%1,";
        QCOMPARE(AnalysisCsvWriter::line(-12, view),
                 "-12,2026-12-17T10:15:02.123-03:30,live,IR" + QByteArray(fields).replace("%1", text) + '\n');
    }

    // Numbers are put down by hand; each must read as printf's "%.12g" printed it (minus
    // zero as "0"), over the values a reading can become and far beyond.
    void numbersAsPrintfPrintedThem_data()
    {
        QTest::addColumn<double>("value");
        // Gathered around the points where %.12g changes its form or rounds over: twelve and
        // thirteen digits, 1e-4 and 1e-5, values just under a power of ten, the ends of the double
        // range, subnormals and the infinities.
        const double edges[] = {0.0, -0.0, 1.0, -1.0, 500.0, -7.0, 0.5, 2.5, 1.45, 2.3, 0.1 + 0.2,
                                2e-08, 2.1e-08, 14.1e-06, 385e-9, 25e9, 2.72e9, 1.37e9, 99.9e6,
                                999999999999.0, 999999999999.5, 1e12, 1e12 + 1, -1e12, 123456789012.0,
                                1234567890123.0, 4503599627370496.0, 9007199254740993.0, 1e15, 1e16,
                                1e17, 1e21, 1e300, 1.7976931348623157e308, -1.7976931348623157e308,
                                1e-4, 1e-5, 0.00012345678901234, 2.2250738585072014e-308, 5e-324,
                                -5e-324, 1e-300, 0.999999999999, 0.9999999999995,
                                9.99999999999949e11, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
        // Seventeen significant digits tell two different non-zero doubles apart, so close
        // neighbours still get names of their own.
        for (const double v : edges)
            QTest::newRow(qPrintable(QString::number(v, 'g', 17))) << v;
    }

    void numbersAsPrintfPrintedThem()
    {
        QFETCH(double, value);
        // v == 0 holds for minus zero too, so both zeros give "0". snprintf returns the length,
        // which sets the size of the byte array.
        const auto qt = [](double v) {
            char text[64];
            return v == 0 ? QByteArray("0") : QByteArray(text, std::snprintf(text, sizeof text, "%.12g", v));
        };
        char text[NumberText::MaxChars];
        // g12 writes into the buffer and returns the end of the text, so the length comes from the
        // difference of the pointers, not from a closing zero byte.
        QCOMPARE(QByteArray(text, int(NumberText::g12(text, value) - text)), qt(value));
        // Neighbours, and a spread of magnitudes around the value.
        for (const double v : {std::nextafter(value, 0.0), std::nextafter(value, 1e308), value * 1.000001, value / 3})
            QCOMPARE(QByteArray(text, int(NumberText::g12(text, v) - text)), qt(v));
    }

    // Random doubles of every magnitude, and whole and cut readings of the instrument.
    void numbersAsPrintfPrintedThemAtRandom()
    {
        // A fixed seed gives the same numbers on each run, so a failure can be repeated.
        QRandomGenerator random(17);
        const auto qt = [](double v) {
            char text[64];
            return v == 0 ? QByteArray("0") : QByteArray(text, std::snprintf(text, sizeof text, "%.12g", v));
        };
        char text[NumberText::MaxChars];
        for (int i = 0; i < 200000; ++i) {
            double v = 0;
            switch (i % 4) {
            case 0: {
                quint64 bits = random.generate64();
                // Random bits taken as a double spread over all exponents, subnormals included.
                // Infinities and NaNs also come up this way and are passed over.
                std::memcpy(&v, &bits, sizeof v);
                if (!std::isfinite(v))
                    continue;
                break;
            }
            // Shifting by 0 to 63 bits gives whole numbers of widely different length. Within this
            // case i % 8 is 1 or 5, so every second number has its sign turned.
            case 1: v = double(qint64(random.generate64() >> random.bounded(64))) * (i % 8 == 1 ? -1 : 1); break;
            // Two decimals at most, scaled by a power of ten from -12 to 12, as a cut reading with
            // a unit prefix would be: 27200 / 100 * 10^7 is 2.72e9.
            case 2: v = std::trunc(random.bounded(100000.0)) / 100.0 * std::pow(10.0, random.bounded(-12, 13)); break;
            default: v = random.bounded(1.0) * std::pow(10.0, random.bounded(-30, 30)); break;
            }
            const QByteArray got(text, int(NumberText::g12(text, v) - text));
            // Stops at the first mismatch and prints the input with seventeen digits, enough to
            // rebuild the same double.
            if (got != qt(v))
                QFAIL(qPrintable(QStringLiteral("%1: %2, printf printed %3").arg(QString::number(v, 'g', 17), QString::fromLatin1(got), QString::fromLatin1(qt(v)))));
        }
    }

    // The time column: offsets either side of UTC and not whole hours, no time at all, a
    // year past four digits; the same text in every format.
    void timeTexts_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");

        QTest::newRow("east") << QDateTime(QDate(2026, 12, 17), QTime(10, 15, 2, 123), Qt::OffsetFromUTC, 3600)
                              << QStringLiteral("2026-12-17T10:15:02.123+01:00");
        // The sign stands once, before the hours: -12600 seconds reads -03:30, with the minutes
        // not negative. Month, day, hour and milliseconds are padded with zeros.
        QTest::newRow("west, half hour") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::OffsetFromUTC, -12600)
                                         << QStringLiteral("2026-01-02T03:04:05.006-03:30");
        // UTC is written as a numeric offset, not as "Z", so the text has the same shape for each
        // zone.
        QTest::newRow("UTC") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)
                             << QStringLiteral("1999-12-31T23:59:59.999+00:00");
        QTest::newRow("fourteen hours east") << QDateTime(QDate(2026, 7, 1), QTime(0, 0), Qt::OffsetFromUTC, 50400)
                                             << QStringLiteral("2026-07-01T00:00:00.000+14:00");
        QTest::newRow("year 10000") << QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)
                                    << QStringLiteral("10000-01-01T00:00:00.000+00:00");
        // An invalid time gives an empty text rather than a placeholder.
        QTest::newRow("none") << QDateTime() << QString();
    }

    void timeTexts()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(JsonLinesWriter::timeText(time), text);
        // Starts with a byte in the buffer to show that the time is added behind what is there and
        // does not replace it.
        QByteArray appended("x");
        JsonLinesWriter::appendTimeText(appended, time);
        QCOMPARE(appended, "x" + text.toUtf8());
    }

    // Nothing appears before commit, and a failed or abandoned writer leaves the old file.
    void fileAppearsWhole()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("out.jsonl"));
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
        old.close();
        RecordValues values;
        {
            // Opened and written to but never committed: when the block ends the writer is
            // destroyed, and the old content has to be still there.
            RecordFileWriter writer;
            QVERIFY(writer.open(name, RecordFileWriter::JsonLines));
            QVERIFY(writer.write(1, values.view(decode(false, "RES", "res=5"), false)));
        }
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old\n"));
        // Closed so that the same QFile can be opened again after the commit; open() fails on a
        // file that is already open.
        old.close();
        RecordFileWriter writer;
        QVERIFY(writer.open(name, RecordFileWriter::JsonLines));
        QVERIFY(writer.write(1, values.view(decode(false, "RES", "res=5"), false)));
        QVERIFY(writer.commit());
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The new text stands at the very start, so the commit replaced the old content instead of
        // adding to it.
        QVERIFY(old.readAll().startsWith("{\"seq\":1,"));

        RecordFileWriter nowhere;
        // The folder "missing" does not exist. open() has to report that at once, with an error
        // text, and not leave it to write or commit.
        QVERIFY(!nowhere.open(dir.filePath(QStringLiteral("missing/out.xlsx")), RecordFileWriter::Xlsx));
        QVERIFY(!nowhere.errorString().isEmpty());
    }
};

// No test here needs a window, so a QCoreApplication is enough. The .moc include supplies the
// meta-object for the class defined in this source file.
QTEST_GUILESS_MAIN(TestRecordValues)
#include "tst_record_values.moc"
