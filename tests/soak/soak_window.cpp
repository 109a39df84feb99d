// Soak run of the real window against the virtual instrument.
//
// Session after session, the window opens the link to an instrument that streams at the
// link's top speed (full 64-byte reports every 10 ms) over a noisy line: stray bytes,
// false headers, split and corrupted frames, garbage reports, unknown frame types and
// failed reads. Each session streams live readings of one mode, then a memory dump of
// stored records of another, and ends either quietly or with the cable pulled (every read
// fails). Every good frame carries a sequence number, so the records the link announces
// can be checked one by one: each good frame exactly once, in the order sent, nothing
// from a corrupted frame. Some sessions are closed in mid-stream; their records must be
// the sequence's beginning, without a gap.
//
// The run has two phases. While holding (the first --hold seconds) one window keeps every
// reading, as it does for a user who never clears: its tables must hold them all, and
// resident memory against the readings held gives the cost of one recorded reading (a
// least-squares slope over the sessions). Then, in a fresh window, each session ends with
// Clear, which empties the tables, so memory should level off; every few sessions the
// whole window is closed and built anew. Resident memory is sampled after every session
// and every few seconds.
//
//   soak_window [--duration SECONDS] [--hold SECONDS] [--frames N] [--rss-log FILE]
//               [--max-growth-kb KB]
//
// Under AddressSanitizer resident memory says little (freed blocks wait in quarantine), so
// sanitizer builds pass --max-growth-kb -1 and leave leaks to LeakSanitizer at exit.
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
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr DMMData::DataMode Modes[] = {
    DMMData::dmIR, DMMData::dmTime, DMMData::dmPI, DMMData::dmDAR,
    DMMData::dmCOMP, DMMData::dmCAP, DMMData::dmVOLT, DMMData::dmRES,
};
const char *const ModeWords[] = {"IR", "Time", "PI", "DAR", "COMP", "CAP", "VOLT", "RES"};

// Sequence numbers are per session and fit every mode's carrier field (an i16 for vset).
// A corrupted frame carries this one, which no good frame uses.
constexpr int CorruptMarker = 32000;

int failures = 0;
qint64 debugLines = 0;
qint64 warningLines = 0;

void fail(const QString &what)
{
    ++failures;
    if (failures <= 30)
        std::fprintf(stdout, "FAIL: %s\n", qPrintable(what));
    std::fflush(stdout);
}

using SoakProcess::residentKb;
using SoakProcess::waitUntil;

// The number a good frame carries, read back from its record.
int carrier(const DMMData &record)
{
    switch (record.mode) {
    case DMMData::dmIR:
    case DMMData::dmTime:
    case DMMData::dmPI:
    case DMMData::dmDAR:
    case DMMData::dmCOMP:
        return static_cast<const DMMDataIR &>(record).vset.value;
    case DMMData::dmCAP:
        return static_cast<const DMMDataCAP &>(record).vset.value;
    case DMMData::dmVOLT:
        return int(static_cast<const DMMDataVOLT &>(record).volt.value);
    case DMMData::dmRES:
        return int(static_cast<const DMMDataRES &>(record).res.value);
    }
    return -1;
}

QString frameLine(const char *kind, DMMData::DataMode mode, int number)
{
    const QString k = QLatin1String(kind);
    // Only live frames carry the test-running flag.
    const QString testing = k == QLatin1String("live") ? QStringLiteral(" testing=1") : QString();
    switch (mode) {
    case DMMData::dmVOLT:
        return QStringLiteral("%1 VOLT volt=%2 acdc=AC").arg(k).arg(number);
    case DMMData::dmRES:
        return QStringLiteral("%1 RES res=%2%3").arg(k).arg(number).arg(testing);
    case DMMData::dmCAP:
        return QStringLiteral("%1 CAP vset=%2 cap=1.5%3").arg(k).arg(number).arg(testing);
    default:
        return QStringLiteral("%1 %2 vset=%3 vout=499 res=25.0G lc=20nA%4")
            .arg(k, QLatin1String(ModeWords[mode]))
            .arg(number)
            .arg(testing);
    }
}

struct Received
{
    bool stored;
    DMMData::DataMode mode;
    int number;
};

