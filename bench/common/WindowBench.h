#pragma once

#include "DMMData.h"
#include "MyDMM.h"
#include "ProGlobal.h"
#include "TemplateWindow.h"

#include <QCoreApplication>

// Set-up shared by the benchmarks that drive the real window.
namespace bench {

// Before QApplication: no screen is needed unless the caller chose a platform.
inline void preferOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// After QApplication: what the window reads at construction, and the record types its
// queued connections carry.
inline void setUpWindowIdentity()
{
    ProGlobal::instance()->setAppTitle(QString::fromLatin1(Project_Title));
    ProGlobal::instance()->setAppVersion(QString::fromLatin1(Project_Version));
    registerDMMDataMetaTypes();
}

// Shows the window at a fixed size, lets it paint once, and gives its instrument link.
inline MyDMM *showWindow(TemplateWindow &window)
{
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    return window.findChild<MyDMM *>();
}

} // namespace bench
