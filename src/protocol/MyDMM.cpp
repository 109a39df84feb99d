#include "MyDMM.h"

#include "Utils.h"

#include <Command.h>
#include <CommandCtrl.h>
#include <HIDDevice.h>

#include <QDebug>
#include <QLocale>

#include <cmath>
#include <cstring>

namespace {

constexpr uchar HeaderFirst = 0xAB;
constexpr uchar HeaderSecond = 0xCD;
constexpr int HeaderAndLength = 4; // header (2) + length field (2)
constexpr int ChecksumSize = 2;
constexpr uchar TypeLive = 2;
constexpr uchar TypeStored = 3;
constexpr int ModeOffset = 5;

// Shortest frame (checksum included) that carries each mode's layout, by DataMode.
constexpr int LiveMinLength[] = {37, 30, 42, 42, 32, 18, 15, 18};
constexpr int StoredMinLength[] = {34, 25, 39, 39, 29, 17, 13, 15};

// Big-endian field access. The decoders check the layout's length first, so an
// out-of-range offset only reads as zero and never past the frame.
class FrameReader
{
public:
    explicit FrameReader(const QByteArray &frame)
        : m_data(reinterpret_cast<const uchar *>(frame.constData())), m_size(frame.size())
    {
    }

    quint8 u8(int at) const { return fits(at, 1) ? m_data[at] : 0; }
    quint16 u16(int at) const
    {
        return fits(at, 2) ? quint16((m_data[at] << 8) | m_data[at + 1]) : 0;
    }
    quint32 u32(int at) const
    {
        return fits(at, 4) ? (quint32(m_data[at]) << 24) | (quint32(m_data[at + 1]) << 16) |
                                 (quint32(m_data[at + 2]) << 8) | quint32(m_data[at + 3])
                           : 0;
    }
    qint16 i16(int at) const { return qint16(u16(at)); }
    qint32 i32(int at) const { return qint32(u32(at)); }
    quint16 t16(int at) const { return u16(at); }
    float f32(int at) const
    {
        const quint32 bits = u32(at);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    bool fits(int at, int n) const { return at >= 0 && at + n <= m_size; }

    const uchar *m_data;
    int m_size;
};

// A floating reading: cut to the precision its magnitude calls for, text right-aligned.
ValueBox floatBox(double v, const QString &unit)
{
    int width = 0;
    int precision = 0;
    MyDMM::getDoubleParam(v, width, precision);
    const double cut = MyDMM::getCutValue(v, precision);
    return ValueBox{QStringLiteral("%1").arg(cut, width, 'f', precision), cut, unit};
}

ValueBoxInt intBox(qint32 v, const QString &unit)
{
    return ValueBoxInt{QString::number(v), v, unit};
}

QString volts()
{
    return QStringLiteral("V");
}

// Offsets 6..14: leakage current and the two voltages, the same in every resistance
// mode, live and stored.
void readCurrentAndVoltages(DMMDataIR &r, const FrameReader &in)
{
    r.lc = floatBox(in.f32(6), MyDMM::getCurrUnit(in.u8(10)));
    r.vset = intBox(in.i16(11), volts());
    r.vout = intBox(in.i16(13), volts());
}

// Offsets 15..19: the main resistance, in every resistance mode except COMP.
void readResistance(DMMDataIR &r, const FrameReader &in)
{
    r.res = floatBox(in.f32(15), MyDMM::getResUnit(in.u8(19)));
}

// Offsets 20..28, PI and DAR: second resistance and the ratio.
void readSecondResistanceAndRatio(DMMDataPIDAR &r, const FrameReader &in, DMMData::DataMode mode)
{
    r.res2 = floatBox(in.f32(20), MyDMM::getResUnit(in.u8(24)));
    const ValueBox ratio = floatBox(in.f32(25), QString());
    if (mode == DMMData::dmPI)
        static_cast<DMMDataPI &>(r).piValue = ratio;
    else
        static_cast<DMMDataDAR &>(r).darValue = ratio;
}

// Offsets 15..25, COMP: the limit, the resistance and the verdict.
void readComparison(DMMDataCOMP &r, const FrameReader &in)
{
    r.resComp = intBox(in.i32(15), MyDMM::getResUnit(in.u8(19)));
    r.res = floatBox(in.f32(20), MyDMM::getResUnit(in.u8(24)));
    r.result = in.u8(25);
}

// The voltage reading is a whole number shown as is; a negative DC reading carries its
// sign in a flag, and the range status overwrites the text last.
void readVoltage(DMMDataVOLT &r, const FrameReader &in, int valueAt, int acdcAt, int negativeAt,
                 int statusAt)
{
    const double v = in.i16(valueAt);
    r.volt = ValueBox{QString::number(v, 'g', QLocale::FloatingPointShortest), v, volts()};
    r.acdc = in.u8(acdcAt) != 0 ? QStringLiteral("DC") : QStringLiteral("AC");
    r.negative = in.u8(negativeAt) != 0;
    if (in.u8(acdcAt) != 0 && r.negative) {
        r.volt.value = -r.volt.value;
        r.volt.text.prepend(QLatin1Char('-'));
    }
    const quint8 status = in.u8(statusAt);
    r.low = status == 1;
    r.overload = status == 2;
    if (r.low)
        r.volt.text = QStringLiteral("LO");
    else if (r.overload)
        r.volt.text = QStringLiteral("OL");
}

void applyResStatus(DMMDataRES &r, quint8 status)
{
    switch (status) {
    case 1: r.res.text = QStringLiteral("----"); break;
    case 2: r.res.text = QStringLiteral("OL"); break;
    case 3: r.res.text = QStringLiteral("LO"); break;
    default: break;
    }
}

void applyCapStatus(DMMDataCAP &r, quint8 status)
{
    r.over = status == 2;
    r.low = status == 1;
    if (r.low)
        r.cap.text = QStringLiteral("LO");
}

QString microfarads()
{
    return QStringLiteral("\u03BCF");
}

QString ohms()
{
    return QStringLiteral("\u03A9");
}

template <class Record>
QSharedPointer<Record> newRecord(DMMData::DataMode mode, const QDateTime &stamp)
{
    auto record = QSharedPointer<Record>::create();
    record->dateTime = stamp;
    record->mode = mode;
    return record;
}

// Mode byte and minimum length; -1 when the frame carries no usable record.
int usableMode(const QByteArray &frame, const int (&minLength)[8])
{
    if (frame.size() <= ModeOffset)
        return -1;
    const int mode = uchar(frame.at(ModeOffset));
    if (mode > DMMData::dmRES || frame.size() < minLength[mode])
        return -1;
    return mode;
}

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
    m_actived = m_ctrl->start();
    if (m_actived)
        emit opened();
    return m_actived;
}

void MyDMM::close()
{
    if (!m_actived)
        return;
    m_ctrl->stop();
    m_device->close();
    m_actived = false;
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

void MyDMM::nextCommand(QSharedPointer<Command> command)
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
    // NaN fails every comparison and lands in the last branch.
    if (value == 0) {
        fieldWidth = 3;
        precision = 0;
    } else if (value < 10) {
        fieldWidth = 4;
        precision = 2;
    } else if (value < 100) {
        fieldWidth = 4;
        precision = 1;
    } else {
        fieldWidth = 3;
        precision = 0;
    }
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
    // Truncate in double arithmetic: identical to an integer cut for every value an
    // integer can hold, but NaN and infinities stay non-finite (the value box shows
    // them as "-") and large readings keep their true number. Adding +0.0 turns a
    // negative zero into zero so that -0.001 reads "0.00", not "-0.00".
    const double scale = std::pow(10.0, precision);
    return (std::trunc(value * scale) + 0.0) / scale;
}

QString MyDMM::getCurrUnit(int code)
{
    switch (code) {
    case 0: return QStringLiteral("nA");
    case 1: return QStringLiteral("uA");
    case 2: return QStringLiteral("mA");
    default: return QString();
    }
}

QString MyDMM::getResUnit(int code)
{
    switch (code) {
    case 0: return QStringLiteral("M\u03A9");
    case 1: return QStringLiteral("G\u03A9");
    case 2: return QStringLiteral("T\u03A9");
    default: return QString();
    }
}

void MyDMM::slotSerialDeviceRead(const uint8_t *data, uint len)
{
    // Copy first: the sender's buffer is only guaranteed until we return.
    if (data && len > 0)
        m_recvBuffer.append(reinterpret_cast<const char *>(data), int(len));

    while (getOneFrameData()) {
        if (m_frameBuffer.size() <= HeaderAndLength)
            continue;
        const uchar type = uchar(m_frameBuffer.at(HeaderAndLength));
        if (type == TypeLive) {
            decodeLiveData(m_frameBuffer);
        } else if (type == TypeStored) {
            qDebug().noquote() << "Stored Data: " << m_frameBuffer.toHex()
                               << "--------------------------------";
            decodeStoreData(m_frameBuffer);
        }
    }
}

bool MyDMM::getOneFrameData()
{
    for (;;) {
        const int size = m_recvBuffer.size();
        const char *bytes = m_recvBuffer.constData();

        int start = -1;
        for (const char *p = bytes; (p = static_cast<const char *>(
                                         std::memchr(p, HeaderFirst, size - (p - bytes))));
             ++p) {
            if (p + 1 < bytes + size && uchar(p[1]) == HeaderSecond) {
                start = int(p - bytes);
                break;
            }
        }

        if (start < 0) {
            // No header: only a trailing 0xAB can still become one, so noise never piles up.
            if (size > 0 && uchar(bytes[size - 1]) == HeaderFirst)
                m_recvBuffer.remove(0, size - 1);
            else
                m_recvBuffer.clear();
            return false;
        }
        if (start > 0)
            m_recvBuffer.remove(0, start);
        if (m_recvBuffer.size() < HeaderAndLength)
            return false;

        const FrameReader in(m_recvBuffer);
        const int frameLength = int(in.u16(2)) + HeaderAndLength;
        if (frameLength > MaxFrameLength) {
            // A corrupted length would stall reception for up to 64 KiB: resynchronise.
            m_recvBuffer.remove(0, 1);
            continue;
        }
        if (m_recvBuffer.size() < frameLength)
            return false;

        const quint16 sum = quint16(Utils::getCheckSum(
            m_recvBuffer.data() + HeaderAndLength, frameLength - HeaderAndLength - ChecksumSize));
        if (sum != in.u16(frameLength - ChecksumSize)) {
            // Drop only the header byte: the next good frame may sit inside this one's
            // claimed length (a lost report), and it must not be lost with it.
            m_recvBuffer.remove(0, 1);
            continue;
        }

        m_frameBuffer = m_recvBuffer.left(frameLength);
        m_recvBuffer.remove(0, frameLength);
        return true;
    }
}

QDateTime MyDMM::receptionTime()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now != m_stampMSecs) {
        m_stamp = QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime);
        m_stampMSecs = now;
    }
    return m_stamp;
}

