/*
 * Gathers requested parts as bits in m_pending and passes them on together, at once or when the
 * single-shot timer ends.
 */
#include "DisplayPacer.h"

DisplayPacer::DisplayPacer(std::function<void(int parts)> refresh, QObject *parent)
    : QObject(parent), m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("displayPacer"));
    m_timer.setSingleShot(true);
    // Precise: a coarse timer may fire up to 5 % late, and the period is short anyway.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DisplayPacer::flush);
}

void DisplayPacer::request(int parts)
{
    m_pending |= parts;
    if (m_timer.isActive())
        return;
    // A request 15 ms after a refresh waits 25 ms. The clamp covers the period ending between the
    // two clock readings.
    if (isQuiet())
        flush();
    else
        m_timer.start(int(qMax<qint64>(0, PeriodMs - m_sinceRefresh.elapsed())));
}

bool DisplayPacer::isQuiet() const
{
    return !m_timer.isActive()
        && (!m_sinceRefresh.isValid() || m_sinceRefresh.elapsed() >= PeriodMs);
}

void DisplayPacer::flush()
{
    m_timer.stop();
    const int parts = m_pending;
    if (parts == 0)
        return;
    // Cleared before the callback, so a request made inside it is kept.
    m_pending = 0;
    m_sinceRefresh.start();
    ++m_refreshes;
    m_refresh(parts);
}
