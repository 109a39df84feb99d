#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QProgressBar;

// The row at the bottom of the window: short fields side by side, each under a key. A
// field appears when it is first given a text and hides when cleared, so any part of the
// window can add its own (the link's state, recording, a store, a test's progress).
class StatusLine : public QWidget
{
    Q_OBJECT
public:
    enum class Tone { Plain, Good, Warning, Alarm };

    // The window's own fields, left to right.
    static const QString Connection;
    static const QString Paused;
    static const QString Rows;
    static const QString SampleLimit;
    static const QString Dropped;

    explicit StatusLine(QWidget *parent = nullptr);

    // Shows `text` in the field `key`, created at the right end on first use.
    void setField(const QString &key, const QString &text, Tone tone = Tone::Plain,
                  const QString &toolTip = QString());
    void clearField(const QString &key);
    // A progress bar in the field `key`: value of maximum, with an optional text
    // ("%p%" style, as QProgressBar takes it).
    void setProgress(const QString &key, int value, int maximum, const QString &format = QString());

    // What the operator sees: empty for a hidden or unknown field.
    QString fieldText(const QString &key) const;
    Tone fieldTone(const QString &key) const;
    bool hasField(const QString &key) const;

private:
    struct Field
    {
        QLabel *label = nullptr;
        QProgressBar *bar = nullptr;
        Tone tone = Tone::Plain;
    };
    Field &field(const QString &key, bool progress);

    QHBoxLayout *m_layout;
    QMap<QString, Field> m_fields;
};
