#include "WindowLook.h"

#include "ui_TemplateWindow.h"

#include "LayoutGate.h"
#include "ProGlobal.h"

#include <QTabBar>

void WindowLook::apply(Ui::TemplateWindow *form, QWidget *window)
{
    window->setWindowTitle(QStringLiteral("%1 %2").arg(ProGlobal::instance()->appTitle(),
                                                       ProGlobal::instance()->appVersion()));
    window->setWindowIcon(QIcon(QStringLiteral(":images/app3.ico")));

    // Close sits at the right end of the toolbar, pushed there by an expanding spacer.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    form->toolBarMain->addWidget(spacer);
    form->toolBarMain->addAction(form->actionClose);

    form->toolBar->hide();
    form->actionPause->setCheckable(true);
    form->actionStart->setCheckable(false);
    form->splitterMain->setSizes({100, 200});

    form->tabWidgetChart->tabBar()->hide();
    form->tabWidget->setTabPosition(QTabWidget::North);
    form->tabWidget->tabBar()->hide();
    form->tabWidget->setTabText(0, QString());
    // Around everything: without the gate, each new reading on the panel repaints it all.
    new LayoutGate(form->tabWidget);

    form->pnlControl->hide();
}
