/*
 * Holds the bytes of one command with its answer settings and a free tag; the accessors are plain
 * reads and writes without locking, so all setters belong before the command is handed over.
 */
#include "Command.h"

#include <utility>

Command::Command(QObject* parent) : QObject(parent) {}

// Sets no QObject parent, so a QSharedPointer can be the sole owner.
Command::Command(QByteArray content, bool needResponse, int timeout, QVariant remark)
    : m_content(std::move(content)),
      m_needResponse(needResponse),
      m_timeout(timeout),
      m_remark(std::move(remark))
{
}

Command::~Command() = default;

QByteArray Command::content() const
{
    return m_content;
}

void Command::setContent(const QByteArray& content)
{
    m_content = content;
}

bool Command::needResponse() const
{
    return m_needResponse;
}

void Command::setNeedResponse(bool needResponse)
{
    m_needResponse = needResponse;
}

int Command::timeout() const
{
    return m_timeout;
}

void Command::setTimeout(int timeout)
{
    m_timeout = timeout;
}

QVariant Command::remark() const
{
    return m_remark;
}

void Command::setRemark(const QVariant& remark)
{
    m_remark = remark;
}
