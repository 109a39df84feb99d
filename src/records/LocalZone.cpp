#include "LocalZone.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

bool LocalZone::pinSystemZone()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return false;
    // The leading colon names a zone file rather than a rule; Qt reads it as the system zone.
    qputenv("TZ", ":/etc/localtime");
    tzset();
    return true;
}
