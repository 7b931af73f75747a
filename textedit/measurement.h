// Lengths of the editor: twips inside, inches, centimetres, points or picas in its dialogs and ruler.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <climits>
#include <optional>

struct TextUnit {
    int twips;     // per unit
    int smallTick; // ruler steps, twips
    int mediumTick;
    int numberStep;
    int snapStep;
    int abbrevText; // string-table number of the abbreviation
    bool blank;     // a blank before the abbreviation
};

// Rows 0-3 are the units a user chooses (inches, centimetres, points, picas); 4-6 only add words the
// parser accepts ("in", "inch", "inches"). Centimetres count 568 twips.
const std::array<TextUnit, 7> &TextUnits();
QString UnitAbbreviation(int row);

// A measurement field left empty: the property stays as it is.
constexpr int EmptyMeasurement = INT_MAX;

// The number in `unit` (0-3), or with one of the seven abbreviations after it; twips rounded half away from
// zero. Nothing for an empty text, an unknown word or a number out of range.
std::optional<int> ParseMeasurement(QStringView text, int unit);
// Twips shown with at most `decimals` decimals in `unit`, trailing zeros dropped: 1440 in inches is 1",
// 720 in centimetres 1.27 cm, 682 in centimetres 1.20 cm.
QString FormatMeasurement(int twips, int unit, int decimals = 2);

// The font-size box: twips from its text, -1 for an empty text, -2 for a text that is not a number.
int ReadFontSizeText(QStringView text);
// The size box's text for twips: nothing for a negative size; 210 shows 10.5, 200 shows 10.
QString FontSizeText(int twips);
// Sizes the size box accepts: 20 to 32760 twips (1 to 1638 points).
bool FontSizeInRange(int twips);

// Page set-up margins: twips to the system dialog's measure (hundredths of a millimetre when `metric`, else
// thousandths of an inch), rounded to a multiple of 10, and back.
int MarginToDialog(int twips, bool metric);
int MarginFromDialog(int value, bool metric);
