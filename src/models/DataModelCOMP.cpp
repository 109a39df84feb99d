#include "DataModelCOMP.h"

namespace {
constexpr int kMainColumn = 4;
}

DataModelCOMP::DataModelCOMP(QList<Column *> columns, QObject *parent)
    : DataModel(std::move(columns), parent)
{
}

QVariant DataModelCOMP::data(const QModelIndex &index, int role) const
{
    DMMDataCOMP *r = recordAs<DMMDataCOMP>(index);
    if (!r)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 3: return intText(r->resComp);
        case 4: return valueText(r->res, r->resOver);
        case 5: return resultText(r->result);
        case 6: return valueText(r->lc);
        case 7: return intText(r->vset);
        case 8: return intText(r->vout);
        default: break;
        }
    }
    return DataModel::data(index, role);
}

QString DataModelCOMP::getMainTitle() const
{
    return headerTitle(kMainColumn);
}

QVariant DataModelCOMP::getMainValue(int row) const
{
    return displayAt(row, kMainColumn);
}

QString DataModelCOMP::resultText(quint8 result)
{
    // Verdict byte: 0 no verdict yet, 2 pass, anything else fail.
    if (result == 0)
        return QString();
    return result == 2 ? QStringLiteral("PASS") : QStringLiteral("FAIL");
}
