/*
 * Checks the once and loop command pools through their shared CommandPool interface, along with
 * the Command objects they hold. Pool tests take the kind from a data row, let makePool build it
 * and fill it with tagged commands, whose remark tagOf turns back into text for comparing. The
 * release test replays a list of operations on one pool and compares the tags it hands out. The
 * concurrency test relies on add() returning the new size, which addReturnsCount checks on its
 * own.
 */
#include "Command.h"
#include "LoopCommandPool.h"
#include "OnceCommandPool.h"

#include <QMetaType>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

QSharedPointer<Command> tagged(const QString& tag)
{
    // The tag goes in twice, as the content bytes and as the remark; tagOf reads only the remark.
    return QSharedPointer<Command>::create(tag.toLatin1(), true, 1000, tag);
}

std::unique_ptr<CommandPool> makePool(const QString& kind)
{
    // Every kind other than "once" ends up as a loop pool, so a further kind needs a branch of its
    // own here.
    if (kind == QLatin1String("once"))
        return std::make_unique<OnceCommandPool>(nullptr);
    return std::make_unique<LoopCommandPool>(nullptr);
}

QString tagOf(const QSharedPointer<Command>& command)
{
    // A null pointer becomes "-", so no test command may use "-" as its tag.
    return command ? command->remark().toString() : QStringLiteral("-");
}

} // namespace

class TestCommandPools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandKeepsItsFields();
    void addReturnsCount_data();
    void addReturnsCount();
    void release_data();
    void release();
    void registersCommandMetaType();
    void concurrentAddsAreNotLost_data();
    void concurrentAddsAreNotLost();
};

void TestCommandPools::commandKeepsItsFields()
{
    const Command full(QByteArray("\x01\x02", 2), true, 250, QVariant(7));
    QCOMPARE(full.content(), QByteArray("\x01\x02", 2));
    QCOMPARE(full.needResponse(), true);
    QCOMPARE(full.timeout(), 250);
    QCOMPARE(full.remark(), QVariant(7));
    QCOMPARE(full.parent(), nullptr);

    // The owner is declared first so that it outlives its child: bare is destroyed before it and
    // detaches itself. In the other order the owner would try to delete an object on the stack.
    QObject owner;
    const Command bare(&owner);
    QCOMPARE(bare.parent(), &owner);
    QVERIFY(bare.content().isEmpty());
    QCOMPARE(bare.needResponse(), false);
    QVERIFY(!bare.remark().isValid());
}

void TestCommandPools::addReturnsCount_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("before");
    for (const char* kind : {"once", "loop"}) {
        for (int before : {0, 1, 5}) {
            // Two kinds times three sizes give six rows, so that an empty, a single and a longer
            // pool are tried for both.
            QTest::addRow("%s pool holding %d", kind, before) << QString::fromLatin1(kind) << before;
        }
    }
}

void TestCommandPools::addReturnsCount()
{
    QFETCH(QString, kind);
    QFETCH(int, before);
    auto pool = makePool(kind);
    for (int i = 0; i < before; ++i)
        pool->add(tagged(QString::number(i)));
    // add() reports the size after the insertion: a pool holding 5 answers 6.
    QCOMPARE(pool->add(tagged(QStringLiteral("new"))), before + 1);
}

// ops: "next", "current", "remove" (once pool only), "reset", "add:X". Every "next" and
// "current" yields the tag of the command it returned, or "-" for none.
void TestCommandPools::release_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<QStringList>("expected");

    // Asking twice gives A twice, because a release leaves the head in place. Only "remove" drops
    // A and lets B through, and the second "remove" empties the pool, so both last answers are
    // "-".
    QTest::newRow("once: head stays until removed")
        << "once"
        << QStringList{"add:A", "add:B", "next", "next", "current", "remove", "next", "remove", "next", "current"}
        << QStringList{"A", "A", "A", "B", "-", "-"};
    QTest::newRow("once: remove on empty pool changes nothing")
        << "once" << QStringList{"remove", "next", "add:A", "next"} << QStringList{"-", "A"};
    QTest::newRow("once: reset empties")
        << "once" << QStringList{"add:A", "add:B", "reset", "next", "add:C", "next"}
        << QStringList{"-", "C"};
    QTest::newRow("loop: single command every time")
        << "loop" << QStringList{"add:A", "next", "next", "next"} << QStringList{"A", "A", "A"};
    QTest::newRow("loop: cycles in order")
        << "loop" << QStringList{"add:A", "add:B", "add:C", "next", "next", "next", "next", "next"}
        << QStringList{"A", "B", "C", "A", "B"};
    // Two of three commands are out when the reset comes. Afterwards only D and E may appear, and
    // the third request wraps round to D.
    QTest::newRow("loop: reset starts a new cycle")
        << "loop"
        << QStringList{"add:A", "add:B", "add:C", "next", "next", "reset", "add:D", "add:E", "next", "next", "next"}
        << QStringList{"A", "B", "D", "E", "D"};
    QTest::newRow("loop: empty pool yields nothing")
        << "loop" << QStringList{"next", "current", "add:A", "next"} << QStringList{"-", "-", "A"};
    // Asking for the current command repeats the last release without moving on: after A comes A,
    // and the following release is still B.
    QTest::newRow("loop: no current before the first release")
        << "loop" << QStringList{"add:A", "add:B", "current", "next", "current", "next", "current"}
        << QStringList{"-", "A", "A", "B", "B"};
    QTest::newRow("loop: current gone after reset")
        << "loop" << QStringList{"add:A", "next", "reset", "current", "add:B", "current", "next"}
        << QStringList{"A", "-", "-", "B"};
    // C arrives after A has been released and lines up behind B, so the cycle runs A, B, C before
    // A returns.
    QTest::newRow("loop: added command joins the current cycle at its end")
        << "loop" << QStringList{"add:A", "add:B", "next", "add:C", "next", "next", "next"}
        << QStringList{"A", "B", "C", "A"};
    QTest::newRow("loop: emptied pool starts again at the first command")
        << "loop" << QStringList{"add:A", "add:B", "next", "next", "reset", "next", "add:C", "add:D", "next"}
        << QStringList{"A", "B", "-", "C"};
}

