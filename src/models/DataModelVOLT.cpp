#include "DataModelVOLT.h"

namespace {
constexpr int kMainColumn = 3;
}

DataModelVOLT::DataModelVOLT(QList<Column *> columns, QObject *parent)
    : DataModel(std::move(columns), parent)
{
}

QVariant DataModelVOLT::data(const QModelIndex &index, int role) const
{
    DMMDataVOLT *r = recordAs<DMMDataVOLT>(index);
    if (!r)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        // Same text as getVOLTViewStr gives the reading panel; no over-range sign.
        case 3: return valueText(r->volt);
        case 4: return r->acdc;
        default: break;
        }
    }
    return DataModel::data(index, role);
}

QString DataModelVOLT::getMainTitle() const
{
    return headerTitle(kMainColumn);
}

QVariant DataModelVOLT::getMainValue(int row) const
{
    return displayAt(row, kMainColumn);
}
