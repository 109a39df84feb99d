#include "TableCellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cstring>

// A cell's text laid out and placed as the style would in a text rectangle of this size,
// with what it was laid out from.
struct TableCellDelegate::LaidText
{
    bool sameAs(const QStyleOptionViewItem &opt, QSize rectSize) const
    {
        return valid && text == opt.text && size == rectSize && alignment == opt.displayAlignment
               && direction == opt.direction && features == opt.features
               && elideMode == opt.textElideMode && font == opt.font;
    }

    // Forgotten at the end of a paint; the layouts are kept to be laid out again.
    bool valid = false;
    QString text;
    QFont font;
    QSize size;
    Qt::Alignment alignment;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QStyleOptionViewItem::ViewItemFeatures features;
    Qt::TextElideMode elideMode = Qt::ElideRight;
    QTextLayout measured;
    // What is drawn when lines were elided or dropped.
    QTextLayout shown;
    bool drawsShown = false;
    // From the text rectangle's top left.
    QPointF offset;
};

TableCellDelegate::TableCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

TableCellDelegate::~TableCellDelegate() = default;

bool TableCellDelegate::drawsItemsAsCommonStyle(const QStyle *style)
{
    // Styles known to leave the item's text, background and focus frame to QCommonStyle.
    // A proxy or style-sheet style, or a platform style, may draw items its own way.
    if (!style)
        return false;
    const char *name = style->metaObject()->className();
    return std::strcmp(name, "QFusionStyle") == 0 || std::strcmp(name, "QWindowsStyle") == 0
           || std::strcmp(name, "QCommonStyle") == 0;
}

void TableCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    if (drawsItemsAsCommonStyle(style) && paintPlainText(painter, opt, index.column(), widget, style))
        return;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

namespace {

// Lays the lines out at the given width one under the other, as the style does; with a
// height, stops after the last line that fits and tells which one it was if more follow.
void layOutLines(QTextLayout &layout, int width, int maxHeight = -1, int *lastVisible = nullptr)
{
    qreal height = 0;
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (maxHeight > 0 && lastVisible && height + line.height() > maxHeight) {
            *lastVisible = layout.createLine().isValid() ? i : -1;
            break;
        }
    }
    layout.endLayout();
}

} // namespace

void TableCellDelegate::watchPaints(const QWidget *widget) const
{
    // A view's layouts are kept for one paint: the next may come after a change of screen
    // or font that the cell's own font does not tell.
    auto *view = qobject_cast<const QAbstractItemView *>(widget);
    QObject *viewport = view ? view->viewport() : nullptr;
    if (viewport == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(const_cast<TableCellDelegate *>(this));
    m_lastInColumn.clear();
    m_watched = viewport;
    if (viewport)
        viewport->installEventFilter(const_cast<TableCellDelegate *>(this));
}

void TableCellDelegate::forgetLaidTexts() const
{
    for (const auto &laid : m_lastInColumn) {
        if (laid)
            laid->valid = false;
    }
}

bool TableCellDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::Paint)
        forgetLaidTexts();
    return QStyledItemDelegate::eventFilter(watched, event);
}

