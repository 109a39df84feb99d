#pragma once

// Which live readings become rows and points: Pause, the row limit ("SamplePoints", -1
// for none), the sampling timer ("SampleInterval") and "RecordAtTesttime".
class RecordingRules
{
public:
    // Past Pause, the row limit and the sampling timer. A reading that passes uses up the
    // timer's tick: the caller clears sampleDue.
    static bool sampled(bool paused, int samplePoints, int rows, int sampleInterval, bool sampleDue);
    // Whether a sampled reading is kept: VOLT always, the others only while testing when
    // recordAtTesttime asks for it.
    static bool kept(int mode, bool testing, bool recordAtTesttime);
};
