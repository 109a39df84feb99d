#include "ReplayedSession.h"

#include "DataModel.h"
#include "ModelSet.h"
#include "ReadingPanel.h"
#include "SessionReplayer.h"

#include <QObject>

namespace {

bool isKnownMode(int mode)
{
    return mode >= DMMData::dmIR && mode <= DMMData::dmRES;
}

} // namespace

ReplayedSession::Outcome ReplayedSession::fill(SessionStore *store, qint64 sessionId,
                                               ModelSet *models, ReadingPanel *panel)
{
    Outcome outcome;
    SessionReplayer replayer;
    QObject::connect(&replayer, &SessionReplayer::liveRow, [&](QSharedPointer<DMMData> d, quint64 key) {
        if (!d || !isKnownMode(d->mode))
            return;
        const auto mode = static_cast<DMMData::DataMode>(d->mode);
        panel->show(*d);
        models->live(mode)->addData(d, key);
        outcome.lastLive = mode;
        outcome.anyLive = true;
    });
    QObject::connect(&replayer, &SessionReplayer::storedRow, [&](QSharedPointer<DMMData> d, quint64 key) {
        if (!d || !isKnownMode(d->mode))
            return;
        const auto mode = static_cast<DMMData::DataMode>(d->mode);
        models->stored(mode)->addData(d, key);
        if (!outcome.anyStored)
            outcome.firstStored = mode;
        outcome.anyStored = true;
    });
    replayer.replayRows(store, sessionId);
    return outcome;
}