void MyDMM::decodeLiveData(const QByteArray &frame)
{
    const int mode = usableMode(frame, LiveMinLength);
    if (mode < 0)
        return;
    const FrameReader in(frame);
    const QDateTime stamp = receptionTime();
    QSharedPointer<DMMData> out;

    switch (mode) {
    case DMMData::dmIR: {
        auto r = newRecord<DMMDataIR>(DMMData::dmIR, stamp);
        readCurrentAndVoltages(*r, in);
        readResistance(*r, in);
        r->testing = in.u8(22) != 0;
        r->resOver = in.u8(23) == 1;
        r->dar = floatBox(in.f32(24), QString());
        r->pi = floatBox(in.f32(28), QString());
        r->irTime = in.t16(33);
        out = r;
        break;
    }
    case DMMData::dmTime: {
        auto r = newRecord<DMMDataTime>(DMMData::dmTime, stamp);
        readCurrentAndVoltages(*r, in);
        readResistance(*r, in);
        r->testTime = in.t16(20);
        r->testing = in.u8(24) != 0;
        r->resOver = in.u8(25) == 1;
        r->timeSet = in.t16(26);
        out = r;
        break;
    }
    case DMMData::dmPI:
    case DMMData::dmDAR: {
        QSharedPointer<DMMDataPIDAR> r;
        if (mode == DMMData::dmPI)
            r = newRecord<DMMDataPI>(DMMData::dmPI, stamp);
        else
            r = newRecord<DMMDataDAR>(DMMData::dmDAR, stamp);
        readCurrentAndVoltages(*r, in);
        readResistance(*r, in);
        readSecondResistanceAndRatio(*r, in, DMMData::DataMode(mode));
        r->testTime = in.t16(29);
        r->testing = in.u8(33) != 0;
        r->resOver = in.u8(34) == 1;
        r->timeSet = in.t16(35);
        r->timeSet2 = in.t16(37);
        r->res2Over = in.u8(39) == 1;
        out = r;
        break;
    }
    case DMMData::dmCOMP: {
        auto r = newRecord<DMMDataCOMP>(DMMData::dmCOMP, stamp);
        readCurrentAndVoltages(*r, in);
        readComparison(*r, in);
        r->testing = in.u8(28) != 0;
        r->resOver = in.u8(29) == 1;
        out = r;
        break;
    }
    case DMMData::dmCAP: {
        auto r = newRecord<DMMDataCAP>(DMMData::dmCAP, stamp);
        r->cap = floatBox(in.f32(6), microfarads());
        r->vset = intBox(in.i16(10), volts());
        r->testing = in.u8(14) != 0;
        applyCapStatus(*r, in.u8(15));
        out = r;
        break;
    }
    case DMMData::dmVOLT: {
        auto r = newRecord<DMMDataVOLT>(DMMData::dmVOLT, stamp);
        r->testing = true;
        readVoltage(*r, in, 6, 8, 9, 12);
        out = r;
        break;
    }
    case DMMData::dmRES: {
        auto r = newRecord<DMMDataRES>(DMMData::dmRES, stamp);
        r->res = floatBox(in.f32(6), ohms());
        r->over = in.u8(10) == 1;
        r->testing = in.u8(11) == 0;
        applyResStatus(*r, in.u8(12));
        out = r;
        break;
    }
    }

    Q_EMIT updateLiveData(out);
}

