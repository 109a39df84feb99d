/*
 * Gives the window's actions their tool tips and some of them a shortcut. apply hands each action
 * to describe with its key and text, and an empty QKeySequence marks an action without a key. The
 * texts stand as literals inside translate, where lupdate can collect them.
 */
#include "ActionKeys.h"

#include "ui_TemplateWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>

namespace {

void describe(QAction *action, const QKeySequence &key, const QString &what, QWidget *window)
{
    // Without a key the action is neither given a shortcut nor added to the window here.
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
    }
    // Space, for instance, ends the tip with "(Space)", spelt as the platform does. The
    // two-argument arg fills both places in one pass, so a percent sign in the text stays as it
    // is.
    action->setToolTip(key.isEmpty() ? what
                                     : QCoreApplication::translate("ActionKeys", "%1 (%2)")
                                           .arg(what, key.toString(QKeySequence::NativeText)));
}

} // namespace

// Needs the form's actions to exist already. The tips keep the language in force at the call, so a
// later change of translator needs another call.
void ActionKeys::apply(Ui::TemplateWindow *form, QWidget *window)
{
    describe(form->actionStart, QKeySequence(),
             QCoreApplication::translate("ActionKeys", "Connect to the instrument, or disconnect"), window);
    describe(form->actionPause, QKeySequence(Qt::Key_Space),
             QCoreApplication::translate("ActionKeys",
                                         "Pause recording: readings still show on the panel"),
             window);
    describe(form->actionOptions, QKeySequence(),
             QCoreApplication::translate("ActionKeys", "Sampling and language options"), window);
    describe(form->actionClear, QKeySequence(),
             QCoreApplication::translate("ActionKeys", "Clear the table on show and the chart"), window);
    describe(form->actionExport, QKeySequence(Qt::CTRL + Qt::Key_E),
             QCoreApplication::translate("ActionKeys", "Export the table on show: CSV, spreadsheet or CSV for analysis"), window);
    describe(form->actionSaveImage, QKeySequence(Qt::CTRL + Qt::Key_S),
             QCoreApplication::translate("ActionKeys", "Save the chart as an image"), window);
    describe(form->actionHelp, QKeySequence(Qt::Key_F1),
             QCoreApplication::translate("ActionKeys", "Open the user manual"), window);
    describe(form->actionClose, QKeySequence(Qt::CTRL + Qt::Key_Q),
             QCoreApplication::translate("ActionKeys", "Close the program"), window);
}
