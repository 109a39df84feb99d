/*
 * Loads scenarios from files, strings or Qt resources and hands them to the DeviceRegistry
 * singleton, which holds all the state; the functions here keep none. Loading goes through two
 * helpers that parse first and register only on success. Counts, paths and statistics are
 * forwarded to the registry, with paths converted between QString and UTF-8 bytes.
 */
#include "VirtualInstrument.h"

#include "DeviceRegistry.h"
#include "Scenario.h"

#include <QDir>

namespace VirtualInstrument {

namespace {

// The ":/" prefix addresses Qt's resource system, so these scenarios are read without files on
// disk.
const char builtinFolder[] = ":/virtual-instrument/scenarios";

bool install(int index, const QString &text, const QString &fileName, QString *error)
{
    // Parsing fills a fresh object, so a failure part way through never touches the scenario
    // already registered.
    auto scenario = std::make_shared<Scenario>();
    if (!Scenario::parse(text, fileName, scenario.get(), error))
        return false;
    DeviceRegistry::instance().setScenario(index, scenario);
    return true;
}

bool installFile(int index, const QString &path, QString *error)
{
    auto scenario = std::make_shared<Scenario>();
    if (!Scenario::load(path, scenario.get(), error))
        return false;
    DeviceRegistry::instance().setScenario(index, scenario);
    return true;
}

// Accepts 0 to maxInstruments - 1, so 15 passes and 16 fails. Rejecting negatives matters because
// -1 stands for every instrument in the registry call.
bool validIndex(int index, QString *error)
{
    if (index >= 0 && index < maxInstruments)
        return true;
    if (error)
        *error = QStringLiteral("no instrument %1").arg(index);
    return false;
}

} // namespace

bool useScenarioFile(const QString &path, QString *error)
{
    return installFile(-1, path, error);
}

bool useScenarioText(const QString &text, QString *error)
{
    return install(-1, text, QString(), error);
}

QStringList builtinScenarios()
{
    return QDir(QString::fromLatin1(builtinFolder))
        .entryList(QStringList() << QStringLiteral("*.scn"), QDir::Files, QDir::Name);
}

bool useBuiltinScenario(const QString &name, QString *error)
{
    // Only an exact entry of the listing passes, so a name with folder parts is refused before the
    // path is built.
    if (!builtinScenarios().contains(name)) {
        if (error)
            *error = QStringLiteral("no built-in scenario \"%1\"").arg(name);
        return false;
    }
    return installFile(-1, QString::fromLatin1(builtinFolder) + QLatin1Char('/') + name, error);
}

void useBuiltinDemo()
{
    useBuiltinScenario(QStringLiteral("demo.scn"));
}

bool setInstrumentScenarioText(int index, const QString &text, QString *error)
{
    // A bad index short-circuits, so the text is not parsed and the index message stays in *error.
    return validIndex(index, error) && install(index, text, QString(), error);
}

bool setInstrumentScenarioFile(int index, const QString &path, QString *error)
{
    return validIndex(index, error) && installFile(index, path, error);
}

void setInstrumentCount(int count)
{
    DeviceRegistry::instance().setInstrumentCount(count);
}

int instrumentCount()
{
    return DeviceRegistry::instance().instrumentCount();
}

QString instrumentPath(int index)
{
    return QString::fromUtf8(DeviceRegistry::instance().currentPath(index));
}

void setInstrumentPath(int index, const QString &path)
{
    DeviceRegistry::instance().setPath(index, path.toUtf8());
}

QString otherDevicePath()
{
    return QString::fromLatin1(DeviceRegistry::otherPath());
}

InstrumentStats stats(int index)
{
    return DeviceRegistry::instance().stats(index);
}

void resetStats()
{
    DeviceRegistry::instance().resetStats();
}

} // namespace VirtualInstrument
