// Soak run of the real window while the instrument's cable is pulled and plugged back in,
// over and over, in the middle of a stream at the link's top speed.
//
// One link stays open for the whole run. The instrument plays the same cycle for ever:
// N numbered VOLT readings packed into full reports every 10 ms, a short run of failed
// reads with the cable still in (no loss), half a frame, then the cable is pulled and
// comes back after a while. Every cycle must give the records 1..N exactly once and in
// order, one loss and one return, and every record a row of the live table; every few
// cycles Clear empties the table, and resident memory is sampled then.
//
//   soak_reconnect [--duration SECONDS] [--frames N] [--rss-log FILE] [--max-growth-kb KB]
//
// Exit code 0 when every check held, 1 otherwise; a summary goes to standard output.

#include "DMMData.h"
#include "MyDMM.h"
#include "SoakProcess.h"
#include "TemplateWindow.h"
#include "VirtualInstrument.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Decides the exit code and also ends the main loop of run() once it reaches 30.
int failures = 0;
// Both line counters are filled by the message handler in main(), not by the window or the Soak
// object.
qint64 readLines = 0;
qint64 warningLines = 0;

// Counts each failure but prints only the first 30, so a fault that repeats cannot flood the
// output. The flush keeps the lines visible if the run is killed.
void fail(const QString &what)
{
    ++failures;
    if (failures <= 30)
        std::fprintf(stdout, "FAIL: %s\n", qPrintable(what));
    std::fflush(stdout);
}

using SoakProcess::residentKb;
using SoakProcess::waitUntil;

// Builds the script for one cycle. Each reading carries its own number as the voltage, which is
// what lets take() notice a gap, a repeat or a swap. With 1500 frames the failed reads follow
// reading 750 and the cable goes after 1500.
QString cycleScenario(int frames, int outMs)
{
    QStringList lines{QStringLiteral("packing full"), QStringLiteral("interval 10"),
                      QStringLiteral("repeat forever")};
    for (int i = 1; i <= frames; ++i) {
        lines << QStringLiteral("live VOLT volt=%1 acdc=DC").arg(i);
        if (i == frames / 2)
            lines << QStringLiteral("errors 3"); // a flaky spell, cable in
    }
    // Half a frame on the line when the cable goes.
    lines << QStringLiteral("raw AB CD 00 0F 02 06 00") << QStringLiteral("unplug")
          << QStringLiteral("replug %1").arg(outMs) << QStringLiteral("end");
    return lines.join(QLatin1Char('\n'));
}

// One soak run. Signals from the link update the counters through take() and small lambdas, while
// run() looks at them every 200 ms and compares them with the table and the instrument. It is a
// QObject so that it can be the context of those connections.
class Soak : public QObject
{
public:
    Soak(int seconds, int frames, QString rssLog, long maxGrowthKb)
        : m_seconds(seconds), m_frames(frames), m_rssLogName(std::move(rssLog)),
          m_maxGrowthKb(maxGrowthKb)
    {
    }

    int run();

private:
    void take(int number);
    bool clearLiveTable();
    void sample();

    int m_seconds;
    int m_frames;
    QString m_rssLogName;
    // A negative limit switches the memory check off.
    long m_maxGrowthKb;

    // Points at a window on the stack of run(), so the helpers using it may be called only from
    // within run().
    TemplateWindow *m_window = nullptr;
    // Started first thing in run(); the run length, the log times and the quarters of the memory
    // check are all measured from it.
    QElapsedTimer m_clock;
    QFile m_rssLog;

    int m_expected = 1;    // the number the next record must carry
    qint64 m_records = 0;  // records checked, in order
    // The number of rows the live table ought to show, one for each record since the last Clear.
    qint64 m_sinceClear = 0;
    int m_cycles = 0;      // cycles whose N records all arrived
    int m_losses = 0;
    int m_returns = 0;
    std::vector<std::pair<double, long>> m_afterClear; // minutes, kB
};

