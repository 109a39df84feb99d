#include "CommandLine.h"
#include "LocalZone.h"
#include "SessionStore.h"
#include "Startup.h"
#include "TemplateWindow.h"

#include <QApplication>
#include <QTranslator>

#include <memory>

#ifdef ORVANTA_VIRTUAL_INSTRUMENT
#include "VirtualOptions.h"
#endif

namespace {

QStringList rawArguments(int argc, char *argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any thread: every record's time is a local one (see LocalZone).
    LocalZone::pinSystemZone();
#ifdef ORVANTA_VIRTUAL_INSTRUMENT
    const QStringList printingNames = VirtualOptions::printingNames();
#else
    const QStringList printingNames;
#endif
    // Help, version and listings are answered without a display, so they work on a
    // console or in a build script; the window system's own options are then left alone.
    const bool textOnly = CommandLine::printsOnly(rawArguments(argc, argv), printingNames);
    std::unique_ptr<QCoreApplication> app(textOnly ? new QCoreApplication(argc, argv)
                                                   : new QApplication(argc, argv));
    setUpIdentity(*app);

    // Declared before the window, so they outlive it and go before the application.
    QTranslator ownTranslator;
    QTranslator frameworkTranslator;
    applyLanguage(getLanguage(), &ownTranslator, &frameworkTranslator);

    // Parsed after QApplication, which takes its own options (-platform ...) out first.
    CommandLine line;
    // Both programs keep a session of every connection, in the default store unless told.
    const QCommandLineOption database(
        QStringLiteral("database"),
        QCoreApplication::translate("CliCommand", "The store to use instead of %1.")
            .arg(SessionStore::defaultPath()),
        QStringLiteral("FILE"));
    line.addOption(database);
#ifdef ORVANTA_VIRTUAL_INSTRUMENT
    const VirtualOptions virtualOptions(&line);
#endif
    if (!line.parse(app->arguments(), textOnly))
        return line.exitCode();
#ifdef ORVANTA_VIRTUAL_INSTRUMENT
    int exitCode = 0;
    if (!virtualOptions.apply(line, &exitCode))
        return exitCode;
#endif
    if (textOnly)
        return 0;

    TemplateWindow window;
    window.openStore(line.value(database));
    window.show();
    return app->exec();
}
