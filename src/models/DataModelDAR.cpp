#include "DataModelDAR.h"

namespace {
constexpr int kMainColumn = 5;
}

DataModelDAR::DataModelDAR(QList<Column *> columns, QObject *parent)
    : DataModel(std::move(columns), parent)
{
}

QVariant DataModelDAR::data(const QModelIndex &index, int role) const
{
    return ratioData<DMMDataDAR, &DMMDataDAR::darValue>(index, role);
}

QString DataModelDAR::getMainTitle() const
{
    return headerTitle(kMainColumn);
}

QVariant DataModelDAR::getMainValue(int row) const
{
    return displayAt(row, kMainColumn);
}
