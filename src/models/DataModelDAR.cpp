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
    DMMDataDAR *r = recordAs<DMMDataDAR>(index);
    if (!r)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 3: return valueText(r->res, r->resOver);
        case 4: return valueText(r->res2, r->res2Over);
        // The result box, not the `dar` inherited from the IR level.
        case 5: return valueText(r->darValue);
        case 6: return timeText(r->testTime);
        case 7: return timeText(r->timeSet);
        case 8: return timeText(r->timeSet2);
        case 9: return valueText(r->lc);
        case 10: return intText(r->vset);
        case 11: return intText(r->vout);
        default: break;
        }
    }
    return DataModel::data(index, role);
}

QString DataModelDAR::getMainTitle() const
{
    return headerTitle(kMainColumn);
}

QVariant DataModelDAR::getMainValue(int row) const
{
    return displayAt(row, kMainColumn);
}
