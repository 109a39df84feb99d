#pragma once

#include "OpenError.h"

#include <QString>

class QWidget;

// What to check when no instrument is found or it does not open, shown as the details
// under the window's short message.
class ConnectionAdvice
{
public:
    static QString noDevice();
    static QString openFailed(OpenError error, const QString &path, const QString &systemText);

    // A warning box with the message and, under it, the advice.
    static void warn(QWidget *parent, const QString &message, const QString &advice);
};
