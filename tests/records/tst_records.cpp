/*
 * Checks how value boxes and time words become text, and what a freshly built record holds. Qt
 * Test runs a slot ending in _data first to fill a table, then calls its namesake once per row,
 * which builds a box or word from the row and compares the result. Boxes with a NaN or infinite
 * value get special attention, because their text and value are replaced, and whoever shares the
 * record sees that. The last tests cover mode names, type registration and shared records.
 */
#include "DMMData.h"

#include <QMetaEnum>
#include <QtTest>
#include <cmath>
#include <limits>

class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valueBoxText_data();
    void valueBoxText();
    void valueBoxRepairsNonFinite_data();
    void valueBoxRepairsNonFinite();
    void valueBoxIntIgnoresValue();
    void timeText_data();
    void timeText();
    void textsAsThePatternsGaveThem_data();
    void textsAsThePatternsGaveThem();
    void everyTimeWordAsThePatternGaveIt();
    void initialValues();
    void modeNamesAndMetaTypes();
    void repairIsSharedByAllHolders();
};

void TestRecords::valueBoxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("resistance") << "12.3" << 12.3 << QString::fromUtf8("GΩ")
                                << QString::fromUtf8("12.3 GΩ");
    QTest::newRow("empty unit keeps the space") << "1.25" << 1.25 << QString() << "1.25 ";
    // Filling the pattern one argument at a time would go wrong here: "%1 %2" becomes "%2 %2"
    // after the text and "V V" after the unit. The text has to survive as "%2".
    QTest::newRow("percent is not re-read") << "%2" << 1.0 << "V" << "%2 V";
}

void TestRecords::valueBoxText()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(QString, expected);
    ValueBox box{text, value, unit};
    QCOMPARE(box.toString(), expected);
    QCOMPARE(box.text, text);
}

void TestRecords::valueBoxRepairsNonFinite_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
}

void TestRecords::valueBoxRepairsNonFinite()
{
    QFETCH(double, value);
    // The fields are read after toString(), so the checks also hold for a repair made during that
    // call. The unit is kept; only text and value are replaced.
    ValueBox box{QStringLiteral("nan"), value, QStringLiteral("uA")};
    QCOMPARE(box.toString(), QStringLiteral("- uA"));
    QCOMPARE(box.value, 0.0);
    QCOMPARE(box.text, QStringLiteral("-"));
}

void TestRecords::valueBoxIntIgnoresValue()
{
    // Text and value disagree on purpose: "500" must win over 7. The box is const, so this
    // toString() cannot alter its fields.
    const ValueBoxInt box{QStringLiteral("500"), 7, QStringLiteral("V")};
    QCOMPARE(box.toString(), QStringLiteral("500 V"));
}

void TestRecords::timeText_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0 << "00:00";
    // The high byte is left of the colon, the low byte right: 0x01 is 1 and 0x30 is 48, both
    // printed in decimal.
    QTest::newRow("1:48") << 0x0130 << "01:48";
    QTest::newRow("two digits is a minimum") << 0xFFFF << "255:255";
    QTest::newRow("10:05") << 0x0A05 << "10:05";
}

void TestRecords::timeText()
{
    QFETCH(int, word);
    QFETCH(QString, expected);
    QCOMPARE(TimeBox::convertString(quint16(word)), expected);
}

// The texts are joined by hand now; they must be what the "%1 %2" patterns gave, whatever
// a text or unit holds.
void TestRecords::textsAsThePatternsGaveThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    QTest::newRow("reading and unit") << "25.0" << QString::fromUtf8("GΩ");
    QTest::newRow("null unit") << "1.25" << QString();
    QTest::newRow("empty text") << QString("") << "V";
    QTest::newRow("both null") << QString() << QString();
    QTest::newRow("placeholders stay as they are") << "%1%2" << "%L1 %3";
    QTest::newRow("surrogate pair") << QString::fromUtf8("𝛀") << QString::fromUtf8("𝛀");
    QTest::newRow("long text") << QString(300, QLatin1Char('9')) << "uA";
}

