/*
 * Shows short keyed texts and progress bars in one horizontal row. The setters get their widgets
 * from one lookup that creates them on first use and records them in a map by key. Clearing only
 * hides them, so a field that returns keeps its place. The readers work from the same map and from
 * each widget's own hidden flag.
 */
#include "StatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

const QString StatusLine::Connection = QStringLiteral("connection");
const QString StatusLine::Paused = QStringLiteral("paused");
const QString StatusLine::Rows = QStringLiteral("rows");
const QString StatusLine::SampleLimit = QStringLiteral("sampleLimit");
const QString StatusLine::Dropped = QStringLiteral("dropped");

namespace {

QString styleOf(StatusLine::Tone tone)
{
    // Colours that stay readable on light and dark palettes; an alarm must stand out.
    switch (tone) {
    case StatusLine::Tone::Plain: return QString();
    case StatusLine::Tone::Good: return QStringLiteral("QLabel { color: #1b7f3b; }");
    case StatusLine::Tone::Warning:
        return QStringLiteral("QLabel { background: #f6c343; color: black; padding: 0 4px; }");
    case StatusLine::Tone::Alarm:
        return QStringLiteral("QLabel { background: #c62828; color: white; padding: 0 4px; }");
    }
    return QString();
}

} // namespace

StatusLine::StatusLine(QWidget *parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("statusLine"));
    m_layout->setContentsMargins(6, 2, 6, 2);
    m_layout->setSpacing(16);
    m_layout->addStretch(1);
}

StatusLine::Field &StatusLine::field(const QString &key, bool progress)
{
    Field &f = m_fields[key];
    // The map lookup above inserts an empty entry for an unknown key, so a null label marks a new
    // field.
    if (!f.label) {
        f.label = new QLabel(this);
        f.label->setObjectName(QStringLiteral("status_") + key);
        f.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The stretch stays last and keeps the fields to the left: with two fields and the
        // stretch, count is 3 and the third goes in at index 2.
        m_layout->insertWidget(m_layout->count() - 1, f.label);
    }
    if (progress && !f.bar) {
        f.bar = new QProgressBar(this);
        f.bar->setObjectName(QStringLiteral("statusBar_") + key);
        f.bar->setMaximumWidth(160);
        f.bar->setMaximumHeight(16);
        m_layout->insertWidget(m_layout->indexOf(f.label) + 1, f.bar);
    }
    return f;
}

void StatusLine::setField(const QString &key, const QString &text, Tone tone, const QString &toolTip)
{
    if (text.isEmpty()) {
        clearField(key);
        return;
    }
    Field &f = field(key, false);
    f.label->setText(text);
    f.label->setToolTip(toolTip);
    if (f.tone != tone || f.label->isHidden())
        f.label->setStyleSheet(styleOf(tone));
    f.tone = tone;
    f.label->show();
}

void StatusLine::clearField(const QString &key)
{
    const auto it = m_fields.find(key);
    if (it == m_fields.end())
        return;
    it->label->clear();
    it->label->hide();
    if (it->bar)
        it->bar->hide();
}

void StatusLine::setProgress(const QString &key, int value, int maximum, const QString &format)
{
    Field &f = field(key, true);
    // A field first used for progress has a label too; hidden explicitly, it is not shown along
    // with the row.
    f.label->hide();
    // The range goes first, since QProgressBar ignores a value outside its current range.
    f.bar->setRange(0, maximum);
    f.bar->setValue(value);
    if (!format.isEmpty()) {
        f.bar->setFormat(format);
        // Wide enough for its own text: a clipped "Test 03:21 / 10:00" tells nothing.
        const int needed = f.bar->fontMetrics().horizontalAdvance(format) + 24;
        // The width only grows: a need of 200 raises the minimum to 200 and the maximum from 160
        // to 200, and a shorter format later leaves both.
        if (f.bar->minimumWidth() < needed) {
            f.bar->setMinimumWidth(needed);
            f.bar->setMaximumWidth(qMax(f.bar->maximumWidth(), needed));
        }
    }
    f.bar->show();
}

QString StatusLine::fieldText(const QString &key) const
{
    const auto it = m_fields.find(key);
    if (it == m_fields.end())
        return QString();
    // A bar on show takes precedence over the label. isHidden, unlike isVisible, does not depend
    // on the window being shown yet.
    if (it->bar && !it->bar->isHidden())
        return it->bar->text();
    return it->label->isHidden() ? QString() : it->label->text();
}

StatusLine::Tone StatusLine::fieldTone(const QString &key) const
{
    // An unknown key gives Plain without adding an entry; a cleared field still reports its last
    // tone.
    return m_fields.value(key).tone;
}

bool StatusLine::hasField(const QString &key) const
{
    return !fieldText(key).isEmpty();
}
