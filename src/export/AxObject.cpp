/*
 * Turns calls written as signature strings into requests on an AxDispatch. Each call is split into
 * a member name and a parameter count, the eight optional variants are cut down to an argument
 * list, and the dispatch object is asked to run it. Calls fall back to property access when no
 * method answers. Sub-objects are wrapped in new AxObjects parented to this one.
 */
#include "AxObject.h"

#include "AxDispatch.h"
#include "SpreadsheetDispatch.h"

#include <QDebug>

namespace {

// "Name(type,type)" gives "Name" and the number of declared parameters;
// without an argument list the count is -1 (take what the caller passed).
QByteArray splitSignature(const char *function, int *declared)
{
    // A null function pointer is treated as an empty name.
    const QByteArray signature(function ? function : "");
    const int open = signature.indexOf('(');
    if (open < 0) {
        *declared = -1;
        return signature.trimmed();
    }
    // For "Cells(int,int)" open is 5 and close is 13, so the 7 characters "int,int" are taken and
    // one comma makes two parameters. Without a closing bracket the length is -1 and the rest of
    // the string counts as parameters.
    const int close = signature.lastIndexOf(')');
    const QByteArray params =
        signature.mid(open + 1, close > open ? close - open - 1 : -1).trimmed();
    *declared = (params.isEmpty() || params == "void") ? 0 : params.count(',') + 1;
    return signature.left(open).trimmed();
}

// A declared count is taken literally: two parameters with one value given pass an invalid variant
// as the second. At most the eight values in vars can be passed, whatever the signature declares.
QVariantList collectArgs(int declared, std::initializer_list<const QVariant *> vars)
{
    QVariantList args;
    if (declared >= 0) {
        for (const QVariant *v : vars) {
            if (args.size() == declared)
                break;
            args.append(*v);
        }
        return args;
    }
    // Undeclared: everything up to the last argument the caller gave.
    int count = 0;
    // Only trailing invalid variants are dropped. For 5, invalid, 7 the last valid one is the
    // third, so count is 3 and the gap keeps its place.
    int i = 0;
    for (const QVariant *v : vars) {
        ++i;
        if (v->isValid())
            count = i;
    }
    for (const QVariant *v : vars) {
        if (args.size() == count)
            break;
        args.append(*v);
    }
    return args;
}

} // namespace

AxObject::AxObject(QObject *parent) : QObject(parent) {}

AxObject::AxObject(const QString &control, QObject *parent) : QObject(parent)
{
    setControl(control);
}

// Used by querySubObject() to wrap a dispatch object that is already at hand, without going
// through setControl().
AxObject::AxObject(const QSharedPointer<AxDispatch> &dispatch, const QString &control,
                   QObject *parent)
    : QObject(parent), m_dispatch(dispatch), m_control(control)
{
}

AxObject::~AxObject() = default;

bool AxObject::setControl(const QString &control)
{
    // The old binding goes first, so an unknown control leaves the object null rather than bound
    // to its former server.
    clear();
    if (control.compare(QLatin1String("Excel.Application"), Qt::CaseInsensitive) == 0)
        m_dispatch = SpreadsheetDispatch::createApplication();
    if (!m_dispatch) {
        qDebug() << "AxObject: no automation server for" << control;
        return false;
    }
    m_control = control;
    return true;
}

QString AxObject::control() const
{
    return m_control;
}

bool AxObject::isNull() const
{
    return !m_dispatch;
}

void AxObject::clear()
{
    m_dispatch.reset();
    m_control.clear();
}

QVariant AxObject::dynamicCall(const char *function, const QVariant &var1, const QVariant &var2,
                               const QVariant &var3, const QVariant &var4, const QVariant &var5,
                               const QVariant &var6, const QVariant &var7, const QVariant &var8)
{
    int declared = 0;
    const QByteArray member = splitSignature(function, &declared);
    if (!m_dispatch) {
        qDebug() << "AxObject: call" << member << "on an object without control";
        return QVariant();
    }
    const QVariantList args =
        collectArgs(declared, {&var1, &var2, &var3, &var4, &var5, &var6, &var7, &var8});

    QVariant result;
    // Methods take precedence over properties; a property is tried only once invoke() has refused
    // the member.
    if (m_dispatch->invoke(member, args, &result))
        return result;
    // Properties answer calls too: "Name" reads, "Name"(value) and
    // "SetName"(value) write.
    if (args.isEmpty() && m_dispatch->getProperty(member, &result))
        return result;
    // The name is tried as it stands before a "Set" prefix is removed, so "SetVisible"(true) first
    // writes SetVisible, then Visible. The length check keeps a bare "Set" from becoming an empty
    // name. A successful write answers an invalid variant.
    if (args.size() == 1) {
        if (m_dispatch->putProperty(member, args.first()))
            return QVariant();
        if (member.size() > 3 && member.left(3).compare("set", Qt::CaseInsensitive) == 0 &&
            m_dispatch->putProperty(member.mid(3), args.first()))
            return QVariant();
    }
    qDebug() << "AxObject: call" << function << "failed";
    return QVariant();
}

AxObject *AxObject::querySubObject(const char *name, const QVariant &var1, const QVariant &var2,
                                   const QVariant &var3, const QVariant &var4, const QVariant &var5,
                                   const QVariant &var6, const QVariant &var7, const QVariant &var8)
{
    int declared = 0;
    const QByteArray member = splitSignature(name, &declared);
    if (!m_dispatch) {
        qDebug() << "AxObject: query" << member << "on an object without control";
        return nullptr;
    }
    const QVariantList args =
        collectArgs(declared, {&var1, &var2, &var3, &var4, &var5, &var6, &var7, &var8});
    const QSharedPointer<AxDispatch> child = m_dispatch->subObject(member, args);
    if (!child) {
        qDebug() << "AxObject: no sub-object" << name;
        return nullptr;
    }
    // The child is owned by this object and deleted with it. It shares its own dispatch pointer,
    // so clear() or setControl() here does not unbind children already handed out.
    return new AxObject(child, m_control, this);
}

// Hides QObject::property(), which is not virtual: a call through a QObject pointer reaches Qt's
// own properties instead. The name is passed on whole, without splitting off an argument list.
QVariant AxObject::property(const char *name) const
{
    QVariant value;
    if (!m_dispatch || !m_dispatch->getProperty(QByteArray(name), &value)) {
        qDebug() << "AxObject: no property" << name;
        return QVariant();
    }
    return value;
}

bool AxObject::setProperty(const char *name, const QVariant &value)
{
    if (!m_dispatch || !m_dispatch->putProperty(QByteArray(name), value)) {
        qDebug() << "AxObject: cannot set property" << name;
        return false;
    }
    return true;
}
