#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace VirtualInstrument {

// One step of a scenario, as the parser leaves it: frames are already encoded.
struct ScenarioStep
{
    enum Kind {
        Data,     // bytes for the stream (a frame or raw bytes); `cuts` force report ends
        Report,   // one input report exactly as given
        Pause,    // value: milliseconds without reports
        Interval, // value: milliseconds from one report to the next, from here on
        Packing,  // value: 0 one frame per report, 1 stream packed into full reports
        Errors,   // value: number of reads that fail
        Stall,    // value: ms the next read is held up, whatever its time-out
        Unplug,   // the cable is pulled; value: ms until it is plugged back in, -1 never;
                  // `bytes`: the path it comes back under (UTF-8), empty for the same one
        Repeat,   // value: count, -1 forever; `body` holds the repeated steps
    };

    Kind kind = Data;
    QByteArray bytes;
    std::vector<int> cuts;
    qint64 value = 0;
    std::vector<ScenarioStep> body;
};

// A scenario file: plain text, one step per line (see README.md).
class Scenario
{
public:
    // fileName names the text in messages and is the base for "include".
    static bool parse(const QString &text, const QString &fileName, Scenario *out, QString *error);
    // Refuses anything but UTF-8 text (a folder, a device, binary bytes) and more than
    // maxBytes of it, includes counted.
    static bool load(const QString &path, Scenario *out, QString *error);

    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

    const std::vector<ScenarioStep> &steps() const { return m_steps; }
    // The serial number the instrument reports when the scenario names one ("serial").
    bool hasSerial() const { return m_hasSerial; }
    const QString &serial() const { return m_serial; }

private:
    std::vector<ScenarioStep> m_steps;
    bool m_hasSerial = false;
    QString m_serial;
};

} // namespace VirtualInstrument
