#include "util/text_helpers.h"

#include "util/screen_size.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

QSize ScreenSize;

namespace {

constexpr QChar kBlank = QLatin1Char(' ');
constexpr int kMaxFill = 511;

bool IsDigit(QChar ch) {
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// Reads an integer the way atoi does: leading blanks, an optional sign, digits; nothing read is an error.
std::optional<int> ReadInt(QStringView field) {
    field = field.left(7);
    qsizetype i = 0;
    while (i < field.size() && (field[i] == kBlank || field[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == QLatin1Char('-') || field[i] == QLatin1Char('+')))
        negative = field[i++] == QLatin1Char('-');
    if (i >= field.size() || !IsDigit(field[i]))
        return std::nullopt;
    int value = 0;
    for (; i < field.size() && IsDigit(field[i]); ++i)
        value = value * 10 + (field[i].unicode() - '0'); // at most 7 characters: no overflow
    return negative ? -value : value;
}

} // namespace

QString SpaceString(int n) {
    return FillString(kBlank, n);
}

QString FillString(QChar ch, int n) {
    return n <= 0 ? QString() : QString(std::min(n, kMaxFill), ch);
}

void TrimLeft(QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == kBlank)
        ++i;
    text.remove(0, i);
}

void TrimBoth(QString &text) {
    TrimLeft(text);
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == kBlank)
        --end;
    text.truncate(end);
}

bool IsTrueFlag(QStringView text) {
    return text.startsWith(QLatin1Char('T'));
}

int WriteFlag(QString &buffer, bool value) {
    buffer = value ? QStringLiteral("T") : QStringLiteral("F");
    return 2;
}

void PadItemNumber(QString &text) {
    QString position;
    QString position2;
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        const qsizetype bar2 = text.indexOf(QLatin1Char('|'), bar + 1);
        const qsizetype posEnd = bar2 < 0 ? text.size() : bar2;
        position = QLatin1Char('|') + text.mid(bar + 1, std::min<qsizetype>(posEnd - bar - 1, 1));
        if (bar2 >= 0)
            position2 = QLatin1Char('|') + text.mid(bar2 + 1, 2);
        text.truncate(bar);
    }
    text.truncate(5);
    const bool numeric =
        std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return IsDigit(ch) || ch == kBlank; });
    if (numeric) {
        TrimBoth(text);
        // Digits with blanks between them read like strtoul: up to the first blank.
        const qsizetype blank = text.indexOf(kBlank);
        const qulonglong value = (blank < 0 ? text : text.left(blank)).toULongLong();
        text = QStringLiteral("%1").arg(value, 5, 10, kBlank);
    } else {
        text = text.leftJustified(5, kBlank);
    }
    text += position + position2;
}

QString ExtractNumber(QStringView text) {
    const auto inRun = [](QChar ch) { return IsDigit(ch) || ch == QLatin1Char('.'); };
    qsizetype begin = 0;
    while (begin < text.size() && !inRun(text[begin]))
        ++begin;
    qsizetype end = begin;
    while (end < text.size() && inRun(text[end]))
        ++end;
    return text.mid(begin, end - begin).toString();
}

void TranslateChars(QString &text, QStringView pairs) {
    for (QChar &ch : text)
        for (qsizetype p = 0; p + 1 < pairs.size(); p += 2)
            if (ch == pairs[p])
                ch = pairs[p + 1];
}

void ReplaceAtWithDash(QString &text) {
    text.replace(QLatin1Char('@'), QLatin1Char('-'));
}

QString SkipFirstLine(QStringView text) {
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    return (newline < 0 ? text : text.mid(newline + 1)).toString();
}

int ParseWindowRect(QStringView text, int &x, int &y, int &width, int &height) {
    const QChar separator = text.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char('\t');
    const auto fields = text.split(separator);
    if (fields.size() < 4)
        return 0;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const auto v = ReadInt(fields[i]);
        if (!v)
            return 0;
        values[i] = *v;
    }
    x = values[0];
    y = values[1];
    width = values[2];
    height = values[3];
    if (qint64(x) + width > ScreenSize.width())
        return 2;
    if (qint64(y) + height > ScreenSize.height())
        return 3;
    return 1;
}