// Checks one record against the expected number and moves the expectation on. After record 1500 of
// 1500 it wraps to 1 and the cycle counts as whole.
void Soak::take(int number)
{
    // If 8 arrives where 7 was due, one failure is noted and 9 is expected next.
    if (number != m_expected) {
        fail(QStringLiteral("cycle %1: record %2 carries %3").arg(m_cycles + 1).arg(m_expected).arg(number));
        m_expected = number; // follow on, so one fault is reported once
    }
    ++m_records;
    ++m_sinceClear;
    if (++m_expected > m_frames) {
        m_expected = 1;
        ++m_cycles;
    }
}

// Triggers Clear and confirms its question. Returns false when no box was answered, which covers a
// missing action too.
bool Soak::clearLiveTable()
{
    bool answered = false;
    QTimer answer;
    // The question is modal and holds up trigger() until it is answered, so the click has to come
    // from a timer that runs in the box's own event loop. The timer must be going before the
    // action is triggered.
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Yes)->click();
            answered = true;
        }
    });
    answer.start(10);
    if (auto *clear = m_window->findChild<QAction *>(QStringLiteral("actionClear")))
        clear->trigger();
    answer.stop();
    return answered;
}

void Soak::sample()
{
    if (!m_rssLog.isOpen())
        return;
    // The temporary stream flushes at the end of the statement, so the rows written so far are in
    // the file even if the run is cut short.
    QTextStream(&m_rssLog) << QString::number(m_clock.elapsed() / 1000.0, 'f', 1) << ','
                           << residentKb() << ',' << m_records << ',' << m_losses << '\n';
}

