#include "DataModelCAP.h"

namespace {
constexpr int kMainColumn = 3;
}

DataModelCAP::DataModelCAP(QList<Column *> columns, QObject *parent)
    : DataModel(std::move(columns), parent)
{
}

QVariant DataModelCAP::data(const QModelIndex &index, int role) const
{
    DMMDataCAP *r = recordAs<DMMDataCAP>(index);
    if (!r)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        // Same text as getCAPViewStr gives the reading panel, plus the over-range sign.
        case 3: return valueText(r->cap, r->over);
        case 4: return intText(r->vset);
        default: break;
        }
    }
    return DataModel::data(index, role);
}

QString DataModelCAP::getMainTitle() const
{
    return headerTitle(kMainColumn);
}

QVariant DataModelCAP::getMainValue(int row) const
{
    return displayAt(row, kMainColumn);
}

