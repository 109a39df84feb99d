#include "DataModelIR.h"

namespace {
constexpr int kMainColumn = 3;
}

DataModelIR::DataModelIR(QList<Column *> columns, QObject *parent)
    : DataModel(std::move(columns), parent)
{
}

QVariant DataModelIR::data(const QModelIndex &index, int role) const
{
    DMMDataIR *r = recordAs<DMMDataIR>(index);
    if (!r)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 3: return valueText(r->res, r->resOver);
        case 4: return valueText(r->lc);
        case 5: return intText(r->vset);
        case 6: return intText(r->vout);
        case 7: return valueText(r->dar);
        case 8: return valueText(r->pi);
        case 9: return timeText(r->irTime);
        default: break;
        }
    }
    return DataModel::data(index, role);
}

QString DataModelIR::getMainTitle() const
{
    return headerTitle(kMainColumn);
}

QVariant DataModelIR::getMainValue(int row) const
{
    return displayAt(row, kMainColumn);
}