QString FillPlaces(const QString &text, const QStringList &args) {
    // A place is a printf conversion: flags "-" and "0", a width, a precision (for a number argument
    // of "f"), a length letter and one of s d i u f g.
    static const QRegularExpression place(QStringLiteral("%(-?)(0?)(\\d*)(?:\\.(\\d+))?[lh]?([sdiufg])"));
    QString out;
    qsizetype from = 0;
    for (const QString &arg : args) {
        const QRegularExpressionMatch m = place.match(text, from);
        if (!m.hasMatch())
            break;
        QString value = arg;
        bool number = false;
        const double d = arg.toDouble(&number);
        if (number && m.captured(5) == QLatin1String("f") && !m.captured(4).isEmpty())
            value = QString::number(d, 'f', m.captured(4).toInt());
        const int width = m.captured(3).toInt();
        if (value.size() < width) {
            const QString pad(width - value.size(),
                              m.captured(2).isEmpty() || !number ? QLatin1Char(' ') : QLatin1Char('0'));
            value = m.captured(1).isEmpty() ? pad + value : value + pad;
        }
        out += text.mid(from, m.capturedStart() - from) + value;
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

namespace {

// v with the given decimals into out (at least 40 chars), as printf's "%.<decimals>f" writes it, when
// the digits are sure to be the same as Qt's; 0 where they might not be: a halfway case at the last
// decimal (Qt rounds those away from zero), a zero that could carry a sign, a value not finite or large.
int PlainFixed(double v, int decimals, char *out) {
    if (!(std::abs(v) < 1e15))
        return 0;
    if (v == 0.0 && std::signbit(v))
        return 0;
    // A halfway case is an odd number of halves of the last decimal's unit, so v times 2^(decimals + 1)
    // is whole; it has decimals + 1 decimals then, all exact in a double of this size.
    const double halves = std::ldexp(v, decimals + 1);
    if (halves == std::trunc(halves)) {
        char wider[48];
        const auto w = std::to_chars(wider, wider + sizeof wider, v, std::chars_format::fixed, decimals + 1);
        if (w.ec != std::errc() || w.ptr[-1] == '5')
            return 0;
    }
    const auto r = std::to_chars(out, out + 40, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return 0;
    const int n = int(r.ptr - out);
    if (out[0] == '-' && std::all_of(out + 1, r.ptr, [](char c) { return c == '0' || c == '.'; }))
        return 0;
    return n;
}

QString RightAligned(const char *text, int n, int width) {
    const int pad = std::max(0, width - n);
    QString s(pad + n, Qt::Uninitialized);
    QChar *d = s.data();
    std::fill(d, d + pad, kBlank);
    for (int i = 0; i < n; ++i)
        d[pad + i] = QLatin1Char(text[i]);
    return s;
}

} // namespace

QString FixedText(double v, int decimals, int width) {
    char text[40];
    const int n = decimals >= 0 && decimals <= 8 ? PlainFixed(v, decimals, text) : 0;
    if (n == 0)
        return QString::asprintf(("%*." + QByteArray::number(decimals) + "lf").constData(), width, v);
    return RightAligned(text, n, width);
}

QString QuantityText(double quantity, int width) {
    width = std::clamp(width, 0, 64);
    const double rounded = std::round(quantity * 10000.0) / 10000.0;
    if (rounded == std::floor(rounded))
        return FixedText(quantity, 0, width);
    char text[40];
    int n = PlainFixed(rounded, 4, text);
    if (n == 0) {
        QString t = QString::number(rounded, 'f', 4);
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        return t.rightJustified(width, QLatin1Char(' '));
    }
    while (n > 0 && text[n - 1] == '0')
        --n;
    return RightAligned(text, n, width);
}

double LineAmount(double quantity, double unitPrice) {
    return QString::number(quantity * unitPrice, 'f', 2).toDouble();
}

double CellTextNumber(QStringView text, bool *ok) {
    const QStringView t = text.trimmed();
    // A sign, digits and at most one point with digits on both sides: both readers give the nearest double.
    char buf[40];
    qsizetype i = 0, n = 0;
    if (!t.isEmpty() && (t[0] == u'+' || t[0] == u'-'))
        i = 1;
    if (i == 1 && t[0] == u'-')
        buf[n++] = '-';
    bool plain = i < t.size() && t.size() <= qsizetype(sizeof buf), point = false, digitBefore = false;
    for (; plain && i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digitBefore = true;
        } else if (c == u'.' && !point && digitBefore && i + 1 < t.size()) {
            point = true;
            digitBefore = false;
        } else {
            plain = false;
        }
        buf[n++] = char(c);
    }
    if (plain && digitBefore) {
        double v = 0;
        const auto [end, ec] = std::from_chars(buf, buf + n, v);
        if (ec == std::errc() && end == buf + n) {
            if (ok)
                *ok = true;
            return v;
        }
    }
    return t.toDouble(ok);
}
