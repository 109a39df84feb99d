#include "RecordingRules.h"

#include "DMMData.h"

bool RecordingRules::sampled(bool paused, int samplePoints, int rows, int sampleInterval, bool sampleDue)
{
    if (paused)
        return false;
    if (samplePoints != -1 && rows >= samplePoints)
        return false;
    // Only a running sampling timer gates recording: an interval below zero starts no
    // timer, and would otherwise stop every reading for good.
    return sampleInterval <= 0 || sampleDue;
}

bool RecordingRules::kept(int mode, bool testing, bool recordAtTesttime)
{
    return mode == DMMData::dmVOLT || !recordAtTesttime || testing;
}