int Soak::run()
{
    m_clock.start();
    // If the file cannot be opened the run goes on without a log, since sample() skips a closed
    // file.
    if (!m_rssLogName.isEmpty()) {
        m_rssLog.setFileName(m_rssLogName);
        if (m_rssLog.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            QTextStream(&m_rssLog) << "seconds,rss_kb,records,losses\n";
    }
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, &Soak::sample);
    sampler.start(5000);

    QString error;
    // The scenario must be in place before the link is opened further down. The cable stays out
    // for 700 ms in each cycle.
    if (!VirtualInstrument::useScenarioText(cycleScenario(m_frames, 700), &error)) {
        fail(QStringLiteral("scenario refused: %1").arg(error));
        return 1;
    }
    // Taken before the window exists, so it only serves the summary; the growth check compares two
    // later figures.
    const long startKb = residentKb();
    TemplateWindow window;
    m_window = &window;
    window.show();
    auto *dmm = window.findChild<MyDMM *>();
    auto *start = window.findChild<QAction *>(QStringLiteral("actionStart"));
    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("tabWgTV"));
    auto *liveView = window.findChild<QTableView *>(QStringLiteral("tv1"));
    // The lookups go by type and object name, so a renamed widget is reported here and not met
    // later as a null pointer.
    if (!dmm || !start || !pages || !liveView) {
        fail(QStringLiteral("the window lacks its link, Start, its pages or its live table"));
        return 1;
    }
    connect(dmm, &MyDMM::updateLiveData, this, [this](QSharedPointer<DMMData> r) {
        // The cast is valid only for a VOLT record, hence the test of the mode first. Any other
        // record is passed on as -1, a number that is never expected.
        take(r->mode == DMMData::dmVOLT ? int(static_cast<DMMDataVOLT &>(*r).volt.value) : -1);
    });
    connect(dmm, &MyDMM::instrumentLost, this, [this] { ++m_losses; });
    connect(dmm, &MyDMM::instrumentReturned, this, [this] { ++m_returns; });

    // Any message box would mean the loss was treated as an error.
    QTimer boxWatch;
    connect(&boxWatch, &QTimer::timeout, this, [this] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // This is the question raised by Clear; it is left to the timer in clearLiveTable(),
            // which answers Yes.
            if (box->text().contains(QLatin1String("clear"), Qt::CaseInsensitive))
                return;
            fail(QStringLiteral("unexpected message: %1").arg(box->text()));
            // Closing the box lets the run continue, so one unexpected message does not block
            // everything after it.
            box->reject();
        }
    });
    boxWatch.start(500);

    pages->setCurrentIndex(0);
    // The same action closes the link again at the end of the run.
    start->trigger();
    if (!waitUntil([&] { return dmm->actived(); }, 10000)) {
        fail(QStringLiteral("the link did not open"));
        return 1;
    }

    int clearedAt = 0;
    // The product is computed in 64 bits, because a duration above 2147483 seconds would overflow
    // an int once turned into milliseconds.
    while (m_clock.elapsed() < qint64(m_seconds) * 1000 && failures < 30) {
        // The condition never holds, so this simply runs the event loop for about 200 ms. The
        // link's signals and the timers are served during such waits, and the checks below then
        // see counters that do not move.
        waitUntil([] { return false; }, 200);
        if (!dmm->actived())
            fail(QStringLiteral("the link closed by itself"));
        // Every cycle ends with a loss; a return follows at most a couple of seconds later.
        if (m_losses > m_cycles + 1 || m_returns > m_losses)
            fail(QStringLiteral("%1 losses and %2 returns after %3 whole cycles")
                     .arg(m_losses).arg(m_returns).arg(m_cycles));
        // Clear waits for at least 20 more whole cycles and for the second quarter of a cycle.
        // With 1500 frames the next number must lie between 376 and 749, a stretch of plain
        // readings ahead of the failed reads and well away from the pulled cable.
        if (m_cycles - clearedAt >= 20 && m_expected > m_frames / 4 && m_expected < m_frames / 2) {
            const int rows = liveView->model()->rowCount();
            // One row per record: fewer means a record never reached the table, more means one was
            // added twice.
            if (rows != m_sinceClear)
                fail(QStringLiteral("the live table holds %1 rows for %2 records").arg(rows).arg(m_sinceClear));
            if (!clearLiveTable() || liveView->model()->rowCount() != 0)
                fail(QStringLiteral("Clear left rows in the live table"));
            // The count restarts from what the table really holds, so rows left behind are
            // reported once and not again at the next comparison. Records that came in while the
            // question was open are dropped from the count as well.
            m_sinceClear = liveView->model()->rowCount();
            clearedAt = m_cycles;
            // Measured with the table just emptied, so that its rows do not pass for growth.
            m_afterClear.emplace_back(m_clock.elapsed() / 60000.0, residentKb());
        }
    }
    const int rows = liveView->model()->rowCount();
    if (rows != m_sinceClear)
        fail(QStringLiteral("at the end the live table holds %1 rows for %2 records").arg(rows).arg(m_sinceClear));
    start->trigger();
    waitUntil([&] { return !dmm->actived(); }, 10000);
    // Read after waiting for the link to close, to compare the instrument's own count of pulled
    // cables with the losses signalled here.
    const VirtualInstrument::InstrumentStats stats = VirtualInstrument::stats(0);
    if (stats.unplugs != m_losses)
        fail(QStringLiteral("%1 cables pulled, %2 losses seen").arg(stats.unplugs).arg(m_losses));
    if (m_cycles < m_losses - 1 || m_cycles > m_losses)
        fail(QStringLiteral("%1 whole cycles for %2 losses").arg(m_cycles).arg(m_losses));
    // The allowance grows with the losses and not with the readings: 10 losses permit 3 * 11 + 2 =
    // 35 lines. A read loop that logged every failed attempt while the cable is out would soon
    // exceed it.
    if (readLines > 3LL * (m_losses + 1) + 2)
        fail(QStringLiteral("%1 lines from the read loop for %2 losses").arg(readLines).arg(m_losses));
    sample();
    const long endKb = residentKb();

    long early = 0;
    long late = 0;
    const double minutes = m_clock.elapsed() / 60000.0;
    // Compares the highest figure of the second quarter with that of the last. In a run of 60
    // minutes these are the clears from minute 15 up to 30 and from minute 45 on; the first
    // quarter is left out because memory still settles then.
    for (const auto &point : m_afterClear) {
        if (point.first >= minutes / 4 && point.first < minutes / 2)
            early = std::max(early, point.second);
        if (point.first >= minutes * 3 / 4)
            late = std::max(late, point.second);
    }
    const long growth = late - early;
    // Eight samples take at least 160 whole cycles, so a short run prints its growth without being
    // judged by it.
    if (m_maxGrowthKb >= 0 && m_afterClear.size() >= 8 && growth > m_maxGrowthKb)
        fail(QStringLiteral("resident memory after Clear grew by %1 kB (limit %2 kB)").arg(growth).arg(m_maxGrowthKb));

    std::printf("soak_reconnect: %.1f min, %d cables pulled and plugged back, %d whole cycles of %d frames\n",
                minutes, m_losses, m_cycles, m_frames);
    // Worked out from the cycle counters: 3 whole cycles of 1500 with 201 due next make 4700, to
    // be read against the records actually checked.
    std::printf("soak_reconnect: good frames sent while plugged in %lld, rows %lld (each once, in order)\n",
                qint64(m_cycles) * m_frames + (m_expected - 1), m_records);
    std::printf("soak_reconnect: losses %d, returns %d, read-loop lines %lld, failed reads %lld\n",
                m_losses, m_returns, readLines, stats.errors);
    std::printf("soak_reconnect: RSS start %ld kB, after Clear max 2nd quarter %ld kB, last quarter %ld kB "
                "(growth %ld kB), end %ld kB\n", startKb, early, late, growth, endKb);
    std::printf("soak_reconnect: warnings %lld\n", warningLines);
    std::printf("soak_reconnect: %s\n", failures == 0 ? "PASS" : "FAIL");
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // QApplication chooses its platform when it is constructed, so the variable must be set before
    // that. A value given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Replaces Qt's own output for the whole process. Debug and info lines are only counted, and
    // only those of the read loop; of the other messages all but the size hint notice are counted
    // and the first ten printed.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtDebugMsg || type == QtInfoMsg) {
            if (text.startsWith(QLatin1String("doRead")) && text != QLatin1String("doRead false"))
                ++readLines;
        } else if (!text.contains(QLatin1String("propagateSizeHints")) && ++warningLines <= 10) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
        }
    });
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption duration(QStringLiteral("duration"), QStringLiteral("Seconds to run."),
                                      QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption frames(QStringLiteral("frames"), QStringLiteral("Readings per cycle."),
                                    QStringLiteral("count"), QStringLiteral("1500"));
    const QCommandLineOption rssLog(QStringLiteral("rss-log"),
                                    QStringLiteral("CSV file of resident memory over time."),
                                    QStringLiteral("file"));
    const QCommandLineOption maxGrowth(QStringLiteral("max-growth-kb"),
                                       QStringLiteral("Allowed growth of memory after Clear; -1: not checked."),
                                       QStringLiteral("kB"), QStringLiteral("8192"));
    parser.addOptions({duration, frames, rssLog, maxGrowth});
    parser.process(app);

    QTemporaryDir work;
    // Made absolute now, because the working directory changes below and a relative path would
    // then point into the temporary directory.
    const QString rssLogPath = parser.value(rssLog).isEmpty() ? QString()
                                                              : QFileInfo(parser.value(rssLog)).absoluteFilePath();
    QDir::setCurrent(work.path());
    {
        // The inner scope closes the file, and so writes it out, before the run begins.
        QFile options(QStringLiteral("options.ini"));
        if (!options.open(QIODevice::WriteOnly))
            return 1;
        options.write("[General]\nSamplePoints=-1\nSampleInterval=0\nRecordAtTesttime=false\n");
    }
    // At least 10 frames keep the window for Clear open: 10 / 4 = 2 and 10 / 2 = 5 leave 3 and 4.
    // Text that is not a number converts to 0 and is raised to 10.
    Soak soak(parser.value(duration).toInt(), std::clamp(parser.value(frames).toInt(), 10, 30000),
              rssLogPath, parser.value(maxGrowth).toLong());
    return soak.run();
}
