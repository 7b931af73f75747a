// Small text helpers: blanks, the "T"/"F" flags of the catalogue, item-position texts, character
// translation. "Blank" means the space character only. Results are returned by value (no shared buffer).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// n blanks, or n copies of ch; nothing for n < 0, at most 511.
QString SpaceString(int n);
QString FillString(QChar ch, int n);

// Leading blanks, or leading and trailing blanks, removed in place.
void TrimLeft(QString &text);
void TrimBoth(QString &text);

// True when the text begins with an upper-case "T".
bool IsTrueFlag(QStringView text);
// Sets buffer to "T" or "F"; returns 2, the size of the flag with its terminating zero in a column.
int WriteFlag(QString &buffer, bool value);

// Normalises an item-position text "item|pos|pos2" in place: the item right-aligned in 5 places when it is
// a number (blank or empty gives "    0"), else cut or padded with blanks to 5 on the right; at most one
// character of the position and two of the second position are kept.
void PadItemNumber(QString &text);

// The first run of digits and dots in the text; empty when there is none.
QString ExtractNumber(QStringView text);

// For every character, each pair of `pairs` (read two characters at a time) is tried in order: a
// character equal to the pair's first becomes its second, and later pairs see the result.
void TranslateChars(QString &text, QStringView pairs);

// Every "@" becomes "-", in place.
void ReplaceAtWithDash(QString &text);

// The part after the first newline, or the whole text when it holds none.
QString SkipFirstLine(QStringView text);

// Four integers separated by commas (when the text holds a comma) or else by tabs, each read from at
// most 7 characters. Returns 0 with the outputs untouched when four numbers cannot be read; otherwise
// fills them and returns 2 when x + width exceeds ScreenSize's width, 3 when y + height exceeds its
// height, else 1.
int ParseWindowRect(QStringView text, int &x, int &y, int &width, int &height);

inline QString &CopyStringTo(const QString &source, QString &destination) {
    destination = source;
    return destination;
}

inline const QString &ReturnArgument(const QString &text) {
    return text;
}

// Each place of the text ("%s", or a printf number conversion such as "%4d" or "%5.0lf") in turn takes
// the next argument as plain text (never read as a format), padded to the place's width; a number
// argument of an "f" place with a precision is rounded to it.
QString FillPlaces(const QString &text, const QStringList &args);

// v as QString::asprintf("%<width>.<decimals>lf") writes it (width 0 or more): the same text, without a
// format read each time.
QString FixedText(double v, int decimals, int width);
// A quantity as lists show, write and print it: a whole one as "%<width>.0lf"; one with a fraction
// keeps its decimals (at most four, trailing zeros dropped), right-aligned to width.
QString QuantityText(double quantity, int width);
// A line's amount, quantity x unit price, as a value of whole cents: what is shown, summed, printed and
// exported is this one number.
double LineAmount(double quantity, double unitPrice);

// The number in a cell's text, read as QString::toDouble reads the trimmed text (the same value and `ok`).
// Plain decimals take a shorter road: a list and its totals read thousands of them in one fill.
double CellTextNumber(QStringView text, bool *ok = nullptr);
