#pragma once

#include <QAtomicPointer>
#include <QObject>
#include <QString>

// Identity of the program, stored into ProGlobal by main().
extern const char Project_Name[];
extern const char Project_Title[];
extern const char Project_Version[];

// Application-wide holder of the program's name, title and version.
class ProGlobal : public QObject
{
    Q_OBJECT
public:
    // The one instance, created on first use from any thread; lives until the process ends.
    static ProGlobal *instance();

    QString appName() const;
    QString appTitle() const;
    QString appVersion() const;
    void setAppName(const QString &name);
    void setAppTitle(const QString &title);
    void setAppVersion(const QString &version);

private:
    ProGlobal();

    QString m_appName;
    QString m_appTitle;
    QString m_appVersion;

    static QAtomicPointer<ProGlobal> m_instance;
};
