/*
 * Sorts a failed device open into a reason the operator can act on. The saved errno is tried
 * first, then the wording of the error text, then what the file system says about the path; the
 * first match wins.
 */
#include "OpenError.h"

#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

OpenError classifyOpenError(int errnoValue, const QString &errorText, const QString &path)
{
    switch (errnoValue) {
    case EACCES:
    case EPERM: return OpenError::AccessDenied;
    case EBUSY: return OpenError::Busy;
    default: break;
    }
    // hidapi may have touched errno while recording its message; the message names it too.
    if (errorText.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive))
        return OpenError::AccessDenied;
    if (errorText.contains(QLatin1String("busy"), Qt::CaseInsensitive))
        return OpenError::Busy;
    // An existing node can no longer end as NotFound, even with ENODEV in errnoValue; only
    // access() can still name a cause.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const QByteArray native = path.toUtf8();
        if (::access(native.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
            return OpenError::AccessDenied;
        return OpenError::Other;
    }
    if (errnoValue == ENOENT || errnoValue == ENODEV || errnoValue == ENXIO
        || errorText.contains(QLatin1String("No such"), Qt::CaseInsensitive))
        return OpenError::NotFound;
    return OpenError::Other;
}
