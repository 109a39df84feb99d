/*
 * Turns a kept session's rows into model entries: the replayer emits each row into one of two
 * lambdas, which add it to the model of its mode and note it in the outcome. Both connections must
 * be in place before replayRows() runs, and the panel is filled after it returns.
 */
#include "ReplayedSession.h"

#include "DataModel.h"
#include "ModelSet.h"
#include "ReadingPanel.h"
#include "SessionReplayer.h"

#include <QObject>

namespace {

// Rows of a mode outside this range are dropped before the cast, so no model is asked for with it.
bool isKnownMode(int mode)
{
    return mode >= DMMData::dmIR && mode <= DMMData::dmRES;
}

} // namespace

ReplayedSession::Outcome ReplayedSession::fill(SessionStore *store, qint64 sessionId,
                                               ModelSet *models, ReadingPanel *panel)
{
    Outcome outcome;
    // Only the last live reading ends up on the panel: showing each of a long session's
    // would format millions of texts for nothing.
    QSharedPointer<DMMData> lastLive;
    SessionReplayer replayer;
    QObject::connect(&replayer, &SessionReplayer::liveRow, [&](QSharedPointer<DMMData> d, quint64 key) {
        if (!d || !isKnownMode(d->mode))
            return;
        const auto mode = static_cast<DMMData::DataMode>(d->mode);
        lastLive = d;
        models->live(mode)->addData(d, key);
        outcome.lastLive = mode;
        outcome.anyLive = true;
    });
    QObject::connect(&replayer, &SessionReplayer::storedRow, [&](QSharedPointer<DMMData> d, quint64 key) {
        if (!d || !isKnownMode(d->mode))
            return;
        const auto mode = static_cast<DMMData::DataMode>(d->mode);
        models->stored(mode)->addData(d, key);
        // Set once, while lastLive is overwritten by every live row.
        if (!outcome.anyStored)
            outcome.firstStored = mode;
        outcome.anyStored = true;
    });
    replayer.replayRows(store, sessionId);
    if (lastLive)
        panel->show(*lastLive);
    return outcome;
}