struct Session
{
    QString text;
    DMMData::DataMode liveMode;
    DMMData::DataMode storedMode;
    int liveFrames = 0;
    int storedFrames = 0;
    qint64 noise = 0;
    qint64 corrupted = 0;
    qint64 failedReads = 0;
    bool unplug = false;
};

// Noise between good frames, picked at random; a session that is closed in mid-stream
// gets no false header (see makeSession).
void addNoise(QStringList *lines, Session *s, DMMData::DataMode mode, QRandomGenerator *rng,
              bool falseHeaders)
{
    ++s->noise;
    int kind = rng->bounded(8);
    if (kind == 1 && !falseHeaders)
        kind = 0;
    switch (kind) {
    case 0: *lines << QStringLiteral("raw 00 13 7F FF 55"); break;
    // A false header whose length swallows the next frames: they must come back after
    // the checksum fails and the search slides on.
    case 1: *lines << QStringLiteral("raw AB CD 00 40 02"); break;
    case 2: *lines << QStringLiteral("raw AB"); break;
    case 3:
        ++s->corrupted;
        *lines << QStringLiteral("corrupt %1").arg(5 + rng->bounded(8))
               << frameLine("live", mode, CorruptMarker);
        break;
    case 4:
        s->failedReads += 2;
        *lines << QStringLiteral("errors 2");
        break;
    case 5: *lines << QStringLiteral("report 7 11 22 33 44 55 66 77"); break;
    case 6: *lines << QStringLiteral("frame 09 00 01 02"); break;
    case 7: *lines << QStringLiteral("cut %1").arg(1 + rng->bounded(12)); break; // splits the next frame
    }
}

// Every fifth session is closed in mid-stream, somewhere in the live readings.
bool closedInMidStream(int index)
{
    return index % 5 == 4;
}

// A false header holds the frames after it until its claimed length has arrived; the
// receive buffer outlives the connection, so at the end of a stream they would come out
// only on the next one. Sessions therefore end in header-free filler, as a line
// keeps carrying noise, and sessions closed at a random point get no false headers.
Session makeSession(int index, int frames)
{
    QRandomGenerator rng(quint32(0x5eed0000 + index));
    Session s;
    s.liveMode = Modes[index % 8];
    s.storedMode = Modes[(index * 3 + 1) % 8];
    s.liveFrames = frames;
    s.storedFrames = std::max(1, frames / 15);
    s.unplug = index % 2 == 1;

    QStringList lines{QStringLiteral("packing full"), QStringLiteral("interval 10")};
    int number = 0;
    const bool falseHeaders = !closedInMidStream(index);
    for (int i = 0; i < s.liveFrames; ++i) {
        if (rng.bounded(40) == 0)
            addNoise(&lines, &s, s.liveMode, &rng, falseHeaders);
        lines << frameLine("live", s.liveMode, ++number);
    }
    for (int i = 0; i < s.storedFrames; ++i) {
        if (rng.bounded(40) == 0)
            addNoise(&lines, &s, s.storedMode, &rng, falseHeaders);
        lines << frameLine("stored", s.storedMode, ++number);
    }
    lines << QStringLiteral("raw ") + QString(2 * 80, QLatin1Char('0'));
    if (s.unplug)
        lines << QStringLiteral("unplug");
    s.text = lines.join(QLatin1Char('\n'));
    return s;
}

class Soak : public QObject
{
public:
    Soak(int seconds, int holdSeconds, int frames, QString rssLog, long maxGrowthKb)
        : m_seconds(seconds), m_holdSeconds(holdSeconds), m_frames(frames),
          m_rssLogName(std::move(rssLog)), m_maxGrowthKb(maxGrowthKb)
    {
    }

    int run();

private:
    void buildWindow();
    void destroyWindow();
    void runSession(int index, bool hold);
    bool clearShownTable();
    void sample();
    void reportHeld() const;

    template<typename T>
    T *child(const char *name) const
    {
        T *found = m_window->findChild<T *>(QLatin1String(name));
        if (!found)
            fail(QStringLiteral("the window has no %1").arg(QLatin1String(name)));
        return found;
    }

