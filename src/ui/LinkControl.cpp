/*
 * Opens and closes the link to the instrument for the Start action and tells the operator about
 * failures. toggle does the work and returns the outcome; showOpen sets the button separately.
 */
#include "LinkControl.h"

#include "ui_TemplateWindow.h"

#include "ConnectionAdvice.h"
#include "DeviceChooser.h"
#include "MyDMM.h"

#include <HIDDevice.h>

#include <QCoreApplication>
#include <QMessageBox>

LinkControl::LinkControl(Ui::TemplateWindow *form, MyDMM *link, QWidget *window)
    : m_form(form)
    , m_link(link)
    , m_window(window)
{
}

// Returns the path only after a successful opening. Empty stands for closed, no device and failed
// alike.
QString LinkControl::toggle(const std::function<void()> &beforeOpen)
{
    if (m_link->actived()) {
        m_link->close();
        return QString();
    }
    const QString path = DeviceChooser::choose(m_window);
    if (path.isEmpty())
        return QString();
    // Runs only once there is a path to try, and also when the opening then fails.
    beforeOpen();
    if (m_link->open(path)) {
        m_lastOpened = path;
        return path;
    }
    const HIDDevice *device = m_link->device();
    ConnectionAdvice::warn(m_window, QCoreApplication::translate("TemplateWindow", "Failed to open device."),
                           ConnectionAdvice::openFailed(device->lastOpenError(), path,
                                                        device->lastOpenErrorText()));
    return QString();
}

// Only tells: the link and the button are left as they are.
void LinkControl::tellTimeout()
{
    QMessageBox::critical(
        m_window, QString(),
        QCoreApplication::translate("TemplateWindow",
                                    "Data communication error.The equipment may have been disconnected."),
        QMessageBox::Ok);
}

void LinkControl::showOpen(bool open)
{
    // Checkable only while open, so an unopened Start never shows pressed.
    if (open) {
        m_form->actionStart->setCheckable(true);
        m_form->actionStart->setChecked(true);
    } else {
        // Unchecked while still checkable, the reverse of the order used for opening.
        m_form->actionStart->setChecked(false);
        m_form->actionStart->setCheckable(false);
    }
}
