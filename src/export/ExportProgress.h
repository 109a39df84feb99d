#pragma once

#include <QtGlobal>

#include <functional>

// What a long export tells the one who started it as it goes, and how that one stops
// it. The writers call step() after every row; the report is asked only every few
// thousand rows, so the check costs nothing next to formatting a row.
class ExportProgress
{
public:
    // done rows of total; false: stop (the operator cancelled, the window is closing).
    using Report = std::function<bool(qint64 done, qint64 total)>;

    ExportProgress() = default;
    explicit ExportProgress(Report report, qint64 every = 4096);

    // The rows the export is going to write.
    void start(qint64 total);
    qint64 total() const { return m_total; }

    // False once stopped.
    bool step(qint64 done)
    {
        if (done - m_reported < m_every)
            return !m_stopped;
        return report(done);
    }
    // The last report, with every row done; false when stopped before.
    bool finish();

    // Asked from outside (the window is closing): the next step() says false.
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

private:
    bool report(qint64 done);

    Report m_report;
    qint64 m_every = 4096;
    qint64 m_total = 0;
    qint64 m_reported = 0;
    bool m_stopped = false;
};