void TestCommandPools::release()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, ops);
    QFETCH(QStringList, expected);

    auto pool = makePool(kind);
    QStringList got;
    for (const QString& op : ops) {
        if (op == QLatin1String("next")) {
            got << tagOf(pool->getNextCommand());
        } else if (op == QLatin1String("current")) {
            got << tagOf(pool->getCurrentCommand());
        } else if (op == QLatin1String("remove")) {
            // The cast is unchecked and holds only for a once pool, which is why "remove" may not
            // appear in a loop row.
            static_cast<OnceCommandPool*>(pool.get())->removeFirstCommand();
        } else if (op == QLatin1String("reset")) {
            pool->reset();
        } else if (op.startsWith(QLatin1String("add:"))) {
            pool->add(tagged(op.mid(4)));
        } else {
            // QFAIL leaves the function, so a misspelt operation is named here and does not
            // surface as a puzzling difference in the tags.
            QFAIL(qPrintable(QStringLiteral("unknown op ") + op));
        }
    }
    QCOMPARE(got, expected);
}

void TestCommandPools::registersCommandMetaType()
{
    OnceCommandPool pool;
    // The lookup by name must come before qMetaTypeId, which registers the type itself and would
    // let the test pass without the pool's help.
    const int id = QMetaType::type("QSharedPointer<Command>");
    QVERIFY(id != QMetaType::UnknownType);
    QCOMPARE(id, qMetaTypeId<QSharedPointer<Command>>());
}

void TestCommandPools::concurrentAddsAreNotLost_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("once") << "once";
    QTest::newRow("loop") << "loop";
}

// Producers add while a consumer releases (and, for the once pool, removes), as the pump
// does; an unguarded vector loses appends or crashes.
void TestCommandPools::concurrentAddsAreNotLost()
{
    QFETCH(QString, kind);
    auto pool = makePool(kind);
    constexpr int producers = 4;
    constexpr int perProducer = 3000;
    std::atomic<bool> done{false};
    std::atomic<int> removed{0};

    std::thread consumer([&] {
        // Null for the loop pool, so there the consumer only releases and removed stays 0.
        auto* once = dynamic_cast<OnceCommandPool*>(pool.get());
        while (!done.load()) {
            const QSharedPointer<Command> next = pool->getNextCommand();
            pool->getCurrentCommand();
            // This thread is the only one that removes, so a command just released is still the
            // head. The cap of 3000 removals against 12000 adds keeps the pool from being drained.
            if (once && next && removed.load() < perProducer) {
                once->removeFirstCommand();
                ++removed;
            }
        }
    });
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        // p is captured by value because the loop changes it while the threads run; the rest may
        // be captured by reference since the threads are joined before it goes out of scope.
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                pool->add(tagged(QStringLiteral("%1-%2").arg(p).arg(i)));
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // The consumer is told to end only after the last producer, so it competes with them all the
    // way, and it is joined before removed is read for the result.
    done.store(true);
    consumer.join();

    // Count what is left by the pool's own answer to one more add.
    const int finalCount = pool->add(tagged(QStringLiteral("last")));
    // Of 4 * 3000 = 12000 commands, 3000 removals leave 9000, and the extra add answers 9001. For
    // the loop pool the answer must be 12001.
    QCOMPARE(finalCount, producers * perProducer - removed.load() + 1);
}

QTEST_GUILESS_MAIN(TestCommandPools)
#include "tst_commandpools.moc"
