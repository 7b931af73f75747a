/*
 * Converts lengths between twips and the text of the editor's dialogs. One constant table of seven
 * units drives parsing and formatting: the parser tries every row's abbreviation, while the
 * formatter keeps to the first four. The font-size box has its own reader and writer, which work
 * in points without the table. The margin pair shares two helpers that round halves away from
 * zero. Bad text comes back as an empty optional or a negative code, so callers have to test the
 * result before they use it as a length.
 */
#include "textedit/measurement.h"

#include "util/load_text.h"

#include <cmath>
#include <cstdlib>

const std::array<TextUnit, 7> &TextUnits() {
    static const std::array<TextUnit, 7> units = {{
        {1440, 180, 720, 1440, 90, 48012, false},
        {568, 142, 284, 568, 142, 48016, true},
        {20, 120, 720, 720, 100, 48017, true},
        {240, 240, 1440, 1440, 120, 48018, true},
        {1440, 180, 720, 1440, 90, 48013, false},
        {1440, 180, 720, 1440, 90, 48014, false},
        {1440, 180, 720, 1440, 90, 48015, false},
    }};
    return units;
}

QString UnitAbbreviation(int row) {
    if (row < 0 || row >= int(TextUnits().size()))
        return {};
    const QString text = LoadText(TextUnits()[size_t(row)].abbrevText);
    if (!text.isEmpty())
        return text;
    // Stands in when the string table gives no text. Its entries follow the row order of
    // TextUnits, so a row added there needs one here.
    static const char *const fallback[] = {"\"", "cm", "pt", "pi", "in", "inch", "inches"};
    return QString::fromLatin1(fallback[row]);
}

namespace {
// Anything outside 0 to 3 becomes inches, including rows 4 to 6, which only serve as words.
int ClampUnit(int unit) {
    return unit >= 0 && unit < 4 ? unit : 0;
}
} // namespace

std::optional<int> ParseMeasurement(QStringView text, int unit) {
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The number: sign, digits, one decimal point.
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    bool digits = false, point = false;
    while (i < t.size()) {
        // isDigit also accepts digits of other scripts; the limit keeps to ASCII.
        if (t[i].isDigit() && t[i].unicode() < 0x80)
            digits = true;
        else if (t[i] == QLatin1Char('.') && !point)
            point = true;
        else
            break;
        ++i;
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const float number = t.left(i).toFloat(&ok); // single precision, as the control keeps it
    if (!ok)
        return std::nullopt;
    const QStringView rest = t.mid(i).trimmed();
    int row = ClampUnit(unit);
    // A word after the number overrides `unit`: "2.5 cm" gives 2.5 * 568 = 1420 twips whatever the
    // field's unit.
    if (!rest.isEmpty()) {
        row = -1;
        for (int r = 0; r < int(TextUnits().size()); ++r)
            if (rest.compare(UnitAbbreviation(r), Qt::CaseInsensitive) == 0) {
                row = r;
                break;
            }
        if (row < 0)
            return std::nullopt;
    }
    const double twips = double(number) * TextUnits()[size_t(row)].twips;
    // Keeps the conversion to int in range and the result below EmptyMeasurement, so no typed
    // number can pass for an empty field.
    if (!std::isfinite(twips) || std::fabs(twips) > 2147483000.0)
        return std::nullopt;
    return int(twips < 0 ? -std::floor(-twips + 0.5) : std::floor(twips + 0.5));
}

QString FormatMeasurement(int twips, int unit, int decimals) {
    const TextUnit &u = TextUnits()[size_t(ClampUnit(unit))];
    // Long division of |twips| / u for the decimals, rounding the last one by the next remainder.
    const long long value = std::llabs(static_cast<long long>(twips));
    long long remainder = value % u.twips;
    std::array<int, 10> digit{};
    const int p = qBound(0, decimals, 9);
    for (int k = 0; k < p; ++k) {
        remainder *= 10;
        digit[size_t(k)] = int(remainder / u.twips);
        remainder %= u.twips;
    }
    remainder *= 10;
    // The digits only settle how many decimals are shown. For 682 in centimetres they are 2 and 0
    // with 40 left; 400 reaches 284, the last digit becomes 1 and both places stay: 1.20.
    if (p > 0 && remainder >= u.twips / 2) {
        // Nines carry to the left. 1439 twips in inches gives 9 and 9, both turn to 0, no decimals
        // remain and the number below prints as 1.
        for (int k = p - 1; k >= 0; --k) {
            if (++digit[size_t(k)] < 10)
                break;
            digit[size_t(k)] = 0;
        }
    }
    int shown = p;
    while (shown > 0 && digit[size_t(shown - 1)] == 0)
        --shown;
    QString out = QString::number(double(twips) / u.twips, 'f', shown);
    if (u.blank)
        out += QLatin1Char(' ');
    return out + UnitAbbreviation(ClampUnit(unit));
}

int ReadFontSizeText(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    if (i == text.size())
        return -1;
    qsizetype j = i;
    if (j < text.size() && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
        ++j;
    bool digits = false, point = false;
    while (j < text.size()) {
        if (text[j].isDigit() && text[j].unicode() < 0x80)
            digits = true;
        else if (text[j] == QLatin1Char('.') && !point)
            point = true;
        else
            break;
        ++j;
    }
    if (!digits)
        return -2;
    for (qsizetype k = j; k < text.size(); ++k)
        if (text[k] != QLatin1Char(' ') && text[k] != QLatin1Char('\t'))
            return -2;
    bool ok = false;
    const double number = text.mid(i, j - i).toDouble(&ok);
    if (!ok)
        return -2;
    // A negative size becomes 0, since -1 and -2 already mean empty and not a number.
    if (number < 0)
        return 0;
    // Capped before the conversion to int; fractions of a twip are cut off, so 10.54 gives 210.
    return number * 20 > 1e9 ? 1000000000 : int(number * 20);
}

QString FontSizeText(int twips) {
    if (twips < 0)
        return {};
    // Counts half points of 10 twips, rounded: 205 gives 21, shown as 10.5, and 204 gives 20,
    // shown as 10.
    const int h = (twips + 5) / 10;
    if (h % 2 == 0)
        return QString::number((twips + 5) / 20);
    return QString::number(h / 2) + QLatin1String(".5");
}

bool FontSizeInRange(int twips) {
    return twips >= 20 && twips <= 32760;
}

namespace {
// Nearest multiple of 10, halves away from zero.
int RoundTen(long long v) {
    const long long a = std::llabs(v);
    const long long r = (a + 5) / 10 * 10;
    return int(v < 0 ? -r : r);
}

// a * b / c rounded half away from zero.
long long MulDiv(long long a, long long b, long long c) {
    const long long n = a * b;
    const long long q = (std::llabs(n) + c / 2) / c;
    return n < 0 ? -q : q;
}
} // namespace

int MarginToDialog(int twips, bool metric) {
    // For example 567 twips give 1000 in metric, and MarginFromDialog turns 1000 back into 567.
    return RoundTen(MulDiv(twips, metric ? 2540 : 1000, 1440));
}

int MarginFromDialog(int value, bool metric) {
    return int(MulDiv(RoundTen(value), 1440, metric ? 2540 : 1000));
}