    int m_seconds;
    int m_holdSeconds;
    int m_frames;
    QString m_rssLogName;
    long m_maxGrowthKb;

    std::unique_ptr<TemplateWindow> m_window;
    MyDMM *m_dmm = nullptr;
    std::vector<Received> m_received;
    QElapsedTimer m_clock;
    QFile m_rssLog;

    qint64 m_goodSent = 0;
    qint64 m_recordsChecked = 0;
    qint64 m_noise = 0;
    qint64 m_corrupted = 0;
    qint64 m_failedReads = 0;
    int m_sessions = 0;
    int m_cutShort = 0;
    int m_windows = 0;
    int m_unexpectedBoxes = 0;
    std::vector<std::pair<double, long>> m_afterClear; // minutes, kB

    // While holding: rows each table must hold, per mode, and memory against readings held.
    int m_heldLive[8] = {};
    int m_heldStored[8] = {};
    qint64 m_held = 0;
    double m_holdMinutes = 0;
    std::vector<std::pair<qint64, long>> m_heldRss; // readings held, kB
};

void Soak::buildWindow()
{
    m_window = std::make_unique<TemplateWindow>();
    // As the program runs: with its store, which keeps the rows the tables show.
    if (!m_window->openStore(QDir::current().filePath(QStringLiteral("soak.sqlite"))))
        fail(QStringLiteral("the store did not open"));
    m_window->show();
    m_dmm = m_window->findChild<MyDMM *>();
    if (!m_dmm) {
        fail(QStringLiteral("the window has no instrument link"));
        return;
    }
    // What the link announces, in order, before the window sees it.
    connect(m_dmm, &MyDMM::updateLiveData, this, [this](QSharedPointer<DMMData> r) {
        m_received.push_back({false, r->mode, carrier(*r)});
    });
    connect(m_dmm, &MyDMM::updateStoreData, this, [this](QSharedPointer<DMMData> r) {
        m_received.push_back({true, r->mode, carrier(*r)});
    });
    ++m_windows;
}

void Soak::destroyWindow()
{
    if (!m_window)
        return;
    m_window->close();
    m_window.reset();
    m_dmm = nullptr;
}

bool Soak::clearShownTable()
{
    // Clear asks first; answer Yes as soon as the question shows.
    bool answered = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Yes)->click();
            answered = true;
        }
    });
    answer.start(10);
    if (QAction *clear = child<QAction>("actionClear"))
        clear->trigger();
    answer.stop();
    return answered;
}

