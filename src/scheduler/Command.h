#pragma once

#include "taskwheel_global.h"

#include <QByteArray>
#include <QObject>
#include <QVariant>

// One unit of outgoing traffic. Travels between threads as QSharedPointer<Command>; nobody
// changes a command once it sits in a pool, so it needs no lock of its own.
class TASKWHEEL_EXPORT Command : public QObject
{
    Q_OBJECT
public:
    explicit Command(QObject* parent = nullptr);
    Command(QByteArray content, bool needResponse, int timeout, QVariant remark);
    ~Command() override;

    QByteArray content() const;
    void setContent(const QByteArray& content);

    // Read by whoever performs the command, never by the scheduler.
    bool needResponse() const;
    void setNeedResponse(bool needResponse);

    // Milliseconds the pump waits for the answer; -1 waits without limit.
    int timeout() const;
    void setTimeout(int timeout);

    // Free tag for the creator.
    QVariant remark() const;
    void setRemark(const QVariant& remark);

private:
    QByteArray m_content;
    bool m_needResponse = false;
    int m_timeout = 1000;
    QVariant m_remark;
};
