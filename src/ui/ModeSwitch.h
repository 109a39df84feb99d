#pragma once

#include "DMMData.h"
#include "ReplayedSession.h"

#include <QVector>

// Which mode each table shows, and whether the chart last showed live readings or stored
// records. Each event (a recorded reading, a stored record, a page or a kept session
// brought forward) becomes the mode changes it asks for; the window binds the models and
// draws the chart they name, and keeps its own mode members in step.
class ModeSwitch
{
public:
    enum Side
    {
        Live,
        Stored
    };

    // Outside DataMode, so the first change of each side always binds a model.
    static constexpr DMMData::DataMode NoMode = static_cast<DMMData::DataMode>(-1);

    // This side's model of the mode is bound to its table, and put on the chart if asked.
    struct Change
    {
        Side side;
        DMMData::DataMode mode;
        bool chart;

        bool operator==(const Change &other) const
        {
            return side == other.side && mode == other.mode && chart == other.chart;
        }
    };
    using Changes = QVector<Change>;

    static bool isKnownMode(int mode);

    DMMData::DataMode liveMode() const { return m_liveMode; }
    DMMData::DataMode storedMode() const { return m_storedMode; }
    bool liveShown() const { return m_liveShown; }

    // Nothing for a mode outside DataMode, nor for the mode already bound unless forced.
    Changes change(Side side, int mode, bool force, bool chart = true);
    // A recorded live reading follows its mode; the first after stored records rebuilds the
    // chart. While the Stored page is current the chart stays on the stored records.
    Changes liveRecorded(int mode, bool onLivePage);
    // A stored record binds its mode and puts it on the chart, rebuilt after live readings.
    Changes storedArrived(int mode);
    // A page brought forward shows its side's mode again, rebuilt; the chart flag stays.
    Changes pageShown(Side side);
    // A kept session filled the models: its first stored mode is bound, and the live side
    // stays on show if the session has live readings or nothing stored (liveShown() then
    // names the page to bring forward).
    Changes sessionFilled(const ReplayedSession::Outcome &session);
    // Once that page is current: the session's last live mode, or the stored mode bound.
    Changes sessionPageShown(const ReplayedSession::Outcome &session);

private:
    DMMData::DataMode m_liveMode = NoMode;
    DMMData::DataMode m_storedMode = NoMode;
    bool m_liveShown = true;
};