void TestRecords::textsAsThePatternsGaveThem()
{
    QFETCH(QString, text);
    QFETCH(QString, unit);
    // The two-argument arg() fills both places in one pass, so a text of "%1%2" is not expanded
    // again.
    const QString pattern = QStringLiteral("%1 %2").arg(text, unit);

    ValueBox box{text, 1.0, unit};
    QCOMPARE(box.toString(), pattern);
    QCOMPARE(box.toString(QLatin1Char('>')), QLatin1Char('>') + pattern);
    QCOMPARE(ValueBoxInt({text, 1, unit}).toString(), pattern);
    // Asked again, and again after a change in place.
    QCOMPARE(box.toString(), pattern);
    QCOMPARE(box.toString(QLatin1Char('>')), QLatin1Char('>') + pattern);
    // Writing text[0] needs a character to replace, so the rows with an empty or null text skip
    // both changes. In the surrogate pair row only the first half is overwritten, which is fine
    // since both sides use the same box.text.
    if (!box.text.isEmpty()) {
        box.text[0] = QLatin1Char('7');
        QCOMPARE(box.toString(), QStringLiteral("%1 %2").arg(box.text, unit));
        box.unit.append(QLatin1Char('x'));
        QCOMPARE(box.toString(), QStringLiteral("%1 %2").arg(box.text, box.unit));
    }

    ValueBox broken{text, std::nan(""), unit};
    QCOMPARE(broken.toString(QLatin1Char('>')), QLatin1Char('>') + QStringLiteral("%1 %2").arg("-", unit));
    QCOMPARE(broken.text, QStringLiteral("-"));
}

void TestRecords::everyTimeWordAsThePatternGaveIt()
{
    // Twice: the second time partly from the texts made lately.
    for (int i = 0; i <= 2 * 0xFFFF + 1; ++i) {
        // i runs up to 131071, so the mask yields each word from 0 to 0xFFFF twice; 65536 starts
        // again at 0.
        const int word = i & 0xFFFF;
        const QString pattern = QStringLiteral("%1:%2")
                                    .arg(word >> 8, 2, 10, QLatin1Char('0'))
                                    .arg(word & 0xFF, 2, 10, QLatin1Char('0'));
        const QString text = TimeBox::convertString(quint16(word));
        // Compared by hand so that a failure names the word, and the message is built only on a
        // mismatch.
        if (text != pattern)
            QFAIL(qPrintable(QStringLiteral("%1: '%2', the pattern gave '%3'").arg(word).arg(text, pattern)));
    }
}

void TestRecords::initialValues()
{
    DMMDataPI pi;
    QVERIFY(!pi.dateTime.isValid());
    // A new PI record still says dmIR, so mode does not tell a record's type until it has been
    // set.
    QCOMPARE(pi.mode, DMMData::dmIR);
    QVERIFY(!pi.testing && !pi.resOver && !pi.res2Over);
    QVERIFY(pi.res.text.isNull() && pi.piValue.unit.isNull());
    QCOMPARE(pi.res2.value, 0.0);
    QCOMPARE(pi.timeSet2, quint16(0));
    QVERIFY(pi.parent() == nullptr);

    DMMDataVOLT volt;
    QVERIFY(volt.acdc.isNull());
    QVERIFY(!volt.negative && !volt.low && !volt.overload);
}

void TestRecords::modeNamesAndMetaTypes()
{
    const QStringList expected{"IR", "Time", "PI", "DAR", "COMP", "CAP", "VOLT", "RES"};
    // The mode serves as index into the list, so the enum has to start at 0 and keep this order.
    for (int m = DMMData::dmIR; m <= DMMData::dmRES; ++m)
        QCOMPARE(DMMData::modeText(DMMData::DataMode(m)), expected.at(m));
    QCOMPARE(QMetaEnum::fromType<DMMData::DataMode>().name(), "DataMode");

    // Must come before the lookups by name, which find only types already registered.
    registerDMMDataMetaTypes();
    QVERIFY(QMetaType::type("QSharedPointer<DMMData>") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("DMMData::DataMode") != QMetaType::UnknownType);
}

void TestRecords::repairIsSharedByAllHolders()
{
    auto rec = QSharedPointer<DMMDataIR>::create();
    rec->lc = ValueBox{QStringLiteral("x"), std::nan(""), QStringLiteral("nA")};
    // All three pointers share one object and one reference count, so the "-" and 0.0 seen through
    // rec are those of the box converted through otherView.
    QSharedPointer<DMMData> asBase = rec;
    QSharedPointer<DMMDataIR> otherView = asBase.staticCast<DMMDataIR>();
    QCOMPARE(otherView->lc.toString(), QStringLiteral("- nA"));
    QCOMPARE(rec->lc.text, QStringLiteral("-"));
    QCOMPARE(rec->lc.value, 0.0);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
