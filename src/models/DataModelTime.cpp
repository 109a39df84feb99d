#include "DataModelTime.h"

namespace {
constexpr int kMainColumn = 3;
}

DataModelTime::DataModelTime(QList<Column *> columns, QObject *parent)
    : DataModel(std::move(columns), parent)
{
}

QVariant DataModelTime::data(const QModelIndex &index, int role) const
{
    DMMDataTime *r = recordAs<DMMDataTime>(index);
    if (!r)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 3: return valueText(r->res, r->resOver);
        case 4: return timeText(r->testTime);
        case 5: return timeText(r->timeSet);
        case 6: return valueText(r->lc);
        case 7: return intText(r->vset);
        case 8: return intText(r->vout);
        default: break;
        }
    }
    return DataModel::data(index, role);
}

QString DataModelTime::getMainTitle() const
{
    return headerTitle(kMainColumn);
}

QVariant DataModelTime::getMainValue(int row) const
{
    return displayAt(row, kMainColumn);
}
