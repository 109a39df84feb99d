/*
 * Builds the chart's menu anew at each call, showing the scale the caller passes in.
 */
#include "ChartMenu.h"

#include <QCoreApplication>
#include <QMenu>

void ChartMenu::exec(QWidget *window, QAction *saveImage, bool logScale,
                     const std::function<void(bool)> &setLogScale, const QPoint &at)
{
    auto *menu = new QMenu(window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(saveImage);
    QAction *log = menu->addAction(QCoreApplication::translate("TemplateWindow", "Logarithmic value axis"));
    log->setCheckable(true);
    // Set before toggled is connected, so showing the present state does not call setLogScale.
    log->setChecked(logScale);
    QObject::connect(log, &QAction::toggled, window, setLogScale);
    menu->exec(at);
}
