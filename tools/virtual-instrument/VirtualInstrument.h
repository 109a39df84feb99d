#pragma once

// Control of the virtual instrument: which scenario its instruments play and how many
// are attached. The library also implements hidapi's C API (hidapi.h), so a program
// linked against it instead of hidapi talks to these instruments through its unchanged
// transport code. Without any call, one instrument plays the built-in demonstration.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace VirtualInstrument {

constexpr unsigned short instrumentVendorId = 0x1A86;
constexpr unsigned short instrumentProductId = 0xE429;
// An unrelated device is always present, so that filtering by ids is exercised.
constexpr unsigned short otherVendorId = 0x1209;
constexpr unsigned short otherProductId = 0x0001;
constexpr int maxInstruments = 16;

// What happened to one instrument since its statistics were last reset.
struct InstrumentStats
{
    int opens = 0;
    int closes = 0;
    bool open = false;
    qint64 reads = 0;       // calls that asked for a report
    qint64 reports = 0;     // reads that returned a report
    qint64 errors = 0;      // reads that failed
    bool finished = false;  // the scenario has played to its end since the last open
    int unplugs = 0;        // times the cable was pulled while it was open
    QString failure;        // why the play stopped short of the end since the last open
    QList<QByteArray> writes; // output reports, oldest first (the last 10000 are kept)
};

// Every instrument plays this scenario from its start at each open. A scenario that
// does not parse leaves the previous one in place and returns false with a message
// "file:line: what" in *error.
bool useScenarioFile(const QString &path, QString *error = nullptr);
bool useScenarioText(const QString &text, QString *error = nullptr);
// The scenarios that ship inside the library (file names without folder, e.g. "demo.scn").
QStringList builtinScenarios();
bool useBuiltinScenario(const QString &name, QString *error = nullptr);
// The demonstration walking through every mode.
void useBuiltinDemo();

// A scenario for one instrument only (index from 0).
bool setInstrumentScenarioText(int index, const QString &text, QString *error = nullptr);
bool setInstrumentScenarioFile(int index, const QString &path, QString *error = nullptr);

// How many instruments are attached, 0 to maxInstruments (1 at start). Attaches them
// afresh: every one plugged in, under its usual path.
void setInstrumentCount(int count);
int instrumentCount();
// The platform path under which an instrument is listed and opened now (UTF-8 on the
// wire, as on Linux).
QString instrumentPath(int index);
// Lists the instrument under another path; empty: its usual one ("virtual-instrument-N").
void setInstrumentPath(int index, const QString &path);
QString otherDevicePath();

InstrumentStats stats(int index);
void resetStats();

} // namespace VirtualInstrument
