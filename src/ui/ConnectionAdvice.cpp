/*
 * Words the advice for a failed connection and shows it. noDevice and openFailed only build
 * translated text, while warn puts such text under a short message. DeviceChooser uses the first
 * when it finds nothing, LinkControl the second when opening fails.
 */
#include "ConnectionAdvice.h"

#include <QCoreApplication>
#include <QMessageBox>

QString ConnectionAdvice::noDevice()
{
    return QCoreApplication::translate(
        "ConnectionAdvice",
        "Check that the instrument is switched on and its USB cable is plugged in. On Linux "
        "the udev rule from the README (60-orvanta.rules) must be installed, and you must be "
        "logged in at this computer's seat: the rule gives the instrument to that user.");
}

// Only the general text at the end carries systemText; the causes known by name have advice of
// their own.
QString ConnectionAdvice::openFailed(OpenError error, const QString &path, const QString &systemText)
{
    switch (error) {
    case OpenError::AccessDenied:
        return QCoreApplication::translate(
                   "ConnectionAdvice",
                   "Access to %1 was denied (permission). Install the udev rule from the README, "
                   "unplug the instrument and plug it in again, and log in at this computer's seat.")
            .arg(path);
    case OpenError::Busy:
        return QCoreApplication::translate(
                   "ConnectionAdvice",
                   "%1 is busy: another program, or another Orvanta window, is using the "
                   "instrument. Close it and press Start again.")
            .arg(path);
    case OpenError::NotFound:
        return QCoreApplication::translate(
                   "ConnectionAdvice",
                   "%1 is no longer attached. Check the cable and press Start again.")
            .arg(path);
    // Named rather than left to a default, so compilers that check enum switches can point out a
    // new value.
    case OpenError::None:
    case OpenError::Other:
        break;
    }
    // Both places are filled in one pass, so a "%2" inside the path is not replaced.
    return QCoreApplication::translate("ConnectionAdvice", "%1 could not be opened: %2")
        .arg(path, systemText);
}

// Returns only once the operator has closed the box.
void ConnectionAdvice::warn(QWidget *parent, const QString &message, const QString &advice)
{
    QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::Ok, parent);
    box.setInformativeText(advice);
    box.exec();
}
