#include "DMMData.h"

#include <QMetaEnum>

DMMData::DMMData()
{
    registerDMMDataMetaTypes();
}

DMMData::~DMMData() = default;

QString DMMData::modeText(DataMode mode)
{
    const char *key = QMetaEnum::fromType<DataMode>().valueToKey(mode);
    return key ? QString::fromLatin1(key + 2) : QString();
}

void registerDMMDataMetaTypes()
{
    static const bool done = [] {
        qRegisterMetaType<QSharedPointer<DMMData>>("QSharedPointer<DMMData>");
        qRegisterMetaType<DMMData::DataMode>("DMMData::DataMode");
        return true;
    }();
    Q_UNUSED(done);
}
