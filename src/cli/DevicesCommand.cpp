/*
 * Prints one tab-separated line for each HID device that matches the instrument's vendor and
 * product ids. The path in the first column is what record compares its --device value with.
 */
#include "DevicesCommand.h"

#include "CliContext.h"
#include "InstrumentIds.h"

#include <HIDDevice.h>

#include <QCommandLineParser>

QString DevicesCommand::summary() const
{
    return tr("Lists the instruments attached: path and serial number.");
}

int DevicesCommand::run(CliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(summary());
    int code = Done;
    if (!parse(context, parser, arguments, &code))
        return code;
    if (!parser.positionalArguments().isEmpty()) {
        context.fail(tr("devices takes no arguments."));
        return Usage;
    }
    const QList<HIDDevInfo> found = HIDDevice::enumerate(InstrumentIds::vendorId, InstrumentIds::productId);
    for (const HIDDevInfo &info : found)
        context.out(QStringLiteral("%1\t%2\n").arg(info.path, info.serialNumber).toUtf8());
    // With nothing attached it prints no line and no message; a script can tell from exit code 3.
    return found.isEmpty() ? NoInstrument : Done;
}
