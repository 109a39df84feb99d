#include "Startup.h"
#include "TemplateWindow.h"

#include <QApplication>
#include <QTranslator>

#ifdef ORVANTA_VIRTUAL_INSTRUMENT
#include "VirtualOptions.h"
#endif

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

#ifdef ORVANTA_VIRTUAL_INSTRUMENT
    // Only the build against the virtual instrument takes options: which scenario it plays.
    // Parsed after QApplication, which takes its own options (-platform ...) out first.
    int exitCode = 0;
    if (!VirtualOptions::apply(app.arguments(), &exitCode))
        return exitCode;
#endif

    setUpIdentity(app);

    // Declared before the window, so they outlive it and go before the application.
    QTranslator ownTranslator;
    QTranslator frameworkTranslator;
    applyLanguage(getLanguage(), &ownTranslator, &frameworkTranslator);

    TemplateWindow window;
    window.show();
    return app.exec();
}
