#include "DataModelRES.h"

namespace {
constexpr int kMainColumn = 3;
}

DataModelRES::DataModelRES(QList<Column *> columns, QObject *parent)
    : DataModel(std::move(columns), parent)
{
}

QVariant DataModelRES::data(const QModelIndex &index, int role) const
{
    DMMDataRES *r = recordAs<DMMDataRES>(index);
    if (!r)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 3: return valueText(r->res, r->over);
        default: break;
        }
    }
    return DataModel::data(index, role);
}

QString DataModelRES::getMainTitle() const
{
    return headerTitle(kMainColumn);
}

QVariant DataModelRES::getMainValue(int row) const
{
    return displayAt(row, kMainColumn);
}
