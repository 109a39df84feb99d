#include "ReadingFormat.h"

#include <cmath>
#include <cstring>
#include <utility>

void ReadingFormat::fieldWidthAndPrecision(double value, int &fieldWidth, int &precision)
{
    // Zero, 100 and above, and NaN (it fails every comparison) land in the last branch.
    if (value != 0 && value < 10) {
        fieldWidth = 4;
        precision = 2;
    } else if (value >= 10 && value < 100) {
        fieldWidth = 4;
        precision = 1;
    } else {
        fieldWidth = 3;
        precision = 0;
    }
}

namespace {

constexpr double kScale[] = {1.0, 10.0, 100.0};

double scaleOf(int precision)
{
    return precision >= 0 && precision <= 2 ? kScale[precision] : std::pow(10.0, precision);
}

// The digits of k / 10^precision, k a whole number: what QString::number(shown, 'f',
// precision) prints for shown = k / 10^precision, since below 2^52 the division is off by
// less than half the last printed digit. Null when k is outside that range.
QString fixedText(double k, int precision, int width)
{
    constexpr double kExact = 4503599627370496.0; // 2^52
    if (!(std::fabs(k) < kExact) || precision < 0 || precision > 2)
        return QString();
    const bool negative = k < 0;
    auto n = quint64(negative ? -k : k);
    char16_t digits[24];
    int at = 24;
    for (int i = 0; i < precision; ++i) {
        digits[--at] = char16_t(u'0' + n % 10);
        n /= 10;
    }
    if (precision > 0)
        digits[--at] = u'.';
    do {
        digits[--at] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (negative)
        digits[--at] = u'-';
    while (24 - at < width)
        digits[--at] = u' ';
    return QString(reinterpret_cast<const QChar *>(digits + at), 24 - at);
}

// The texts of readings made lately on this thread, shared by the records that show the
// same reading: a steady reading costs no new text. Per thread, as decoders run on several;
// the texts are implicitly shared, so records keep theirs whatever happens to the cache.
struct RecentTexts
{
    static constexpr int Slots = 64;
    struct Floating
    {
        double whole = 0;
        int precision = -1;
        QString text;
    };
    struct Integer
    {
        qint32 value = 0;
        bool used = false;
        QString text;
    };
    Floating floating[Slots];
    Integer integer[Slots];

    static int slotOf(quint64 bits)
    {
        bits ^= bits >> 29;
        bits *= 0xbf58476d1ce4e5b9ULL;
        return int((bits >> 32) % Slots);
    }
};

RecentTexts &recentTexts()
{
    thread_local RecentTexts texts;
    return texts;
}

} // namespace

double ReadingFormat::cut(double value, int precision)
{
    // Truncate in double arithmetic: identical to an integer cut for every value an
    // integer can hold, but NaN and infinities stay non-finite (the value box shows
    // them as "-") and large readings keep their true number. Adding +0.0 turns a
    // negative zero into zero so that -0.001 reads "0.00", not "-0.00".
    const double scale = scaleOf(precision);
    return (std::trunc(value * scale) + 0.0) / scale;
}

ValueBox ReadingFormat::floating(double value, const QString &unit)
{
    int width = 0;
    int precision = 0;
    fieldWidthAndPrecision(value, width, precision);
    const double scale = scaleOf(precision);
    const double whole = std::trunc(value * scale) + 0.0;
    const double shown = whole / scale;
    // The width follows from the precision, so the cut number and its precision name the
    // text. Compared bit for bit: zero and minus zero, both shown "0", each get a slot.
    quint64 bits = 0;
    std::memcpy(&bits, &whole, sizeof bits);
    RecentTexts::Floating &recent = recentTexts().floating[RecentTexts::slotOf(bits ^ quint64(precision))];
    if (recent.precision == precision && std::memcmp(&recent.whole, &whole, sizeof whole) == 0)
        return ValueBox{recent.text, shown, unit};
    // Every reading of every record goes through here: the digits are put down directly,
    // as "%1".arg(shown, width, 'f', precision) would give them.
    QString text = fixedText(whole, precision, width);
    if (text.isNull()) {
        text = QString::number(shown, 'f', precision);
        if (text.size() < width)
            text.prepend(QString(width - text.size(), QLatin1Char(' ')));
    }
    recent.whole = whole;
    recent.precision = precision;
    recent.text = text;
    return ValueBox{std::move(text), shown, unit};
}

ValueBoxInt ReadingFormat::integer(qint32 value, const QString &unit)
{
    RecentTexts::Integer &recent = recentTexts().integer[RecentTexts::slotOf(quint32(value))];
    if (!recent.used || recent.value != value) {
        recent.value = value;
        recent.used = true;
        recent.text = QString::number(value);
    }
    return ValueBoxInt{recent.text, value, unit};
}

QString ReadingFormat::currentUnit(int code)
{
    switch (code) {
    case 0: return QStringLiteral("nA");
    case 1: return QStringLiteral("uA");
    case 2: return QStringLiteral("mA");
    default: return QString();
    }
}

QString ReadingFormat::resistanceUnit(int code)
{
    switch (code) {
    case 0: return QStringLiteral("M\u03A9");
    case 1: return QStringLiteral("G\u03A9");
    case 2: return QStringLiteral("T\u03A9");
    default: return QString();
    }
}