const TableCellDelegate::LaidText &
TableCellDelegate::laidOut(const QStyleOptionViewItem &opt, const QRect &textRect, int column) const
{
    column = qMax(column, 0);
    if (m_lastInColumn.size() <= size_t(column))
        m_lastInColumn.resize(size_t(column) + 1);
    std::unique_ptr<LaidText> &last = m_lastInColumn[size_t(column)];
    if (last && last->sameAs(opt, textRect.size()))
        return *last;

    // Laid out again in the same place: a cell's text layout is costly to make.
    if (!last)
        last = std::make_unique<LaidText>();
    LaidText &laid = *last;
    laid.valid = true;
    laid.drawsShown = false;
    laid.offset = QPointF();
    laid.text = opt.text;
    laid.font = opt.font;
    laid.size = textRect.size();
    laid.alignment = opt.displayAlignment;
    laid.direction = opt.direction;
    laid.features = opt.features;
    laid.elideMode = opt.textElideMode;
    if (opt.text.isEmpty())
        return laid;

    // The text's place as the style finds it: the lines placed by whole pixels within the
    // cell's height. Lines that do not fit the width, and the last line that fits the
    // height when more follow, are elided; lines below the cell are dropped.
    QTextOption textOption;
    textOption.setWrapMode((opt.features & QStyleOptionViewItem::WrapText)
                               ? QTextOption::WordWrap
                               : QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));

    QTextLayout &measured = laid.measured;
    measured.setText(opt.text);
    measured.setFont(opt.font);
    measured.setTextOption(textOption);
    int lastVisible = -1;
    const bool vCentred = opt.displayAlignment & Qt::AlignVCenter;
    layOutLines(measured, textRect.width(), vCentred ? textRect.height() : -1, &lastVisible);
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                             measured.boundingRect().size().toSize(), textRect);
    QPointF position(textRect.x(), placed.top());

    QString shown;
    qreal height = 0;
    const int lineCount = measured.lineCount();
    for (int i = 0; i < lineCount; ++i) {
        const QTextLine line = measured.lineAt(i);
        height += line.height();
        if (height + placed.top() <= textRect.top()) {
            position.ry() += line.height();
            continue;
        }
        const bool tooWide = line.naturalTextWidth() > textRect.width();
        bool lastShown = lastVisible == i;
        if (!tooWide && i + 1 < lineCount) {
            // Less than half of the next line would show.
            const int nextHeight = int(height + measured.lineAt(i + 1).height() / 2);
            if (nextHeight + placed.top() > textRect.height() + textRect.top())
                lastShown = true;
        }
        QString text = opt.text.mid(line.textStart(), line.textLength());
        if (tooWide || lastShown) {
            if (lastShown) {
                if (text.endsWith(QChar::LineSeparator))
                    text.chop(1);
                text += QChar(0x2026);
            }
            shown += QFontMetrics(opt.font).elidedText(text, opt.textElideMode,
                                                       textRect.width());
            if (i < lineCount - 1 && !shown.endsWith(QChar::LineSeparator))
                shown += QChar::LineSeparator;
        } else {
            shown += text;
        }
        if (height + placed.top() >= textRect.bottom() || lastVisible == i)
            break;
    }
    // The common case, a line that fits: drawn from the one layout.
    if (shown != opt.text) {
        laid.shown.setText(shown);
        laid.shown.setFont(opt.font);
        laid.shown.setTextOption(textOption);
        layOutLines(laid.shown, textRect.width());
        laid.drawsShown = true;
    }
    laid.offset = position - QPointF(textRect.topLeft());
    return laid;
}

bool TableCellDelegate::paintPlainText(QPainter *painter, const QStyleOptionViewItem &opt,
                                       int column, const QWidget *widget, const QStyle *style) const
{
    constexpr QStyleOptionViewItem::ViewItemFeatures drawnElsewhere =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    // A text with length variants (U+009C) is elided by other rules.
    if ((opt.features & drawnElsewhere) || (opt.state & QStyle::State_Editing)
        || !opt.showDecorationSelected || opt.text.contains(QChar(0x9c)))
        return false;

    // The whole cell less the focus frame's margin on each side.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(textMargin, 0, -textMargin, 0);
    watchPaints(widget);
    if (!m_watched)
        forgetLaidTexts();
    const LaidText &laid = laidOut(opt, textRect, column);

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    if (!opt.text.isEmpty()) {
        QPalette::ColorGroup group =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected)
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
        const QTextLayout &drawn = laid.drawsShown ? laid.shown : laid.measured;
        drawn.draw(painter, QPointF(textRect.topLeft()) + laid.offset);
    }

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
    return true;
}
