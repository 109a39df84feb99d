#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Lets a layout request reach a container only when its size hints changed. A
// QTabWidget answers every layout request by repainting itself and all it holds, and a
// reading label whose text changes sends one up through every container at each refresh.
class LayoutGate : public QObject
{
    Q_OBJECT
public:
    // Watches `container`; owned by it.
    explicit LayoutGate(QWidget *container);

    // Requests held back so far, for the tests.
    int held() const { return m_held; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_container;
    QSize m_hint;
    QSize m_minimumHint;
    int m_held = 0;
};
