#include "LayoutGate.h"

#include <QEvent>
#include <QWidget>

LayoutGate::LayoutGate(QWidget *container) : QObject(container), m_container(container)
{
    setObjectName(QStringLiteral("layoutGate"));
    m_hint = container->sizeHint();
    m_minimumHint = container->minimumSizeHint();
    container->installEventFilter(this);
}

bool LayoutGate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_container || event->type() != QEvent::LayoutRequest)
        return false;
    const QSize hint = m_container->sizeHint();
    const QSize minimumHint = m_container->minimumSizeHint();
    // What is inside has already been laid out again; only new hints concern the
    // container and the layouts above it.
    if (hint == m_hint && minimumHint == m_minimumHint) {
        ++m_held;
        return true;
    }
    m_hint = hint;
    m_minimumHint = minimumHint;
    return false;
}
