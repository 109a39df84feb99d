/*
 * Keeps the row header's size hint and measures it again only when rows appear or vanish, the
 * model is another one, or a font or style change has cleared the kept size.
 */
#include "RowHeader.h"

#include <QEvent>

RowHeader::RowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    // As the table view's own row header.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize RowHeader::sizeHint() const
{
    const bool hasRows = count() > 0;
    if (!m_hint.isValid() || hasRows != m_hadRows || model() != m_measured) {
        m_hint = QHeaderView::sizeHint();
        m_hadRows = hasRows;
        m_measured = model();
    }
    return m_hint;
}

bool RowHeader::event(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_hint = QSize();
    return QHeaderView::event(event);
}
