/*
 * Looks for HID devices with one vendor and product id and settles on the path of one, asking only
 * when there are two or more. An empty result has already been explained to the operator, so the
 * caller need not add a message.
 */
#include "DeviceChooser.h"

#include "ConnectionAdvice.h"
#include "HIDDevice.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {
constexpr unsigned short InstrumentVendorId = 0x1A86;
constexpr unsigned short InstrumentProductId = 0xE429;

} // namespace

QString DeviceChooser::choose(QWidget *parent)
{
    QStringList paths;
    const QList<HIDDevInfo> devices = HIDDevice::enumerate(InstrumentVendorId, InstrumentProductId);
    for (const HIDDevInfo &device : devices)
        paths.append(device.path);
    if (paths.isEmpty()) {
        ConnectionAdvice::warn(parent, QCoreApplication::translate("TemplateWindow", "No valid device found."),
                               ConnectionAdvice::noDevice());
        return QString();
    }

    // The list is not empty here, as first() requires.
    QString path = paths.first();
    if (paths.size() >= 2) {
        // The list is not editable, so a chosen entry is one of the enumerated paths.
        bool ok = false;
        // Cancelled, the first instrument is opened.
        const QString chosen = QInputDialog::getItem(
            parent, QCoreApplication::translate("TemplateWindow", "Choose the Device"),
            QCoreApplication::translate("TemplateWindow", "Devices"), paths, 0, false, &ok);
        if (ok)
            path = chosen;
    }
    return path;
}
