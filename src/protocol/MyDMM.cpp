#include "MyDMM.h"

#include "FrameDecoder.h"
#include "ReadingFormat.h"

#include <Command.h>
#include <CommandCtrl.h>
#include <HIDDevice.h>

#include <QLoggingCategory>
#include <QTimer>

namespace {
// Every stored frame in hex: a trace for chasing a decoding fault, off unless asked for
// ("orvanta.protocol.debug=true").
Q_LOGGING_CATEGORY(lcProtocol, "orvanta.protocol", QtInfoMsg)
} // namespace

MyDMM::MyDMM(QObject *parent) : QObject(parent)
{
    registerDMMDataMetaTypes();

    m_device = new HIDDevice(nullptr);
    connect(m_device, &HIDDevice::opened, this, &MyDMM::opened);
    connect(m_device, &HIDDevice::closed, this, &MyDMM::closed);
    connect(m_device, &HIDDevice::readyRead, this, &MyDMM::slotSerialDeviceRead);
    connect(m_device, &HIDDevice::lost, this, &MyDMM::instrumentLost);
    connect(m_device, &HIDDevice::returned, this, &MyDMM::instrumentReturned);
    connect(m_device, &HIDDevice::reportsDropped, this, &MyDMM::reportsDropped);

    m_ctrl = new CommandCtrl(this);
    m_ctrl->setInterval(10);
    connect(m_ctrl, &CommandCtrl::nextCommand, this, &MyDMM::nextCommand);
    connect(m_ctrl, &CommandCtrl::communicationTimeout, this, &MyDMM::sltCommunicationTimeout);

    m_partialTimer = new QTimer(this);
    m_partialTimer->setSingleShot(true);
    m_partialTimer->setInterval(PartialFrameTimeoutMs);
    connect(m_partialTimer, &QTimer::timeout, this, [this] {
        // Reports already queued go first: on a busy GUI thread the timer can come due
        // before the report that completes the frame has been delivered.
        QMetaObject::invokeMethod(this, &MyDMM::dropPartialFrame, Qt::QueuedConnection);
    });
}

MyDMM::~MyDMM()
{
    close();
    delete m_ctrl;
    m_ctrl = nullptr;
    // Releasing the device emits its closed() once more. Our owner may be half destroyed
    // by now (we are usually freed as its child), so that one is not passed on.
    disconnect(m_device, nullptr, this, nullptr);
    delete m_device;
    m_device = nullptr;
}

bool MyDMM::open(const QString &path)
{
    if (m_actived || !m_device->open(path))
        return false;
    m_currentCommand.clear();
    m_ctrl->reset();
    resetReception();
    if (!m_ctrl->start()) {
        // Left open, the device could be neither closed by close() nor opened again.
        m_device->close();
        return false;
    }
    m_actived = true;
    emit opened();
    return true;
}

void MyDMM::close()
{
    if (!m_actived)
        return;
    m_ctrl->stop();
    m_device->close();
    m_actived = false;
    resetReception();
    emit closed();
}

bool MyDMM::actived() const
{
    return m_actived;
}

void MyDMM::setActived(bool actived)
{
    m_actived = actived;
}

void MyDMM::setPause(bool pause)
{
    m_ctrl->setPause(pause);
}

void MyDMM::nextCommand(const QSharedPointer<Command> &command)
{
    // Nothing is written: the instrument answers nothing, so a command that waits for
    // an answer is acknowledged at once.
    m_currentCommand = command;
    if (command && command->needResponse())
        m_ctrl->response(Pump::rrSuccess);
}

void MyDMM::sltCommunicationTimeout()
{
    if (m_actived) {
        m_ctrl->stop();
        m_device->close();
        m_actived = false;
        resetReception();
        emit closed();
    }
    emit communicationTimeout();
}

void MyDMM::addCommand(const QString &text, bool needResponse, Pump::PoolMode mode, int timeout)
{
    QString line = text;
    if (!line.endsWith(QLatin1Char('\n')) && !line.endsWith(QLatin1Char('\r')))
        line += QLatin1Char('\n');
    m_ctrl->add(QSharedPointer<Command>::create(line.toLatin1(), needResponse, timeout, QVariant()),
                mode);
}

void MyDMM::cmdTemplate(const QVariant &value)
{
    addCommand(QStringLiteral("%1").arg(value.toString()), false, Pump::pmOnce, 2000);
}

void MyDMM::initCommand()
{
    addCommand(QStringLiteral("BEGIN"), true, Pump::pmLoop, 2000);
    addCommand(QStringLiteral("END"), true, Pump::pmLoop, 2000);
}

