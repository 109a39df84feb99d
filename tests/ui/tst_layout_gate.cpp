#include "LayoutGate.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

// The gate holds back only the layout requests that change nothing for the container.
class TestLayoutGate : public QObject
{
    Q_OBJECT
private slots:
    void heldOrPassed_data();
    void heldOrPassed();
};

void TestLayoutGate::heldOrPassed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("held");
    // Same width in any font with tabular digits, as a reading's next value mostly is.
    QTest::newRow("same size") << QStringLiteral("0.51 Ω") << true;
    QTest::newRow("wider") << QStringLiteral("a reading far wider than the first one was")
                           << false;
}

void TestLayoutGate::heldOrPassed()
{
    QFETCH(QString, text);
    QFETCH(bool, held);

    QWidget window;
    auto *outer = new QVBoxLayout(&window);
    auto *tabs = new QTabWidget;
    outer->addWidget(tabs);
    auto *page = new QWidget;
    auto *inner = new QVBoxLayout(page);
    auto *label = new QLabel(QStringLiteral("0.52 Ω"));
    inner->addWidget(label);
    tabs->addTab(page, QStringLiteral("page"));
    auto *gate = new LayoutGate(tabs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const int before = gate->held();

    const QRect geometry = label->geometry();
    label->setText(text);
    if (held) {
        QTRY_VERIFY(gate->held() > before);
        QCOMPARE(label->geometry(), geometry);
    } else {
        // A larger minimum reaches the window, which grows to it: the label gets the room
        // its text needs.
        QTRY_VERIFY(label->width() >= label->minimumSizeHint().width());
        QVERIFY(label->width() > geometry.width());
    }
}

QTEST_MAIN(TestLayoutGate)
#include "tst_layout_gate.moc"
