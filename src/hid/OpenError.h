#pragma once

#include <QString>

// Why a device did not open, as far as the operator can do something about it.
enum class OpenError {
    None,
    NotFound,     // the path names no attached device
    AccessDenied, // the device node is not readable and writable by this user
    Busy,         // another program holds the device
    Other,
};

// Tells the reason from errno right after the failed open, hidapi's error text and, for
// a device node, what the file system says about access to `path`.
OpenError classifyOpenError(int errnoValue, const QString &errorText, const QString &path);