void MyDMM::decodeStoreData(const QByteArray &frame)
{
    const int mode = usableMode(frame, StoredMinLength);
    if (mode < 0)
        return;
    const FrameReader in(frame);
    const QDateTime stamp = receptionTime();
    QSharedPointer<DMMData> out;

    switch (mode) {
    case DMMData::dmIR: {
        auto r = newRecord<DMMDataIR>(DMMData::dmIR, stamp);
        readCurrentAndVoltages(*r, in);
        readResistance(*r, in);
        r->resOver = in.u8(20) == 1;
        r->dar = floatBox(in.f32(21), QString());
        r->pi = floatBox(in.f32(25), QString());
        r->irTime = in.t16(30);
        out = r;
        break;
    }
    case DMMData::dmTime: {
        // A stored Time result carries no set time.
        auto r = newRecord<DMMDataTime>(DMMData::dmTime, stamp);
        readCurrentAndVoltages(*r, in);
        readResistance(*r, in);
        r->testTime = in.t16(20);
        r->resOver = in.u8(22) == 1;
        out = r;
        break;
    }
    case DMMData::dmPI:
    case DMMData::dmDAR: {
        QSharedPointer<DMMDataPIDAR> r;
        if (mode == DMMData::dmPI)
            r = newRecord<DMMDataPI>(DMMData::dmPI, stamp);
        else
            r = newRecord<DMMDataDAR>(DMMData::dmDAR, stamp);
        readCurrentAndVoltages(*r, in);
        readResistance(*r, in);
        readSecondResistanceAndRatio(*r, in, DMMData::DataMode(mode));
        r->testTime = in.t16(29);
        r->resOver = in.u8(31) == 1;
        r->timeSet = in.t16(32);
        r->timeSet2 = in.t16(34);
        r->res2Over = in.u8(36) == 1;
        out = r;
        break;
    }
    case DMMData::dmCOMP: {
        auto r = newRecord<DMMDataCOMP>(DMMData::dmCOMP, stamp);
        readCurrentAndVoltages(*r, in);
        readComparison(*r, in);
        r->resOver = in.u8(26) == 1;
        out = r;
        break;
    }
    case DMMData::dmCAP: {
        // Stored CAP puts the voltage first; bytes 8 and 9 are unused.
        auto r = newRecord<DMMDataCAP>(DMMData::dmCAP, stamp);
        r->vset = intBox(in.i16(6), volts());
        r->cap = floatBox(in.f32(10), microfarads());
        applyCapStatus(*r, in.u8(14));
        out = r;
        break;
    }
    case DMMData::dmVOLT: {
        auto r = newRecord<DMMDataVOLT>(DMMData::dmVOLT, stamp);
        readVoltage(*r, in, 6, 8, 9, 10);
        out = r;
        break;
    }
    case DMMData::dmRES: {
        auto r = newRecord<DMMDataRES>(DMMData::dmRES, stamp);
        r->res = floatBox(in.f32(6), ohms());
        r->over = in.u8(10) == 1;
        r->testing = in.u8(11) == 1; // the opposite sense of the live frame
        applyResStatus(*r, in.u8(12));
        out = r;
        break;
    }
    }

    Q_EMIT updateStoreData(out);
}