void Soak::runSession(int index, bool hold)
{
    const Session s = makeSession(index, m_frames);
    QString error;
    if (!VirtualInstrument::useScenarioText(s.text, &error)) {
        fail(QStringLiteral("session %1: scenario refused: %2").arg(index).arg(error));
        return;
    }
    VirtualInstrument::resetStats();
    m_received.clear();

    auto *start = child<QAction>("actionStart");
    auto *pages = child<QTabWidget>("tabWgTV");
    auto *liveView = child<QTableView>("tv1");
    auto *storedView = child<QTableView>("tvStored");
    if (!start || !pages || !liveView || !storedView)
        return;

    pages->setCurrentIndex(0);
    start->trigger();
    if (!waitUntil([&] { return m_dmm->actived(); }, 10000)) {
        fail(QStringLiteral("session %1: the link did not open").arg(index));
        return;
    }

    const int total = s.liveFrames + s.storedFrames;
    const bool cutShort = closedInMidStream(index);
    const int target = cutShort ? s.liveFrames / 2 : total;
    // Top speed gives about 1.7 frames per 10 ms report; allow for a slow machine.
    const int timeoutMs = 30000 + total * 30;
    if (!waitUntil([&] { return int(m_received.size()) >= target; }, timeoutMs))
        fail(QStringLiteral("session %1: %2 of %3 records after %4 s")
                 .arg(index).arg(m_received.size()).arg(target).arg(timeoutMs / 1000));
    if (!cutShort) {
        // Let the last reports (failed reads, the end) play, then anything late would show.
        if (s.unplug)
            waitUntil([&] { return VirtualInstrument::stats(0).errors > s.failedReads + 2; }, 5000);
        else
            waitUntil([] { return VirtualInstrument::stats(0).finished; }, 5000);
        waitUntil([] { return false; }, 50);
    }
    start->trigger(); // open: closes the link
    if (!waitUntil([&] { return !m_dmm->actived() && !start->isChecked(); }, 10000))
        fail(QStringLiteral("session %1: the link did not close").arg(index));
    // Reports read before the read thread ended may still wait in the queue; the thread is
    // gone, so delivering what is posted now brings every last one in.
    QCoreApplication::sendPostedEvents();

    const VirtualInstrument::InstrumentStats stats = VirtualInstrument::stats(0);
    if (stats.opens != 1 || stats.closes != 1 || stats.open)
        fail(QStringLiteral("session %1: %2 opens, %3 closes, open %4")
                 .arg(index).arg(stats.opens).arg(stats.closes).arg(stats.open));

    // Each good frame exactly once and in order: the records are 1, 2, 3, ... with the
    // live ones first; a short session stops anywhere, without a gap.
    int liveSeen = 0;
    int storedSeen = 0;
    for (size_t i = 0; i < m_received.size(); ++i) {
        const Received &r = m_received[i];
        const int expected = int(i) + 1;
        const bool shouldBeStored = expected > s.liveFrames;
        const DMMData::DataMode mode = shouldBeStored ? s.storedMode : s.liveMode;
        if (r.number == CorruptMarker) {
            fail(QStringLiteral("session %1: a corrupted frame became a record").arg(index));
            break;
        }
        if (r.number != expected || r.stored != shouldBeStored || r.mode != mode) {
            fail(QStringLiteral("session %1: record %2 is %3 %4 #%5, expected %6 %7 #%8")
                     .arg(index).arg(i)
                     .arg(r.stored ? "stored" : "live").arg(int(r.mode)).arg(r.number)
                     .arg(shouldBeStored ? "stored" : "live").arg(int(mode)).arg(expected));
            break;
        }
        (r.stored ? storedSeen : liveSeen)++;
    }
    if (!cutShort && int(m_received.size()) != total)
        fail(QStringLiteral("session %1: %2 records for %3 good frames")
                 .arg(index).arg(m_received.size()).arg(total));
    if (int(m_received.size()) > total)
        fail(QStringLiteral("session %1: more records than frames").arg(index));

    // The window recorded them all (no sampling limits, live page on show while live
    // readings came): stored rows on the Stored page, live rows on the Live page.
    if (storedSeen > 0) {
        if (pages->currentIndex() != 1)
            fail(QStringLiteral("session %1: stored records did not bring the Stored page").arg(index));
        const int rows = storedView->model() ? storedView->model()->rowCount() : -1;
        const int expected = hold ? (m_heldStored[s.storedMode] += storedSeen) : storedSeen;
        if (rows != expected)
            fail(QStringLiteral("session %1: stored table holds %2 rows for %3 records")
                     .arg(index).arg(rows).arg(expected));
        if (!hold && (!clearShownTable() || storedView->model()->rowCount() != 0))
            fail(QStringLiteral("session %1: Clear left the stored table").arg(index));
        pages->setCurrentIndex(0);
    }
    const int liveRows = liveView->model() ? liveView->model()->rowCount() : -1;
    const int liveExpected = hold ? (m_heldLive[s.liveMode] += liveSeen) : liveSeen;
    if (liveRows != liveExpected)
        fail(QStringLiteral("session %1: live table holds %2 rows for %3 readings")
                 .arg(index).arg(liveRows).arg(liveExpected));
    if (!hold) {
        const bool answered = clearShownTable();
        if (!answered || liveView->model()->rowCount() != 0)
            fail(QStringLiteral("session %1: Clear left %2 rows in the live table (question %3)")
                     .arg(index).arg(liveView->model()->rowCount())
                     .arg(answered ? "answered" : "not seen"));
    }

    m_goodSent += cutShort ? qint64(m_received.size()) : total;
    m_recordsChecked += qint64(m_received.size());
    m_noise += s.noise;
    m_corrupted += s.corrupted;
    m_failedReads += stats.errors;
    m_cutShort += cutShort ? 1 : 0;
    ++m_sessions;
    m_received.clear();
    m_received.shrink_to_fit();
    if (hold) {
        m_held += liveSeen + storedSeen;
        m_heldRss.emplace_back(m_held, residentKb());
    } else {
        m_afterClear.emplace_back(m_clock.elapsed() / 60000.0, residentKb());
    }
}

