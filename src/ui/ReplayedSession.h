#pragma once

#include "DMMData.h"

#include <QtGlobal>

class ModelSet;
class ReadingPanel;
class SessionStore;

// A kept session decoded again into the window's models: each live reading goes to the
// live model of its mode and onto the panel, each stored record to the stored model of
// its mode. The window then chooses the page and the chart to show.
class ReplayedSession
{
public:
    struct Outcome
    {
        bool anyLive = false;
        bool anyStored = false;
        DMMData::DataMode lastLive = DMMData::dmIR;
        DMMData::DataMode firstStored = DMMData::dmIR;
    };

    static Outcome fill(SessionStore *store, qint64 sessionId, ModelSet *models, ReadingPanel *panel);
};
