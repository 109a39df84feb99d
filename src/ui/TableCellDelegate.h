#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

class QStyle;

// Paints the cells of the live and stored tables as QStyledItemDelegate does, pixel for
// pixel, but lays each cell's text out once. The stock road through the style lays the
// same text out five times per cell (three item layouts, the elision check, the drawing),
// and the tables repaint their visible rows at every refresh of a running test. A text
// that repeats the one above it in its column (a mode, a set voltage, the second of a time
// stamp) is drawn from that cell's layout.
//
// Only a style whose item drawing is QCommonStyle's own takes the short road; cells with
// an icon or a check box, and any cell under a style or style sheet that draws items its
// own way, are painted by QStyledItemDelegate.
class TableCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TableCellDelegate(QObject *parent = nullptr);
    ~TableCellDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Whether cells under this style may take the short road.
    static bool drawsItemsAsCommonStyle(const QStyle *style);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct LaidText;

    bool paintPlainText(QPainter *painter, const QStyleOptionViewItem &option, int column,
                        const QWidget *widget, const QStyle *style) const;
    const LaidText &laidOut(const QStyleOptionViewItem &option, const QRect &textRect,
                            int column) const;
    void watchPaints(const QWidget *widget) const;
    void forgetLaidTexts() const;

    // The last text laid out in each column during the current paint of the view.
    mutable std::vector<std::unique_ptr<LaidText>> m_lastInColumn;
    mutable QPointer<QObject> m_watched;
};