void Soak::reportHeld() const
{
    // The first session pays for the window's first use (fonts, chart, caches): the slope
    // starts from its end.
    const size_t n = m_heldRss.size();
    if (n < 3) {
        std::printf("soak: held %lld readings in %zu sessions: too few to measure memory per reading\n",
                    m_held, n);
        return;
    }
    double mx = 0, my = 0;
    for (size_t i = 1; i < n; ++i) {
        mx += double(m_heldRss[i].first);
        my += double(m_heldRss[i].second);
    }
    mx /= double(n - 1);
    my /= double(n - 1);
    double sxy = 0, sxx = 0;
    for (size_t i = 1; i < n; ++i) {
        const double dx = double(m_heldRss[i].first) - mx;
        sxy += dx * (double(m_heldRss[i].second) - my);
        sxx += dx * dx;
    }
    const double bytesPerReading = sxx > 0 ? sxy / sxx * 1024 : 0;
    const auto &first = m_heldRss[1];
    const auto &last = m_heldRss.back();
    const double endToEnd = last.first > first.first
        ? double(last.second - first.second) * 1024 / double(last.first - first.first)
        : 0;
    std::printf("soak: held %lld readings without Clear for %.1f min: RSS %ld kB at %lld readings, "
                "%ld kB at %lld\n",
                m_held, m_holdMinutes, first.second, first.first, last.second, last.first);
    std::printf("soak: RSS growth per recorded reading %.0f bytes (least squares over %zu sessions; "
                "%.0f end to end)\n",
                bytesPerReading, n - 1, endToEnd);
}

void Soak::sample()
{
    if (!m_rssLog.isOpen())
        return;
    QTextStream out(&m_rssLog);
    out << QString::number(m_clock.elapsed() / 1000.0, 'f', 1) << ',' << residentKb() << ','
        << m_recordsChecked << ',' << (m_holdMinutes > 0 ? 0 : m_held) << '\n';
}

