#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>
#include <QtGlobal>

// Collects debug output from every thread while it exists; the pump writes its reset line
// on whichever thread runs the reset. The scheduler's debug log is off by default, so
// the catcher turns it on unless told to watch the default.
class MessageCatcher
{
public:
    struct Line
    {
        QString text;
        QThread* thread;
    };

    enum Log { SchedulerDebugOn, DefaultRules };

    explicit MessageCatcher(Log log = SchedulerDebugOn)
    {
        QLoggingCategory::setFilterRules(log == SchedulerDebugOn
                                             ? QStringLiteral("orvanta.scheduler.debug=true")
                                             : QString());
        QMutexLocker lock(&mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&MessageCatcher::handle);
    }

    ~MessageCatcher()
    {
        QMutexLocker lock(&mutex());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }

    QVector<Line> lines(const QString& text) const
    {
        QMutexLocker lock(&mutex());
        QVector<Line> found;
        for (const Line& line : m_lines) {
            if (line.text == text)
                found << line;
        }
        return found;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (MessageCatcher* catcher = current()) {
                catcher->m_lines.append({text, QThread::currentThread()});
                previous = catcher->m_previous;
            }
        }
        if (previous && type != QtDebugMsg)
            previous(type, context, text);
    }

    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }

    static MessageCatcher*& current()
    {
        static MessageCatcher* c = nullptr;
        return c;
    }

    QtMessageHandler m_previous = nullptr;
    QVector<Line> m_lines;
};

inline QString resetLine()
{
    return QStringLiteral("CommandPump::reset() ") + QString(42, QLatin1Char('='));
}
