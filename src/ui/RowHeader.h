#pragma once

#include <QHeaderView>

// The row header of the live and stored tables. Their rows carry no titles, so its size
// hint depends only on whether there are rows at all; QHeaderView measures up to 200 rows
// for it after every insertion, which at the link's full rate cost more than painting the
// table does.
class RowHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit RowHeader(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    mutable QSize m_hint;
    mutable bool m_hadRows = false;
    mutable const QAbstractItemModel *m_measured = nullptr;
};
