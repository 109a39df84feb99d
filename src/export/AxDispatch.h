#pragma once

#include <QByteArray>
#include <QSharedPointer>
#include <QVariant>
#include <QVariantList>

// One object of an automation server as AxObject talks to it. Member names
// come without their argument list and are matched without regard to case,
// as automation names are.
class AxDispatch
{
public:
    virtual ~AxDispatch() = default;

    // Runs a method; false when the object has no such method or it failed.
    virtual bool invoke(const QByteArray &member, const QVariantList &args, QVariant *result) = 0;
    // An object reached through a member; null when there is none.
    virtual QSharedPointer<AxDispatch> subObject(const QByteArray &member,
                                                 const QVariantList &args) = 0;
    virtual bool getProperty(const QByteArray &name, QVariant *value) = 0;
    virtual bool putProperty(const QByteArray &name, const QVariant &value) = 0;
};
