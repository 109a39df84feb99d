#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Paces what the operator sees: the panel, the tables' binding and scrolling and the
// chart's fit and redraw are refreshed at most about 25 times a second, at once for the
// first request after a quiet spell and otherwise at the end of the period. Readings keep
// going into the models and the chart's data as they arrive; only their display waits.
class DisplayPacer : public QObject
{
    Q_OBJECT
public:
    enum Part {
        Panel = 0x1,
        Chart = 0x2,
        LiveTable = 0x4,
        StoredTable = 0x8,
    };
    static constexpr int PeriodMs = 40;

    // `refresh` is given the parts that are due.
    explicit DisplayPacer(std::function<void(int parts)> refresh, QObject *parent = nullptr);

    void request(int parts);
    // Refreshes what is pending now: after the operator's own actions, which must not lag.
    void flush();

    int pending() const { return m_pending; }
    // A request now would refresh at once.
    bool isQuiet() const;
    // Refreshes done so far, for the benchmarks and tests.
    qint64 refreshes() const { return m_refreshes; }

private:
    std::function<void(int)> m_refresh;
    QTimer m_timer;
    QElapsedTimer m_sinceRefresh;
    int m_pending = 0;
    qint64 m_refreshes = 0;
};
