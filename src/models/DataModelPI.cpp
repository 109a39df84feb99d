#include "DataModelPI.h"

namespace {
constexpr int kMainColumn = 5;
}

DataModelPI::DataModelPI(QList<Column *> columns, QObject *parent)
    : DataModel(std::move(columns), parent)
{
}

QVariant DataModelPI::data(const QModelIndex &index, int role) const
{
    return ratioData<DMMDataPI, &DMMDataPI::piValue>(index, role);
}

QString DataModelPI::getMainTitle() const
{
    return headerTitle(kMainColumn);
}

QVariant DataModelPI::getMainValue(int row) const
{
    return displayAt(row, kMainColumn);
}
