/*
 * Creates the one identity holder on demand with double-checked locking. The strings themselves
 * have no lock, so set them before other threads read them.
 */
#include "ProGlobal.h"

#include <QMutex>
#include <QMutexLocker>

const char Project_Name[] = "Orvanta";
const char Project_Title[] = " Orvanta PC Software";
const char Project_Version[] = "1.00";

QAtomicPointer<ProGlobal> ProGlobal::m_instance;

ProGlobal::ProGlobal()
    : QObject(nullptr)
{
}

ProGlobal *ProGlobal::instance()
{
    ProGlobal *existing = m_instance.loadAcquire();
    if (existing)
        return existing;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    // Another thread may have created it while this one waited for the mutex.
    existing = m_instance.loadRelaxed();
    if (!existing) {
        existing = new ProGlobal;
        // Pairs with loadAcquire() above: a thread that sees the pointer also sees the finished
        // object.
        m_instance.storeRelease(existing);
    }
    return existing;
}

QString ProGlobal::appName() const
{
    return m_appName;
}

QString ProGlobal::appTitle() const
{
    return m_appTitle;
}

QString ProGlobal::appVersion() const
{
    return m_appVersion;
}

void ProGlobal::setAppName(const QString &name)
{
    m_appName = name;
}

void ProGlobal::setAppTitle(const QString &title)
{
    m_appTitle = title;
}

void ProGlobal::setAppVersion(const QString &version)
{
    m_appVersion = version;
}
