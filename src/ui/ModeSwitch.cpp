/*
 * Works out which table and chart bindings an event calls for, from two bound modes and the
 * liveShown flag. The event methods go through change(), which records the mode and returns at
 * most one Change. sessionFilled() must run before sessionPageShown(), which reads the flag it
 * sets.
 */
#include "ModeSwitch.h"

bool ModeSwitch::isKnownMode(int mode)
{
    return mode >= DMMData::dmIR && mode <= DMMData::dmRES;
}

ModeSwitch::Changes ModeSwitch::change(Side side, int mode, bool force, bool chart)
{
    if (!isKnownMode(mode))
        return {};
    DMMData::DataMode &bound = side == Live ? m_liveMode : m_storedMode;
    if (mode == bound && !force)
        return {};
    bound = static_cast<DMMData::DataMode>(mode);
    return {Change{side, bound, chart}};
}

ModeSwitch::Changes ModeSwitch::liveRecorded(int mode, bool onLivePage)
{
    if (!isKnownMode(mode))
        return {};
    if (!onLivePage)
        return change(Live, mode, false, false);
    // The flag is read before it is set: with stored records on the chart, a reading of the mode
    // already bound still yields a change.
    const Changes changes = change(Live, mode, !m_liveShown);
    m_liveShown = true;
    return changes;
}

ModeSwitch::Changes ModeSwitch::storedArrived(int mode)
{
    if (!isKnownMode(mode))
        return {};
    const Changes changes = change(Stored, mode, m_liveShown);
    m_liveShown = false;
    return changes;
}

ModeSwitch::Changes ModeSwitch::pageShown(Side side)
{
    // A side with no mode yet passes NoMode, which change() turns into an empty list.
    return change(side, side == Live ? m_liveMode : m_storedMode, true);
}

ModeSwitch::Changes ModeSwitch::sessionFilled(const ReplayedSession::Outcome &session)
{
    Changes changes;
    if (session.anyStored)
        changes = change(Stored, session.firstStored, true);
    m_liveShown = session.anyLive || !session.anyStored;
    return changes;
}

ModeSwitch::Changes ModeSwitch::sessionPageShown(const ReplayedSession::Outcome &session)
{
    if (!m_liveShown)
        return change(Stored, m_storedMode, true);
    return change(Live, session.anyLive ? session.lastLive : m_liveMode, true);
}
