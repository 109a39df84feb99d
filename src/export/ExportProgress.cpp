/*
 * Reports progress and latches a stop: once the callback returns false or stop() is called, it is
 * not asked again, and start() does not clear that.
 */
#include "ExportProgress.h"

ExportProgress::ExportProgress(Report report, qint64 every)
    : m_report(std::move(report)), m_every(qMax<qint64>(1, every))
{
}

void ExportProgress::start(qint64 total)
{
    m_total = qMax<qint64>(0, total);
    m_reported = 0;
    report(0);
}

bool ExportProgress::finish()
{
    return report(m_total);
}

bool ExportProgress::report(qint64 done)
{
    m_reported = done;
    if (!m_stopped && m_report && !m_report(done, m_total))
        m_stopped = true;
    return !m_stopped;
}
