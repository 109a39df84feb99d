/*
 * Builds the manual's path without checking that the file exists; languages other than zh_CN share
 * one folder.
 */
#include "UserManual.h"

#include <QCoreApplication>

QString UserManual::path(const QString &language)
{
    // Relies on an existing QCoreApplication; the two-argument form does not.
    return path(QCoreApplication::applicationDirPath(), language);
}

QString UserManual::path(const QString &applicationDir, const QString &language)
{
    const QString folder = language == QLatin1String("zh_CN") ? QString::fromUtf8("用户手册")
                                                              : QStringLiteral("User Manual");
    return QStringLiteral("%1/%2/%3.pdf").arg(applicationDir, folder, QStringLiteral("Lumetto"));
}
