/*
 * Opens a file through ShellExecuteW on Windows and QDesktopServices elsewhere; an empty name is
 * refused before either is asked.
 */
#include "ShellOpen.h"

#ifdef Q_OS_WIN
#include <QDir>
#include <qt_windows.h>
#include <shellapi.h>
#else
#include <QDesktopServices>
#include <QUrl>
#endif

bool ShellOpen::open(const QString &file)
{
    if (file.isEmpty())
        return false;
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(file);
    const auto instance = ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(native.utf16()),
                                        nullptr, nullptr, SW_SHOW);
    // ShellExecuteW reports success as a value above 32; lower ones are error codes.
    return reinterpret_cast<INT_PTR>(instance) > 32;
#else
    // A local-file URL keeps '#', '%' and spaces part of the name.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
#endif
}
