/*
 * Gives record modes their display text and registers the record types with Qt's meta-type system,
 * which constructing a record also triggers.
 */
#include "DMMData.h"

#include <QMetaEnum>
#include <QVector>

DMMData::DMMData()
{
    registerDMMDataMetaTypes();
}

DMMData::~DMMData() = default;

QString DMMData::modeText(DataMode mode)
{
    // Every row's Mode cell asks: the eight names are looked up once.
    static const QVector<QString> names = [] {
        QVector<QString> list;
        for (int m = dmIR; m <= dmRES; ++m) {
            const char *key = QMetaEnum::fromType<DataMode>().valueToKey(m);
            list.append(key ? QString::fromLatin1(key + 2) : QString());
        }
        return list;
    }();
    // The mode doubles as the index because the enumerators run from 0 without gaps.
    if (mode >= dmIR && mode <= dmRES)
        return names.at(mode);
    // A value with no enumerator, such as 8, yields a null key and so an empty string.
    const char *key = QMetaEnum::fromType<DataMode>().valueToKey(mode);
    return key ? QString::fromLatin1(key + 2) : QString();
}

void registerDMMDataMetaTypes()
{
    // The static's initialiser runs once, even with threads racing, so later records pay almost
    // nothing.
    static const bool done = [] {
        qRegisterMetaType<QSharedPointer<DMMData>>("QSharedPointer<DMMData>");
        qRegisterMetaType<DMMData::DataMode>("DMMData::DataMode");
        return true;
    }();
    Q_UNUSED(done);
}
