/*
 * Converts between a position code, its kind number and its choice texts. Kinds up to 35 have a
 * character, but texts exist for 1 to 5.
 */
#include "shopping/positions.h"

#include "util/load_text.h"

int PositionKindOf(QChar c) {
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return c.unicode() - 'A' + 10;
    return 0;
}

QChar PositionKindChar(int kind) {
    if (kind >= 1 && kind <= 9)
        return QChar(u'0' + kind);
    if (kind >= 10 && kind <= 35)
        return QChar(u'A' + kind - 10);
    return {};
}

QStringList PositionChoices(int kind) {
    if (kind < 1 || kind > 5)
        return {};
    // Kind 1 reads string 46003 and kind 5 reads 46007; 46002 itself is the text for no choice.
    QStringList parts = LoadText(46002 + kind).split(QLatin1Char('/'));
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

QString PositionText(const QString &code) {
    if (code.isEmpty() || PositionKindOf(code[0]) == 0)
        return {};
    const int choice = code.size() > 1 && code[1] >= QLatin1Char('1') && code[1] <= QLatin1Char('9')
                           ? code[1].unicode() - '0'
                           : 0;
    if (choice == 0)
        return LoadText(46002);
    // Choices count from 1: code "24" takes the fourth part of string 46004. A kind without texts,
    // as in "A1", gives an empty list and so an empty text.
    const QStringList choices = PositionChoices(PositionKindOf(code[0]));
    return choice <= choices.size() ? choices[choice - 1] : QString();
}

QString PositionCodeAfterChoice(const QString &code, int index) {
    const QString kind = code.left(1);
    if (index >= 1 && index <= 9)
        return kind + QChar(u'0' + index);
    return kind;
}
