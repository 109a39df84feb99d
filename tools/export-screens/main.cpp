// Shows the window with the export's progress dialog, or with the message that a table
// went on over further sheets, for the screenshots (scripts/screenshots-export.sh). The
// language comes from options.ini in the working folder, as for the program.
//   orvanta-export-screens progress|sheets

#include "ExportProgressDialog.h"
#include "Startup.h"
#include "TableExport.h"
#include "TemplateWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpIdentity(app);
    QTranslator own;
    QTranslator framework;
    applyLanguage(getLanguage(), &own, &framework);

    TemplateWindow window;
    window.show();
    const QString what = app.arguments().value(1);
    QTimer::singleShot(800, &window, [&window, what] {
        if (what == QLatin1String("sheets")) {
            QMessageBox::information(&window, QString(), TableExport::sheetsMessage(1250000, 2));
            return;
        }
        auto *dialog = new ExportProgressDialog(&window);
        dialog->setMinimumDuration(0);
        dialog->report(412345, 1250000);
        dialog->show();
    });
    return app.exec();
}