QString MyDMM::removeLineN(const QString &text)
{
    QString result = text;
    while (result.endsWith(QLatin1Char('\n')) || result.endsWith(QLatin1Char('\r')))
        result.chop(1);
    return result;
}

bool MyDMM::getBoolResult(const QString &text)
{
    const QString upper = text.toUpper();
    return upper == QLatin1String("1") || upper == QLatin1String("ON") || upper == QLatin1String("TRUE");
}

void MyDMM::getDoubleParam(double value, int &fieldWidth, int &precision)
{
    ReadingFormat::fieldWidthAndPrecision(value, fieldWidth, precision);
}

int MyDMM::getPrecision(double value)
{
    int width = 0;
    int precision = 0;
    getDoubleParam(value, width, precision);
    return precision;
}

int MyDMM::getfieldWidth(double value)
{
    int width = 0;
    int precision = 0;
    getDoubleParam(value, width, precision);
    return width;
}

double MyDMM::getCutValue(double value, int precision)
{
    return ReadingFormat::cut(value, precision);
}

QString MyDMM::getCurrUnit(int code)
{
    return ReadingFormat::currentUnit(code);
}

QString MyDMM::getResUnit(int code)
{
    return ReadingFormat::resistanceUnit(code);
}

void MyDMM::slotSerialDeviceRead(const uint8_t *data, uint len)
{
    // Reports the read thread queued before close() belong to a connection that has
    // ended: the window has been told so already.
    if (!m_actived)
        return;
    // Copied first: the sender's buffer is only guaranteed until we return.
    m_reassembler.append(reinterpret_cast<const char *>(data), int(len));
    deliverFrames();
    watchPartialFrame();
}

bool MyDMM::getOneFrameData()
{
    return m_reassembler.takeFrame(m_frameBuffer);
}

void MyDMM::deliverFrames()
{
    while (getOneFrameData()) {
        const int type = FrameDecoder::frameType(m_frameBuffer);
        if (type != FrameDecoder::LiveFrame && type != FrameDecoder::StoredFrame)
            continue;
        m_frameMSecs = QDateTime::currentMSecsSinceEpoch();
        emit frameAccepted(m_frameBuffer, m_frameMSecs);
        if (type == FrameDecoder::LiveFrame) {
            decodeLiveData(m_frameBuffer);
        } else {
            qCDebug(lcProtocol).noquote() << "Stored Data: " << m_frameBuffer.toHex()
                                          << "--------------------------------";
            decodeStoreData(m_frameBuffer);
        }
    }
}

// Times the partial frame at the front of the receive buffer; a new one restarts the
// clock, one still waiting keeps it running.
void MyDMM::watchPartialFrame()
{
    if (m_reassembler.pendingByteCount() == 0) {
        m_partialTimer->stop();
        return;
    }
    if (!m_partialTimer->isActive() || m_reassembler.consumedByteCount() != m_partialFrameAt) {
        m_partialFrameAt = m_reassembler.consumedByteCount();
        m_partialSince = HIDDevice::steadyMs();
        m_partialTimer->start(PartialFrameTimeoutMs);
    }
}

void MyDMM::dropPartialFrame()
{
    // Only the partial frame that was timed, and only if nothing restarted the clock.
    if (!m_actived || m_partialTimer->isActive() || m_reassembler.consumedByteCount() != m_partialFrameAt)
        return;
    // The rest may be on its way still: the read thread has not come back from the line
    // since the time ran out, or what it read waits to be delivered. Look again later.
    if (!m_device->readPast(m_partialSince + PartialFrameTimeoutMs)) {
        m_partialTimer->start(ReadBehindRetryMs);
        return;
    }
    if (!m_reassembler.dropPartialFrame())
        return;
    deliverFrames();
    watchPartialFrame();
}

void MyDMM::resetReception()
{
    m_partialTimer->stop();
    m_reassembler.clear();
    m_partialFrameAt = -1;
}

QDateTime MyDMM::receptionTime(qint64 msecs)
{
    // Converting to local time re-reads the time zone on every call: reuse the last
    // stamp while the clock stays in the same millisecond.
    if (msecs != m_stampMSecs) {
        m_stamp = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        m_stampMSecs = msecs;
    }
    return m_stamp;
}

void MyDMM::decodeLiveData(const QByteArray &frame)
{
    const QSharedPointer<DMMData> record = FrameDecoder::decode(frame, receptionTime(m_frameMSecs));
    if (record)
        Q_EMIT updateLiveData(record);
}

void MyDMM::decodeStoreData(const QByteArray &frame)
{
    const QSharedPointer<DMMData> record = FrameDecoder::decode(frame, receptionTime(m_frameMSecs));
    if (record)
        Q_EMIT updateStoreData(record);
}
