#pragma once

#include <QStyledItemDelegate>

class QStyle;

// Paints the cells of the live and stored tables as QStyledItemDelegate does, pixel for
// pixel, but lays each cell's text out once. The stock road through the style lays the
// same text out five times per cell (three item layouts, the elision check, the drawing),
// and the tables repaint their visible rows at every refresh of a running test.
//
// Only a plain one-line text that fits its cell takes the short road, and only under a
// style whose item drawing is QCommonStyle's own; anything else (icons, check boxes,
// wrapped, elided or multi-line text, a style or style sheet that draws items its own way)
// is painted by QStyledItemDelegate.
class TableCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TableCellDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Whether cells under this style may take the short road.
    static bool drawsItemsAsCommonStyle(const QStyle *style);

private:
    static bool paintPlainText(QPainter *painter, const QStyleOptionViewItem &option,
                               const QWidget *widget, const QStyle *style);
};