int Soak::run()
{
    m_clock.start();
    if (!m_rssLogName.isEmpty()) {
        m_rssLog.setFileName(m_rssLogName);
        if (m_rssLog.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            QTextStream(&m_rssLog) << "seconds,rss_kb,records,held\n";
    }
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, &Soak::sample);
    sampler.start(5000);

    // A message box nobody asked for (a lost link, a failed open) would stop the run.
    QTimer boxWatch;
    connect(&boxWatch, &QTimer::timeout, this, [this] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (box->text().contains(QLatin1String("clear"), Qt::CaseInsensitive))
                return;
            ++m_unexpectedBoxes;
            fail(QStringLiteral("unexpected message: %1").arg(box->text()));
            box->reject();
        }
    });
    boxWatch.start(500);

    const long startKb = residentKb();
    buildWindow();
    bool hold = m_holdSeconds > 0;
    int sinceBuilt = 0;
    for (int index = 0; m_clock.elapsed() < qint64(m_seconds) * 1000 && failures < 30; ++index) {
        if (hold && m_clock.elapsed() >= qint64(m_holdSeconds) * 1000) {
            // What the held readings took must not count against the cleared phase.
            hold = false;
            m_holdMinutes = m_clock.elapsed() / 60000.0;
            destroyWindow();
            buildWindow();
            sinceBuilt = 0;
        } else if (!hold && ++sinceBuilt % 10 == 0) {
            destroyWindow();
            buildWindow();
        }
        if (!m_dmm)
            break;
        runSession(index, hold);
    }
    if (hold)
        m_holdMinutes = m_clock.elapsed() / 60000.0;
    destroyWindow();
    sample();
    const long endKb = residentKb();

    // Memory after Clear, the cleared phase's second quarter against its last quarter.
    long early = 0;
    long late = 0;
    const size_t cleared = m_afterClear.size();
    for (size_t i = cleared / 4; i < cleared; ++i) {
        if (i < cleared / 2)
            early = std::max(early, m_afterClear[i].second);
        else if (i >= cleared * 3 / 4)
            late = std::max(late, m_afterClear[i].second);
    }
    const long growth = late - early;
    const double minutes = m_clock.elapsed() / 60000.0;
    if (m_maxGrowthKb >= 0 && cleared >= 8 && growth > m_maxGrowthKb)
        fail(QStringLiteral("resident memory after Clear grew by %1 kB (limit %2 kB)")
                 .arg(growth).arg(m_maxGrowthKb));
    if (m_sessions == 0)
        fail(QStringLiteral("no session ran"));

    std::printf("soak: %.1f min, %d sessions (%d closed in mid-stream), %d windows\n", minutes,
                m_sessions, m_cutShort, m_windows);
    std::printf("soak: good frames sent %lld, records checked %lld (each once, in order)\n",
                m_goodSent, m_recordsChecked);
    std::printf("soak: noise items %lld (corrupted frames %lld), failed reads %lld\n", m_noise,
                m_corrupted, m_failedReads);
    reportHeld();
    std::printf("soak: RSS start %ld kB; %zu sessions with Clear: after Clear max 2nd quarter %ld kB, "
                "last quarter %ld kB (growth %ld kB); end %ld kB\n",
                startKb, cleared, early, late, growth, endKb);
    std::printf("soak: debug lines %lld, warnings %lld, unexpected boxes %d\n", debugLines,
                warningLines, m_unexpectedBoxes);
    std::printf("soak: %s\n", failures == 0 ? "PASS" : "FAIL");
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Failed reads log a line each (every 10 ms once the cable is pulled): count, not print.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtDebugMsg || type == QtInfoMsg) {
            ++debugLines;
        } else {
            // The offscreen platform cannot size windows to their hints; it says so each time.
            if (text.contains(QLatin1String("propagateSizeHints")))
                return;
            if (++warningLines <= 10)
                std::fprintf(stderr, "%s\n", qPrintable(text));
        }
    });
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption duration(QStringLiteral("duration"), QStringLiteral("Seconds to run."),
                                      QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption hold(QStringLiteral("hold"),
                                  QStringLiteral("Seconds at the start without Clear, measuring "
                                                 "memory per reading (default: a third of the run)."),
                                  QStringLiteral("seconds"));
    const QCommandLineOption frames(QStringLiteral("frames"),
                                    QStringLiteral("Live frames per session."),
                                    QStringLiteral("count"), QStringLiteral("3000"));
    const QCommandLineOption rssLog(QStringLiteral("rss-log"),
                                    QStringLiteral("CSV file of resident memory over time."),
                                    QStringLiteral("file"));
    const QCommandLineOption maxGrowth(QStringLiteral("max-growth-kb"),
                                       QStringLiteral("Allowed growth of memory after Clear; "
                                                      "-1: not checked."),
                                       QStringLiteral("kB"), QStringLiteral("8192"));
    parser.addOptions({duration, hold, frames, rssLog, maxGrowth});
    parser.process(app);

    // The window reads and writes "options.ini" in the working directory: use a fresh
    // one, with every reading recorded (no sample limit, no interval, no test-time rule).
    QTemporaryDir work;
    const QString rssLogPath = parser.value(rssLog).isEmpty()
        ? QString()
        : QFileInfo(parser.value(rssLog)).absoluteFilePath();
    QDir::setCurrent(work.path());
    {
        QFile options(QStringLiteral("options.ini"));
        if (!options.open(QIODevice::WriteOnly))
            return 1;
        options.write("[General]\nSamplePoints=-1\nSampleInterval=0\nRecordAtTesttime=false\n");
    }

    const int frameCount = std::clamp(parser.value(frames).toInt(), 10, 30000);
    const int seconds = parser.value(duration).toInt();
    const int holdSeconds = parser.isSet(hold) ? parser.value(hold).toInt() : seconds / 3;
    Soak soak(seconds, holdSeconds, frameCount, rssLogPath, parser.value(maxGrowth).toLong());
    return soak.run();
}
