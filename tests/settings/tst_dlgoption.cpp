/*
 * Tests the option dialog through its ui member: the values set by the form, the link between
 * cbInfinite and the sample points box, and the result of each way to close it. Input is sent as
 * mouse and key events, so the dialog's own connections do the work. Where the dialog runs
 * modally, the closing action has to be queued before exec() blocks.
 */
#include "DlgOption.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestDlgOption : public QObject
{
    Q_OBJECT
private slots:
    void formDefaults();
    void infiniteTogglesPoints_data();
    void infiniteTogglesPoints();
    void closing_data();
    void closing();
};

void TestDlgOption::formDefaults()
{
    DlgOption dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("DlgOption"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dlg.size(), QSize(300, 150));
    // The form brings no languages of its own, so a fresh dialog shows an empty list.
    QCOMPARE(dlg.ui->cbbLanguage->count(), 0);
    QCOMPARE(dlg.ui->spinSamplePoints->minimum(), 1);
    QCOMPARE(dlg.ui->spinSamplePoints->maximum(), 999999999);
    QCOMPARE(dlg.ui->spinSampleInterval->minimum(), 0);
    QCOMPARE(dlg.ui->spinSampleInterval->maximum(), 999999999);
    QCOMPARE(dlg.ui->spinSampleInterval->suffix(), QStringLiteral("mS"));
    QCOMPARE(dlg.ui->spinSampleInterval->prefix(), QString());
    QCOMPARE(dlg.ui->cbRecordAtTesttimg->text(), QStringLiteral("Record data only at test time"));
    // infiniteTogglesPoints builds on this starting state: its first click must check the box and
    // disable the points.
    QVERIFY(!dlg.ui->cbInfinite->isChecked());
    QVERIFY(dlg.ui->spinSamplePoints->isEnabled());

    // Tab order as the form fixes it.
    const QList<QWidget *> order = {dlg.ui->cbbLanguage, dlg.ui->spinSamplePoints,
                                    dlg.ui->cbInfinite, dlg.ui->spinSampleInterval,
                                    dlg.ui->btnOK};
    // Five widgets give four neighbouring pairs; the step from the last back to the first is not
    // checked.
    for (int i = 0; i + 1 < order.size(); ++i) {
        // Labels and the spin boxes' inner editors sit in the chain too; step over them.
        QWidget *next = order[i]->nextInFocusChain();
        // The chain is a ring, so the walk ends at order[i] at the latest, and the comparison
        // below then fails instead of the loop running on.
        while (next != order[i] && !order.contains(next))
            next = next->nextInFocusChain();
        QCOMPARE(next, order[i + 1]);
    }
}

void TestDlgOption::infiniteTogglesPoints_data()
{
    QTest::addColumn<QList<bool>>("clicks"); // state of cbInfinite after each toggle
    QTest::newRow("check") << QList<bool>{true};
    QTest::newRow("check, uncheck") << QList<bool>{true, false};
    QTest::newRow("check, uncheck, check") << QList<bool>{true, false, true};
}

void TestDlgOption::infiniteTogglesPoints()
{
    QFETCH(QList<bool>, clicks);
    DlgOption dlg;
    for (bool checked : clicks) {
        QTest::mouseClick(dlg.ui->cbInfinite, Qt::LeftButton, {},
                          dlg.ui->cbInfinite->rect().center());
        QCOMPARE(dlg.ui->cbInfinite->isChecked(), checked);
        // Checked after each click, so a box that gets disabled but never enabled again fails in
        // the second row.
        QCOMPARE(dlg.ui->spinSamplePoints->isEnabled(), !checked);
    }
}

void TestDlgOption::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK button") << "ok" << int(QDialog::Accepted);
    QTest::newRow("window frame") << "frame" << int(QDialog::Rejected);
    QTest::newRow("Escape key") << "escape" << int(QDialog::Rejected);
}

void TestDlgOption::closing()
{
    QFETCH(QString, how);
    QFETCH(int, expected);
    DlgOption dlg;
    QSignalSpy finished(&dlg, &QDialog::finished);
    // exec() does not return until the dialog closes, so the action waits in a zero timer and
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, &dlg, [&] {
        if (how == QLatin1String("ok"))
            QTest::mouseClick(dlg.ui->btnOK, Qt::LeftButton);
        else if (how == QLatin1String("frame"))
            dlg.close();
        else
            QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    QCOMPARE(dlg.exec(), expected);
    // One closing, one signal: a dialog that finished twice would return the right code and still
    // fail here.
    QCOMPARE(finished.count(), 1);
}

// Widgets need a QApplication, which the guiless variant of this macro would not create.
QTEST_MAIN(TestDlgOption)
#include "tst_dlgoption.moc"
